#pragma once
// The plan of the cells a pass over these fields drew, as the windows and the
// scene make it from the pass's record.
#include <gtest/gtest.h>

#include "plot/cell_plan.h"
#include "plot/render_pass.h"
#include "plot/settings.h"
#include "raster/draw.h"

inline TCellPlan PlanOf(const TFieldTexts& texts, const TDraw3D& plot, const TPassRecord& record)
{
    TDraw3D scratch{};
    TSettings s;
    TField bad{};
    ReadSettings(scratch, texts, s, bad);
    TCellPlan plan;
    EXPECT_TRUE(plan.Make(s, plot.DX, plot.DY, record));
    return plan;
}

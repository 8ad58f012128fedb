#pragma once
// The pass as a literal cell-by-cell loop: X and Y moved by the steps, four
// evaluations per cell, two DrawFacet calls, cells in the order the loop
// meets them. The tests hold the real pass against it.
#include <string>

#include "formula/formula.h"
#include "base/float_fault.h"
#include "plot/render_pass.h"
#include "plot/shade.h"
#include "plot/walk.h"
#include "raster/draw.h"

// Returns "" or the error text that ended the loop. With `backToFront` the
// cells are visited away from the eye's side, from positions of the same walk,
// each corner still evaluated anew. The paint colours the cells: their
// sides, or by height; the options say with or without the light.
inline std::string ReferencePass(TDraw3D& plot, const TFieldTexts& texts, bool backToFront = false,
                                 const TDrawOptions& options = {}, const TSurfacePaint& paint = {})
{
    TSettings s;
    TField bad{};
    if (std::string err = ReadSettings(plot, texts, s, bad); !err.empty()) return err;
    SetUpPass(plot, s);
    std::string err;
    TPostfix program = CompilePostfix(plot, s.Formula, err);
    if (!err.empty()) return err;
    const TShade shade = ShadeOf(s.Light, s.Gloss, s.Disp, options.Unlit);
    auto sides = [&] {
        return paint.ByHeight ? paint.ByHeight->At(CellHeight(plot.P1.Z, plot.P2.Z, plot.P3.Z, plot.P4.Z))
                                : paint.Sides;
    };
    auto add = [](double a, double b) { return Store(static_cast<long double>(a) + b); };
    auto sub = [](double a, double b) { return Store(static_cast<long double>(a) - b); };
    auto corner = [&](TVertex& p) {
        p.X = plot.X;
        p.Y = plot.Y;
        p.Z = EvaluatePostfix(plot, program, err);
        return err.empty();
    };
    if (backToFront) {
        TWalkColumns cols;
        std::vector<double> starts;
        double yEnd;
        if (!PlanColumns(s.BoundX1, s.BoundX2, plot.DX, cols)) return ErrBadWalk;
        const int64_t n = static_cast<int64_t>(cols.X1.size());
        if (!PlanRows(s.BoundY1, s.BoundY2, plot.DY, n, starts, yEnd)) return ErrBadWalk;
        std::vector<double> y1(cols.X1.size()), y3(cols.X1.size());
        for (size_t r = 0; r < starts.size(); ++r) {
            RowPositions(starts[plot.Eye.Y < 0 ? starts.size() - 1 - r : r], plot.DY, n, y1.data(), y3.data());
            for (int64_t i = 0; i < n; ++i) {
                const size_t k = static_cast<size_t>(plot.Eye.X < 0 ? n - 1 - i : i);
                const double xs[4] = {cols.X1[k], cols.X2[k], cols.X2[k], cols.X4[k]};
                const double ys[4] = {y1[k], y1[k], y3[k], y3[k]};
                TVertex* ps[4] = {&plot.P1, &plot.P2, &plot.P3, &plot.P4};
                for (int c = 0; c < 4; ++c) {
                    plot.X = xs[c];
                    plot.Y = ys[c];
                    if (!corner(*ps[c])) return err;
                }
                ShadeCell(plot, shade, sides());
                DrawFacet(plot, plot.P1, plot.P2, plot.P3, plot.ColorR, plot.ColorG, plot.ColorB);
                DrawFacet(plot, plot.P3, plot.P4, plot.P1, plot.ColorR, plot.ColorG, plot.ColorB);
            }
        }
        return "";
    }
    plot.Y = s.BoundY1;
    do {
        plot.X = s.BoundX1;
        do {
            if (!corner(plot.P1)) return err;
            plot.X = add(plot.X, plot.DX);
            if (!corner(plot.P2)) return err;
            plot.Y = add(plot.Y, plot.DY);
            if (!corner(plot.P3)) return err;
            plot.X = sub(plot.X, plot.DX);
            if (!corner(plot.P4)) return err;
            ShadeCell(plot, shade, sides());
            DrawFacet(plot, plot.P1, plot.P2, plot.P3, plot.ColorR, plot.ColorG, plot.ColorB);
            DrawFacet(plot, plot.P3, plot.P4, plot.P1, plot.ColorR, plot.ColorG, plot.ColorB);
            plot.Y = sub(plot.Y, plot.DY);
            plot.X = add(plot.X, plot.DX);
        } while (plot.X <= s.BoundX2);
        plot.Y = add(plot.Y, plot.DY);
    } while (plot.Y <= s.BoundY2);
    return "";
}

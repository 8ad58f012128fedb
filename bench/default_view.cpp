/*
 * Turns the panel's default texts into a plot state and into projected grid corners for the
 * benchmarks. The texts feed both other functions, so the settings and the formula come from one
 * source. ProjectedGrid reads the projection and window mapping held in the plot, so
 * SetUpDefaultView has to run on that plot first.
 */
#include "bench/default_view.h"

#include <stdexcept>
#include <string>

#include "formula/formula.h"
#include "geometry/viewpoint.h"
#include "geometry/window.h"
#include "plot/render_pass.h"
#include "raster/draw.h"

TFieldTexts DefaultTexts(int64_t segments)
{
    TFieldTexts texts = DefaultFieldTexts();
    // The design text 2.25 is out of proportion; the panel shows 2.50 once
    // the picture is square, and so does every pass a user starts.
    Text(texts, TField::EditY2) = "2.50";
    Text(texts, TField::EditSegmX) = std::to_string(segments);
    Text(texts, TField::EditSegmY) = std::to_string(segments);
    return texts;
}

void SetUpDefaultView(TDraw3D& plot, int64_t segments)
{
    SetupImage(plot, ImageSide, ImageSide);
    TSettings s;
    TField bad{};
    // ReadSettings answers with an empty text on success; anything else stops the benchmark before
    // a half-read setting reaches SetUpPass.
    if (!ReadSettings(plot, DefaultTexts(segments), s, bad).empty()) throw std::logic_error("default texts unread");
    SetUpPass(plot, s);
}

std::vector<TPixelPoint> ProjectedGrid(TDraw3D& plot, int64_t segments)
{
    std::string err;
    const TPostfix program = CompilePostfix(plot, Text(DefaultTexts(segments), TField::EditRov), err);
    std::vector<TPixelPoint> pixels;
    pixels.reserve(static_cast<size_t>((segments + 1) * (segments + 1)));
    // Segments must be positive, as it divides here: 50 gives a step of 0.08, and i = 50 lands on
    // -2 + 4 = 2.
    const double step = 4.0 / static_cast<double>(segments);
    for (int64_t j = 0; j <= segments; ++j) {
        for (int64_t i = 0; i <= segments; ++i) {
            // The formula takes x and y from the plot, so both are set before each evaluation and
            // keep the last corner's values afterwards.
            plot.X = -2 + step * static_cast<double>(i);
            plot.Y = -2 + step * static_cast<double>(j);
            const double z = EvaluatePostfix(plot, program, err);
            if (!err.empty()) throw std::logic_error(err);
            TVector3 onPlane;
            CentralProject(plot, {plot.X, plot.Y, z}, onPlane);
            TPlanePoint uv;
            PlaneToUV(plot, onPlane, uv);
            pixels.push_back({MapX(plot, uv.U), MapY(plot, uv.V)});
        }
    }
    return pixels;
}

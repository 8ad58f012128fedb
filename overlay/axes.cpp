#include "overlay/axes.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "base/float_state.h"
#include "base/printable.h"
#include "overlay/coverage.h"
#include "overlay/ticks.h"

namespace {

constexpr double TickLength = AxesTickLength;
constexpr double LabelGap = AxesLabelGap;
constexpr double LabelSize = AxesLabelSize;
constexpr double LetterSize = 13;
constexpr double LineWidth = 1;

// DejaVu Sans Book, found by its name among the installed fonts and read with
// FreeType directly, so that no substitution rule of the user's font settings
// can put another face in its place. Null when it is not installed: the
// lines are then drawn without their numbers.
cairo_font_face_t* LabelFace()
{
    static cairo_font_face_t* const face = []() -> cairo_font_face_t* {
        FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, "DejaVu Sans", FC_STYLE, FcTypeString,
                                            "Book", FC_WIDTH, FcTypeInteger, FC_WIDTH_NORMAL, nullptr);
        FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
        // A configuration of our own, gone once the file is known; the shared
        // one would stay for the whole run.
        FcConfig* config = FcInitLoadConfigAndFonts();
        FcFontSet* fonts = config ? FcFontList(config, pattern, objects) : nullptr;
        std::string file;
        int index = 0;
        FcChar8* name = nullptr;
        if (fonts && fonts->nfont > 0 && FcPatternGetString(fonts->fonts[0], FC_FILE, 0, &name) == FcResultMatch) {
            file = reinterpret_cast<const char*>(name);
            FcPatternGetInteger(fonts->fonts[0], FC_INDEX, 0, &index);
        }
        if (fonts) FcFontSetDestroy(fonts);
        if (config) FcConfigDestroy(config);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        FT_Library library;
        FT_Face ft;
        if (file.empty() || FT_Init_FreeType(&library) != 0) return nullptr;
        if (FT_New_Face(library, file.c_str(), index, &ft) != 0) return nullptr;
        // Kept for the whole run, as the drawing library's caches expect.
        return cairo_ft_font_face_create_for_ft_face(ft, 0);
    }();
    return face;
}

} // namespace

bool HasLabelFont() { return LabelFace() != nullptr; }

void SetUpAxesContext(cairo_t* cr)
{
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    cairo_set_line_width(cr, LineWidth);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    // Gray smoothing without hints: the same coverage whatever the user's
    // font settings say.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    if (cairo_font_face_t* face = LabelFace()) cairo_set_font_face(cr, face);
}

void SetUpAxesCanvas(TCanvas& canvas)
{
    if (auto* cairo = dynamic_cast<TCairoCanvas*>(&canvas)) SetUpAxesContext(cairo->Cr());
    canvas.SetLineWidth(LineWidth);
    canvas.SetLineCap(CAIRO_LINE_CAP_BUTT);
    canvas.SetLineJoin(CAIRO_LINE_JOIN_MITER);
}

namespace {

struct TRect {
    double Left, Top, Right, Bottom;
    bool Meets(const TRect& o) const
    {
        return Left < o.Right + LabelGap && o.Left < Right + LabelGap && Top < o.Bottom + LabelGap
               && o.Top < Bottom + LabelGap;
    }
};

class TAxesPainter {
public:
    TAxesPainter(const TDraw3D& plot, const TAxesBox& box, TCanvas* far, TCanvas* near)
        : plot_(plot), box_(box), far_(far), near_(near)
    {
    }

    void Edge(const TBoxEdge& edge)
    {
        const std::optional<TPictureSegment> seen = VisiblePart(plot_, edge);
        if (!seen) return;
        if (TCanvas* canvas = CanvasOf(edge)) {
            canvas->MoveTo(seen->A.X, seen->A.Y);
            canvas->LineTo(seen->B.X, seen->B.Y);
        }
    }

    // Ticks with their numbers, then beyond the middle of the edge its title,
    // or the letter when it has none.
    void Axis(const TBoxEdge& edge, const char* letter, const std::string& title)
    {
        const std::optional<TPictureSegment> seen = VisiblePart(plot_, edge);
        if (!seen) return;
        TCanvas* const canvas = CanvasOf(edge);
        TCanvas* const measure = canvas ? canvas : far_ ? far_ : near_;
        const TRange range = edge.Axis == 0 ? box_.X : edge.Axis == 1 ? box_.Y : box_.Z;
        double reach = 0; // how far the numbers stand out beyond the ticks
        const TPicturePoint letterDir =
            Outward(edge, static_cast<double>((static_cast<long double>(range.Lo) + range.Hi) / 2));
        measure->SetFontSize(LabelSize);
        // The z axis's numbers are the heights, placed where they are drawn.
        const double k = edge.Axis == 2 ? box_.ZScale : 1;
        for (const TTick& tick : RoundTicks(range.Lo / k, range.Hi / k)) {
            const double at = tick.Value * k;
            const std::optional<TPicturePoint> base = PictureOf(plot_, PointOn(edge, at));
            if (!base || !InPicture(*base)) continue;
            const TPicturePoint dir = Outward(edge, at);
            const TPicturePoint end{base->X + dir.X * TickLength, base->Y + dir.Y * TickLength};
            if (canvas) {
                canvas->MoveTo(base->X, base->Y);
                canvas->LineTo(end.X, end.Y);
            }
            if (const std::optional<double> size = Text(canvas, measure, tick.Text, end, dir))
                reach = std::max(reach, *size);
        }
        const TPicturePoint middle{(seen->A.X + seen->B.X) / 2, (seen->A.Y + seen->B.Y) / 2};
        const double out = TickLength + LabelGap + reach;
        const TPicturePoint beyond{middle.X + letterDir.X * out, middle.Y + letterDir.Y * out};
        measure->SetFontSize(LetterSize);
        if (title.empty())
            Text(canvas, measure, letter, beyond, letterDir);
        else
            Title(title, beyond, letterDir, edge.Axis == 2);
    }

    void Stroke()
    {
        if (far_) far_->Stroke();
        if (near_) near_->Stroke();
    }

private:
    TCanvas* CanvasOf(const TBoxEdge& edge) const { return edge.Near ? near_ : far_; }

    bool InPicture(TPicturePoint p) const
    {
        return p.X >= 0 && p.X <= plot_.Image.Width && p.Y >= 0 && p.Y <= plot_.Image.Height;
    }

    // The picture's direction of the edge's outward, at the value v; numbers
    // on the vertical edge read best straight to its left.
    TPicturePoint Outward(const TBoxEdge& edge, double v) const
    {
        constexpr TPicturePoint down{0, 1};
        if (edge.Axis == 2) return {-1, 0};
        const long double reach = 0.05L * std::max(box_.X.Hi - static_cast<long double>(box_.X.Lo),
                                                   box_.Y.Hi - static_cast<long double>(box_.Y.Lo));
        const TVector3 at = PointOn(edge, v);
        const TVector3 beyond{static_cast<double>(at.X + edge.Outward.X * reach),
                              static_cast<double>(at.Y + edge.Outward.Y * reach), at.Z};
        const std::optional<TPicturePoint> a = PictureOf(plot_, at), b = PictureOf(plot_, beyond);
        if (!a || !b) return down;
        const double dx = b->X - a->X, dy = b->Y - a->Y, length = std::hypot(dx, dy);
        if (!(length > 1e-9)) return down;
        return {dx / length, dy / length};
    }

    // The rectangle of a text whose ink is width x height, centred beyond
    // `from` in the direction dir.
    static TRect Placed(double width, double height, TPicturePoint from, TPicturePoint dir)
    {
        const double along = std::fabs(dir.X) * width + std::fabs(dir.Y) * height;
        const double cx = from.X + dir.X * (LabelGap + along / 2), cy = from.Y + dir.Y * (LabelGap + along / 2);
        return {cx - width / 2, cy - height / 2, cx + width / 2, cy + height / 2};
    }

    // The text centred beyond `from` in the direction dir, unless it would
    // run into a text already written; measured on `measure`, written onto
    // canvas unless that is null. Returns how far it reaches along dir.
    std::optional<double> Text(TCanvas* canvas, TCanvas* measure, const std::string& text, TPicturePoint from,
                               TPicturePoint dir)
    {
        if (!LabelFace()) return std::nullopt;
        const cairo_text_extents_t ink = measure->Extents(text);
        const TRect rect = Placed(ink.width, ink.height, from, dir);
        if (std::any_of(written_.begin(), written_.end(), [&](const TRect& r) { return r.Meets(rect); }))
            return std::nullopt;
        written_.push_back(rect);
        // Text is filled at once; the move only adds an empty piece to the
        // lines that are stroked at the end.
        if (canvas) canvas->Text(text, rect.Left - ink.x_bearing, rect.Top - ink.y_bearing);
        return std::fabs(dir.X) * ink.width + std::fabs(dir.Y) * ink.height;
    }

    // An axis's title where its letter would stand, always written and over
    // the surface (onto the near layer): a title is read, not hidden. Beside
    // the vertical edge it is turned to run up the edge, so that a long one
    // keeps to the edge's height instead of reaching across the picture.
    void Title(const std::string& text, TPicturePoint from, TPicturePoint dir, bool upright)
    {
        if (!LabelFace()) return;
        TCanvas* const measure = near_ ? near_ : far_;
        const std::string shown = Printable(text);
        const cairo_text_extents_t ink = measure->Extents(shown);
        const TRect rect = upright ? Placed(ink.height, ink.width, from, dir) : Placed(ink.width, ink.height, from, dir);
        written_.push_back(rect);
        if (!near_) return;
        const double cx = (rect.Left + rect.Right) / 2, cy = (rect.Top + rect.Bottom) / 2;
        if (!upright) {
            near_->Text(shown, rect.Left - ink.x_bearing, rect.Top - ink.y_bearing);
            return;
        }
        // Turned a quarter counter-clockwise, the ink's middle (x, y) from the
        // origin lies at (y, -x) from it.
        near_->Text(shown, cx - (ink.y_bearing + ink.height / 2), cy + (ink.x_bearing + ink.width / 2), -std::numbers::pi / 2);
    }

    const TDraw3D& plot_;
    const TAxesBox& box_;
    TCanvas* const far_;
    TCanvas* const near_;
    std::vector<TRect> written_;
};

} // namespace

void DrawAxesOnto(TCanvas* far, TCanvas* near, const TDraw3D& plot, const TAxesBox& box, const TTitles& titles)
{
    const TFloatState state;
    TAxesPainter painter(plot, box, far, near);
    const TBoxEdges edges = BoxEdges(plot, box);
    for (const TBoxEdge& edge : edges.All) painter.Edge(edge);
    // Where numbers would collide the first axis keeps its own: the heights
    // first, as they are all a flat surface has to tell.
    if (edges.TickZ >= 0) painter.Axis(edges.All[edges.TickZ], "z", titles.Z);
    painter.Axis(edges.All[edges.TickX], "x", titles.X);
    painter.Axis(edges.All[edges.TickY], "y", titles.Y);
    painter.Stroke();
}

void DrawAxes(TDraw3D& plot, const TAxesBox& box, const TPassRecord& record, const std::vector<uint8_t>* uncovered,
              const TTitles& titles)
{
    TImage& image = plot.Image;
    if (image.Width <= 0 || image.Height <= 0
        || record.CellOfPixel.size() != static_cast<size_t>(image.Width) * image.Height
        || (uncovered && uncovered->size() != record.CellOfPixel.size()))
        return;
    const TCoverage farLayer(image.Width, image.Height), nearLayer(image.Width, image.Height);
    if (!farLayer.Ok() || !nearLayer.Ok()) return;
    SetUpAxesContext(farLayer.Cr());
    SetUpAxesContext(nearLayer.Cr());
    TCairoCanvas farCanvas(farLayer.Cr()), nearCanvas(nearLayer.Cr());
    DrawAxesOnto(&farCanvas, &nearCanvas, plot, box, titles);

    // The far layer only where no cell was drawn, the near one everywhere.
    for (int32_t r = 0; r < image.Height; ++r) {
        uint8_t* px = image.ScanLine(r);
        const uint8_t* far = farLayer.Row(r);
        const uint8_t* near = nearLayer.Row(r);
        const uint64_t* cell = record.CellOfPixel.data() + static_cast<size_t>(r) * image.Width;
        const uint8_t* open = uncovered ? uncovered->data() + static_cast<size_t>(r) * image.Width : nullptr;
        for (int32_t c = 0; c < image.Width; ++c, px += 3) {
            const unsigned alpha = open ? (far[c] * open[c] + 127u) / 255u : cell[c] == 0 ? far[c] : 0;
            for (unsigned a : {alpha, static_cast<unsigned>(near[c])}) {
                if (a == 0) continue;
                px[0] = Blend(px[0], AxesColor.B, a);
                px[1] = Blend(px[1], AxesColor.G, a);
                px[2] = Blend(px[2], AxesColor.R, a);
            }
        }
    }
}

TAxesBox AxesBoxOf(const TPassRecord& record)
{
    return {{record.XMin, record.XMax}, {record.YMin, record.YMax}, {record.ZMin, record.ZMax}, record.ZScale};
}

TPassOutcome PlochaWithAxes(TDraw3D& plot, const TFieldTexts& texts, TPassPlatform platform, bool axes)
{
    if (!axes) return Plocha(plot, texts, platform);
    TPassRecord own;
    if (!platform.Record) platform.Record = &own;
    const std::function<void()> repaint = std::move(platform.Repaint);
    platform.Repaint = nullptr;
    const TPassOutcome outcome = Plocha(plot, texts, platform);
    if (outcome.End != TPassEnd::Drawn) return outcome;
    DrawAxes(plot, AxesBoxOf(*platform.Record), *platform.Record);
    if (repaint) repaint();
    return outcome;
}

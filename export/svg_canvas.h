#pragma once
// A canvas (overlay/canvas.h) that writes SVG elements as plain text: each
// filled or stroked path one <path> with its colour and only the stroke's
// settings that differ from SVG's defaults, its coordinates to a hundredth
// of a pixel (the first absolute, the rest relative to the point before,
// from the rounded places, so that nothing drifts), and each text a <text>
// element holding the text itself, which a vector editor edits and a viewer
// finds. Text is measured in the axes' font by cairo, as the raster does.
//
//   std::string body;
//   TSvgCanvas canvas(body);
//   picture.Draw(canvas, plot, axes);   // body holds the elements
//
// The root element (SvgHead) names that font for all text and keeps blanks
// as typed.
#include <memory>
#include <string>
#include <vector>

#include "overlay/canvas.h"
#include "overlay/coverage.h"

class TSvgCanvas final : public TCanvas {
public:
    explicit TSvgCanvas(std::string& out);
    void Save() override { saved_.push_back(state_); }
    void Restore() override;
    void SetColor(TColor c) override { state_.Color = c; }
    void SetLineWidth(double width) override { state_.LineWidth = width; }
    void SetLineCap(cairo_line_cap_t cap) override { state_.Cap = cap; }
    void SetLineJoin(cairo_line_join_t join) override { state_.Join = join; }
    void SetFontSize(double size) override;
    void MoveTo(double x, double y) override;
    void LineTo(double x, double y) override;
    void ClosePath() override;
    void Rectangle(double x, double y, double width, double height) override;
    void Fill() override;
    void FillPreserve() override;
    void Stroke() override;
    void ClipToRectangle(double x, double y, double width, double height) override;
    cairo_text_extents_t Extents(const std::string& text) override;
    void Text(const std::string& text, double x, double y, double turn = 0) override;

private:
    struct TState {
        // As a new cairo context starts.
        TColor Color{0, 0, 0};
        double LineWidth = 2;
        cairo_line_cap_t Cap = CAIRO_LINE_CAP_BUTT;
        cairo_line_join_t Join = CAIRO_LINE_JOIN_MITER;
        double FontSize = 10;
        int Clips = 0; // groups opened by ClipToRectangle, closed by Restore
    };
    void Number(long long hundredths);
    void Emit(bool fill, bool stroke);

    std::string& out_;
    TState state_;
    std::vector<TState> saved_;
    std::string path_;           // the d attribute so far
    long long x_ = 0, y_ = 0;    // the current point, in hundredths of a pixel
    long long startX_ = 0, startY_ = 0;
    bool preserved_ = false;     // filled, its path kept for a stroke
    TColor fillColor_{};
    TCoverage measure_;
    int clipNumber_ = 0;
};

// The file's start: the declaration and the root's start tag for a picture
// of width x height pixels.
std::string SvgHead(int32_t width, int32_t height);

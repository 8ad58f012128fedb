#pragma once
// Where the overlays and the vector picture draw: lines, filled shapes and
// text in one colour at a time, one unit a pixel. A cairo context behind it
// draws the raster's overlays and PDF files; export/svg_canvas.h writes the
// same calls as SVG elements, text as text.
//
//   TCairoCanvas canvas(cr);
//   canvas.SetColor(AxesColor);
//   canvas.MoveTo(0.5, 0.5); canvas.LineTo(9.5, 0.5); canvas.Stroke();
//   canvas.SetFontSize(11); canvas.Text("1.5", x, y);   // x, y: the origin of its baseline
//
// The path is built by MoveTo, LineTo, ClosePath and Rectangle and used by
// Fill, FillPreserve (kept for a Stroke after it) or Stroke, as cairo's is.
// Text measures and draws in the font the axes write in (SetUpAxesContext).
#include <string>

#include <cairo.h>

#include "plot/shade.h"

class TCanvas {
public:
    virtual ~TCanvas() = default;
    // The colour, line width, line ends and joins and font size, kept and given back.
    virtual void Save() = 0;
    virtual void Restore() = 0;
    virtual void SetColor(TColor c) = 0;
    virtual void SetLineWidth(double width) = 0;
    virtual void SetLineCap(cairo_line_cap_t cap) = 0;
    virtual void SetLineJoin(cairo_line_join_t join) = 0;
    virtual void SetFontSize(double size) = 0;
    virtual void MoveTo(double x, double y) = 0;
    virtual void LineTo(double x, double y) = 0;
    virtual void ClosePath() = 0;
    virtual void Rectangle(double x, double y, double width, double height) = 0;
    virtual void Fill() = 0;
    virtual void FillPreserve() = 0;
    virtual void Stroke() = 0;
    // What is drawn after it shows only inside the rectangle, until Restore.
    virtual void ClipToRectangle(double x, double y, double width, double height) = 0;
    // The text's ink as the font draws it at the current size.
    virtual cairo_text_extents_t Extents(const std::string& text) = 0;
    // The text (valid UTF-8) with its baseline's origin at x, y, turned by
    // `turn` radians about it (negative: counter-clockwise on the picture).
    virtual void Text(const std::string& text, double x, double y, double turn = 0) = 0;
};

// The calls passed to a cairo context, set up for text by SetUpAxesContext.
class TCairoCanvas : public TCanvas {
public:
    explicit TCairoCanvas(cairo_t* cr) : cr_(cr) {}
    cairo_t* Cr() const { return cr_; }
    void Save() override { cairo_save(cr_); }
    void Restore() override { cairo_restore(cr_); }
    void SetColor(TColor c) override { cairo_set_source_rgb(cr_, c.R / 255.0, c.G / 255.0, c.B / 255.0); }
    void SetLineWidth(double width) override { cairo_set_line_width(cr_, width); }
    void SetLineCap(cairo_line_cap_t cap) override { cairo_set_line_cap(cr_, cap); }
    void SetLineJoin(cairo_line_join_t join) override { cairo_set_line_join(cr_, join); }
    void SetFontSize(double size) override { cairo_set_font_size(cr_, size); }
    void MoveTo(double x, double y) override { cairo_move_to(cr_, x, y); }
    void LineTo(double x, double y) override { cairo_line_to(cr_, x, y); }
    void ClosePath() override { cairo_close_path(cr_); }
    void Rectangle(double x, double y, double width, double height) override
    {
        cairo_rectangle(cr_, x, y, width, height);
    }
    void Fill() override { cairo_fill(cr_); }
    void FillPreserve() override { cairo_fill_preserve(cr_); }
    void Stroke() override { cairo_stroke(cr_); }
    void ClipToRectangle(double x, double y, double width, double height) override
    {
        cairo_rectangle(cr_, x, y, width, height);
        cairo_clip(cr_);
    }
    cairo_text_extents_t Extents(const std::string& text) override
    {
        cairo_text_extents_t ink;
        cairo_text_extents(cr_, text.c_str(), &ink);
        return ink;
    }
    void Text(const std::string& text, double x, double y, double turn = 0) override;

private:
    cairo_t* cr_;
};

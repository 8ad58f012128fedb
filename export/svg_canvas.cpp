/*
 * Turns drawing calls into SVG text appended to the caller's string. Path calls gather in path_ as
 * whole hundredths of a pixel, and Emit writes them out as one element and starts afresh.
 * FillPreserve writes nothing yet: it keeps its colour until Stroke puts fill and outline into the
 * same element. A clip opens a group that only Restore closes, so ClipToRectangle belongs between
 * Save and Restore.
 */
#include "export/svg_canvas.h"

#include <cmath>
#include <numbers>

#include "export/xml_text.h"
#include "overlay/axes.h"

namespace {

// A place in hundredths of a pixel. Everything drawn lies near the picture;
// a place beyond the range is held to it (and a NaN goes to 0) rather than
// overflow the conversion.
long long Hundredths(double v)
{
    // Times 100 this is 1e17, well within a long long. The negated comparison below also catches a
    // NaN, which is not below 0 either and so gives 0.
    constexpr double Far = 1e15;
    if (!(v > -Far)) return v < 0 ? static_cast<long long>(-Far) * 100 : 0;
    if (!(v < Far)) return static_cast<long long>(Far) * 100;
    return std::llround(v * 100);
}

// Two digits a channel, the high four bits first: 190 is 11 * 16 + 14, written "be".
void Hex(std::string& out, TColor c)
{
    static constexpr char digits[] = "0123456789abcdef";
    out += '#';
    for (uint8_t v : {c.R, c.G, c.B}) {
        out += digits[v >> 4];
        out += digits[v & 15];
    }
}

// Hundredths as a decimal number, without trailing zeros.
void Decimal(std::string& out, long long hundredths)
{
    // The sign goes first, since -5 / 100 is 0 and would lose it. So -1205 gives "-12.05" and 1250
    // gives "12.5".
    if (hundredths < 0) {
        out += '-';
        hundredths = -hundredths;
    }
    out += std::to_string(hundredths / 100);
    const int rest = static_cast<int>(hundredths % 100);
    if (rest == 0) return;
    out += '.';
    out += static_cast<char>('0' + rest / 10);
    if (rest % 10) out += static_cast<char>('0' + rest % 10);
}

} // namespace

TSvgCanvas::TSvgCanvas(std::string& out) : out_(out), measure_(1, 1)
{
    // This context only measures text; its font size must follow state_.FontSize, here and
    // wherever that changes, or Extents would disagree with the size Text writes.
    SetUpAxesContext(measure_.Cr());
    cairo_set_font_size(measure_.Cr(), state_.FontSize);
}

void TSvgCanvas::Restore()
{
    if (saved_.empty()) return;
    // Closes the groups opened since the matching Save: with 1 clip saved and 3 now, two end tags.
    for (int k = saved_.back().Clips; k < state_.Clips; ++k) out_ += "</g>\n";
    state_ = saved_.back();
    saved_.pop_back();
    cairo_set_font_size(measure_.Cr(), state_.FontSize);
}

void TSvgCanvas::SetFontSize(double size)
{
    state_.FontSize = size;
    cairo_set_font_size(measure_.Cr(), size);
}

void TSvgCanvas::Number(long long hundredths)
{
    // A minus separates two numbers by itself.
    if (hundredths >= 0 && !path_.empty() && path_.back() != 'M' && path_.back() != 'l') path_ += ' ';
    Decimal(path_, hundredths);
}

void TSvgCanvas::MoveTo(double x, double y)
{
    x_ = startX_ = Hundredths(x);
    y_ = startY_ = Hundredths(y);
    if (!path_.empty() && path_.back() == 'l') path_.pop_back(); // a move after a move
    path_ += 'M';
    Number(x_);
    Number(y_);
    // Written ahead, so that each LineTo adds just its pair of numbers; Emit or a following move
    // takes it off when no line comes.
    path_ += 'l';
}

void TSvgCanvas::LineTo(double x, double y)
{
    const long long nx = Hundredths(x), ny = Hundredths(y);
    // Without a current point a line only sets one, as in cairo.
    if (path_.empty()) {
        MoveTo(x, y);
        return;
    }
    // A close ends the line command, so a line after it needs a new one; it starts from the
    // subpath's start, where ClosePath put the current point.
    if (path_.back() == 'z') path_ += 'l';
    // Points at 0, 0.333, 0.666 and 1 round to 0, 33, 67 and 100, so the steps written are 33, 34
    // and 33 and end exactly at 100.
    Number(nx - x_);
    Number(ny - y_);
    x_ = nx;
    y_ = ny;
}

void TSvgCanvas::ClosePath()
{
    if (path_.empty()) return;
    path_ += 'z';
    x_ = startX_;
    y_ = startY_;
}

void TSvgCanvas::Rectangle(double x, double y, double width, double height)
{
    MoveTo(x, y);
    LineTo(x + width, y);
    LineTo(x + width, y + height);
    LineTo(x, y + height);
    ClosePath();
}

void TSvgCanvas::Emit(bool fill, bool stroke)
{
    if (path_.empty()) return;
    out_ += "<path";
    if (fill) {
        out_ += " fill=\"";
        // The colour may have been set anew for the stroke since FillPreserve, so the fill takes
        // the one kept then.
        Hex(out_, preserved_ ? fillColor_ : state_.Color);
        out_ += '"';
    } else {
        out_ += " fill=\"none\"";
    }
    if (stroke) {
        out_ += " stroke=\"";
        Hex(out_, state_.Color);
        out_ += '"';
        // SVG's default width is 1 while the canvas starts at 2 as cairo does, so an untouched
        // width is written out.
        if (state_.LineWidth != 1) {
            out_ += " stroke-width=\"";
            Decimal(out_, Hundredths(state_.LineWidth));
            out_ += '"';
        }
        if (state_.Cap == CAIRO_LINE_CAP_ROUND) out_ += " stroke-linecap=\"round\"";
        if (state_.Cap == CAIRO_LINE_CAP_SQUARE) out_ += " stroke-linecap=\"square\"";
        if (state_.Join == CAIRO_LINE_JOIN_ROUND) out_ += " stroke-linejoin=\"round\"";
        if (state_.Join == CAIRO_LINE_JOIN_BEVEL) out_ += " stroke-linejoin=\"bevel\"";
    }
    out_ += " d=\"";
    // A move alone ends in the 'l' that would have followed it.
    if (path_.back() == 'l') path_.pop_back();
    out_ += path_;
    out_ += "\"/>\n";
    path_.clear();
    preserved_ = false;
}

void TSvgCanvas::Fill() { Emit(true, false); }

void TSvgCanvas::ClipToRectangle(double x, double y, double width, double height)
{
    // The number is not part of the saved state: Restore does not set it back, and each id stays
    // unique in this canvas's output.
    const std::string id = "clip" + std::to_string(++clipNumber_);
    out_ += "<clipPath id=\"" + id + "\"><rect x=\"";
    Decimal(out_, Hundredths(x));
    out_ += "\" y=\"";
    Decimal(out_, Hundredths(y));
    out_ += "\" width=\"";
    Decimal(out_, Hundredths(width));
    out_ += "\" height=\"";
    Decimal(out_, Hundredths(height));
    out_ += "\"/></clipPath>\n<g clip-path=\"url(#" + id + ")\">\n";
    ++state_.Clips;
}

void TSvgCanvas::FillPreserve()
{
    fillColor_ = state_.Color;
    preserved_ = true;
}

void TSvgCanvas::Stroke() { Emit(preserved_, true); }

cairo_text_extents_t TSvgCanvas::Extents(const std::string& text)
{
    cairo_text_extents_t ink;
    cairo_text_extents(measure_.Cr(), text.c_str(), &ink);
    return ink;
}

void TSvgCanvas::Text(const std::string& text, double x, double y, double turn)
{
    const long long hx = Hundredths(x), hy = Hundredths(y);
    out_ += "<text x=\"";
    Decimal(out_, hx);
    out_ += "\" y=\"";
    Decimal(out_, hy);
    out_ += "\" font-size=\"";
    Decimal(out_, Hundredths(state_.FontSize));
    out_ += "\" fill=\"";
    Hex(out_, state_.Color);
    out_ += '"';
    if (turn != 0) {
        out_ += " transform=\"rotate(";
        // The turn comes in radians and SVG takes degrees: pi / 2 is written as 90. Turning about
        // the same rounded place as x and y keeps the text's origin where it is.
        Decimal(out_, Hundredths(turn * 180 / std::numbers::pi));
        out_ += ' ';
        Decimal(out_, hx);
        out_ += ' ';
        Decimal(out_, hy);
        out_ += ")\"";
    }
    out_ += '>';
    AppendXmlText(out_, text);
    out_ += "</text>\n";
    // As cairo's text, it moves the current point past it; nothing here draws from there.
}

// The viewBox makes one unit one pixel. The root is left open, for the caller to add the content
// and the end tag.
std::string SvgHead(int32_t width, int32_t height)
{
    const std::string w = std::to_string(width), h = std::to_string(height);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w
           + "px\" height=\"" + h + "px\" viewBox=\"0 0 " + w + " " + h
           + "\" font-family=\"DejaVu Sans\" xml:space=\"preserve\">";
}

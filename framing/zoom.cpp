#include "framing/zoom.h"

#include <cmath>

#include "base/float_fault.h"
#include "base/float_state.h"
#include "framing/fit.h"

namespace {

// As in Fit: well inside what a window field holds.
constexpr double LargestEdge = 1e30;

struct TEdges {
    double X1, X2, Y1, Y2;
};

// The edges as the pass reads them (EditY2 with its two decimals).
bool EdgesOf(const TFieldTexts& texts, TEdges& e)
{
    long double v[4];
    const TField fields[4] = {TField::EditX1, TField::EditX2, TField::EditY1, TField::EditY2};
    for (int i = 0; i < 4; ++i)
        if (!ReadNumber(Text(texts, fields[i]), v[i])) return false;
    e = {static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2]), static_cast<double>(v[3])};
    return std::isfinite(e.X1) && std::isfinite(e.X2) && std::isfinite(e.Y1) && std::isfinite(e.Y2)
           && e.X2 != e.X1 && e.Y2 != e.Y1;
}

// Writes the left, right and bottom edges, to five significant digits of the
// width (a tenth of a pixel at most), and EditY2 by the rule.
bool Write(TFieldTexts& texts, int32_t width, int32_t height, double x1, double x2, double y1)
{
    const double span = std::fabs(x2 - x1);
    if (!(span > 0) || !(std::fabs(x1) < LargestEdge && std::fabs(x2) < LargestEdge && std::fabs(y1) < LargestEdge))
        return false;
    const int exponent = static_cast<int>(std::floor(std::log10(span))) - 4;
    TFieldTexts out = texts;
    Text(out, TField::EditX1) = RoundedText(x1, exponent, 0);
    Text(out, TField::EditX2) = RoundedText(x2, exponent, 0);
    Text(out, TField::EditY1) = RoundedText(y1, exponent, 0);
    if (Text(out, TField::EditX1) == Text(out, TField::EditX2)) return false;
    try {
        const std::optional<TTopEdge> edge = TopEdge(out, width, height);
        if (!edge) return false;
        Text(out, TField::EditY2) = edge->Text;
    } catch (const FloatFault&) {
        return false;
    }
    texts = std::move(out);
    return true;
}

} // namespace

bool Zoomed(TDocument& doc, double px, double py, double factor)
{
    const TFloatState state;
    TFieldTexts& texts = doc.Fields;
    const int32_t width = doc.Width, height = doc.Height;
    TEdges e;
    if (width < 1 || height < 1 || !EdgesOf(texts, e)) return false;
    // The point of the plane under the pixel, by the window mapping.
    const double u = e.X1 + px * (e.X2 - e.X1) / width;
    const double v = e.Y2 - py * (e.Y2 - e.Y1) / height;
    return Write(texts, width, height, u - (u - e.X1) * factor, u + (e.X2 - u) * factor, v - (v - e.Y1) * factor);
}

bool Panned(TDocument& doc, double dx, double dy)
{
    const TFloatState state;
    TFieldTexts& texts = doc.Fields;
    const int32_t width = doc.Width, height = doc.Height;
    TEdges e;
    if (width < 1 || height < 1 || !EdgesOf(texts, e)) return false;
    const double du = dx * (e.X2 - e.X1) / width, dv = dy * (e.Y2 - e.Y1) / height;
    return Write(texts, width, height, e.X1 - du, e.X2 - du, e.Y1 + dv);
}

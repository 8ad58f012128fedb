#include "export/shared_ground.h"

#include <algorithm>
#include <numeric>

namespace {

// A point of a ground triangle by its weights at the triangle's corners.
using TWeights = std::array<double, 3>;
using TPiece = std::vector<TWeights>;

// The corners of triangle t of a cell: P1 P2 P3, or P3 P4 P1.
constexpr int TriangleCorner[2][3] = {{0, 1, 2}, {2, 3, 0}};

double At(const TWeights& w, const double (&value)[3]) { return w[0] * value[0] + w[1] * value[1] + w[2] * value[2]; }

// The part of a convex piece where the linear function with these values at
// the corners is >= 0 (side 1) or <= 0 (side -1).
TPiece Clipped(const TPiece& piece, const double (&value)[3], int side)
{
    TPiece out;
    for (size_t i = 0; i < piece.size(); ++i) {
        const TWeights& a = piece[i];
        const TWeights& b = piece[(i + 1) % piece.size()];
        const double va = side * At(a, value), vb = side * At(b, value);
        if (va >= 0) out.push_back(a);
        if ((va > 0 && vb < 0) || (va < 0 && vb > 0)) {
            const double t = va / (va - vb);
            out.push_back({a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])});
        }
    }
    return out.size() >= 3 ? out : TPiece{};
}

// Triangle t of every cell, cut along the crossings, painted far to near.
void AddTriangle(const TDraw3D& plot, const std::vector<TDrawnCell>& cells,
                 const std::vector<std::array<bool, 2>>& filled, int t, std::vector<TGroundPiece>& out)
{
    const int* corner = TriangleCorner[t];
    double groundX[3], groundY[3];
    for (int j = 0; j < 3; ++j) {
        groundX[j] = cells[0].Corner[corner[j]].X;
        groundY[j] = cells[0].Corner[corner[j]].Y;
    }
    std::vector<size_t> shown;
    for (size_t i = 0; i < cells.size(); ++i)
        if (filled[i][t]) shown.push_back(i);
    auto height = [&](size_t i, int j) { return cells[i].Corner[corner[j]].Z; };

    std::vector<TPiece> pieces{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (size_t a = 0; a < shown.size(); ++a)
        for (size_t b = a + 1; b < shown.size(); ++b) {
            double difference[3];
            for (int j = 0; j < 3; ++j) difference[j] = height(shown[a], j) - height(shown[b], j);
            const bool above = std::all_of(difference, difference + 3, [](double d) { return d >= 0; });
            const bool below = std::all_of(difference, difference + 3, [](double d) { return d <= 0; });
            if (above || below) continue; // they do not cross over this triangle
            std::vector<TPiece> cut;
            for (const TPiece& piece : pieces)
                for (int side : {1, -1})
                    if (TPiece part = Clipped(piece, difference, side); !part.empty()) cut.push_back(std::move(part));
            pieces = std::move(cut);
        }

    for (const TPiece& piece : pieces) {
        // The surfaces in this piece lie in one order: far to near at its middle.
        TWeights middle{};
        for (const TWeights& w : piece)
            for (int j = 0; j < 3; ++j) middle[j] += w[j] / static_cast<double>(piece.size());
        const double x = At(middle, groundX), y = At(middle, groundY);
        std::vector<std::pair<double, size_t>> order;
        for (size_t i : shown) {
            const double h[3] = {height(i, 0), height(i, 1), height(i, 2)};
            const double dx = x - plot.Eye.X, dy = y - plot.Eye.Y, dz = At(middle, h) - plot.Eye.Z;
            order.push_back({-(dx * dx + dy * dy + dz * dz), i});
        }
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& p, const auto& q) { return p.first < q.first; });
        for (const auto& [farness, i] : order) {
            const double h[3] = {height(i, 0), height(i, 1), height(i, 2)};
            TGroundPiece drawn{{}, cells[i].Color};
            for (const TWeights& w : piece) {
                const std::optional<TPicturePoint> at = PictureOf(plot, {At(w, groundX), At(w, groundY), At(w, h)});
                if (!at) break;
                drawn.Corners.push_back(*at);
            }
            if (drawn.Corners.size() == piece.size()) out.push_back(std::move(drawn));
        }
    }
}

} // namespace

std::vector<TGroundPiece> SharedGroundPieces(const TDraw3D& plot, const std::vector<TDrawnCell>& cells,
                                             const std::vector<std::array<bool, 2>>& filled)
{
    std::vector<TGroundPiece> out;
    if (cells.empty()) return out;
    // The triangle on the eye's side of the diagonal P1 P3 is met first by
    // the rays that cross both: the other one is painted first.
    const TVertex* p = cells[0].Corner;
    auto side = [&](double x, double y) { return (p[2].X - p[0].X) * (y - p[0].Y) - (p[2].Y - p[0].Y) * (x - p[0].X); };
    const bool firstNear = (side(plot.Eye.X, plot.Eye.Y) > 0) == (side(p[1].X, p[1].Y) > 0);
    AddTriangle(plot, cells, filled, firstNear ? 1 : 0, out);
    AddTriangle(plot, cells, filled, firstNear ? 0 : 1, out);
    return out;
}

#include "export/shared_ground.h"

#include <algorithm>
#include <map>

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

// The part of a convex piece inside the triangle a b c (weights): the piece
// clipped at each side's line. A triangle of no area keeps nothing.
TPiece Within(TPiece piece, const TWeights& a, const TWeights& b, const TWeights& c)
{
    // In the weights of corners 1 and 2 (corner 0 at the origin), the
    // function cross(to - from, w - from) is linear, >= 0 left of the side.
    auto side = [](const TWeights& from, const TWeights& to, const TWeights& w) {
        return (to[1] - from[1]) * (w[2] - from[2]) - (to[2] - from[2]) * (w[1] - from[1]);
    };
    const double turn = side(a, b, c);
    if (turn == 0) return {};
    const TWeights corner[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const TWeights* edge[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
    for (const auto& [from, to] : edge) {
        const double value[3] = {side(*from, *to, corner[0]), side(*from, *to, corner[1]), side(*from, *to, corner[2])};
        piece = Clipped(piece, value, turn > 0 ? 1 : -1);
        if (piece.empty()) break;
    }
    return piece;
}

// One surface over a triangle of the ground: its heights at the triangle's
// corners, and what of it the raster fills there (the whole triangle, or the
// fans' triangles of a cell cut at a height range).
struct TOver {
    double Height[3];
    TColor Color;
    bool Whole = false;
    std::vector<TPiece> Parts;
};

// The ground triangle t of the cells' cell, when one of them has a part of it.
struct TGround {
    double X[3], Y[3];
};
std::optional<TGround> GroundOf(const std::vector<TDrawnCell>& cells, int t)
{
    for (const TDrawnCell& cell : cells)
        if (cell.Triangle == -1 || cell.Triangle == t) {
            TGround g;
            for (int j = 0; j < 3; ++j) {
                const TVertex& v = cell.Triangle == -1 ? cell.Corner[TriangleCorner[t][j]] : cell.Whole[j];
                g.X[j] = v.X;
                g.Y[j] = v.Y;
            }
            return g;
        }
    return std::nullopt;
}

// A point of the ground by its weights in g's triangle (Cramer's rule: a
// corner of the triangle gets exactly its own weight 1).
TWeights WeightsOf(const TGround& g, double x, double y)
{
    const double ax = g.X[1] - g.X[0], ay = g.Y[1] - g.Y[0], bx = g.X[2] - g.X[0], by = g.Y[2] - g.Y[0];
    const double d = ax * by - bx * ay, px = x - g.X[0], py = y - g.Y[0];
    const double w1 = (px * by - bx * py) / d, w2 = (ax * py - px * ay) / d;
    return {1 - w1 - w2, w1, w2};
}

// Triangle t of every cell, cut along the crossings, painted far to near.
void AddTriangle(const TDraw3D& plot, const std::vector<TDrawnCell>& cells,
                 const std::vector<std::array<bool, 2>>& filled, int t, std::vector<TGroundPiece>& out)
{
    const std::optional<TGround> ground = GroundOf(cells, t);
    if (!ground) return;
    const double(&groundX)[3] = ground->X;
    const double(&groundY)[3] = ground->Y;
    // Each surface's parts over the triangle, by surface.
    std::map<int, TOver> over;
    for (size_t i = 0; i < cells.size(); ++i) {
        const TDrawnCell& cell = cells[i];
        if (cell.Triangle == -1 ? !filled[i][t] : cell.Triangle != t || !filled[i][0]) continue;
        TOver& o = over[cell.Surface];
        o.Color = cell.Color;
        for (int j = 0; j < 3; ++j)
            o.Height[j] = cell.Triangle == -1 ? cell.Corner[TriangleCorner[t][j]].Z : cell.Whole[j].Z;
        if (cell.Triangle == -1) {
            o.Whole = true;
            continue;
        }
        TPiece part;
        for (int j = 0; j < 3; ++j) part.push_back(WeightsOf(*ground, cell.Corner[j].X, cell.Corner[j].Y));
        o.Parts.push_back(std::move(part));
    }
    std::vector<const TOver*> shown;
    for (const auto& [surface, o] : over) shown.push_back(&o);

    std::vector<TPiece> pieces{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (size_t a = 0; a < shown.size(); ++a)
        for (size_t b = a + 1; b < shown.size(); ++b) {
            double difference[3];
            for (int j = 0; j < 3; ++j) difference[j] = shown[a]->Height[j] - shown[b]->Height[j];
            const bool above = std::all_of(difference, difference + 3, [](double d) { return d >= 0; });
            const bool below = std::all_of(difference, difference + 3, [](double d) { return d <= 0; });
            if (above || below) continue; // they do not cross over this triangle
            std::vector<TPiece> cut;
            for (const TPiece& piece : pieces)
                for (int side : {1, -1})
                    if (TPiece part = Clipped(piece, difference, side); !part.empty()) cut.push_back(std::move(part));
            pieces = std::move(cut);
        }

    auto add = [&](const TPiece& piece, const TOver& o) {
        TGroundPiece drawn{{}, o.Color};
        for (const TWeights& w : piece) {
            const std::optional<TPicturePoint> at =
                PictureOf(plot, {At(w, groundX), At(w, groundY), At(w, o.Height)});
            if (!at) return;
            drawn.Corners.push_back(*at);
        }
        out.push_back(std::move(drawn));
    };
    for (const TPiece& piece : pieces) {
        // The surfaces in this piece lie in one order: far to near at its middle.
        TWeights middle{};
        for (const TWeights& w : piece)
            for (int j = 0; j < 3; ++j) middle[j] += w[j] / static_cast<double>(piece.size());
        const double x = At(middle, groundX), y = At(middle, groundY);
        std::vector<std::pair<double, const TOver*>> order;
        for (const TOver* o : shown) {
            const double dx = x - plot.Eye.X, dy = y - plot.Eye.Y, dz = At(middle, o->Height) - plot.Eye.Z;
            order.push_back({-(dx * dx + dy * dy + dz * dz), o});
        }
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& p, const auto& q) { return p.first < q.first; });
        for (const auto& [farness, o] : order) {
            if (o->Whole) {
                add(piece, *o);
                continue;
            }
            for (const TPiece& part : o->Parts)
                if (TPiece kept = Within(piece, part[0], part[1], part[2]); !kept.empty()) add(kept, *o);
        }
    }
}

} // namespace

std::vector<TGroundPiece> SharedGroundPieces(const TDraw3D& plot, const std::vector<TDrawnCell>& cells,
                                             const std::vector<std::array<bool, 2>>& filled)
{
    std::vector<TGroundPiece> out;
    // The triangle on the eye's side of the diagonal P1 P3 is met first by
    // the rays that cross both: the other one is painted first. Seen from
    // triangle t, the corner off the diagonal is P2 or P4.
    bool firstNear = false;
    for (int t : {0, 1})
        if (const std::optional<TGround> g = GroundOf(cells, t)) {
            auto side = [&](double x, double y) {
                return (g->X[2] - g->X[0]) * (y - g->Y[0]) - (g->Y[2] - g->Y[0]) * (x - g->X[0]);
            };
            const bool near = (side(plot.Eye.X, plot.Eye.Y) > 0) == (side(g->X[1], g->Y[1]) > 0);
            firstNear = t == 0 ? near : !near;
            break;
        }
    AddTriangle(plot, cells, filled, firstNear ? 1 : 0, out);
    AddTriangle(plot, cells, filled, firstNear ? 0 : 1, out);
    return out;
}

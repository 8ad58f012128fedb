#include "export/shared_ground.h"

#include <algorithm>
#include <map>

#include "geometry/parallel.h"

namespace {

// Points on one ray, nearest last: minus the squared distance to the eye,
// or with the eye at infinity the distance along the view direction.
double Nearness(const TDraw3D& plot, double x, double y, double z)
{
    const TVector3& N = plot.ViewDir;
    if (IsParallel(plot)) return N.X * x + N.Y * y + N.Z * z;
    const double dx = x - plot.Eye.X, dy = y - plot.Eye.Y, dz = z - plot.Eye.Z;
    return -(dx * dx + dy * dy + dz * dz);
}

// Points on the ground, farthest greatest: the squared distance to the
// eye's foot, or at infinity minus the distance along the view's ground
// direction.
double GroundFarness(const TDraw3D& plot, double x, double y)
{
    if (IsParallel(plot)) return -(plot.ViewDir.X * x + plot.ViewDir.Y * y);
    return (x - plot.Eye.X) * (x - plot.Eye.X) + (y - plot.Eye.Y) * (y - plot.Eye.Y);
}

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
        for (const TOver* o : shown) order.push_back({Nearness(plot, x, y, At(middle, o->Height)), o});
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

// Where a cell is cut along the edge where a formula has values or jumps, its
// facets are its own triangles, not the cell's: the ground is then cut in
// the ground's own coordinates. Each surface's facets over the cell, each
// with the part of it the raster fills, are laid over each other; where two
// surfaces' facets overlap, the overlap is cut along the line where they
// cross; each piece then paints, far to near at its middle, the facets that
// cover it.
struct TPoint2 {
    double X, Y;
};
using TFlat = std::vector<TPoint2>;

// The part of a convex polygon where value (one per corner, linear over
// the ground) is >= 0 (side 1) or <= 0 (side -1); nothing when less than a
// triangle is left.
TFlat ClippedFlat(const TFlat& piece, const std::vector<double>& value, int side)
{
    TFlat out;
    for (size_t i = 0; i < piece.size(); ++i) {
        const size_t j = (i + 1) % piece.size();
        const double va = side * value[i], vb = side * value[j];
        if (va >= 0) out.push_back(piece[i]);
        if ((va > 0 && vb < 0) || (va < 0 && vb > 0)) {
            const double t = va / (va - vb);
            out.push_back({piece[i].X + t * (piece[j].X - piece[i].X), piece[i].Y + t * (piece[j].Y - piece[i].Y)});
        }
    }
    return out.size() >= 3 ? out : TFlat{};
}

// A facet of one surface over the cell: the plane of its corners, the part
// of the ground the raster fills with it, and its colour.
struct TFacetOver {
    size_t Slot; // the surface's place among those over the cell
    TColor Color;
    TVertex Plane[3];
    TPoint2 Kept[3];

    // The facet's height over a point of the ground (Cramer's rule in its
    // ground triangle); false for a facet seen edge-on from above.
    bool HeightAt(TPoint2 p, double& z) const
    {
        const double ax = Plane[1].X - Plane[0].X, ay = Plane[1].Y - Plane[0].Y;
        const double bx = Plane[2].X - Plane[0].X, by = Plane[2].Y - Plane[0].Y;
        const double d = ax * by - bx * ay;
        if (d == 0) return false;
        const double px = p.X - Plane[0].X, py = p.Y - Plane[0].Y;
        const double w1 = (px * by - bx * py) / d, w2 = (ax * py - px * ay) / d;
        z = (1 - w1 - w2) * Plane[0].Z + w1 * Plane[1].Z + w2 * Plane[2].Z;
        return true;
    }
};

// A piece of the ground, and which facet of each surface covers it (-1: none).
struct TFlatPiece {
    TFlat Corners;
    std::vector<int> Cover;
};

// The value of the line through a and b at p: >= 0 on its left.
double Side(TPoint2 a, TPoint2 b, TPoint2 p) { return (b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X); }

// The pieces split by triangle k of facet f: the part inside it covered by
// the facet, the parts outside as they were.
std::vector<TFlatPiece> SplitBy(const std::vector<TFlatPiece>& pieces, const TFacetOver& facet, int f)
{
    const TPoint2* k = facet.Kept;
    const double turn = Side(k[0], k[1], k[2]);
    if (turn == 0) return pieces;
    const int inward = turn > 0 ? 1 : -1;
    std::vector<TFlatPiece> out;
    for (const TFlatPiece& piece : pieces) {
        TFlat inside = piece.Corners;
        for (int e = 0; e < 3 && !inside.empty(); ++e) {
            std::vector<double> value;
            for (const TPoint2& p : inside) value.push_back(Side(k[e], k[(e + 1) % 3], p));
            if (TFlat outside = ClippedFlat(inside, value, -inward); !outside.empty())
                out.push_back({std::move(outside), piece.Cover});
            inside = ClippedFlat(inside, value, inward);
        }
        if (inside.empty()) continue;
        out.push_back({std::move(inside), piece.Cover});
        out.back().Cover[facet.Slot] = f;
    }
    return out;
}

void AddFacets(const TDraw3D& plot, const std::vector<TDrawnCell>& cells,
               const std::vector<std::array<bool, 2>>& filled, std::vector<TGroundPiece>& out)
{
    std::map<int, size_t> slots; // surface -> its place, in the surfaces' order
    for (const TDrawnCell& cell : cells) slots.emplace(cell.Surface, 0);
    size_t slot = 0;
    for (auto& [surface, place] : slots) place = slot++;
    std::vector<TFacetOver> facets;
    for (size_t i = 0; i < cells.size(); ++i) {
        const TDrawnCell& cell = cells[i];
        const size_t at = slots[cell.Surface];
        for (int t = 0; t < (cell.Triangle == -1 ? 2 : 1); ++t) {
            if (!filled[i][t]) continue;
            TFacetOver f{at, cell.Color, {}, {}};
            for (int j = 0; j < 3; ++j) {
                const TVertex& corner = cell.Triangle == -1 ? cell.Corner[TriangleCorner[t][j]] : cell.Corner[j];
                f.Plane[j] = cell.Triangle == -1 ? corner : cell.Whole[j];
                f.Kept[j] = {corner.X, corner.Y};
            }
            facets.push_back(f);
        }
    }
    if (facets.empty()) return;

    // Everything starts in one piece that holds all the facets' ground.
    TPoint2 lo{facets[0].Kept[0]}, hi = lo;
    for (const TFacetOver& f : facets)
        for (const TPoint2& p : f.Kept)
            lo = {std::min(lo.X, p.X), std::min(lo.Y, p.Y)}, hi = {std::max(hi.X, p.X), std::max(hi.Y, p.Y)};
    std::vector<TFlatPiece> pieces{{{lo, {hi.X, lo.Y}, hi, {lo.X, hi.Y}}, std::vector<int>(slots.size(), -1)}};
    for (size_t f = 0; f < facets.size(); ++f) pieces = SplitBy(pieces, facets[f], static_cast<int>(f));

    // Where two facets cover a piece, it is cut where they cross.
    for (size_t a = 0; a < slots.size(); ++a)
        for (size_t b = a + 1; b < slots.size(); ++b) {
            std::vector<TFlatPiece> cut;
            for (TFlatPiece& piece : pieces) {
                const int fa = piece.Cover[a], fb = piece.Cover[b];
                std::vector<double> difference;
                bool above = true, below = true;
                for (const TPoint2& p : piece.Corners) {
                    double za = 0, zb = 0;
                    if (fa < 0 || fb < 0 || !facets[static_cast<size_t>(fa)].HeightAt(p, za)
                        || !facets[static_cast<size_t>(fb)].HeightAt(p, zb))
                        break;
                    difference.push_back(za - zb);
                    above &= za >= zb;
                    below &= za <= zb;
                }
                if (difference.size() < piece.Corners.size() || above || below) {
                    cut.push_back(std::move(piece));
                    continue;
                }
                for (int side : {1, -1})
                    if (TFlat part = ClippedFlat(piece.Corners, difference, side); !part.empty())
                        cut.push_back({std::move(part), piece.Cover});
            }
            pieces = std::move(cut);
        }

    // Far pieces first, by their middles on the ground; in each, its facets far to near.
    auto middleOf = [](const TFlat& corners) {
        TPoint2 m{0, 0};
        const double n = static_cast<double>(corners.size());
        for (const TPoint2& p : corners) m.X += p.X / n, m.Y += p.Y / n;
        return m;
    };
    auto groundFarness = [&](const TFlatPiece& piece) {
        const TPoint2 m = middleOf(piece.Corners);
        return GroundFarness(plot, m.X, m.Y);
    };
    std::stable_sort(pieces.begin(), pieces.end(),
                     [&](const TFlatPiece& p, const TFlatPiece& q) { return groundFarness(p) > groundFarness(q); });
    for (const TFlatPiece& piece : pieces) {
        const TPoint2 m = middleOf(piece.Corners);
        std::vector<std::pair<double, const TFacetOver*>> order;
        for (const int f : piece.Cover) {
            double z = 0;
            if (f < 0 || !facets[static_cast<size_t>(f)].HeightAt(m, z)) continue;
            order.push_back({Nearness(plot, m.X, m.Y, z), &facets[static_cast<size_t>(f)]});
        }
        std::stable_sort(order.begin(), order.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
        for (const auto& [farness, facet] : order) {
            TGroundPiece drawn{{}, facet->Color};
            for (const TPoint2& p : piece.Corners) {
                double z = 0;
                facet->HeightAt(p, z);
                const std::optional<TPicturePoint> at = PictureOf(plot, {p.X, p.Y, z});
                if (!at) break;
                drawn.Corners.push_back(*at);
            }
            if (drawn.Corners.size() == piece.Corners.size()) out.push_back(std::move(drawn));
        }
    }
}

} // namespace

std::vector<TGroundPiece> SharedGroundPieces(const TDraw3D& plot, const std::vector<TDrawnCell>& cells,
                                             const std::vector<std::array<bool, 2>>& filled)
{
    std::vector<TGroundPiece> out;
    if (std::any_of(cells.begin(), cells.end(), [](const TDrawnCell& c) { return c.Triangle >= FirstFacet; })) {
        AddFacets(plot, cells, filled, out);
        return out;
    }
    // The triangle on the eye's side of the diagonal P1 P3 is met first by
    // the rays that cross both: the other one is painted first. Seen from
    // triangle t, the corner off the diagonal is P2 or P4.
    bool firstNear = false;
    for (int t : {0, 1})
        if (const std::optional<TGround> g = GroundOf(cells, t)) {
            auto side = [&](double x, double y) {
                return (g->X[2] - g->X[0]) * (y - g->Y[0]) - (g->Y[2] - g->Y[0]) * (x - g->X[0]);
            };
            // At infinity the eye lies beyond P1 along the view's ground direction.
            const TVector3 eye = IsParallel(plot) ? TVector3{g->X[0] + plot.ViewDir.X, g->Y[0] + plot.ViewDir.Y, 0}
                                                  : plot.Eye;
            const bool near = (side(eye.X, eye.Y) > 0) == (side(g->X[1], g->Y[1]) > 0);
            firstNear = t == 0 ? near : !near;
            break;
        }
    AddTriangle(plot, cells, filled, firstNear ? 1 : 0, out);
    AddTriangle(plot, cells, filled, firstNear ? 0 : 1, out);
    return out;
}

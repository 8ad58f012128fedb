#include "export/solid.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <utility>

#include "base/number_text.h"

namespace {

// What joins corners: a 2^-24 of the step is far below anything drawn, far
// above the few roundings by which two cells' copies of a corner differ.
constexpr double WeldShare = 0x1p-24;

struct TCellKey {
    int64_t X, Y;
    friend bool operator==(const TCellKey&, const TCellKey&) = default;
};
struct TCellHash {
    size_t operator()(const TCellKey& k) const
    {
        return std::hash<int64_t>()(k.X * 0x9e3779b97f4a7c15ll ^ k.Y);
    }
};

uint64_t Edge(uint32_t a, uint32_t b) { return static_cast<uint64_t>(a) << 32 | b; }

// The surface's vertices joined where they lie within `eps` of each other on
// the plane: the triangles renumbered, those that collapse dropped.
std::string Weld(TMeshSurface& surface, double eps)
{
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const TVector3& p : surface.Vertices) {
        x0 = std::min(x0, p.X), y0 = std::min(y0, p.Y);
        x1 = std::max(x1, p.X), y1 = std::max(y1, p.Y);
    }
    // The plane's extent in eps, within what an int64 holds with room to spare.
    if (!(eps > 0) || !((x1 - x0) / eps < 0x1p60) || !((y1 - y0) / eps < 0x1p60))
        return "the grid is too fine for its extent";
    std::unordered_map<TCellKey, std::vector<uint32_t>, TCellHash> cells;
    std::vector<TVector3> kept;
    std::vector<uint32_t> to(surface.Vertices.size());
    for (size_t i = 0; i < surface.Vertices.size(); ++i) {
        const TVector3& p = surface.Vertices[i];
        const TCellKey key{static_cast<int64_t>((p.X - x0) / eps), static_cast<int64_t>((p.Y - y0) / eps)};
        std::optional<uint32_t> found;
        for (int64_t dx = -1; dx <= 1 && !found; ++dx)
            for (int64_t dy = -1; dy <= 1 && !found; ++dy) {
                const auto at = cells.find({key.X + dx, key.Y + dy});
                if (at == cells.end()) continue;
                for (uint32_t k : at->second)
                    if (std::fabs(kept[k].X - p.X) <= eps && std::fabs(kept[k].Y - p.Y) <= eps) {
                        found = k;
                        break;
                    }
            }
        if (!found) {
            found = static_cast<uint32_t>(kept.size());
            kept.push_back(p);
            cells[key].push_back(*found);
        }
        to[i] = *found;
    }
    std::vector<TMeshTriangle> triangles;
    for (TMeshTriangle t : surface.Triangles) {
        for (uint32_t& v : t.V) v = to[v];
        if (t.V[0] != t.V[1] && t.V[1] != t.V[2] && t.V[2] != t.V[0]) triangles.push_back(t);
    }
    surface.Vertices = std::move(kept);
    surface.Triangles = std::move(triangles);
    return "";
}

} // namespace

TResult<> CloseSolid(TMeshSurface& surface, double base, double step)
{
    if (surface.Triangles.empty()) return Failure("the surface has no cell");
    double lowest = INFINITY;
    for (const TVector3& p : surface.Vertices) lowest = std::min(lowest, p.Z);
    if (!(base <= lowest))
        return Failure("the surface reaches down to " + DoubleText(lowest) + ", below the base at " + DoubleText(base)
                       + "; the base must lie at or below the surface's lowest point");
    TMeshSurface top = surface;
    if (std::string err = Weld(top, step * WeldShare); !err.empty()) return Failure(err);

    // Each directed edge of the top once: a second one would be a place the
    // surface covers twice.
    std::unordered_map<uint64_t, bool> edges; // directed edge -> met
    edges.reserve(top.Triangles.size() * 3);
    for (const TMeshTriangle& t : top.Triangles)
        for (int k = 0; k < 3; ++k)
            if (!edges.emplace(Edge(t.V[k], t.V[(k + 1) % 3]), true).second)
                return Failure("the surface covers some place twice");

    const auto n = static_cast<uint32_t>(top.Vertices.size());
    TMeshSurface solid;
    solid.Vertices = top.Vertices;
    for (const TVector3& p : top.Vertices) solid.Vertices.push_back({p.X, p.Y, base});
    solid.Triangles = top.Triangles;
    for (const TMeshTriangle& t : top.Triangles)
        solid.Triangles.push_back({{t.V[0] + n, t.V[2] + n, t.V[1] + n}, SolidColor});
    // A wall under each edge that no other triangle of the top passes back:
    // it passes the edge b -> a, and its lower edge a' -> b' meets the base.
    for (const TMeshTriangle& t : top.Triangles)
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = t.V[k], b = t.V[(k + 1) % 3];
            if (edges.count(Edge(b, a))) continue;
            solid.Triangles.push_back({{b, a, a + n}, SolidColor});
            solid.Triangles.push_back({{b, a + n, b + n}, SolidColor});
        }
    if (!Watertight(solid)) return Failure("the surface's edges do not close");
    // The top turns as the cells' P1 P2 P3: upwards for positive steps.
    if (Volume(solid) < 0)
        for (TMeshTriangle& t : solid.Triangles) std::swap(t.V[1], t.V[2]);
    surface = std::move(solid);
    return {};
}

bool Watertight(const TMeshSurface& surface)
{
    std::unordered_map<uint64_t, int> count;
    count.reserve(surface.Triangles.size() * 3);
    for (const TMeshTriangle& t : surface.Triangles)
        for (int k = 0; k < 3; ++k) ++count[Edge(t.V[k], t.V[(k + 1) % 3])];
    for (const auto& [edge, times] : count) {
        const auto back = count.find(Edge(static_cast<uint32_t>(edge), static_cast<uint32_t>(edge >> 32)));
        if (times != 1 || back == count.end() || back->second != 1) return false;
    }
    return !surface.Triangles.empty();
}

double Volume(const TMeshSurface& surface)
{
    // The divergence theorem over the triangles: a sum of signed tetrahedra
    // from the origin, taken about the first vertex to keep the terms small.
    if (surface.Vertices.empty()) return 0;
    const TVector3 o = surface.Vertices[0];
    double six = 0;
    for (const TMeshTriangle& t : surface.Triangles) {
        const TVector3 &p = surface.Vertices[t.V[0]], &q = surface.Vertices[t.V[1]], &r = surface.Vertices[t.V[2]];
        const double ax = p.X - o.X, ay = p.Y - o.Y, az = p.Z - o.Z;
        const double bx = q.X - o.X, by = q.Y - o.Y, bz = q.Z - o.Z;
        const double cx = r.X - o.X, cy = r.Y - o.Y, cz = r.Z - o.Z;
        six += ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
    }
    return six / 6;
}

/*
 * Runs the document's render pass and gathers the cells it hands to the Drawn callback as
 * triangles. Each cell goes to the builder of its surface, which gives equal points one index and
 * drops triangles that collapse. Only when the pass ends as Drawn are the builders' surfaces moved
 * into the mesh.
 */
#include "export/mesh.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "base/float_state.h"
#include "document/render.h"
#include "raster/draw.h"

namespace {

// A point by the bits of its three doubles, so that equality is exact, with no tolerance.
struct TPointKey {
    uint64_t Bits[3];
    friend bool operator==(const TPointKey&, const TPointKey&) = default;
};

struct TPointHash {
    size_t operator()(const TPointKey& k) const
    {
        uint64_t h = 0x9e3779b97f4a7c15ull;
        for (uint64_t b : k.Bits) h = (h ^ b) * 0xff51afd7ed558ccdull, h ^= h >> 29;
        return static_cast<size_t>(h);
    }
};

// One surface's vertices, each point once: -0 and 0 are one point in space.
class TSurfaceBuilder {
public:
    TMeshSurface Surface;

    uint32_t Vertex(const TVector3& p)
    {
        // Adding 0.0 turns -0 into 0 and leaves other numbers as they are, so that the two zeros
        // get the same key.
        const TVector3 q{p.X + 0.0, p.Y + 0.0, p.Z + 0.0};
        TPointKey key;
        std::memcpy(key.Bits, &q, sizeof key.Bits);
        // The index offered is the one the point would get if appended; a point already known
        // keeps its old one.
        const auto [at, added] = index_.try_emplace(key, static_cast<uint32_t>(Surface.Vertices.size()));
        if (added) Surface.Vertices.push_back(q);
        return at->second;
    }

    void Triangle(const TVector3& a, const TVector3& b, const TVector3& c, TColor color)
    {
        // The points are entered before the test below, so a dropped triangle can leave vertices
        // that no triangle uses.
        const std::array<uint32_t, 3> v{Vertex(a), Vertex(b), Vertex(c)};
        // A piece cut down to a point or an edge covers nothing.
        if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0]) return;
        Surface.Triangles.push_back({v, color});
    }

private:
    std::unordered_map<TPointKey, uint32_t, TPointHash> index_;
};

} // namespace

std::optional<TMesh> MeshOf(const TDocument& doc, TPassOutcome& outcome, const TPassPlatform& platform)
{
    const TFloatState state;
    TDraw3D plot{};
    SetupImage(plot, doc.Width, doc.Height);
    TMesh mesh;
    std::vector<TSurfaceBuilder> builders;
    TPassPlatform own = platform;
    own.Record = nullptr;
    own.Drawn = [&](const TDrawnCell& cell) {
        const auto surface = static_cast<size_t>(cell.Surface);
        // A surface number that is skipped gets an empty builder, which keeps positions in the
        // list equal to surface numbers.
        if (builders.size() <= surface) builders.resize(surface + 1);
        TSurfaceBuilder& builder = builders[surface];
        const TVertex* p = cell.Corner;
        builder.Triangle(p[0], p[1], p[2], cell.Color);
        // -1 marks a whole cell, whose fourth corner is used only here; the order p[2], p[3], p[0]
        // keeps the turn of the first triangle.
        if (cell.Triangle == -1) builder.Triangle(p[2], p[3], p[0], cell.Color);
    };
    TDocument surface = doc;
    surface.Options.Axes = false;
    surface.Options.Smooth = 1;
    surface.Options.HideColorScale = true;
    outcome = RenderDocument(plot, surface, own);
    if (outcome.End != TPassEnd::Drawn) return std::nullopt;
    for (TSurfaceBuilder& builder : builders) mesh.Surfaces.push_back(std::move(builder.Surface));
    mesh.Step = std::min(plot.DX, plot.DY);
    return mesh;
}

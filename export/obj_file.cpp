/*
 * Writes a mesh as OBJ text, with its colours as materials in a .mtl file beside it. WriteObj
 * gathers the distinct colours as packed numbers, writes the materials first and goes on to the
 * OBJ only if that succeeded. Both files name a material through MaterialName, so the names agree.
 * The two are replaced one after the other, not together: when the OBJ fails, the new .mtl is
 * already in place.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "export/byte_sink.h"
#include "export/mesh_files.h"

namespace {

// Red is in the highest byte: (224, 160, 255) becomes 0xe0a0ff, which MaterialName turns into
// "c_e0a0ff".
uint32_t Key(TColor c) { return static_cast<uint32_t>(c.R) << 16 | c.G << 8 | c.B; }

std::string MaterialName(uint32_t key)
{
    char name[16];
    std::snprintf(name, sizeof name, "c_%06x", static_cast<unsigned>(key));
    return name;
}

TResult<> WriteMaterials(const std::set<uint32_t>& colours, const std::string& path)
{
    return ReplaceFile(path, [&](int fd) -> std::optional<TWriteFailure> {
        TByteSink out(fd);
        out.Put("# surface3d: the colours of the cells, one material each\n");
        for (uint32_t key : colours) {
            out.Put("\nnewmtl " + MaterialName(key) + "\nKd ");
            for (int shift : {16, 8, 0}) {
                // Takes red, green and blue in turn, each scaled to 0..1: 0xe0 is 224 / 255, about
                // 0.878. Shift 0 is the last and ends the line.
                out.Number(((key >> shift) & 0xff) / 255.0);
                out.Put(shift ? " " : "\n");
            }
            out.Put("Ka 0 0 0\nKs 0 0 0\nillum 1\n");
        }
        return out.Finish();
    });
}

} // namespace

std::string MaterialPathOf(const std::string& objPath)
{
    // A path without an extension gets .mtl added: "saddle" gives "saddle.mtl".
    return std::filesystem::path(objPath).replace_extension(".mtl").string();
}

TResult<> WriteObj(const TMesh& mesh, const std::string& path)
{
    std::set<uint32_t> colours;
    for (const TMeshSurface& s : mesh.Surfaces)
        for (const TMeshTriangle& t : s.Triangles) colours.insert(Key(t.Color));
    const std::string materials = MaterialPathOf(path);
    if (const TResult<> written = WriteMaterials(colours, materials); !written) return written;
    return ReplaceFile(path, [&](int fd) -> std::optional<TWriteFailure> {
        TByteSink out(fd);
        out.Put("# surface3d: the surfaces drawn, in the units of x, y and z\nmtllib ");
        // The name without its directory, so that the two files can be moved together.
        out.Put(std::filesystem::path(materials).filename().string());
        out.Put("\n");
        uint64_t first = 1; // OBJ counts vertices from 1 over the whole file
        for (size_t k = 0; k < mesh.Surfaces.size(); ++k) {
            const TMeshSurface& s = mesh.Surfaces[k];
            out.Put("o surface-" + std::to_string(k + 1) + "\n");
            for (const TVector3& p : s.Vertices) {
                out.Put("v ");
                out.Number(p.X);
                out.Put(" ");
                out.Number(p.Y);
                out.Put(" ");
                out.Number(p.Z);
                out.Put("\n");
            }
            // Grouped by colour, in drawing order within each.
            std::vector<uint32_t> order(s.Triangles.size());
            for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
            // Indices are sorted, since the mesh is const and its triangles stay where they are.
            std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
                return Key(s.Triangles[a].Color) < Key(s.Triangles[b].Color);
            });
            // Empty at the start of each surface, and so unequal to any key: the first face of
            // each object is preceded by its own usemtl.
            std::optional<uint32_t> current;
            for (uint32_t i : order) {
                const TMeshTriangle& t = s.Triangles[i];
                if (current != Key(t.Color)) {
                    current = Key(t.Color);
                    out.Put("usemtl " + MaterialName(*current) + "\n");
                }
                out.Put("f");
                // Indices in the mesh start at 0 within each surface. After a first surface of 4
                // vertices first is 5, so vertex 0 of the second is written as 5.
                for (uint32_t v : t.V) out.Put(" " + std::to_string(first + v));
                out.Put("\n");
            }
            first += s.Vertices.size();
        }
        return out.Finish();
    });
}

/*
 * Writes the triangles of all the mesh's surfaces as one binary STL: an 80-byte header, the
 * triangle count, then 50 bytes for each triangle. The count and the coordinates' range are
 * checked first, so a mesh the format cannot hold fails before ReplaceFile is called.
 */
#include <cmath>
#include <cstdint>
#include <limits>

#include "export/byte_sink.h"
#include "export/mesh_files.h"
#include "export/single_precision.h"

TResult<> WriteStl(const TMesh& mesh, const std::string& path)
{
    // Summed in 64 bits, so that a total past the format's 32-bit count is seen rather than
    // wrapped.
    uint64_t count = 0;
    for (const TMeshSurface& s : mesh.Surfaces) count += s.Triangles.size();
    if (count > std::numeric_limits<uint32_t>::max())
        return CannotWrite(path, {0, "an STL file holds at most 4294967295 triangles"});
    if (!FitsSinglePrecision(mesh)) return CannotWrite(path, {0, SinglePrecisionCause});
    return ReplaceFile(path, [&](int fd) -> std::optional<TWriteFailure> {
        TByteSink out(fd);
        // Not "solid …": readers take a header that starts so for a text file.
        char header[80] = "surface3d: binary STL, in the units of x, y and z";
        out.Put(header, sizeof header);
        out.Value(static_cast<uint32_t>(count));
        for (const TMeshSurface& s : mesh.Surfaces)
            for (const TMeshTriangle& t : s.Triangles) {
                const TVector3 &p = s.Vertices[t.V[0]], &q = s.Vertices[t.V[1]], &r = s.Vertices[t.V[2]];
                const double ux = q.X - p.X, uy = q.Y - p.Y, uz = q.Z - p.Z;
                const double vx = r.X - p.X, vy = r.Y - p.Y, vz = r.Z - p.Z;
                // The cross product of two edges. In doubles, coordinates that passed the range
                // check keep even the squares below finite.
                double n[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
                const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                float facet[12];
                // A triangle without area gets the normal 0 0 0 rather than a division by zero.
                for (int k = 0; k < 3; ++k) facet[k] = length > 0 ? static_cast<float>(n[k] / length) : 0.0f;
                for (int v = 0; v < 3; ++v) {
                    const TVector3& c = s.Vertices[t.V[v]];
                    facet[3 + 3 * v] = static_cast<float>(c.X);
                    facet[4 + 3 * v] = static_cast<float>(c.Y);
                    facet[5 + 3 * v] = static_cast<float>(c.Z);
                }
                out.Put(facet, sizeof facet);
                out.Value(uint16_t{0});
            }
        return out.Finish();
    });
}

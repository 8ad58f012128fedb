/*
 * Builds a glTF model in memory and writes it out as one binary file. WriteGlb refuses a mesh
 * beyond single precision, finds the middle of its box, and sets up material 0 and node 0, which
 * AddSurface refers to by index. Each surface then appends its bytes to one shared buffer, which
 * moves into the model after the last of them. ReplaceFile is called only once the whole model has
 * been serialised.
 */
#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <sstream>

#include "export/mesh_files.h"
#include "export/single_precision.h"
#include "raster/replace_file.h"

namespace {

// A colour byte of the picture (sRGB) as the linear light glTF's COLOR_0
// holds, in 16 bits.
std::array<uint16_t, 256> LinearTable()
{
    std::array<uint16_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const double s = c / 255.0;
        // The sRGB curve is a straight line near black and a power above it. Byte 10 is 0.0392,
        // still on the line: 10 * 257 / 12.92 is about 198.9, stored as 199. Byte 11 is already on
        // the power part, and 255 gives 65535.
        const double linear = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        table[static_cast<size_t>(c)] = static_cast<uint16_t>(std::lround(linear * 65535));
    }
    return table;
}

// Copies the values as they lie in memory. glTF buffers are little-endian, so this counts on a
// little-endian host.
template <class T>
void Append(std::vector<unsigned char>& bytes, const T* values, size_t count)
{
    const size_t at = bytes.size();
    bytes.resize(at + count * sizeof(T));
    std::memcpy(bytes.data() + at, values, count * sizeof(T));
}

// The middle of the mesh's box: positions are stored about it, so that single
// precision keeps the grid's detail far from the origin.
TVector3 Middle(const TMesh& mesh)
{
    // The box starts inside out, so that the first point sets both of its ends.
    TVector3 lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
    for (const TMeshSurface& s : mesh.Surfaces)
        for (const TVector3& p : s.Vertices) {
            lo = {std::min(lo.X, p.X), std::min(lo.Y, p.Y), std::min(lo.Z, p.Z)};
            hi = {std::max(hi.X, p.X), std::max(hi.Y, p.Y), std::max(hi.Z, p.Z)};
        }
    // With no vertex at all lo is still above hi, and the origin serves as the middle.
    if (!(lo.X <= hi.X)) return {0, 0, 0};
    // Each end is halved before the sum, which therefore cannot overflow: 2 and 6 give 1 + 3 = 4.
    return {lo.X / 2 + hi.X / 2, lo.Y / 2 + hi.Y / 2, lo.Z / 2 + hi.Z / 2};
}

// Surface k as a mesh of its own under the root node, its vertices and
// colours appended to the one buffer.
void AddSurface(tinygltf::Model& model, tinygltf::Buffer& buffer, const TMeshSurface& s, size_t k, TVector3 middle)
{
    static const std::array<uint16_t, 256> linear = LinearTable();
    // glTF allows no accessor of zero elements, so an empty surface adds nothing. The names still
    // count it: with the second of three empty, the file holds surface-1 and surface-3.
    if (s.Triangles.empty()) return;
    const size_t count = s.Triangles.size() * 3;
    std::vector<float> positions;
    positions.reserve(count * 3);
    std::vector<uint16_t> colours;
    colours.reserve(count * 4);
    // Taken from the floats as stored, not from the doubles: glTF requires the bounds of POSITION,
    // and they have to match the values in the buffer.
    std::vector<double> lo(3, INFINITY), hi(3, -INFINITY);
    for (const TMeshTriangle& t : s.Triangles)
        for (uint32_t v : t.V) {
            const TVector3& p = s.Vertices[v];
            const float at[3] = {static_cast<float>(p.X - middle.X), static_cast<float>(p.Y - middle.Y),
                                 static_cast<float>(p.Z - middle.Z)};
            for (int c = 0; c < 3; ++c) {
                positions.push_back(at[c]);
                lo[static_cast<size_t>(c)] = std::min<double>(lo[static_cast<size_t>(c)], at[c]);
                hi[static_cast<size_t>(c)] = std::max<double>(hi[static_cast<size_t>(c)], at[c]);
            }
            colours.insert(colours.end(), {linear[t.Color.R], linear[t.Color.G], linear[t.Color.B], 65535});
        }
    // The index of the positions' view, read before the loop adds to the list; the colours' view
    // is the one after it.
    const int view = static_cast<int>(model.bufferViews.size());
    for (int part = 0; part < 2; ++part) {
        tinygltf::BufferView bv;
        bv.buffer = 0;
        // A vertex takes 12 bytes of position and 8 of colour, so each view starts at a multiple
        // of 4, as glTF asks of float data.
        bv.byteOffset = buffer.data.size();
        if (part == 0)
            Append(buffer.data, positions.data(), positions.size());
        else
            Append(buffer.data, colours.data(), colours.size());
        bv.byteLength = buffer.data.size() - bv.byteOffset;
        bv.target = TINYGLTF_TARGET_ARRAY_BUFFER;
        model.bufferViews.push_back(bv);
    }
    tinygltf::Accessor position;
    position.bufferView = view;
    position.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    position.type = TINYGLTF_TYPE_VEC3;
    position.count = count;
    position.minValues = lo;
    position.maxValues = hi;
    tinygltf::Accessor colour;
    colour.bufferView = view + 1;
    colour.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
    // Makes a reader divide by 65535, so that the stored 65535 of alpha means 1.
    colour.normalized = true;
    colour.type = TINYGLTF_TYPE_VEC4;
    colour.count = count;
    const int accessor = static_cast<int>(model.accessors.size());
    model.accessors.push_back(position);
    model.accessors.push_back(colour);

    tinygltf::Primitive primitive;
    primitive.attributes = {{"POSITION", accessor}, {"COLOR_0", accessor + 1}};
    primitive.material = 0;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    tinygltf::Mesh m;
    m.name = "surface-" + std::to_string(k + 1);
    m.primitives.push_back(primitive);
    tinygltf::Node node;
    node.name = m.name;
    node.mesh = static_cast<int>(model.meshes.size());
    // Gives back the middle that was subtracted from each position. It is in the mesh's own x, y
    // and z, since the root's turn is applied after it.
    node.translation = {middle.X, middle.Y, middle.Z};
    model.meshes.push_back(m);
    // The node's index is the size of the list before it is added, so this line must come before
    // the push below.
    model.nodes[0].children.push_back(static_cast<int>(model.nodes.size()));
    model.nodes.push_back(node);
}

} // namespace

TResult<> WriteGlb(const TMesh& mesh, const std::string& path)
{
    if (!FitsSinglePrecision(mesh)) return CannotWrite(path, {0, SinglePrecisionCause});
    const TVector3 middle = Middle(mesh);

    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "surface3d";
    tinygltf::Material material;
    material.name = "cells";
    material.doubleSided = true; // a surface shows both its sides
    material.pbrMetallicRoughness.baseColorFactor = {1, 1, 1, 1};
    material.pbrMetallicRoughness.metallicFactor = 0;
    material.pbrMetallicRoughness.roughnessFactor = 1;
    model.materials.push_back(material);

    tinygltf::Buffer buffer;
    // z up as glTF's y: a quarter turn about x, (x, y, z) -> (x, z, -y).
    tinygltf::Node root;
    root.name = "surface3d";
    // A quaternion in the order x, y, z, w: the sine and cosine of half of -90 degrees. The point
    // (0, 0, 1) goes to (0, 1, 0).
    root.rotation = {-std::sqrt(0.5), 0, 0, std::sqrt(0.5)};
    // The root has to be the first node, as AddSurface hangs its nodes under nodes[0] and the
    // scene names node 0.
    model.nodes.push_back(root);
    for (size_t k = 0; k < mesh.Surfaces.size(); ++k) AddSurface(model, buffer, mesh.Surfaces[k], k, middle);
    model.buffers.push_back(std::move(buffer));
    tinygltf::Scene scene;
    scene.nodes = {0};
    model.scenes.push_back(scene);
    model.defaultScene = 0;

    std::ostringstream stream;
    tinygltf::TinyGLTF writer;
    // The two flags ask for no pretty printing and for the binary form.
    if (!writer.WriteGltfSceneToStream(&model, stream, false, true))
        return CannotWrite(path, {0, "the glTF writer failed"});
    const std::string bytes = std::move(stream).str();
    return ReplaceFile(path, [&](int fd) -> std::optional<TWriteFailure> {
        if (int error = WriteAll(fd, bytes.data(), bytes.size())) return TWriteFailure{error, {}};
        return std::nullopt;
    });
}

// 3D files: STL, OBJ and glTF binary, read back by small readers here, hold
// the cells the pass draws; a solid closes watertight.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "document/render.h"
#include "export/mesh_files.h"
#include "export/picture_file.h"
#include "raster/draw.h"
#include "slurp.h"

namespace {

namespace fs = std::filesystem;

// One picture to write, in a form the tables below can list.
struct TCase {
    const char* Name;
    // Needs at least one entry: DocOf puts the first in the panel and the others in the document's
    // list of surfaces.
    std::vector<const char*> Formulas; // the panel's, then further surfaces
    bool Holes = false;
    std::optional<THeightRange> ZRange;
    // Height of the base that closes the surface into a solid; unset leaves the bare surface.
    std::optional<double> Solid;
};

// Lays 24 steps over a width of 5.2 and 20 over 4.6. An x step is then about 0.217, and the
// thirteenth grid line falls at x = 0, give or take rounding, which is the pole of the 1/x case.
TDocument DocOf(const TCase& c)
{
    TDocument doc;
    Text(doc.Fields, TField::EditRov) = c.Formulas[0];
    Text(doc.Fields, TField::EditSegmX) = "24";
    Text(doc.Fields, TField::EditSegmY) = "20";
    Text(doc.Fields, TField::EditBoundX1) = "-2.6";
    Text(doc.Fields, TField::EditBoundX2) = "2.6";
    Text(doc.Fields, TField::EditBoundY1) = "-2.3";
    Text(doc.Fields, TField::EditBoundY2) = "2.3";
    for (size_t k = 1; k < c.Formulas.size(); ++k) doc.Surfaces.push_back({c.Formulas[k], SurfaceColor(1), true});
    doc.Width = doc.Height = 120;
    doc.Options.Holes = c.Holes;
    doc.Options.ZRange = c.ZRange;
    doc.Solid = c.Solid;
    return doc;
}

// A triangle as the pass hands it out, per surface, in drawing order.
struct TTriangle {
    TVector3 P[3];
    TColor Color;
};

// Gives the expected contents of a file by running the ordinary drawing pass and recording each
// cell through its Drawn callback. The index in the result is the surface's number.
std::vector<std::vector<TTriangle>> DrawnTriangles(const TDocument& doc)
{
    std::vector<std::vector<TTriangle>> surfaces;
    TDraw3D plot{};
    SetupImage(plot, doc.Width, doc.Height);
    TPassPlatform platform;
    // Compares exactly, with no tolerance, so a thin triangle with three distinct corners is kept.
    auto same = [](const TVector3& a, const TVector3& b) { return a.X == b.X && a.Y == b.Y && a.Z == b.Z; };
    platform.Drawn = [&](const TDrawnCell& cell) {
        // Surfaces are numbered from 0, and one without cells before a drawn one gets an empty
        // list. Surfaces without cells at the end leave the result short, so callers must check
        // its size.
        if (surfaces.size() <= static_cast<size_t>(cell.Surface)) surfaces.resize(static_cast<size_t>(cell.Surface) + 1);
        auto add = [&](int a, int b, int c) {
            const TVector3 p[3] = {cell.Corner[a], cell.Corner[b], cell.Corner[c]};
            // A cell with two equal corners has collapsed to an edge there. Such a triangle has no
            // area and is not expected in a file.
            if (same(p[0], p[1]) || same(p[1], p[2]) || same(p[2], p[0])) return;
            surfaces[static_cast<size_t>(cell.Surface)].push_back({{p[0], p[1], p[2]}, cell.Color});
        };
        add(0, 1, 2);
        // A Triangle of -1 marks a whole four-cornered cell, split along the diagonal from corner
        // 0 to corner 2. Any other value means that the first three corners are the whole cell.
        if (cell.Triangle == -1) add(2, 3, 0);
    };
    EXPECT_EQ(RenderDocument(plot, doc, platform).End, TPassEnd::Drawn);
    return surfaces;
}

// An OBJ file and its materials, as read here.
struct TObj {
    struct TFace {
        uint32_t V[3]; // into Vertices, from 0
        TColor Color;
        // Index of the object the face belongs to, from 0 in file order; the tests match it to the
        // surface's number.
        size_t Object;
    };
    // One list for the whole file: face numbers run on across objects and do not start again at
    // each one.
    std::vector<TVector3> Vertices;
    std::vector<TFace> Faces;
    size_t Objects = 0;
};

// Reads the material file first, because a usemtl line is resolved to a colour as soon as it is
// met. Lines with other keywords are skipped.
TObj ReadObj(const fs::path& path)
{
    std::map<std::string, TColor> materials;
    std::istringstream mtl(Slurp(fs::path(path).replace_extension(".mtl")));
    std::string line, current;
    while (std::getline(mtl, line)) {
        std::istringstream in(line);
        std::string key;
        in >> key;
        if (key == "newmtl") in >> current;
        if (key == "Kd") {
            double r, g, b;
            in >> r >> g >> b;
            // Channels are stored as fractions of 1, so rounding is needed to get the byte back:
            // 128 written as 0.50196 gives 127.9998, which truncation would turn into 127.
            materials[current] = {static_cast<uint8_t>(std::lround(r * 255)), static_cast<uint8_t>(std::lround(g * 255)),
                                  static_cast<uint8_t>(std::lround(b * 255))};
        }
    }
    TObj obj;
    std::istringstream text(Slurp(path));
    TColor colour{};
    bool mtllib = false;
    while (std::getline(text, line)) {
        std::istringstream in(line);
        std::string key;
        in >> key;
        if (key == "mtllib") {
            std::string name;
            in >> name;
            EXPECT_EQ(name, fs::path(path).replace_extension(".mtl").filename().string());
            mtllib = true;
        } else if (key == "o")
            ++obj.Objects;
        else if (key == "v") {
            std::string x, y, z;
            in >> x >> y >> z;
            obj.Vertices.push_back({std::strtod(x.c_str(), nullptr), std::strtod(y.c_str(), nullptr),
                                    std::strtod(z.c_str(), nullptr)});
        } else if (key == "usemtl") {
            std::string name;
            in >> name;
            EXPECT_TRUE(materials.count(name)) << name;
            colour = materials[name];
        } else if (key == "f") {
            // The face takes the colour and object in force at this point, so the o and usemtl
            // lines must come before the faces they govern.
            TObj::TFace face{{}, colour, obj.Objects - 1};
            for (uint32_t& v : face.V) {
                in >> v;
                EXPECT_GE(v, 1u);
                // Compares with the vertices read so far, so a face may refer only to vertices
                // above it in the file.
                EXPECT_LE(v, obj.Vertices.size());
                // OBJ counts vertices from 1, the vector from 0.
                --v;
            }
            obj.Faces.push_back(face);
        }
    }
    EXPECT_TRUE(mtllib);
    return obj;
}

// An STL file's triangles, as read here: the count, the corners as floats.
std::vector<std::array<float, 9>> ReadStl(const fs::path& path)
{
    const std::string bytes = Slurp(path);
    std::vector<std::array<float, 9>> triangles;
    if (bytes.size() < 84) {
        ADD_FAILURE() << "too short";
        return triangles;
    }
    EXPECT_NE(bytes.substr(0, 5), "solid"); // readers take such a header for a text file
    uint32_t count;
    std::memcpy(&count, bytes.data() + 80, 4);
    // Binary STL is an 80-byte header, a four-byte count and 50 bytes a triangle, so two triangles
    // make 184 bytes.
    EXPECT_EQ(bytes.size(), 84 + 50 * static_cast<size_t>(count));
    // The second condition keeps the reads inside the file when the count promises more triangles
    // than there are.
    for (size_t t = 0; t < count && 84 + 50 * (t + 1) <= bytes.size(); ++t) {
        std::array<float, 9> corners;
        // Skips the 12 bytes of the normal and takes nine floats; the last two bytes of the record
        // are not read. The corners of triangle 1 start at 84 + 50 + 12 = 146, which is not
        // aligned for a float, hence the copy.
        std::memcpy(corners.data(), bytes.data() + 84 + 50 * t + 12, sizeof corners);
        triangles.push_back(corners);
    }
    return triangles;
}

// Every edge in exactly two faces, passed in opposite directions; and the
// volume the faces enclose.
bool Closed(const TObj& obj)
{
    // Keyed by direction: face (0, 1, 2) adds 0-1, 1-2 and 2-0, and a neighbour across the first
    // edge must add 1-0.
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (const TObj::TFace& f : obj.Faces)
        for (int k = 0; k < 3; ++k) ++edges[{f.V[k], f.V[(k + 1) % 3]}];
    for (const auto& [edge, count] : edges) {
        const auto back = edges.find({edge.second, edge.first});
        if (count != 1 || back == edges.end() || back->second != 1) return false;
    }
    // A file without faces would pass the loop, so it is ruled out here.
    return !edges.empty();
}

// Sums the signed volumes of the tetrahedra from the origin to each face. The sum is the volume
// only for a closed mesh, and it is positive when the faces run counterclockwise seen from
// outside. For the corner tetrahedron with unit legs only the slanted face counts: its determinant
// is 1, so the volume is 1/6.
double Enclosed(const TObj& obj)
{
    double six = 0;
    for (const TObj::TFace& f : obj.Faces) {
        const TVector3 &a = obj.Vertices[f.V[0]], &b = obj.Vertices[f.V[1]], &c = obj.Vertices[f.V[2]];
        six += a.X * (b.Y * c.Z - b.Z * c.Y) - a.Y * (b.X * c.Z - b.Z * c.X) + a.Z * (b.X * c.Y - b.Y * c.X);
    }
    return six / 6;
}

class Mesh : public ::testing::Test {
protected:
    // The process number keeps test processes running at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("surface3d-mesh-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    // The extension of the name picks the format, so it must be a known one. Returns the reason
    // for a failure, which the tests expect to be empty after a successful write.
    std::string Write(const TDocument& doc, const std::string& name)
    {
        const TResult<TPassOutcome> drawn = WriteVectorPicture(*PictureFormatOf(name), doc, "", (dir / name).string());
        if (drawn) {
            EXPECT_EQ(drawn->End, TPassEnd::Drawn) << drawn->Err;
        }
        return drawn.Reason();
    }
};

// Open surfaces, shared by the STL and OBJ test and the glTF test. None sets a base, so the files
// should hold the drawn cells and nothing more.
const std::vector<TCase> Drawn = {
    {"plain", {"sin(x)*cos(y)"}, false, std::nullopt, std::nullopt},
    {"sphere with holes", {"sqrt(4-x^2-y^2)"}, true, std::nullopt, std::nullopt},
    {"two halves", {"sqrt(4-x^2-y^2)", "-sqrt(4-x^2-y^2)"}, true, std::nullopt, std::nullopt},
    {"height range at a pole", {"1/x"}, true, THeightRange{-3, 3}, std::nullopt},
    {"crossing planes", {"x/3", "0.5-y/4"}, false, std::nullopt, std::nullopt},
};

TEST_F(Mesh, StlAndObjHoldTheCellsDrawn)
{
    for (const TCase& c : Drawn) {
        SCOPED_TRACE(c.Name);
        const TDocument doc = DocOf(c);
        const auto drawn = DrawnTriangles(doc);
        // Must hold before the loops below, which take one list per formula.
        ASSERT_EQ(drawn.size(), c.Formulas.size());
        ASSERT_EQ(Write(doc, "m.stl"), "");
        ASSERT_EQ(Write(doc, "m.obj"), "");

        // STL: every surface's triangles in turn, in drawing order, as floats.
        const auto stl = ReadStl(dir / "m.stl");
        // Runs on across surfaces, since STL has no objects to separate them.
        size_t t = 0;
        for (const auto& surface : drawn)
            for (const TTriangle& d : surface) {
                ASSERT_LT(t, stl.size());
                for (int v = 0; v < 3; ++v) {
                    // STL keeps 32-bit floats, so the expected double is narrowed the same way
                    // before an exact comparison.
                    EXPECT_EQ(stl[t][3 * v], static_cast<float>(d.P[v].X));
                    EXPECT_EQ(stl[t][3 * v + 1], static_cast<float>(d.P[v].Y));
                    EXPECT_EQ(stl[t][3 * v + 2], static_cast<float>(d.P[v].Z));
                }
                ++t;
            }
        // Catches triangles left over after the last one drawn.
        EXPECT_EQ(t, stl.size());

        // OBJ: an object per surface, the same triangles exactly, each in its
        // cell's colour (faces grouped by colour, so compared as multisets).
        const TObj obj = ReadObj(dir / "m.obj");
        EXPECT_EQ(obj.Objects, drawn.size());
        std::vector<std::multiset<std::string>> fromObj(drawn.size()), fromPass(drawn.size());
        // Text that is equal only for the same corners in the same order and the same colour, so a
        // reversed face does not match.
        auto key = [](const TVector3 (&p)[3], TColor colour) {
            std::ostringstream s;
            // 17 significant digits tell any two different doubles apart.
            s.precision(17);
            // Adding 0.0 turns a negative zero into a positive one, which would otherwise print as
            // -0 and differ.
            for (const TVector3& q : p) s << q.X + 0.0 << ' ' << q.Y + 0.0 << ' ' << q.Z + 0.0 << ';';
            s << int(colour.R) << ',' << int(colour.G) << ',' << int(colour.B);
            return s.str();
        };
        for (const TObj::TFace& f : obj.Faces) {
            const TVector3 p[3] = {obj.Vertices[f.V[0]], obj.Vertices[f.V[1]], obj.Vertices[f.V[2]]};
            fromObj[f.Object].insert(key(p, f.Color));
        }
        for (size_t s = 0; s < drawn.size(); ++s)
            for (const TTriangle& d : drawn[s]) fromPass[s].insert(key(d.P, d.Color));
        EXPECT_EQ(fromObj, fromPass);
    }
}

TEST_F(Mesh, SolidIsWatertight)
{
    // Several bases meet the surface itself: the plane x reaches -2.6 at the left bound, and the
    // height range starts at its base of -2. A wall has no height there, yet the mesh must still
    // close. The logarithm falls without limit near the unit circle, but stays above -30 for
    // arguments over about 1e-13.
    const std::vector<TCase> cases = {
        {"plain", {"sin(x)*cos(y)"}, false, std::nullopt, -1.5},
        {"base at the lowest point", {"x"}, false, std::nullopt, -2.6},
        {"sphere with holes", {"sqrt(4-x^2-y^2)"}, true, std::nullopt, 0},
        {"holes in the middle", {"ln(x^2+y^2-1)"}, true, std::nullopt, -30},
        {"height range", {"x^2-y^2"}, false, THeightRange{-2, 1.5}, -2},
        {"height range at a pole", {"1/x"}, true, THeightRange{-3, 3}, -4},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TDocument doc = DocOf(c);
        ASSERT_EQ(Write(doc, "s.obj"), "");
        ASSERT_EQ(Write(doc, "s.stl"), "");
        const TObj obj = ReadObj(dir / "s.obj");
        EXPECT_EQ(obj.Objects, 1u);
        EXPECT_TRUE(Closed(obj));
        // Closed alone would accept two faces lying back to back, or a solid turned inside out;
        // their volumes are zero and negative.
        EXPECT_GT(Enclosed(obj), 0);
        EXPECT_EQ(ReadStl(dir / "s.stl").size(), obj.Faces.size());
        for (const TVector3& p : obj.Vertices) EXPECT_GE(p.Z, *c.Solid);
    }
}

// A refusal must name the path and the cause and leave no file behind.
TEST_F(Mesh, SolidRefusesWhatCannotClose)
{
    const struct {
        TCase Case;
        const char* Says;
    } cases[] = {
        {{"two surfaces", {"x/3", "0.5-y/4"}, false, std::nullopt, -3}, "--solid closes one surface, and the picture has 2"},
        {{"base above the surface", {"sin(x)*cos(y)"}, false, std::nullopt, 0}, "below the base at 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case.Name);
        const std::string path = (dir / "r.stl").string();
        const std::string err = Write(DocOf(c.Case), "r.stl");
        EXPECT_NE(err.find("cannot write " + path + ": "), std::string::npos) << err;
        EXPECT_NE(err.find(c.Says), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(path));
    }
}

// Reads four bytes in the machine's own order, which matches the little-endian file on a
// little-endian machine. The caller makes sure that they lie inside the string.
uint32_t Word(const std::string& bytes, size_t at)
{
    uint32_t w;
    std::memcpy(&w, bytes.data() + at, 4);
    return w;
}

TEST_F(Mesh, GlbValidates)
{
    for (const TCase& c : Drawn) {
        SCOPED_TRACE(c.Name);
        const TDocument doc = DocOf(c);
        const auto drawn = DrawnTriangles(doc);
        ASSERT_EQ(Write(doc, "m.glb"), "");
        const std::string bytes = Slurp(dir / "m.glb");
        // The least a file with both chunks can take: a 12-byte header and two chunk headers of 8
        // bytes.
        ASSERT_GE(bytes.size(), 28u);
        EXPECT_EQ(bytes.substr(0, 4), "glTF");
        EXPECT_EQ(Word(bytes, 4), 2u);
        EXPECT_EQ(Word(bytes, 8), bytes.size());
        const uint32_t jsonLength = Word(bytes, 12);
        EXPECT_EQ(Word(bytes, 16), 0x4E4F534Au); // JSON
        EXPECT_EQ(jsonLength % 4, 0u);
        // The header of the binary chunk must fit after the JSON before it is read below.
        ASSERT_LE(20 + jsonLength + 8, bytes.size());
        const nlohmann::json gltf = nlohmann::json::parse(bytes.substr(20, jsonLength));
        const size_t bin = 20 + jsonLength;
        const uint32_t binLength = Word(bytes, bin);
        EXPECT_EQ(Word(bytes, bin + 4), 0x004E4942u); // BIN
        EXPECT_EQ(bin + 8 + binLength, bytes.size());
        EXPECT_EQ(gltf.at("asset").at("version").get<std::string>(), "2.0");
        ASSERT_EQ(gltf.at("buffers").size(), 1u);
        const size_t bufferLength = gltf.at("buffers").at(0).at("byteLength").get<size_t>();
        EXPECT_LE(bufferLength, binLength);
        EXPECT_GT(bufferLength + 4, binLength); // padded to four bytes at most
        for (const auto& view : gltf.at("bufferViews")) {
            // glTF lets a view leave out byteOffset, which then means 0.
            EXPECT_LE(view.value("byteOffset", size_t{0}) + view.at("byteLength").get<size_t>(), bufferLength);
            EXPECT_EQ(view.value("byteOffset", size_t{0}) % 4, 0u);
        }
        ASSERT_EQ(gltf.at("meshes").size(), drawn.size());
        for (size_t s = 0; s < drawn.size(); ++s) {
            const auto& attributes = gltf.at("meshes").at(s).at("primitives").at(0).at("attributes");
            const auto& position = gltf.at("accessors").at(attributes.at("POSITION").get<size_t>());
            const auto& colour = gltf.at("accessors").at(attributes.at("COLOR_0").get<size_t>());
            // Each triangle has three vertices of its own, with none shared.
            EXPECT_EQ(position.at("count").get<size_t>(), 3 * drawn[s].size());
            EXPECT_EQ(colour.at("count").get<size_t>(), position.at("count").get<size_t>());
            EXPECT_EQ(position.at("type").get<std::string>(), "VEC3");
            EXPECT_EQ(position.at("componentType").get<int>(), 5126);
            EXPECT_EQ(position.at("min").size(), 3u);
            EXPECT_EQ(colour.at("type").get<std::string>(), "VEC4");
            // Bytes per vertex, in the order of the loop below: three four-byte floats for a
            // position, four two-byte channels for a colour. Two triangles have 6 vertices and
            // need 72 and 48 bytes.
            const size_t sizes[] = {12, 8};
            int k = 0;
            for (const auto* accessor : {&position, &colour}) {
                const auto& view = gltf.at("bufferViews").at(accessor->at("bufferView").get<size_t>());
                // Equality means that each view holds one tightly packed array and nothing else.
                EXPECT_EQ(view.at("byteLength").get<size_t>(), accessor->at("count").get<size_t>() * sizes[k++]);
            }
        }
    }
}

} // namespace

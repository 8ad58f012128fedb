// Surfaces from data files: the reader's formats and its refusals, and a
// data surface drawn as the formula that made it, bit for bit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <array>
#include <map>

#include <gdal.h>

#include "document/data_file.h"
#include "document/options.h"
#include "document/render.h"
#include "framing/fit.h"
#include "plot/data_grid.h"
#include "raster/draw.h"
#include "scene/scene.h"

namespace {

namespace fs = std::filesystem;

// Each text is read under a made-up file name and compared with the grid it should give. Whatever
// order the file has, heights are stored by rising y and then rising x. In the falling case the
// row y = 0 holds 3 at x = 2 and 4 at x = 1, so the grid starts 4, 3 and goes on with 2, 1 from
// the row y = 1.
TEST(DataGrid, ReadsTheFormats)
{
    const struct {
        const char* Name;
        const char* Text;
        int64_t Columns, Rows;
        // Bounds are compared as text, the form in which they go into the document's fields. The
        // text is not always the file's own spelling: "+0.5" comes back as "0.5".
        const char *X0, *X1, *Y0, *Y1;
        std::vector<double> Z; // rising y, then rising x; NaN for no data
    } cases[] = {
        {"plain", "1 2 3 4\n5 6 7 8\n", 4, 2, "0", "3", "0", "1", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"coordinates, head one short", "  -1 0 1\n0.5 1 2 3\n1.5 4 5 6\n", 3, 2, "-1", "1", "0.5", "1.5",
         {1, 2, 3, 4, 5, 6}},
        {"commas, empty corner, no data", ",0,2\n0,1,\n1,nan,4\n", 2, 2, "0", "2", "0", "1", {1, NAN, NAN, 4}},
        {"semicolons, a text corner, falling", "y\\x;2;1\n1;1;2\n0;3;4\n", 2, 2, "1", "2", "0", "1", {4, 3, 2, 1}},
        {"comments, blank lines, CRLF", "# heights\r\n\r\n1\t2\r\n3\t+4\r\n", 2, 2, "0", "1", "0", "1",
         {1, 2, 3, 4}},
        {"rows with names, any order", "x,y,z\n1,0,2\n0,0,1\n0,1,3\n1,1,\n", 2, 2, "0", "1", "0", "1",
         {1, 2, 3, NAN}},
        {"rows, white space", "0.5 2 7\n-0.5 2 5\n+0.5 1 6\n-0.5 1 4\n", 2, 2, "-0.5", "0.5", "1", "2", {4, 6, 5, 7}},
        {"rows, three x", "x;y;z\n2;5;nan\n0;5;1\n1;5;2\n2;4;3\n1;4;4\n0;4;5\n", 3, 2, "0", "2", "4", "5",
         {5, 4, 3, 1, 2, NAN}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TDataRead read = ReadDataText(c.Text, "d.txt");
        // Ends the test on a failed read, since the grid is dereferenced next.
        ASSERT_EQ(read.Error, "");
        const TDataGrid& g = *read.Grid;
        EXPECT_EQ(g.Columns, c.Columns);
        EXPECT_EQ(g.Rows, c.Rows);
        EXPECT_EQ(g.X0Text, c.X0);
        EXPECT_EQ(g.X1Text, c.X1);
        EXPECT_EQ(g.Y0Text, c.Y0);
        EXPECT_EQ(g.Y1Text, c.Y1);
        // The sizes must agree before the loop below uses one index for both lists.
        ASSERT_EQ(g.Z.size(), c.Z.size());
        // NaN is unequal even to itself, so a missing height needs its own check.
        for (size_t i = 0; i < c.Z.size(); ++i)
            if (std::isnan(c.Z[i]))
                EXPECT_TRUE(std::isnan(g.Z[i])) << i;
            else
                EXPECT_EQ(g.Z[i], c.Z[i]) << i;
    }
}

// A refusal names the line and column where the text goes wrong, or just the file when the fault
// is in the grid as a whole. Columns count characters and not values: in "1 0 a" the third value
// is at column 5. Evenness is judged against the ends: 0, 1, 3 would have to step by 1.5, so it is
// the second coordinate, 1, that is named.
TEST(DataGrid, RefusesBadInput)
{
    const struct {
        const char* Name;
        const char* Text;
        const char* Says;
    } cases[] = {
        {"ragged", "1 2 3\n4 5\n", "d.txt, line 2, column 3: 2 values, and the rows before have 3"},
        {"no number", "1 2\n3 x4\n", "d.txt, line 2, column 3: 'x4' is no number"},
        {"infinite", "1 2\n3 inf\n", "d.txt, line 2, column 3: 'inf' is no number"},
        {"one row", "1 2 3 4\n", "d.txt: a grid needs 2 rows and 2 columns of heights at least, and this has 1 by 4"},
        {"one column", "1\n2\n", "d.txt: a grid needs 2 rows and 2 columns of heights at least, and this has 2 by 1"},
        {"empty", "\n# nothing\n", "d.txt: no values"},
        {"uneven x", ",0,1,3\n0,1,2,3\n1,4,5,6\n", "d.txt: the x coordinates do not step evenly: number 2"},
        {"a y that is no number", ",0,1\n0,1,2\nz,4,5\n", "d.txt, line 3, column 1: the y coordinate 'z' is no number"},
        {"rows: ragged", "x,y,z\n0,0,1\n1,0\n", "d.txt, line 3, column 3: 2 values, and a row of x, y and z has 3"},
        {"rows: a z that is no number", "0 0 1\n1 0 a\n0 1 2\n1 1 3\n", "d.txt, line 2, column 5: 'a' is no number"},
        {"rows: an x that is no number", "x,y,z\n0,0,1\n1,0,2\n0,1,3\nq,1,4\n",
         "d.txt, line 5, column 1: the x coordinate 'q' is no number"},
        {"rows: a node twice", "0 0 1\n1 0 2\n0 1 3\n1 1 4\n1 0 5\n",
         "d.txt, line 5, column 1: x = 1, y = 0 again: line 2 gave it first"},
        {"rows: uneven x", "0 0 1\n1 0 2\n3 0 3\n0 1 4\n1 1 5\n3 1 6\n",
         "d.txt, line 2, column 1: the grid is not regular: x = 1 lies off the even step"},
        {"rows: a node missing", "0 0 1\n1 0 2\n0 1 3\n",
         "d.txt: the grid is not regular: no row for x = 1, y = 1"},
        {"rows: one x", "x y z\n0 0 1\n0 1 2\n",
         "d.txt: a grid needs 2 values of x and 2 of y at least, and this has 1 of x and 2 of y"},
        {"a control byte", "1 2\n3 4\x1b\n", "d.txt, line 2, column 4: a control byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TDataRead read = ReadDataText(c.Text, "d.txt");
        // A refused text must leave no half-read grid behind.
        EXPECT_FALSE(read.Grid);
        // rfind from position 0 can match only at the start, so Says has to be the beginning of
        // the message, and more may follow it.
        EXPECT_EQ(read.Error.rfind(c.Says, 0), 0u) << read.Error;
    }
    EXPECT_EQ(ReadDataFile("/nonexistent/d.txt").Error, "cannot read /nonexistent/d.txt: No such file or directory");
    // The newline in the name is shown as a backslash and an n, so the message stays on one line.
    EXPECT_EQ(ReadDataFile("d\n.txt").Error, "cannot read the data file d\\n.txt: its name holds control bytes");
}

// A GeoTIFF made with GDAL: 4 columns by 3 rows of Float32, pixels 10 wide
// and 5 high from (100, 500) down, the height 10 r + c, with -9999 as no data
// at row 1, column 2; transform replaces the geotransform.
void WriteGeoTiff(const std::string& path, std::array<double, 6> transform = {100, 10, 0, 500, 0, -5})
{
    // The drivers must be registered before one can be looked up by name; registering again in a
    // later test does no harm.
    GDALAllRegister();
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    GDALDatasetH set = GDALCreate(driver, path.c_str(), 4, 3, 1, GDT_Float32, nullptr);
    ASSERT_TRUE(set);
    // The six numbers are x at the corner, its change per column and per row, then y at the
    // corner, its change per column and per row. A negative last number makes the rows run towards
    // falling y.
    GDALSetGeoTransform(set, transform.data());
    GDALRasterBandH band = GDALGetRasterBand(set, 1);
    GDALSetRasterNoDataValue(band, -9999);
    float z[3][4];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) z[r][c] = static_cast<float>(10 * r + c);
    // Set after the loop, which would otherwise overwrite it with 12.
    z[1][2] = -9999;
    ASSERT_EQ(GDALRasterIO(band, GF_Write, 0, 0, 4, 3, z, 4, 3, GDT_Float32, 0, 0), CE_None);
    // Closing is what completes the file on disk, so it has to happen before the tests read it.
    GDALClose(set);
}

// Gives each test an empty directory to write its files in, and the helpers to draw a document and
// look at what the pass handed out. Most tests go the same way: write a file, load it with
// LoadData into a document, then compare the drawing or the fields with what is known. TearDown
// also runs after a failed ASSERT, so the directory goes away then too.
class DataSurface : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("surface3d-data-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    // 16 cells over x from -2 to 2 step by 0.25, and 32 cells over y from -1.5 to 2.5 step by
    // 0.125. A double holds both steps and the nodes exactly, and the two counts differ, so
    // swapped axes would show.
    static TDocument Formula(const char* formula)
    {
        TDocument doc;
        Text(doc.Fields, TField::EditRov) = formula;
        for (auto [field, text] : {std::pair{TField::EditBoundX1, "-2"}, {TField::EditBoundX2, "2"},
                                   {TField::EditBoundY1, "-1.5"}, {TField::EditBoundY2, "2.5"},
                                   {TField::EditSegmX, "16"}, {TField::EditSegmY, "32"}})
            Text(doc.Fields, field) = text;
        doc.Width = doc.Height = 200;
        return doc;
    }

    // The corners the pass of doc handed out, by (x, y).
    static std::map<std::pair<double, double>, double> Corners(const TDocument& doc, TImage& image)
    {
        std::map<std::pair<double, double>, double> z;
        TDraw3D plot{};
        // The image must be set up before the pass draws into it.
        SetupImage(plot, doc.Width, doc.Height);
        TPassPlatform platform;
        platform.Drawn = [&](const TDrawnCell& cell) {
            // Neighbouring cells share corners, and the map keeps one entry for each place. This
            // counts on the pass giving a shared corner exactly equal x and y from each cell;
            // otherwise the number of entries would grow.
            for (const TVertex& p : cell.Corner) z[{p.X, p.Y}] = p.Z;
        };
        EXPECT_EQ(RenderDocument(plot, doc, platform).End, TPassEnd::Drawn);
        image = plot.Image;
        return z;
    }

    // The cells the pass of doc drew whole, neither cut nor left out.
    static size_t WholeCells(const TDocument& doc)
    {
        size_t whole = 0;
        TDraw3D plot{};
        SetupImage(plot, doc.Width, doc.Height);
        TPassPlatform platform;
        // Triangle is -1 for a cell handed out whole; the comparison adds 1 for such a cell and 0
        // for another.
        platform.Drawn = [&](const TDrawnCell& cell) { whole += cell.Triangle == -1; };
        EXPECT_EQ(RenderDocument(plot, doc, platform).End, TPassEnd::Drawn);
        return whole;
    }

    // The heights of a grid as a matrix file with coordinates, 17 digits each.
    fs::path WriteMatrix(const std::map<std::pair<double, double>, double>& z, const char* separator)
    {
        // The corners come keyed by x first, but the file goes line by line, so they are regrouped
        // by y with x rising within each line.
        std::map<double, std::map<double, double>> rows;
        for (const auto& [at, value] : z) rows[at.second][at.first] = value;
        const fs::path path = dir / "m.txt";
        std::FILE* f = std::fopen(path.c_str(), "w");
        // The separator comes before each x, so with commas the head starts with an empty corner,
        // and with spaces it has one value fewer than the rows. Both forms are read as a head of
        // coordinates.
        for (const auto& [x, value] : rows.begin()->second) std::fprintf(f, "%s%.17g", separator, x);
        std::fprintf(f, "\n");
        for (const auto& [y, row] : rows) {
            // 17 significant digits bring a double back exactly, which the comparison of pictures
            // bit for bit depends on.
            std::fprintf(f, "%.17g", y);
            for (const auto& [x, value] : row) std::fprintf(f, "%s%.17g", separator, value);
            std::fprintf(f, "\n");
        }
        std::fclose(f);
        return path;
    }
};

// Draws a formula, writes the corners it used to a file, then draws the file and expects the same
// bytes. Only the formula, bounds and segments are set for the first drawing, so the other fields
// keep their defaults in both documents.
TEST_F(DataSurface, AMatrixDrawsAsTheFormulaThatMadeIt)
{
    for (const char* formula : {"sin(x)*cos(y)", "2*exp(-x^2-y^2)-x/3"})
        for (const char* separator : {" ", ","}) {
            SCOPED_TRACE(std::string(formula) + " '" + separator + "'");
            TImage drawn, fromData;
            const TDocument doc = Formula(formula);
            const auto corners = Corners(doc, drawn);
            // The walk reaches the upper bounds exactly and draws a column and a row past them.
            ASSERT_EQ(corners.size(), 18u * 34u);
            TDocument data;
            data.Width = data.Height = 200;
            data.Data = WriteMatrix(corners, separator).string();
            std::string warning;
            ASSERT_EQ(LoadData(data, warning), "");
            EXPECT_EQ(warning, "");
            // The file has 18 columns and 34 rows, counting those past the bounds, and n nodes
            // make n - 1 cells: 17 and 33, where the formula had 16 and 32.
            EXPECT_EQ(Text(data.Fields, TField::EditSegmX), "17");
            EXPECT_EQ(Text(data.Fields, TField::EditSegmY), "33");
            // Called for the image alone; the map it returns is not needed here.
            Corners(data, fromData);
            // A plain truth check keeps a failure from printing both pictures' bytes.
            EXPECT_TRUE(fromData.Bits == drawn.Bits);
        }
}

// The same round trip with one line per node. The lines are in no order of x or y, so the reader
// has to rebuild the grid from the coordinates alone.
TEST_F(DataSurface, RowsInAnyOrderDrawAsTheFormulaThatMadeThem)
{
    TImage drawn, fromData;
    const auto corners = Corners(Formula("sin(x)*cos(y)"), drawn);
    // Rows by falling height: no order of x or y left.
    std::vector<std::pair<double, std::pair<double, double>>> rows;
    // The height goes first in the pair because pairs sort by their first member; the position
    // decides only between equal heights.
    for (const auto& [at, z] : corners) rows.push_back({z, at});
    std::sort(rows.rbegin(), rows.rend());
    const fs::path path = dir / "rows.csv";
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "x,y,z\n");
    for (const auto& [z, at] : rows) std::fprintf(f, "%.17g,%.17g,%.17g\n", at.first, at.second, z);
    // Closed before loading, so that nothing is still waiting in the buffer.
    std::fclose(f);
    TDocument data;
    data.Width = data.Height = 200;
    data.Data = path.string();
    std::string warning;
    ASSERT_EQ(LoadData(data, warning), "");
    EXPECT_EQ(Text(data.Fields, TField::EditSegmX), "17");
    Corners(data, fromData);
    EXPECT_TRUE(fromData.Bits == drawn.Bits);
}

// Asking for fewer segments than the file has cells thins the grid by a whole stride and never
// makes up heights between nodes. With 8 cells and 3 segments asked, the stride is 3: the nodes 0,
// 3 and 6 stay, which leaves 2 segments and moves the upper bound from 8 to 6.
TEST_F(DataSurface, FewerSegmentsTakeEveryKthNode)
{
    // 9 by 7 nodes, z = 10 x + y, x and y counting from 0.
    const fs::path path = dir / "k.txt";
    {
        // The inner block closes the stream, so the file is complete when the cases load it.
        std::ofstream out(path);
        for (int y = 0; y < 7; ++y) {
            // As y stays below 10, each height tells which node it came from: 42 can only be x =
            // 4, y = 2.
            for (int x = 0; x < 9; ++x) out << 10 * x + y << ' ';
            out << '\n';
        }
    }
    const struct {
        const char *X, *Y;          // asked after --data
        const char *SegmX, *X2, *SegmY, *Y2; // then
        int StrideX, StrideY;
    } cases[] = {
        {"3", "6", "2", "6", "6", "6", 3, 1},   // 8 cells: every 3rd node, the last two left out
        {"4", "2", "4", "8", "2", "6", 2, 3},   // strides that divide the cells keep the bounds
        {"100", "", "8", "8", "6", "6", 1, 1},  // more than the file's, or none: the file's own
        {"2.5", "1", "8", "8", "1", "6", 1, 6}, // no whole number: the file's own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.X) + " " + c.Y);
        TDocument doc;
        doc.Width = doc.Height = 200;
        // Goes through the option's own reader, as do the segments after it, so the wish is
        // already in the document when LoadData works out the stride.
        ASSERT_EQ(FindOption("data")->Read(doc, *FindOption("data"), path.string()), "");
        for (const auto& [name, asked] : {std::pair{"segments-x", c.X}, {"segments-y", c.Y}}) {
            if (*asked) {
                ASSERT_EQ(FindOption(name)->Read(doc, *FindOption(name), asked), "");
            }
        }
        std::string warning;
        ASSERT_EQ(LoadData(doc, warning), "");
        // LoadData writes the result back: the fields now hold what is drawn, which may differ
        // from what was asked.
        EXPECT_EQ(Text(doc.Fields, TField::EditSegmX), c.SegmX);
        EXPECT_EQ(Text(doc.Fields, TField::EditBoundX2), c.X2);
        EXPECT_EQ(Text(doc.Fields, TField::EditSegmY), c.SegmY);
        EXPECT_EQ(Text(doc.Fields, TField::EditBoundY2), c.Y2);
        // Every corner drawn is a node of the stride, its value unchanged.
        TImage image;
        size_t corners = 0;
        for (const auto& [at, z] : Corners(doc, image)) {
            const auto [x, y] = at;
            if (x > std::stod(c.X2) || y > std::stod(c.Y2)) continue; // the row and column past the bounds
            ++corners;
            // The nodes are small whole numbers, so fmod is exact and can be compared with 0.
            EXPECT_EQ(std::fmod(x, c.StrideX), 0) << x;
            EXPECT_EQ(std::fmod(y, c.StrideY), 0) << y;
            EXPECT_EQ(z, 10 * x + y);
        }
        // A direction of n segments has n + 1 nodes, so the first case needs (2 + 1) * (6 + 1) =
        // 21. Without this count the loop would also pass if nothing had been drawn.
        EXPECT_EQ(corners, (std::stoul(c.SegmX) + 1) * (std::stoul(c.SegmY) + 1));
    }
}

TEST_F(DataSurface, AGeoTiffReadsWithItsCoordinatesAndHoles)
{
    const std::string path = (dir / "dem.tif").string();
    WriteGeoTiff(path);
    const TDataRead read = ReadDataFile(path);
    ASSERT_EQ(read.Error, "");
    const TDataGrid& g = *read.Grid;
    EXPECT_EQ(g.Columns, 4);
    EXPECT_EQ(g.Rows, 3);
    // Nodes at the pixels' centres; the rows run south, the grid north.
    EXPECT_EQ(g.X0Text, "105");
    EXPECT_EQ(g.X1Text, "135");
    EXPECT_EQ(g.Y0Text, "487.5");
    EXPECT_EQ(g.Y1Text, "497.5");
    // The file's last row comes first because it has the lowest y; the missing height of row 1,
    // column 2 therefore lands at index 6.
    const double z[] = {20, 21, 22, 23, 10, 11, NAN, 13, 0, 1, 2, 3};
    for (size_t i = 0; i < 12; ++i)
        if (std::isnan(z[i]))
            EXPECT_TRUE(std::isnan(g.Z[i])) << i;
        else
            EXPECT_EQ(g.Z[i], z[i]) << i;
    // The point lies on the line x = 125, halfway between the rows at 487.5 and 492.5. The node
    // above it has no data, and one such neighbour makes the result NaN, not a mean of the rest.
    EXPECT_TRUE(std::isnan(DataHeight(g, 125, 490)));
    // The middle of the cell from 105 to 115 and from 492.5 to 497.5, where its four corners weigh
    // the same: 22 / 4 = 5.5.
    EXPECT_EQ(DataHeight(g, 110, 495), (10 + 11 + 0 + 1) / 4.0);
    // Within the tolerance before the first node, between two rows: the first cell's mean.
    EXPECT_EQ(DataHeight(g, 105 - 1e-9, 490), (20 + 10) / 2.0);

    // Drawn, the cells round the hole are left out and the rest drawn.
    TDocument doc;
    doc.Data = path;
    std::string warning;
    ASSERT_EQ(LoadData(doc, warning), "");
    EXPECT_EQ(Text(doc.Fields, TField::EditBoundX1), "105");
    EXPECT_EQ(Text(doc.Fields, TField::EditSegmY), "2");
    // 4 by 3 nodes make 3 by 2 cells. The hole is in the middle row and not at its end, so it is a
    // corner of four of them, and two stay whole.
    EXPECT_EQ(WholeCells(doc), 6u - 4u);
}

TEST_F(DataSurface, RastersGdalCannotReadAreRefused)
{
    const std::string good = (dir / "good.tif").string(), cut = (dir / "cut.tif").string(),
                      turned = (dir / "turned.tif").string();
    WriteGeoTiff(good);
    // The third number makes x move by 1 with each row, so the columns no longer run parallel to
    // y.
    WriteGeoTiff(turned, {100, 10, 1, 500, 0, -5});
    {
        std::ifstream in(good, std::ios::binary);
        // The first 16 bytes are enough for the file to be recognised as a GeoTIFF, as the
        // driver's name in the expected message shows, but the picture they point to is gone.
        std::string head(16, '\0');
        in.read(head.data(), 16);
        // The unnamed stream is closed at the end of this statement, before the file is read.
        std::ofstream(cut, std::ios::binary) << head;
    }
    const struct {
        std::string Path, Says;
    } cases[] = {
        {cut, "cannot read " + cut + ": GDAL cannot read it as a raster (GTiff)"},
        {turned, "cannot read " + turned + ": its grid is turned against x and y"},
    };
    for (const auto& c : cases) {
        const TDataRead read = ReadDataFile(c.Path);
        EXPECT_FALSE(read.Grid);
        EXPECT_EQ(read.Error.rfind(c.Says, 0), 0u) << read.Error;
    }
}

TEST_F(DataSurface, NoDataIsAHoleAndAChangedFileIsTold)
{
    const fs::path path = dir / "h.txt";
    std::ofstream(path) << "1 2 3 4\n5 6 nan 8\n9 10 11 12\n13 14 15 16\n";
    TDocument doc;
    doc.Data = path.string();
    std::string warning;
    ASSERT_EQ(LoadData(doc, warning), "");
    // 4 by 4 nodes make 9 cells, and the node without data, second row and third column, is an
    // inner one with four cells round it.
    EXPECT_EQ(WholeCells(doc), 9u - 4u); // the four cells around the node without data are not drawn whole

    // LoadData has filled in the checksum of the file as it was read; the second document takes it
    // over as saved settings would.
    const std::string kept = doc.DataChecksum;
    std::ofstream(path) << "1 2\n3 4\n";
    TDocument again;
    again.Data = doc.Data;
    again.DataChecksum = kept;
    // A changed file is still loaded: the error stays empty and the change is told only through
    // the warning.
    ASSERT_EQ(LoadData(again, warning), "");
    EXPECT_NE(warning.find("has changed since these settings were written"), std::string::npos) << warning;
}

// A further surface crosses a data surface where it truly does: over a level
// matrix of zeros the plane z = x/4, seen from above, lies in front of the
// data where x > 0 and behind it where x < 0 (away from the edges, where a
// ray may pass beside one of them).
TEST_F(DataSurface, AFurtherSurfaceCrossesTheData)
{
    const fs::path path = dir / "level.txt";
    {
        std::ofstream out(path);
        // 9 by 9 nodes from -2 to 2 in steps of 0.5, with a text in the corner of the head. The
        // height is 0 throughout, so the plane x/4 crosses it exactly at x = 0.
        out << "y\\x";
        for (int i = 0; i <= 8; ++i) out << ' ' << -2 + 0.5 * i;
        out << '\n';
        for (int j = 0; j <= 8; ++j) {
            out << -2 + 0.5 * j;
            for (int i = 0; i <= 8; ++i) out << " 0";
            out << '\n';
        }
    }
    TDocument doc;
    doc.Data = path.string();
    std::string warning;
    ASSERT_EQ(LoadData(doc, warning), "");
    doc.Surfaces.push_back({"x/4", SurfaceColor(1), true});
    TDraw3D plot{};
    SetupImage(plot, doc.Width, doc.Height);
    TSceneRecord record;
    // DrawScene is called directly because the test needs the record of which surface and which
    // cell won each pixel.
    ASSERT_EQ(DrawScene(plot, doc.Fields, doc.Surfaces, doc.Options, {}, &record).End, TPassEnd::Drawn);
    size_t below = 0, above = 0, wrong = 0;
    const auto columns = static_cast<uint64_t>(record.Cells.Columns);
    for (size_t p = 0; p < record.SurfaceOfPixel.size(); ++p) {
        const uint64_t tag = record.Cells.CellOfPixel[p];
        // Tags count from 1, and 0 stands for a pixel no cell has won; it must be skipped before
        // the subtraction below, which would wrap round in an unsigned number.
        if (!tag) continue;
        // The winner's cell spans x .. x + 0.5 and y .. y + 0.5.
        const double x = -2 + 0.5 * static_cast<double>((tag - 1) % columns);
        const double y = -2 + 0.5 * static_cast<double>((tag - 1) / columns);
        if (y < -1.5 || y + 0.5 > 1.5) continue;
        const int surface = record.SurfaceOfPixel[p];
        // Surface 0 is the data and surface 1 the plane. Only cells that lie wholly from -1.5 to
        // -0.5 or from 0.5 to 1.5 are judged, so the half unit on each side of the crossing, where
        // the surfaces come close, does not count.
        if (x >= -1.5 && x + 0.5 <= -0.5) ++(surface == 0 ? below : wrong);
        if (x >= 0.5 && x + 0.5 <= 1.5) ++(surface == 1 ? above : wrong);
    }
    EXPECT_EQ(wrong, 0u);
    // Guards against an empty success: with no pixels judged, wrong would be 0 as well.
    EXPECT_GT(below, 1000u);
    EXPECT_GT(above, 1000u);
}

// Fit frames the file's heights, not the panel's formula, which a data
// surface does not draw.
TEST_F(DataSurface, FitFramesTheDataAsItsFormula)
{
    TImage drawn;
    TDocument doc = Formula("2*exp(-x^2-y^2)-x/3");
    TDocument data;
    data.Width = data.Height = 200;
    // The file holds the very corners the formula was drawn with, so both documents describe the
    // same surface.
    data.Data = WriteMatrix(Corners(doc, drawn), " ").string();
    std::string warning;
    ASSERT_EQ(LoadData(data, warning), "");
    // Set after loading, so it is what the field holds when FitWindow runs. A fit that used it
    // would have to frame heights near 100 and could not agree with the formula's.
    Text(data.Fields, TField::EditRov) = "100+x"; // far from the file's heights
    for (const bool axes : {false, true}) {
        doc.Options.Axes = data.Options.Axes = axes;
        const TResult<TFraming> formula = FitWindow(doc), file = FitWindow(data);
        // Both results must hold a framing before they are dereferenced; if one does not, its
        // reason is printed.
        ASSERT_TRUE(formula && file) << formula.Reason() << file.Reason();
        // Compared exactly and not within a tolerance: equal heights at equal places must lead to
        // the same numbers, with axes and without.
        EXPECT_EQ(file->X1, formula->X1);
        EXPECT_EQ(file->X2, formula->X2);
        EXPECT_EQ(file->Y1, formula->Y1);
        EXPECT_EQ(file->D, formula->D);
    }
}

} // namespace

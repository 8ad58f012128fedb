// surface3d-render run as a user runs it: exit codes, texts and the picture.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "overlay/axes.h"
#include "scene/scene.h"
#include "plot/render_pass.h"
#include "document/hints.h"
#include "document/settings_file.h"
#include "raster/png_file.h"
#include "test_support.h"
#include "slurp.h"

namespace {

namespace fs = std::filesystem;

// What one run of the program left behind. The code is its exit status, or -1 when the shell that
// ran it did not end by exiting; out and err hold the full text of the two streams, copied, so a
// later run does not change them.
struct TRun {
    int code;
    std::string out, err;
};

// Makes one shell word out of any text by wrapping it in single quotes, inside which the shell
// expands nothing. A quote within the text closes the word, adds an escaped quote and opens it
// again: it's becomes 'it'\''s'. An empty text becomes '', which still counts as an argument.
// Without this, formulas such as 2*(x would be read as shell syntax.
std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Gives each test an empty directory of its own and the means to run the program in a shell. The
// program keeps the working directory of the test process, so a relative name such as p.png or -
// refers to that place and not to dir.
class Cli : public ::testing::Test {
protected:
    // The process id keeps apart test programs that run at the same time. Tests within one process
    // share the name, which works because TearDown removes the directory before the next SetUp
    // makes it anew.
    fs::path dir = fs::temp_directory_path() / ("surface3d-cli-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the program to its end and returns its status and output. Both streams go to the files
    // out and err in dir, which each run overwrites, so dir must exist before the call and must
    // not be expected to stay empty after it.
    TRun Run(const std::vector<std::string>& args)
    {
        std::string cmd = Quote(SURFACE3D_RENDER);
        for (const auto& a : args) cmd += " " + Quote(a);
        // The redirections stand outside the quoted arguments, so the shell acts on them. Sending
        // the streams to separate files lets a test ask for a picture on standard output and a
        // silent standard error in the same run.
        cmd += " >" + Quote((dir / "out").string()) + " 2>" + Quote((dir / "err").string());
        int status = std::system(cmd.c_str());
        // With a single command, the shell's exit status is that of the program. A program killed
        // by a signal shows up as -1 or as a status above 128, neither of which the tests expect,
        // so a crash cannot pass for an error that was reported.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(dir / "out"), Slurp(dir / "err")};
    }
    // One fixed path for the picture, which later runs in the same test write over. A test that
    // expects no picture has to remove an earlier one first.
    std::string Png() const { return (dir / "picture.png").string(); }
};

// Checks the program against the library: the PNG it writes must match, pixel for pixel, what
// Plocha draws in this process from the same field texts.
TEST_F(Cli, DrawsWhatThePassDraws)
{
    // Each case gives the same settings twice, as options and as field texts; the first row holds
    // the defaults. The options are spelled in several ways: short, with an equals sign, and with
    // the value as the next argument. With --x1 alone the top edge follows from the proportions:
    // in a square picture, a window from -3 that is 6 wide and starts at -4 ends at -4 + 6 = 2.00.
    struct {
        std::vector<std::string> args;
        TFieldTexts texts;
    } cases[] = {
        {{}, Texts({})},
        {{"-f", "sin(x)*cos(y)", "--alfa=35", "--segments-x", "30"},
         Texts({{TField::EditRov, "sin(x)*cos(y)"}, {TField::EditAlfa, "35"}, {TField::EditSegmX, "30"}})},
        {{"--x1", "-3", "--y2", "2.25"}, Texts({{TField::EditX1, "-3"}, {TField::EditY2, "2.25"}})},
        {{"--x1", "-3"}, Texts({{TField::EditX1, "-3"}, {TField::EditY2, "2.00"}})},
    };
    for (auto& c : cases) {
        c.args.insert(c.args.end(), {"-o", Png()});
        TRun run = Run(c.args);
        ASSERT_EQ(run.code, 0) << run.err;
        // Joining the streams checks both at once: an ordinary drawing prints no message and no
        // warning.
        EXPECT_EQ(run.out + run.err, "");
        TImage image;
        ASSERT_EQ(ReadPng(Png(), image), "");
        TDraw3D plot = NewPlot();
        // The pass has to end as Drawn before the pictures are compared; otherwise a pass that
        // stopped early would give a misleading pixel count.
        ASSERT_EQ(Plocha(plot, c.texts, {}).End, TPassEnd::Drawn);
        EXPECT_EQ(DifferentPixels(image, plot.Image), 0);
    }
}

// Smooth edges in a file of shapes: written as without, with a warning.
TEST_F(Cli, SmoothEdgesInAVectorFileWarn)
{
    for (const char* name : {"s.svg", "s.pdf"}) {
        const std::string path = (dir / name).string();
        const TRun plain = Run({"--segments-x", "10", "-o", path});
        ASSERT_EQ(plain.code, 0) << plain.err;
        EXPECT_EQ(plain.err, "");
        // Kept in memory because the smooth run writes to the same path.
        const std::string without = Slurp(path);
        const TRun smooth = Run({"--segments-x", "10", "--smooth", "3", "-o", path});
        ASSERT_EQ(smooth.code, 0) << smooth.err;
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the text begins with the warning. The line count that follows then shows that
        // nothing else was printed.
        EXPECT_EQ(smooth.err.rfind("surface3d-render: warning: --smooth 3 does nothing in ", 0), 0u) << smooth.err;
        EXPECT_EQ(std::count(smooth.err.begin(), smooth.err.end(), '\n'), 1) << smooth.err;
        // The same shapes; only the settings kept differ.
        EXPECT_EQ(Slurp(path).size(), without.size()) << name;
    }
}

// Settings that draw, but not what they seem to ask for: the picture is the
// pass's as ever, exit 0, and a warning says what is odd.
TEST_F(Cli, PicturesThatHideWhatTheyDrawNameFit)
{
    // The three warnings about framing, word for word but without the prefix. The cases refer to
    // them by value, so a change of wording in the program needs a change only here.
    const std::string eye = "the eye lies inside the box around the surface, so the picture shows a fragment of it; "
                            "--fit moves it back",
                      scale = "the colour scale lies over the surface; --fit leaves it room",
                      axes = "the axes' box reaches beyond the picture; --fit frames it";
    // Over these bounds the bowl rises from 0 to 10^2 + 10^2 = 200 at the corners, so its box is
    // tall enough to enclose the eye at the default distance.
    const std::vector<std::string> bowl = {"-f", "x^2+y^2", "--bound-x1", "-10", "--bound-x2", "10",
                                           "--bound-y1", "-10", "--bound-y2", "10"};
    // The variants start as copies of the bowl and differ from it in a single setting, so the
    // missing warning can be put down to --fit or to the parallel projection.
    std::vector<std::string> fittedBowl = bowl;
    fittedBowl.push_back("--fit");
    std::vector<std::string> parallelBowl = bowl;
    parallelBowl.insert(parallelBowl.end(), {"--projection", "parallel"});
    struct {
        std::vector<std::string> args;
        std::string warning; // empty: none of these
    } cases[] = {
        {bowl, eye}, // from inside, only this one
        {fittedBowl, ""},
        {parallelBowl, ""}, // the eye at infinity is never inside
        {{"--axes"}, axes},
        {{"--palette", "viridis", "--x1", "-2.5", "--x2", "2.5", "--y1", "-2"}, scale},
        {{"--palette", "viridis"}, ""}, // the scale beside the surface
        {{"--axes", "--palette", "viridis", "--fit"}, ""},
        {{"--axes", "--palette", "viridis", "--dist", "2", "--fit"}, ""},
        {{"-f", "100+x", "--axes"}, ""}, // a surface outside the picture says so, and only that
    };
    for (auto& c : cases) {
        c.args.insert(c.args.end(), {"-o", Png()});
        const TRun run = Run(c.args);
        ASSERT_EQ(run.code, 0) << run.err;
        // Tests both ways: a warning must be present exactly when it is the one the case names.
        // For the bowl, the eye's text must appear and the other two must not; for an empty entry
        // all three must be absent. Other warnings may appear, such as the one for a surface
        // outside the picture.
        for (const std::string& w : {eye, scale, axes})
            EXPECT_EQ(run.err.find("surface3d-render: warning: " + w + "\n") != std::string::npos, w == c.warning)
                << w << "\n" << run.err;
    }
    // Files of shapes say the same.
    for (const char* name : {"shapes.svg", "shapes.pdf"})
        for (const auto& [args, warning] : {std::pair{bowl, eye}, {std::vector<std::string>{"--axes"}, axes}}) {
            // The list's elements are constant, so the output option is added to a copy.
            std::vector<std::string> shapes = args;
            shapes.insert(shapes.end(), {"-o", (dir / name).string()});
            const TRun run = Run(shapes);
            ASSERT_EQ(run.code, 0) << run.err;
            EXPECT_NE(run.err.find("surface3d-render: warning: " + warning + "\n"), std::string::npos)
                << name << "\n" << run.err;
        }
}

// Settings that are odd but valid must not change the drawing: the program warns once, exits with
// 0 and writes the same picture as the pass does from the same texts.
TEST_F(Cli, OddSettingsWarnAndDrawAsBefore)
{
    struct {
        std::vector<std::string> args;
        TFieldTexts texts;
        // A part of the message that must occur somewhere in the output. The first row of a kind
        // spells out more of the text; its sibling checks just what differs, such as the field's
        // option and value.
        std::string warning;
    } cases[] = {
        {{"--bound-x1", "2", "--bound-x2", "-2"}, Texts({{TField::EditBoundX1, "2"}, {TField::EditBoundX2, "-2"}}),
         "the bounds of x are reversed: the field 'Function Limits: x = (from)' (--bound-x1) holds 2, above -2 in "
         "the field 'Function Limits: x = (to)' (--bound-x2), so only a sliver of the domain is drawn; swap them"},
        {{"--bound-y1", "1.5", "--bound-y2", "-1"}, Texts({{TField::EditBoundY1, "1.5"}, {TField::EditBoundY2, "-1"}}),
         "the bounds of y are reversed"},
        {{"--segments-x", "2.5"}, Texts({{TField::EditSegmX, "2.5"}}),
         "the field 'No. of Segments. (x)' (--segments-x) holds 2.5, a count with a fraction: it counts as 2 and the "
         "walk may draw a stray flap past the bound; write a whole number"},
        {{"--segments-y", "7.25"}, Texts({{TField::EditSegmY, "7.25"}}), "(--segments-y) holds 7.25"},
        {{"--light-beta", "95"}, Texts({{TField::EditBetaLight, "95"}}),
         "the field 'Light: Vertical angle' (--light-beta) holds 95, outside -89 to 89; the light falls as that angle "
         "says, past the vertical"},
        {{"--light-beta", "-90"}, Texts({{TField::EditBetaLight, "-90"}}), "(--light-beta) holds -90, outside"},
    };
    for (auto& c : cases) {
        c.args.insert(c.args.end(), {"-o", Png()});
        TRun run = Run(c.args);
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("surface3d-render: warning: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
        // One warning; a sliver may also be hinted at as out of proportion.
        size_t warnings = 0;
        // Counts the warnings by their prefix. Stepping one past each match keeps the search from
        // finding the same one again, and hints are not counted because their prefix differs.
        for (size_t at = 0; (at = run.err.find("surface3d-render: warning: ", at)) != std::string::npos; ++at)
            ++warnings;
        EXPECT_EQ(warnings, 1u) << run.err;
        TImage image;
        ASSERT_EQ(ReadPng(Png(), image), "");
        TDraw3D plot = NewPlot();
        ASSERT_EQ(Plocha(plot, c.texts, {}).End, TPassEnd::Drawn);
        EXPECT_EQ(DifferentPixels(image, plot.Image), 0);
    }
    // The windows show the same texts.
    const TRun below = Run({"--light-beta", "-90.5", "-o", Png()});
    // The expected text comes from SettingsWarnings itself, so the program and that function must
    // agree on the wording. Comparing the whole output also rules out a second message.
    EXPECT_EQ(below.err, "surface3d-render: warning: " + SettingsWarnings(Texts({{TField::EditBetaLight, "-90.5"}}))[0]
                           + "\n");
    // At the edges of what the help states, and a whole count written with a point, nothing is odd.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--light-beta", "89"}, {"--light-beta", "-89"}, {"--segments-x", "20.0"}, {"--bound-x1", "-2"}}) {
        std::vector<std::string> full = args;
        full.insert(full.end(), {"-o", Png()});
        TRun run = Run(full);
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.err, "") << args[0];
    }
}

// Compares the picture with two passes: it must equal the one with axes and differ from the one
// without. The second check matters because, if the axes drew nothing, the first would still hold.
TEST_F(Cli, AxesDrawWhatThePassWithAxesDraws)
{
    struct {
        std::vector<std::string> args;
        TFieldTexts texts;
    } cases[] = {
        {{"--axes"}, Texts({})},
        {{"--axes", "-f", "sin(x)*cos(y)", "--alfa", "135"},
         Texts({{TField::EditRov, "sin(x)*cos(y)"}, {TField::EditAlfa, "135"}})},
    };
    for (auto& c : cases) {
        c.args.insert(c.args.end(), {"-o", Png()});
        TRun run = Run(c.args);
        ASSERT_EQ(run.code, 0) << run.err;
        TImage image;
        ASSERT_EQ(ReadPng(Png(), image), "");
        TDraw3D plot = NewPlot();
        ASSERT_EQ(PlochaWithAxes(plot, c.texts, {}, true).End, TPassEnd::Drawn);
        EXPECT_EQ(DifferentPixels(image, plot.Image), 0);
        TDraw3D plain = NewPlot();
        ASSERT_EQ(Plocha(plain, c.texts, {}).End, TPassEnd::Drawn);
        // A clear margin rather than just one pixel, so that the difference has to come from lines
        // and labels of some extent.
        EXPECT_GT(DifferentPixels(image, plain.Image), 1000);
    }
    // A pass that fails writes no picture, axes or not.
    fs::remove(Png());
    TRun run = Run({"--axes", "-f", "1/x", "-o", Png()});
    EXPECT_EQ(run.code, 1);
    EXPECT_FALSE(fs::exists(Png()));
    // --axes is a switch: giving it a value with an equals sign is an error of the command line,
    // with exit code 64.
    EXPECT_EQ(Run({"--axes=1", "-o", Png()}).code, 64);
}

// --background changes only what no surface covers: with one surface and
// with two, every pixel is the cream picture's, or the chosen colour where
// the cream showed; the SVG lays the same colour under its cells.
TEST_F(Cli, BackgroundFillsWhatNoSurfaceCovers)
{
    // Further options for the two runs: none, which leaves one surface, and a second surface
    // together with --holes.
    const std::vector<std::string> cases[] = {{}, {"--surface", "-x/2", "--holes"}};
    for (const std::vector<std::string>& extra : cases) {
        // The first run keeps the default background and serves as the map of which pixels are
        // uncovered; the second repeats it with just the colour added.
        std::vector<std::string> plain = {"-f", "x/2", "--segments-x", "20", "-o", Png()};
        plain.insert(plain.end(), extra.begin(), extra.end());
        ASSERT_EQ(Run(plain).code, 0);
        TImage cream;
        ASSERT_EQ(ReadPng(Png(), cream), "");
        std::vector<std::string> white = plain;
        // The name says white, but the colour is 20,40,60. Three different values make swapped
        // channels show up.
        white.insert(white.end(), {"--background", "20,40,60"});
        ASSERT_EQ(Run(white).code, 0);
        TImage image;
        ASSERT_EQ(ReadPng(Png(), image), "");
        int64_t background = 0;
        for (int32_t r = 0; r < image.Height; ++r)
            for (int32_t c = 0; c < image.Width; ++c) {
                // A pixel takes three bytes, so column c starts at 3 * c. They are stored blue,
                // green, red, which is why index 2 is compared with the red value 20 and index 0
                // with the blue value 60.
                const uint8_t* was = cream.ScanLine(r) + 3 * c;
                const uint8_t* now = image.ScanLine(r) + 3 * c;
                // The cream picture decides which rule applies. Covered pixels must keep all three
                // bytes, so a background colour that leaked into the shading or the edges would
                // fail here.
                if (IsBackground(was)) {
                    ++background;
                    ASSERT_EQ(now[2], 20);
                    ASSERT_EQ(now[1], 40);
                    ASSERT_EQ(now[0], 60);
                } else
                    ASSERT_EQ(std::memcmp(was, now, 3), 0);
            }
        // Makes sure the background branch really ran; a picture wholly covered by surfaces would
        // otherwise prove nothing about the colour.
        EXPECT_GT(background, 1000);
    }
    const std::string svg = (dir / "b.svg").string();
    ASSERT_EQ(Run({"--background", "#102030", "-o", svg}).code, 0);
    // The path goes 500 right, 500 down and 500 left and then closes, so it covers the whole
    // default picture of 500 by 500.
    EXPECT_NE(Slurp(svg).find("<path fill=\"#102030\" d=\"M0 0l500 0 0 500-500 0z\"/>"), std::string::npos);
    // Refused spellings: a colour name, five hex digits in place of six, two parts in place of
    // three, and parts above 255 or below 0.
    for (const char* bad : {"white", "#12345", "1,2", "256,0,0", "-1,2,3"})
        EXPECT_EQ(Run({"--background", bad, "-o", Png()}).code, 64) << bad;
}

// --surface adds a surface, --surface-color, --surface-hidden and
// --surface-palette set the one given last; the picture is the scene's for
// the same surfaces.
TEST_F(Cli, SurfacesDrawTheScene)
{
    // The list further holds the surfaces beyond the formula of -f: formula, colour, whether it is
    // shown and, where given, whether it takes the palette. The default colour goes by place,
    // counted from 1 here, and a hidden surface keeps its place: y/3 after a hidden -x/2 still
    // gets SurfaceColor(2).
    struct {
        std::vector<std::string> args;
        std::vector<TSceneSurface> further;
        TDrawOptions options = {};
    } cases[] = {
        {{"-f", "x/2", "--surface", "-x/2"}, {{"-x/2", SurfaceColor(1), true}}, {}},
        {{"-f", "x/2", "--surface", "-x/2", "--surface-color", "#20c040", "--surface", "y/3", "--surface-color",
          "200,100,0"},
         {{"-x/2", {0x20, 0xc0, 0x40}, true}, {"y/3", {200, 100, 0}, true}},
         {}},
        {{"-f", "x/2", "--surface", "-x/2", "--surface-hidden", "--surface", "y/3"},
         {{"-x/2", SurfaceColor(1), false}, {"y/3", SurfaceColor(2), true}}, {}},
        {{"-f", "x/2", "--surface", "-x/2", "--holes", "--z-range", "-0.5,0.75"}, {{"-x/2", SurfaceColor(1), true}},
         [] {
             // Built in a function called on the spot, so the row sets just the options it is
             // about and the others keep their defaults.
             TDrawOptions o;
             o.Holes = true;
             o.ZRange = THeightRange{-0.5, 0.75};
             return o;
         }()},
        {{"-f", "x/2", "--palette", "viridis", "--hide-color-scale", "--surface", "-x/2", "--surface", "y/3",
          "--surface-palette"},
         {{"-x/2", SurfaceColor(1), true}, {"y/3", SurfaceColor(2), true, true}},
         [] {
             TDrawOptions o;
             o.Palette = FindPalette("viridis");
             o.HideColorScale = true;
             return o;
         }()},
    };
    for (auto& c : cases) {
        c.args.insert(c.args.end(), {"-o", Png()});
        TRun run = Run(c.args);
        ASSERT_EQ(run.code, 0) << run.err;
        TImage image;
        ASSERT_EQ(ReadPng(Png(), image), "");
        TDraw3D plot = NewPlot();
        // The first formula is fixed as x/2 here, so each row's arguments have to begin with -f
        // x/2; a row with another formula would compare two different scenes.
        ASSERT_EQ(DrawScene(plot, Texts({{TField::EditRov, "x/2"}}), c.further, c.options, {}).End,
                  TPassEnd::Drawn);
        EXPECT_EQ(DifferentPixels(image, plot.Image), 0);
    }
    // Surface numbers in messages count the formula of -f as the first, so the first --surface is
    // Surface 2. For the same reason eight --surface options make nine surfaces, one over the
    // limit of 8. The exit code tells the kinds apart: 1 for a formula's error, 2 for a floating
    // point error, 64 for a wrong command line.
    const struct {
        std::vector<std::string> args;
        int code;
        std::string err;
    } errors[] = {
        {{"--surface", "ln(x)"}, 1, "surface3d-render: Surface 2 (ln(x)): Nepřípustný argument logaritmu"},
        {{"--surface", "exp(1000*x)"}, 2, "surface3d-render: Surface 2 (exp(1000*x)): Floating point overflow."},
        {{"--surface-color", "#ffffff"}, 64, "surface3d-render: --surface-color follows the --surface it colours"},
        {{"--surface", "x", "--surface-color", "#fffff"}, 64, "surface3d-render: --surface-color takes #RRGGBB or R,G,B"},
        {{"--surface", "x", "--surface-color", "1,2,256"}, 64, "surface3d-render: --surface-color takes #RRGGBB or R,G,B"},
        {{"--surface-palette", "--surface", "x"}, 64, "surface3d-render: --surface-palette follows the --surface it colours"},
        {{"--surface", "1", "--surface", "2", "--surface", "3", "--surface", "4", "--surface", "5", "--surface", "6",
          "--surface", "7", "--surface", "8"},
         64, "surface3d-render: at most 8 surfaces, -f's formula included"},
    };
    for (const auto& e : errors) {
        std::vector<std::string> args = e.args;
        args.insert(args.end(), {"-o", Png()});
        TRun run = Run(args);
        EXPECT_EQ(run.code, e.code) << e.err;
        // Compares the first line alone, since a hint or a pointer to --help may follow. If there
        // is no newline, the whole text is taken.
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), e.err);
    }
}

// The two sides differ so that a swap of width and height would be noticed.
TEST_F(Cli, SizeOfThePicture)
{
    ASSERT_EQ(Run({"--size", "64x48", "-o", Png()}).code, 0);
    TImage image;
    ASSERT_EQ(ReadPng(Png(), image), "");
    EXPECT_EQ(image.Width, 64);
    EXPECT_EQ(image.Height, 48);
}

TEST_F(Cli, Evaluates)
{
    TRun run = Run({"--eval", "1", "0"});
    EXPECT_EQ(run.code, 0);
    // The default formula at x = 1, y = 0 gives -4*exp(-1), about -1.4715. It is printed with 17
    // significant digits, enough to read back the same double.
    EXPECT_EQ(run.out, "-1.4715177646857693\n");
    // An error of the formula at the given point goes to standard error with the same text as when
    // drawing.
    EXPECT_EQ(Run({"-f", "x/y", "--eval", "1", "0"}).err, "surface3d-render: Dělení nulou\n");
}

TEST_F(Cli, ErrorsExitCodesAndTexts)
{
    // Code 1 stands for errors in formulas, numbers and bounds and for nothing to draw, 2 for
    // floating point errors and 64 for a wrong command line. The large sizes are picked by what 32
    // bits would leave of them: 4294967297 is 2^32 + 1 and would become 1, while
    // 4294967796x4294967496 would become 500x200, a plausible picture.
    struct {
        std::vector<std::string> args;
        int code;
        std::string err; // the first line of stderr
    } cases[] = {
        {{"-f", "2*(x"}, 1, "surface3d-render: Chybny vyraz"},
        {{"-f", "1/x"}, 1, "surface3d-render: Dělení nulou"},
        {{"--alfa", "7,5"}, 1, "surface3d-render: Chybné číslo: '7,5'"},
        {{"--bound-x1", "1", "--bound-x2", "1"}, 1, "surface3d-render: Chybné meze nebo počet úseků"},
        {{"--segments-x", "0"}, 2, "surface3d-render: Floating point division by zero."},
        {{"--segments-y", "1e12"}, 2, "surface3d-render: Invalid floating point operation."},
        {{"--dist", "1e999"}, 2, "surface3d-render: Floating point overflow."},
        {{"--bogus", "1"}, 64, "surface3d-render: unknown option '--bogus'"},
        {{"--size", "0x10"}, 64, "surface3d-render: --size takes WxH, each 1 to 16384"},
        {{"--holes", "-f", "sqrt(-1-x^2)"}, 1,
         "surface3d-render: Nothing to draw: the formula is undefined on every cell of the grid"},
        {{"-f", "x/10", "--z-range", "5,6"}, 1,
         "surface3d-render: Nothing to draw: the surface lies wholly outside the height range"},
        {{"--holes", "-f", "2*(x"}, 1, "surface3d-render: Chybny vyraz"},
        {{"--z-range", "5,1"}, 64, "surface3d-render: --z-range takes FROM,TO: two numbers, FROM below TO, as in -5,5"},
        // Sides past the 32 bits of an int once wrapped round to a small picture.
        {{"--size", "16385x1"}, 64, "surface3d-render: --size takes WxH, each 1 to 16384"},
        {{"--size", "4294967297x1"}, 64, "surface3d-render: --size takes WxH, each 1 to 16384"},
        {{"--size", "4294967796x4294967496"}, 64, "surface3d-render: --size takes WxH, each 1 to 16384"},
        {{"--size", "99999999999999999999999x1"}, 64, "surface3d-render: --size takes WxH, each 1 to 16384"},
        {{"--size", "-4294967295x1"}, 64, "surface3d-render: --size takes WxH, each 1 to 16384"},
    };
    for (auto& c : cases) {
        c.args.insert(c.args.end(), {"-o", Png()});
        TRun run = Run(c.args);
        EXPECT_EQ(run.code, c.code) << c.err;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.err);
        // No row here succeeds and the directory starts empty, so a picture found at this point
        // was written by a run that should have failed.
        EXPECT_FALSE(fs::exists(Png())) << c.err;
    }
    // A picture file's name asks for its format; one the program cannot write is refused before drawing.
    const std::string jpeg = (dir / "picture.jpg").string();
    TRun refused = Run({"-o", jpeg});
    EXPECT_EQ(refused.code, 64);
    // The message names the file and the extensions accepted, so a new format has to be added to
    // this text as well.
    EXPECT_EQ(refused.err.substr(0, refused.err.find('\n')),
              "surface3d-render: cannot write '" + jpeg + "': a picture's file name ends in .png, .svg, .pdf, .stl, .obj or .glb");
    EXPECT_FALSE(fs::exists(jpeg));
    EXPECT_EQ(Run({}).code, 64); // neither -o nor --eval
    // --alfa stands last, with nothing after it to take as its value. The output is given, so the
    // missing text is the one thing wrong.
    TRun run = Run({"-o", Png(), "--alfa"});
    EXPECT_EQ(run.code, 64);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "surface3d-render: --alfa takes a text");
}

// A data file that cannot be read draws nothing and leaves the picture there before untouched.
TEST_F(Cli, DataErrorsNameTheFileAndDrawNothing)
{
    // Draws a good picture first, so the failing runs below have something they could spoil.
    ASSERT_EQ(Run({"-o", Png()}).code, 0);
    const std::string before = Slurp(Png());
    const fs::path rows = dir / "rows.csv", junk = dir / "junk.tif";
    std::ofstream(rows) << "x,y,z\n0,0,1\n1,0,2\n0,1,3\n1,0,4\n";
    // The length is given because the text holds a zero byte as its fourth character; without it
    // the string would end after three. The start is that of a TIFF file and the rest is not, so
    // the file is taken for a raster and then fails to read.
    std::ofstream(junk, std::ios::binary) << std::string("II*\0garbage", 11);
    // The name holds an escape byte. No such file is made, yet the expected message is about the
    // name and not about a missing file, so the name must be checked before the file is opened.
    // The message shows the byte as four printable characters.
    const std::string odd = (dir / "a\x1b.txt").string();
    const struct {
        std::string Path, Err;
    } cases[] = {
        {rows.string(), "surface3d-render: " + rows.string() + ", line 5, column 1: x = 1, y = 0 again: line 3 gave it first"},
        {junk.string(), "surface3d-render: cannot read " + junk.string() + ": GDAL cannot read it as a raster (GTiff)"},
        {(dir / "none.csv").string(), "surface3d-render: cannot read " + (dir / "none.csv").string() +
                                          ": No such file or directory"},
        {odd, "surface3d-render: cannot read the data file " + (dir / "a\\x1b.txt").string() +
                  ": its name holds control bytes"},
    };
    for (const auto& c : cases) {
        const TRun run = Run({"--data", c.Path, "-o", Png()});
        EXPECT_EQ(run.code, 1) << c.Err;
        // Only the beginning has to match, so further lines may follow the message.
        EXPECT_EQ(run.err.rfind(c.Err, 0), 0u) << run.err;
        EXPECT_EQ(Slurp(Png()), before) << c.Err;
    }
}

TEST_F(Cli, HintsFollowTheText)
{
    // Positions count from 1: sin(x) takes 1 to 6, so the first space is at 7. The suggested
    // formula drops both spaces, not just the one named.
    TRun run = Run({"-f", "sin(x) * cos(y)", "-o", Png()});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "surface3d-render: Chybny vyraz\n"
                       "surface3d-render: hint: the space at position 7 is not allowed; write `sin(x)*cos(y)`\n");
    // The hints come with --eval too, not just with drawing.
    run = Run({"-f", "log(x)", "--eval", "1", "2"});
    EXPECT_EQ(run.err, "surface3d-render: Chybny vyraz\nsurface3d-render: hint: 'log' at position 1 is not a known "
                       "word: ln is the natural logarithm; write `ln(x)`\n");
}

TEST_F(Cli, FitFramesWhatWouldLieOutside)
{
    // 100 + x lies far above the default window: a picture with a warning.
    TRun run = Run({"-f", "100+x", "-o", Png()});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, "surface3d-render: warning: the surface lies outside the picture; --fit frames it\n");
    EXPECT_TRUE(fs::exists(Png()));
    // The same formula with --fit: the silent run shows that the surface now lies within the
    // picture, because the warning would appear otherwise.
    run = Run({"-f", "100+x", "--fit", "-o", Png()});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Run({"--fit=1", "-o", Png()}).code, 64);
}

// Typed text inside a message comes out escaped: one line, with the prefix,
// nothing that steers the terminal.
TEST_F(Cli, ControlBytesInMessagesAreEscaped)
{
    // The arguments hold real control bytes, while the expected texts hold the escapes spelled out
    // with a backslash, as a reader of the terminal would see them.
    struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"-o", "/missing/new\nline\x1b[31m.png"},
         "surface3d-render: cannot write /missing/new\\nline\\x1b[31m.png: No such file or directory\n"},
        {{"--alfa", "7\r\x1b[2J", "-o", "p.png"}, "surface3d-render: Chybné číslo: '7\\r\\x1b[2J'\n"},
        // The formula's hint quotes the byte it stops at; a further surface's
        // message starts with its formula.
        {{"-f", "x\x1b[31m", "-o", "p.png"}, "surface3d-render: Chybny vyraz\n"},
        {{"--surface", "x+\x1b[31m", "-o", "p.png"}, "surface3d-render: Surface 2 (x+\\x1b[31m): Chybny vyraz\n"},
        {{"--bogus\x07\tx", "1"},
         "surface3d-render: unknown option '--bogus\\x07\\tx'\nsurface3d-render: try 'surface3d-render --help'\n"},
    };
    for (const auto& c : cases) {
        const std::string err = Run(c.args).err;
        // The + 1 includes the newline in the comparison. Output without a newline gives an empty
        // text here, as npos + 1 wraps to 0, and so fails the check.
        EXPECT_EQ(err.substr(0, err.find('\n') + 1), c.err.substr(0, c.err.find('\n') + 1)); // hints may follow
        // Looks at the whole output, hints included. The cast matters: the accented letters are
        // bytes above 0x7f, which a signed char would make negative and so count as control bytes.
        for (char byte : err) EXPECT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 0x20) << c.err;
    }
}

TEST_F(Cli, WritesToStandardOutput)
{
    // A single dash as the output name sends the PNG to standard output, so messages may go to
    // standard error alone; one stray line would corrupt the picture.
    TRun run = Run({"--size", "64x48", "-o", "-"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(Run({"--size", "64x48", "-o", Png()}).code, 0);
    // Byte equality also requires that two runs with the same settings write identical files, so a
    // time or another changing value in the PNG would fail here. Using EXPECT_TRUE keeps the bytes
    // of both pictures out of the failure message.
    EXPECT_TRUE(run.out == Slurp(Png())) << "the same bytes as the file";
    // The dash must not have been taken as a file name in the working directory.
    EXPECT_FALSE(fs::exists("-"));
}

// With EditY2 left empty the top edge keeps the picture's proportions; for
// the widest pictures two decimals would put it on the bottom edge.
TEST_F(Cli, WidestPicturesDrawWithTheProportionalTopEdge)
{
    // A window 6 wide in a picture of 1300x1 is 6 / 1300 high, about 0.0046, which two decimals
    // would write as 0.00. The top edge would then equal the bottom one, and the pass would divide
    // by a height of zero.
    for (const char* size : {"1300x1", "16384x2", "16384x1"}) {
        TRun run = Run({"--size", size, "-o", Png()});
        EXPECT_EQ(run.code, 0) << size << ": " << run.err;
        TImage image;
        EXPECT_EQ(ReadPng(Png(), image), "") << size;
    }
    // A top edge given on the bottom one is the user's: the pass meets it.
    const std::string err = Run({"--size", "1300x1", "--y2", "-4", "-o", Png()}).err;
    EXPECT_EQ(err.substr(0, err.find('\n')), "surface3d-render: Floating point division by zero.");
}

TEST_F(Cli, HelpListsEveryOption)
{
    TRun run = Run({"--help"});
    EXPECT_EQ(run.code, 0);
    for (const char* option : {"--formula", "--alfa", "--beta", "--dist", "--x1", "--y2", "--segments-x",
                               "--bound-y2", "--light-alfa", "--light-beta", "--light", "--shine", "--disp", "--size", "--output",
                               "--eval", "--version", "--axes", "--settings", "--write-settings", "--fit", "--surface",
                               "--surface-color", "--surface-hidden", "--surface-palette"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    // The help also states the default formula, the one whose value the test of --eval expects.
    EXPECT_NE(run.out.find("-4*exp(-x^2-y^2)"), std::string::npos);
}

// A picture keeps the settings that drew it: drawn again from them, by
// --settings alone, it is the same picture, and the settings read back are
// those written (the proportional top edge included, as drawn).
TEST_F(Cli, APictureOpensAsTheSettingsThatDrewIt)
{
    const std::string again = (dir / "again.png").string(), json = (dir / "s.json").string();
    // This run has axes and so may warn; its error text is therefore not compared. Each setting
    // differs from its default, so one that was lost on the way would be seen below.
    TRun run = Run({"-f", "sin(x)*cos(y)", "--alfa", "135", "--x1", "-3", "--size", "300x200", "--axes", "-o", Png()});
    ASSERT_EQ(run.code, 0) << run.err;
    // The same function reads the settings from a picture and, further down, from a JSON file. The
    // reason has to be empty before the result is used.
    TResult<TSettingsRead> read = ReadSettingsFile(Png());
    ASSERT_EQ(read.Reason(), "");
    EXPECT_EQ(Text(read->Doc.Fields, TField::EditRov), "sin(x)*cos(y)");
    // The derived top edge is stored as a plain number: the window is 6 wide and the picture
    // 300x200, so it ends at -4 + 6 * 200 / 300 = 0.00.
    EXPECT_EQ(Text(read->Doc.Fields, TField::EditY2), "0.00");
    EXPECT_EQ(read->Doc.Width, 300);
    EXPECT_TRUE(read->Doc.Options.Axes);

    run = Run({"--settings", Png(), "-o", again, "--write-settings", json});
    ASSERT_EQ(run.code, 0) << run.err;
    // No --axes is given here, so the warning about the axes' box shows that the axes came from
    // the picture's settings.
    EXPECT_EQ(run.out + run.err, "surface3d-render: warning: the axes' box reaches beyond the picture; --fit frames it\n");
    TImage first, second;
    ASSERT_EQ(ReadPng(Png(), first), "");
    ASSERT_EQ(ReadPng(again, second), "");
    EXPECT_EQ(first.Width, 300);
    EXPECT_EQ(DifferentPixels(first, second), 0);
    // The first ten characters show the layout: one key to a line, indented by two spaces, with
    // the key that marks the format in front.
    EXPECT_EQ(Slurp(json).substr(0, 10), "{\n  \"forma");
    EXPECT_EQ(ReadSettingsFile(json)->Doc.Fields, read->Doc.Fields);
}

// SVG and PDF files keep their settings too: --settings with one draws the
// PNG that the same options draw.
TEST_F(Cli, AVectorPictureOpensAsTheSettingsThatDrewIt)
{
    // The size is among these options and is not repeated when the vector file is opened, so the
    // comparison also shows that the size is kept.
    const std::vector<std::string> options = {"-f", "x^2/4-y", "--alfa", "250", "--segments-x", "12", "--axes",
                                              "--size", "120x90"};
    std::vector<std::string> direct = options;
    direct.insert(direct.end(), {"-o", Png()});
    ASSERT_EQ(Run(direct).code, 0);
    TImage expected;
    ASSERT_EQ(ReadPng(Png(), expected), "");
    for (const char* name : {"v.svg", "v.pdf"}) {
        const std::string vector = (dir / name).string(), again = (dir / "again.png").string();
        std::vector<std::string> args = options;
        args.insert(args.end(), {"-o", vector});
        TRun run = Run(args);
        ASSERT_EQ(run.code, 0) << run.err;
        // Crosses formats: the settings are read from the SVG or PDF, but the output is a PNG, so
        // its pixels can be compared with those of the direct run.
        run = Run({"--settings", vector, "-o", again});
        ASSERT_EQ(run.code, 0) << run.err;
        TImage drawn;
        ASSERT_EQ(ReadPng(again, drawn), "");
        EXPECT_EQ(DifferentPixels(drawn, expected), 0) << name;
    }
}

// The options given beside --settings override the file wherever they stand;
// the top edge a file holds is kept as written, one left out follows the
// picture's proportions.
TEST_F(Cli, OptionsOverrideTheSettingsFile)
{
    const std::string json = (dir / "s.json").string(), out = (dir / "out.json").string();
    // Alfa is overridden below, beta is left alone, y2 is a top edge the proportions would not
    // give, and the last key is one the program does not know.
    std::ofstream(json) << R"({"format": "surface3d settings", "version": "1.0", "alfa": "40", "beta": "50",
                              "y2": "1.25", "unknown": 1})";
    // One option stands before --settings and one after it, and both must win over the file. No
    // picture is asked for: --write-settings is enough of a task by itself.
    TRun run = Run({"--alfa", "60", "--settings", json, "--x1", "-3", "--write-settings", out});
    ASSERT_EQ(run.code, 0) << run.err;
    // An unknown key is skipped with a warning rather than refused, and the other keys still
    // count.
    EXPECT_EQ(run.err, "surface3d-render: warning: " + json + ": unknown key \"unknown\" skipped\n");
    TResult<TSettingsRead> read = ReadSettingsFile(out);
    ASSERT_EQ(read.Reason(), "");
    EXPECT_EQ(Text(read->Doc.Fields, TField::EditAlfa), "60");
    EXPECT_EQ(Text(read->Doc.Fields, TField::EditBeta), "50");
    EXPECT_EQ(Text(read->Doc.Fields, TField::EditX1), "-3");
    // Changing x1 alters the proportions, but an edge the file states is not derived again.
    EXPECT_EQ(Text(read->Doc.Fields, TField::EditY2), "1.25");

    // Opening the stream again empties the file, so nothing of the first settings remains. Without
    // y2 the top edge is derived from the new x1, which gives -4 + 6 = 2.00.
    std::ofstream(json) << R"({"format": "surface3d settings", "version": "1.0", "x1": "-3"})";
    ASSERT_EQ(Run({"--settings", json, "--write-settings", out}).code, 0);
    EXPECT_EQ(Text(ReadSettingsFile(out)->Doc.Fields, TField::EditY2), "2.00");
}

TEST_F(Cli, ParametersDrawAndOverrideTheFilesOnes)
{
    const std::string json = (dir / "s.json").string();
    // The second parameter is written with a capital B, while the formula and the option below use
    // b: names are matched without regard to case.
    std::ofstream(json) << R"({"format": "surface3d settings", "version": "1.0", "formula": "a*x+b*y",
                              "param": ["a=0.5", "B=0.25"]})";
    TRun run = Run({"--settings", json, "--param", "b=-0.75", "-o", Png()});
    ASSERT_EQ(run.code, 0) << run.err;
    TImage image;
    ASSERT_EQ(ReadPng(Png(), image), "");
    TDraw3D plot = NewPlot();
    // A parameter must act like its value put in brackets in its place. The a comes from the file,
    // and the b from the option replaces the 0.25 there.
    ASSERT_EQ(Plocha(plot, Texts({{TField::EditRov, "(0.5)*x+(-0.75)*y"}}), {}).End,
              TPassEnd::Drawn);
    EXPECT_EQ(DifferentPixels(image, plot.Image), 0);
    // The picture keeps the values that were really used, with names in lower case and in the
    // order of the file.
    EXPECT_EQ(ReadSettingsFile(Png())->Doc.Options.Parameters,
              (std::vector<TParameterText>{{"a", "0.5"}, {"b", "-0.75"}}));

    // Clears the picture drawn above, so the checks below can tell whether a refused run wrote
    // one.
    fs::remove(Png());
    // Refused in turn: the name of a function, the same name twice in different case, a value that
    // is not a number, and a name without a value.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--param", "sin=1"}, {"--param", "a=1", "--param", "A=2"}, {"--param", "a=1.2.3"}, {"--param", "a"}}) {
        std::vector<std::string> args = {"-f", "a*x"};
        args.insert(args.end(), bad.begin(), bad.end());
        args.insert(args.end(), {"-o", Png()});
        const TRun refused = Run(args);
        EXPECT_EQ(refused.code, 64) << bad.back();
        EXPECT_NE(refused.err.find("--param"), std::string::npos) << refused.err;
        EXPECT_FALSE(fs::exists(Png()));
    }
    // An undeclared name: the formula's error, as without parameters.
    EXPECT_EQ(Run({"-f", "c*x", "--param", "a=1", "-o", Png()}).err, Run({"-f", "c*x", "-o", Png()}).err);
}

// A frame must be the picture that its settings would draw without an animation, so one frame is
// compared with a single run given the values worked out by hand.
TEST_F(Cli, AnimationFramesAreThePicturesDrawnAlone)
{
    const std::vector<std::string> common{"--segments-x", "20", "--segments-y", "20", "--size", "100x100",
                                          "-f", "a*x*y", "--param", "a=0.5"};
    std::vector<std::string> args = common;
    const std::string pattern = (dir / "f%d.png").string();
    // Frames are numbered from 0 and both ends of a range are reached, so f1 of three is the
    // middle: alfa is 20 + 60 / 2 = 50 and a is 0.5 - 1 / 2 = 0. The range for a takes the place
    // of the fixed a=0.5 among the common options.
    args.insert(args.end(), {"--animate", "alfa=20..80", "--animate", "a=0.5..-0.5", "--frames", "3", "-o", pattern});
    TRun run = Run(args);
    ASSERT_EQ(run.code, 0) << run.err;
    args = common;
    args.insert(args.end(), {"--alfa", "50", "--param", "a=0", "-o", Png()});
    ASSERT_EQ(Run(args).code, 64); // a given twice
    // Written out afresh, since the common options already hold a value for a and a second one is
    // refused.
    args = {"--segments-x", "20", "--segments-y", "20", "--size", "100x100", "-f", "a*x*y", "--param", "a=0",
            "--alfa", "50", "-o", Png()};
    ASSERT_EQ(Run(args).code, 0);
    TImage frame, alone;
    ASSERT_EQ(ReadPng((dir / "f1.png").string(), frame), "");
    ASSERT_EQ(ReadPng(Png(), alone), "");
    EXPECT_EQ(DifferentPixels(frame, alone), 0);
    // Each frame keeps the settings that drew it.
    EXPECT_EQ(Text(ReadSettingsFile((dir / "f1.png").string())->Doc.Fields, TField::EditAlfa), "50");

    // Into the animated formats, told by their names' extensions.
    for (const char* name : {"a.webp", "a.gif"}) {
        args = common;
        // Only alfa moves here, so a keeps its fixed 0.5. One name serves all the frames, so it
        // needs no %d.
        args.insert(args.end(), {"--animate", "alfa=20..80", "--frames", "3", "-o", (dir / name).string()});
        run = Run(args);
        EXPECT_EQ(run.code, 0) << name << ": " << run.err;
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    }

    const fs::path files = dir / "files"; // apart from the runs' own outputs
    fs::create_directories(files);
    const std::string webp = (files / "a.webp").string();
    // Covers an unknown name, a range without its two dots, frame counts below and above the
    // limits, --animate and --frames without each other, a still format without %d in its name, a
    // frame rate of 0, a transparent background, and an animated format with nothing to animate.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--animate", "zoom=0..1", "--frames", "3", "-o", webp},
             {"--animate", "alfa=0:1", "--frames", "3", "-o", webp},
             {"--animate", "alfa=20..30", "--frames", "0", "-o", webp},
             {"--animate", "alfa=20..30", "--frames", "10001", "-o", webp},
             {"--animate", "alfa=20..30", "-o", webp},
             {"--frames", "3", "-o", webp},
             {"--animate", "alfa=20..30", "--frames", "3", "-o", (files / "a.png").string()},
             {"--animate", "alfa=20..30", "--frames", "3", "-o", (files / "a.svg").string()},
             {"--animate", "alfa=20..30", "--frames", "3", "--fps", "0", "-o", webp},
             {"--animate", "alfa=20..30", "--frames", "3", "--background", "transparent", "-o", webp},
             {"-o", webp}}) {
        const TRun refused = Run(bad);
        EXPECT_EQ(refused.code, 64) << bad[1];
        EXPECT_NE(refused.err, "") << bad[1];
        // An empty directory means that the refusal came before any output: neither a first frame
        // nor a half-written animation was left.
        EXPECT_TRUE(fs::is_empty(files)) << bad[1];
    }
}

TEST_F(Cli, SettingsErrors)
{
    const std::string json = (dir / "s.json").string(), plain = (dir / "plain.png").string();
    // The formula is a JSON number and not a text, so the file is well formed but the type of one
    // key is wrong.
    std::ofstream(json) << R"({"format": "surface3d settings", "version": "1.0", "formula": 40})";
    // Written straight by WritePng, with no settings passed along, so it is a valid picture that
    // has nothing to open.
    TDraw3D plot = NewPlot(4, 4);
    ASSERT_EQ(WritePng(plot.Image, plain).Reason(), "");
    // Unlike the other tables, these rows carry their complete arguments, because a -o added after
    // a bare --settings would be taken for its file name. The last row combines two options that
    // do not go together: --write-settings needs a drawing, not --eval.
    struct {
        std::vector<std::string> args;
        int code;
        std::string err;
    } cases[] = {
        {{"--settings", json, "-o", Png()}, 1,
         "surface3d-render: cannot open " + json + ": the key \"formula\" holds number where it takes a text\n"},
        {{"--settings", plain, "-o", Png()}, 1,
         "surface3d-render: cannot open " + plain +
             ": the picture holds no settings (it was not drawn by surface3d)\n"},
        {{"--settings"}, 64, "surface3d-render: --settings takes a file name\n"
         "surface3d-render: try 'surface3d-render --help'\n"},
        {{"--write-settings", (dir / "missing" / "s.json").string()}, 1,
         "surface3d-render: cannot write " + (dir / "missing" / "s.json").string() + ": No such file or directory\n"},
        {{"--write-settings", json, "--eval", "1", "2"}, 64,
         "surface3d-render: give either -o FILE.png or --eval X Y\n"
         "surface3d-render: try 'surface3d-render --help'\n"},
    };
    for (const auto& c : cases) {
        TRun run = Run(c.args);
        EXPECT_EQ(run.code, c.code) << c.err;
        // The whole output is compared, so a further line after the message, such as an added
        // hint, would fail.
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(fs::exists(Png()));
    }
}

} // namespace

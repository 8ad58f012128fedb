// surface3d-render run as a user runs it: exit codes, texts and the picture.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "overlay/axes.h"
#include "plot/render_pass.h"
#include "raster/png_file.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

struct TRun {
    int code;
    std::string out, err;
};

std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string Slurp(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class Cli : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("surface3d-cli-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    TRun Run(const std::vector<std::string>& args)
    {
        std::string cmd = Quote(SURFACE3D_RENDER);
        for (const auto& a : args) cmd += " " + Quote(a);
        cmd += " >" + Quote((dir / "out").string()) + " 2>" + Quote((dir / "err").string());
        int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(dir / "out"), Slurp(dir / "err")};
    }
    std::string Png() const { return (dir / "picture.png").string(); }
};

TEST_F(Cli, DrawsWhatThePassDraws)
{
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
        EXPECT_EQ(run.out + run.err, "");
        TImage image;
        ASSERT_EQ(ReadPng(Png(), image), "");
        TDraw3D plot = NewPlot();
        ASSERT_EQ(Plocha(plot, c.texts, {}).End, TPassEnd::Drawn);
        EXPECT_EQ(DifferentPixels(image, plot.Image), 0);
    }
}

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
        EXPECT_GT(DifferentPixels(image, plain.Image), 1000);
    }
    // A pass that fails writes no picture, axes or not.
    fs::remove(Png());
    TRun run = Run({"--axes", "-f", "1/x", "-o", Png()});
    EXPECT_EQ(run.code, 1);
    EXPECT_FALSE(fs::exists(Png()));
    EXPECT_EQ(Run({"--axes=1", "-o", Png()}).code, 64);
}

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
    EXPECT_EQ(run.out, "-1.4715177646857693\n");
    EXPECT_EQ(Run({"-f", "x/y", "--eval", "1", "0"}).err, "surface3d-render: Dělení nulou\n");
}

TEST_F(Cli, ErrorsExitCodesAndTexts)
{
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
    };
    for (auto& c : cases) {
        c.args.insert(c.args.end(), {"-o", Png()});
        TRun run = Run(c.args);
        EXPECT_EQ(run.code, c.code) << c.err;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.err);
        EXPECT_FALSE(fs::exists(Png())) << c.err;
    }
    // A picture file's name asks for its format; one the program cannot write is refused before drawing.
    const std::string jpeg = (dir / "picture.jpg").string();
    TRun refused = Run({"-o", jpeg});
    EXPECT_EQ(refused.code, 64);
    EXPECT_EQ(refused.err.substr(0, refused.err.find('\n')),
              "surface3d-render: cannot write '" + jpeg + "': a picture's file name ends in .png, .svg or .pdf");
    EXPECT_FALSE(fs::exists(jpeg));
    EXPECT_EQ(Run({}).code, 64); // neither -o nor --eval
    TRun run = Run({"-o", Png(), "--alfa"});
    EXPECT_EQ(run.code, 64);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "surface3d-render: --alfa takes a text");
}

TEST_F(Cli, HelpListsEveryOption)
{
    TRun run = Run({"--help"});
    EXPECT_EQ(run.code, 0);
    for (const char* option : {"--formula", "--alfa", "--beta", "--dist", "--x1", "--y2", "--segments-x",
                               "--bound-y2", "--light-alfa", "--light-beta", "--light", "--shine", "--disp", "--size", "--output",
                               "--eval", "--version", "--axes"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    EXPECT_NE(run.out.find("-4*exp(-x^2-y^2)"), std::string::npos);
}

} // namespace

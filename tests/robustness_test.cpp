// surface3d-render fed what a user might type into any field: every run ends
// in a picture or in one of the program's own texts, within seconds and with
// the process alive; and a pass needs no more memory for more rows.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formula/formula.h"
#include "framing/outside.h"
#include "base/float_fault.h"
#include "plot/render_pass.h"
#include "raster/png_file.h"
#include "slurp.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Long enough for any bad input to end; a run that needs longer hangs.
constexpr const char* Deadline = "20";
constexpr int TimedOut = 124; // timeout's exit code when it stopped the run

struct TOption {
    TField Field;
    const char* Name;
};

constexpr TOption Options[] = {
    {TField::EditX1, "--x1"},
    {TField::EditX2, "--x2"},
    {TField::EditY1, "--y1"},
    {TField::EditY2, "--y2"},
    {TField::EditSegmX, "--segments-x"},
    {TField::EditSegmY, "--segments-y"},
    {TField::EditBoundX1, "--bound-x1"},
    {TField::EditBoundX2, "--bound-x2"},
    {TField::EditBoundY1, "--bound-y1"},
    {TField::EditBoundY2, "--bound-y2"},
    {TField::EditAlfa, "--alfa"},
    {TField::EditBeta, "--beta"},
    {TField::EditAlfaLight, "--light-alfa"},
    {TField::EditBetaLight, "--light-beta"},
    {TField::EditD, "--dist"},
    {TField::EditRov, "--formula"},
    {TField::EditLight, "--light"},
    {TField::EditGloss, "--shine"},
    {TField::EditDisp, "--disp"},
};

struct TRun {
    int code;        // exit code, or 128 + the signal that ended the run
    std::string err; // stderr
    long peakKb;     // peak resident size
};

// "" when err is one of the texts the renderer may end with, for exit code
// `code` and the hostile text `typed` (quoted back in the malformed-number
// text); else what is wrong with it.
// The message's first line, when every line after it is a hint; else "".
std::string TextLine(const std::string& err)
{
    const size_t end = err.find('\n');
    if (end == std::string::npos) return "";
    for (size_t at = end + 1; at < err.size();) {
        const size_t next = err.find('\n', at);
        if (next == std::string::npos || err.compare(at, 24, "surface3d-render: hint: ") != 0) return "";
        at = next + 1;
    }
    return err.substr(0, end + 1);
}

std::string CheckErrorText(int code, const std::string& whole, const std::string& typed)
{
    const std::string prefix = "surface3d-render: ";
    const std::string err = TextLine(whole);
    if (err.rfind(prefix, 0) != 0 || err.back() != '\n') return "not a renderer message";
    const std::string text = err.substr(prefix.size(), err.size() - prefix.size() - 1);
    std::vector<std::string> known;
    if (code == 1) {
        known = {ErrBadExpression, ErrBadNumber, ErrBadExpressionEval, ErrDivisionByZero, ErrPowerBase,
                 ErrLogArgument, ErrTangent, ErrSqrtArgument, ErrArcsinArgument, ErrArccosArgument,
                 ErrFactorialArgument, ErrPowerTooLong, ErrBadWalk, MalformedNumberText(typed)};
    } else {
        for (FaultKind k : {FaultKind::DivisionByZero, FaultKind::Overflow, FaultKind::InvalidOperation})
            known.push_back(FloatFault(k).what() + std::string("."));
    }
    for (const std::string& k : known)
        if (text == k) return "";
    return "unknown text";
}

class Robustness : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("surface3d-robust-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    std::string Png() const { return (dir / "picture.png").string(); }

    // Runs the renderer under timeout(1), without a shell, so that texts of
    // any length and any bytes reach it as they are.
    TRun Run(std::vector<std::string> args)
    {
        fs::remove(Png());
        args.insert(args.begin(), {"timeout", Deadline, SURFACE3D_RENDER});
        args.insert(args.end(), {"-o", Png()});
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string errPath = (dir / "err").string();
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid;
        const int spawned = posix_spawnp(&pid, "timeout", &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        if (spawned != 0) return {-1, "cannot start timeout", 0};
        int status = 0;
        rusage usage{};
        // wait4 reports the largest resident size of timeout and of the
        // renderer that it waited for.
        if (wait4(pid, &status, 0, &usage) != pid) return {-1, "lost the process", 0};
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return {code, Slurp(errPath), usage.ru_maxrss};
    }

    // A picture, or one of the program's texts with no picture written.
    void ExpectProgramOutcome(const TRun& run, const std::string& typed, const std::string& label)
    {
        SCOPED_TRACE(label);
        switch (run.code) {
        case 0: {
            // Nothing, or warnings only: of settings that draw unlike they seem
            // to ask, and of a picture that misses its surface, last.
            std::istringstream lines(run.err);
            for (std::string line; std::getline(lines, line);)
                EXPECT_EQ(line.rfind("surface3d-render: warning: ", 0), 0u) << line;
            if (run.err.find(OutsideWarning) != std::string::npos) {
                EXPECT_EQ(run.err.substr(run.err.rfind("surface3d-render: warning: ")),
                          std::string("surface3d-render: warning: ") + OutsideWarning + "\n");
            }
            TImage image;
            ASSERT_EQ(ReadPng(Png(), image), "");
            EXPECT_EQ(image.Width, 100);
            EXPECT_EQ(image.Height, 100);
            break;
        }
        case 1:
        case 2:
            EXPECT_EQ(CheckErrorText(run.code, run.err, typed), "") << run.err.substr(0, 300);
            EXPECT_FALSE(fs::exists(Png()));
            break;
        case TimedOut:
            ADD_FAILURE() << "still running after " << Deadline << " s";
            break;
        default:
            ADD_FAILURE() << "exit code " << run.code << " (above 128: killed by signal " << run.code - 128 << ") "
                          << run.err.substr(0, 300);
        }
    }
};

std::string Repeat(const std::string& piece, size_t times)
{
    std::string s;
    for (size_t i = 0; i < times; ++i) s += piece;
    return s;
}

TEST_F(Robustness, HostileTextInEveryField)
{
    const struct {
        const char* name;
        std::string text;
    } hostile[] = {
        {"empty", ""},
        {"blanks", "   "},
        {"letters", "abc"},
        {"beyond the double range", "1e999"},
        {"beyond the double range, negative", "-1e999"},
        {"beyond even the extended range", "31e30800"},
        {"nan", "nan"},
        {"inf", "inf"},
        {"10,000 digits", std::string(10000, '9')},
        {"10,000 digits after the point", "0." + std::string(9997, '0') + "1"},
        {"100,000 characters", "10" + Repeat("+x", 49999)},
        {"not UTF-8", "\xff\xfe\xc3(\x80"},
        {"unbalanced", "((x)"},
        {"300 tokens", "x" + Repeat("+x", 150)},
    };
    for (const TOption& option : Options)
        for (const auto& h : hostile) {
            const TRun run = Run({"--size", "100x100", option.Name, h.text});
            ExpectProgramOutcome(run, h.text, std::string(option.Name) + " " + h.name);
        }
}

// Settings at the edges of their meaning, each with the outcome it has.
TEST_F(Robustness, EdgeSettings)
{
    const std::string divide = "Floating point division by zero.", invalid = "Invalid floating point operation.",
                      overflow = "Floating point overflow.";
    const struct {
        std::vector<std::string> args;
        int code;
        std::string text; // after "surface3d-render: ", for code 1 and 2
    } cases[] = {
        {{"--segments-x", "0"}, 2, divide},
        {{"--segments-y", "0"}, 2, divide},
        {{"--segments-x", "-1"}, 1, ErrBadWalk},
        {{"--segments-y", "-1"}, 1, ErrBadWalk},
        {{"--segments-x", "2147483648"}, 2, invalid},
        {{"--segments-y", "2147483648"}, 2, invalid},
        {{"--segments-x", "1e12"}, 2, invalid},
        {{"--segments-y", "1e12"}, 2, invalid},
        {{"--segments-x", "-2147483648"}, 1, ErrBadWalk},
        // Found by fuzzing: a count that no extended real holds faults while
        // it is being read.
        {{"--segments-x", "31e30800"}, 2, overflow},
        {{"--bound-x1", "1", "--bound-x2", "1"}, 1, ErrBadWalk},
        {{"--bound-y1", "1", "--bound-y2", "1"}, 1, ErrBadWalk},
        // Reversed bounds end after one column or row, unless the count is 1.
        {{"--bound-x1", "2", "--bound-x2", "-2"}, 0, ""},
        {{"--bound-y1", "2", "--bound-y2", "-2"}, 0, ""},
        {{"--bound-x1", "2", "--bound-x2", "-2", "--segments-x", "1"}, 1, ErrBadWalk},
        {{"--bound-y1", "2", "--bound-y2", "-2", "--segments-y", "1"}, 1, ErrBadWalk},
        {{"--x1", "1", "--x2", "1"}, 2, divide},
        {{"--y1", "1", "--y2", "1"}, 2, divide},
        {{"--x1", "1", "--x2", "1", "--y2", "3"}, 2, divide},
        {{"--alfa", "0"}, 2, divide},
        {{"--alfa", "90"}, 0, ""},
        {{"--alfa", "180"}, 0, ""},
        {{"--alfa", "270"}, 0, ""},
        {{"--alfa", "360"}, 0, ""},
        {{"--beta", "0"}, 2, divide},
        {{"--beta", "90"}, 0, ""},
        {{"--dist", "0"}, 0, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--size", "100x100"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string label;
        for (const std::string& a : c.args) label += a + " ";
        const TRun run = Run(args);
        ExpectProgramOutcome(run, "", label);
        EXPECT_EQ(run.code, c.code) << label;
        if (c.code != 0) {
            EXPECT_EQ(TextLine(run.err), "surface3d-render: " + c.text + "\n") << label;
        }
    }
}

// Found by fuzzing: an integer power multiplies |n| times, so a base near 1
// raised to about 2^31 took seconds for each corner, and a pass hours.
TEST_F(Robustness, HugeIntegerPowerEnds)
{
    for (const char* formula : {"0.9999999^2147483647", "(1+x/1000000000)^(-2000000000)"}) {
        const TRun run = Run({"--size", "100x100", "-f", formula});
        EXPECT_EQ(run.code, 1) << formula;
        EXPECT_EQ(TextLine(run.err), std::string("surface3d-render: ") + ErrPowerTooLong + "\n") << formula;
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool UnderAddressSanitizer = true;
#else
constexpr bool UnderAddressSanitizer = false;
#endif

// A pass keeps two blocks of rows in memory, whatever the number of rows:
// the peak resident size of the renderer must not follow the row count.
TEST_F(Robustness, MemoryDoesNotGrowWithRows)
{
    if (UnderAddressSanitizer) GTEST_SKIP() << "the sanitizer's shadow and quarantine hide the pass's own memory";
    auto peak = [&](const char* columns, const char* rows) {
        // A cheap formula: the test is about memory, not about evaluating.
        const TRun run = Run({"--size", "100x100", "-f", "x*y", "--segments-x", columns, "--segments-y", rows});
        EXPECT_EQ(run.code, 0) << run.err;
        return run.peakKb;
    };
    const long small = peak("50", "50");
    const long wideFew = peak("2000", "100"), wideMany = peak("2000", "1000");
    const long narrowFew = peak("100", "200"), narrowMany = peak("100", "20000");
    EXPECT_LT(wideMany - wideFew, 1024) << wideFew << " KB for 100 rows, " << wideMany << " KB for 1000";
    EXPECT_LT(narrowMany - narrowFew, 1024) << narrowFew << " KB for 200 rows, " << narrowMany << " KB for 20000";
    // Only the arrays of 2000 columns (two blocks of rows) come on top.
    EXPECT_LT(wideMany - small, 16 * 1024) << small << " KB for 50 x 50, " << wideMany << " KB for 2000 x 1000";
}

} // namespace

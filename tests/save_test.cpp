// surface3d-render -o FILE when FILE cannot be written: the earlier file stays
// byte for byte, nothing is left beside it, and stderr holds one line naming
// the system's cause.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "slurp.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> Entries(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

struct TRun {
    int code;
    std::string err;
};

class Save : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("surface3d-save-" + std::to_string(::getpid()));
    fs::path work = dir / "work"; // the folder the renderer writes into
    void SetUp() override { fs::create_directories(work); }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the renderer with -o target; a file-size limit makes its writes
    // fail part-way (with SIGXFSZ ignored the write returns EFBIG).
    TRun Render(const fs::path& target, rlim_t sizeLimit = RLIM_INFINITY, bool ignoreSigxfsz = true)
    {
        const fs::path errFile = dir / "err";
        const pid_t child = ::fork();
        if (child == 0) {
            const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(err, STDERR_FILENO);
            std::signal(SIGXFSZ, ignoreSigxfsz ? SIG_IGN : SIG_DFL);
            const rlimit limit{sizeLimit, sizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::execl(SURFACE3D_RENDER, SURFACE3D_RENDER, "-o", target.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(errFile)};
    }
};

TEST_F(Save, FailureLeavesTheEarlierFile)
{
    const std::string earlier = "the earlier picture\n";
    struct {
        const char* name;
        fs::path target;
        rlim_t sizeLimit;
        bool ignoreSigxfsz; // by the parent; the renderer ignores it itself
        const char* cause;
    } cases[] = {
        {"full mid-way", work / "p.png", 4096, true, "File too large"},
        {"full mid-way, SIGXFSZ not ignored", work / "p.png", 4096, false, "File too large"},
        {"missing folder", work / "missing" / "p.png", RLIM_INFINITY, true, "No such file or directory"},
        {"folder as target", work / "folder", RLIM_INFINITY, true, "Is a directory"},
    };
    for (const auto& c : cases) {
        fs::remove_all(work);
        fs::create_directories(work / "folder");
        std::ofstream(work / "p.png", std::ios::binary) << earlier;
        const std::set<std::string> before = Entries(work);

        const TRun run = Render(c.target, c.sizeLimit, c.ignoreSigxfsz);
        EXPECT_EQ(run.code, 1) << c.name;
        EXPECT_EQ(run.err, "surface3d-render: cannot write " + c.target.string() + ": " + c.cause + "\n") << c.name;
        EXPECT_EQ(Slurp(work / "p.png"), earlier) << c.name;
        EXPECT_EQ(Entries(work), before) << c.name;
        EXPECT_TRUE(fs::is_empty(work / "folder")) << c.name;
    }
}

TEST_F(Save, ReplacesTheEarlierFileKeepingItsPermissions)
{
    const fs::path target = work / "p.png";
    std::ofstream(target, std::ios::binary) << "the earlier picture\n";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const fs::path link = work / "link.png";
    fs::create_symlink("p.png", link);

    const TRun run = Render(link);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Slurp(target).substr(1, 3), "PNG");
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(fs::is_symlink(link)) << "written through the link";
    EXPECT_EQ(Entries(work), (std::set<std::string>{"p.png", "link.png"}));
}

} // namespace

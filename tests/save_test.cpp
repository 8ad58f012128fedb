// surface3d-render -o FILE whatever FILE leads to: a pipe, a device, links,
// files it may not write; when FILE cannot be written, or a signal ends the
// program part-way, the earlier file stays byte for byte, nothing is left
// beside it, and stderr holds one line naming the system's cause.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "raster/replace_file.h"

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

// Who the renderer runs as where permissions matter: root may write what
// others may not, so as root the child becomes nobody.
struct TUser {
    uid_t Uid;
    gid_t Gid;
};
std::optional<TUser> Nobody()
{
    if (::geteuid() != 0) return std::nullopt;
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) return std::nullopt;
    return TUser{nobody->pw_uid, nobody->pw_gid};
}
bool OrdinaryUserAvailable() { return ::geteuid() != 0 || Nobody(); }

void BecomeOrdinaryUser()
{
    if (const std::optional<TUser> user = Nobody()) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(user->Gid) != 0 || ::setuid(user->Uid) != 0) ::_exit(126);
    }
}

// Hands everything under dir to the ordinary user the renderer runs as.
void GiveToOrdinaryUser(const fs::path& dir)
{
    const std::optional<TUser> user = Nobody();
    if (!user) return;
    ::lchown(dir.c_str(), user->Uid, user->Gid);
    for (const auto& e : fs::recursive_directory_iterator(dir)) ::lchown(e.path().c_str(), user->Uid, user->Gid);
}

class Save : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("surface3d-save-" + std::to_string(::getpid()));
    fs::path work = dir / "work"; // the folder the renderer writes into
    // The renderer the child runs: as nobody, a copy in dir, since the build
    // may lie where only its owner can reach (a checkout in a private
    // temporary folder).
    fs::path renderer = SURFACE3D_RENDER;
    void SetUp() override
    {
        fs::create_directories(work);
        if (Nobody()) {
            renderer = dir / "surface3d-render";
            fs::copy_file(SURFACE3D_RENDER, renderer);
        }
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the renderer with -o target; a file-size limit makes its writes
    // fail part-way (with SIGXFSZ ignored the write returns EFBIG).
    TRun Render(const fs::path& target, rlim_t sizeLimit = RLIM_INFINITY, bool ignoreSigxfsz = true,
                bool asOrdinaryUser = false)
    {
        const pid_t child = Start({"-o", target.string()}, [&] {
            std::signal(SIGXFSZ, ignoreSigxfsz ? SIG_IGN : SIG_DFL);
            const rlimit limit{sizeLimit, sizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            if (asOrdinaryUser) BecomeOrdinaryUser();
        });
        int status = 0;
        ::waitpid(child, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(dir / "err")};
    }

    // Starts the renderer with stderr into dir/err, after prepare() in the child.
    pid_t Start(const std::vector<std::string>& args, const std::function<void()>& prepare)
    {
        const fs::path errFile = dir / "err";
        std::vector<const char*> argv{renderer.c_str()};
        for (const std::string& a : args) argv.push_back(a.c_str());
        argv.push_back(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(err, STDERR_FILENO);
            prepare();
            ::execv(renderer.c_str(), const_cast<char* const*>(argv.data()));
            ::_exit(127);
        }
        return child;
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

TEST_F(Save, WhatTheNameLeadsTo)
{
    // Each case starts from work/ holding p.png; the renderer runs as an
    // ordinary user (nobody when the tests run as root).
    const std::string earlier = "the earlier picture\n";
    const std::string longName = std::string(251, 'n') + ".png"; // 255 bytes, the longest a name may be
    int pipeEnd = -1, pipeWriteEnd = -1;
    // What a pipe holds, and its read end closed.
    const auto ReadAll = [](int fd) {
        std::string piped;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) piped.append(buffer, static_cast<size_t>(n));
        ::close(fd);
        return piped;
    };
    const auto isPng = [](const std::string& bytes) { return bytes.substr(0, 4) == "\x89PNG"; };
    struct {
        const char* name;
        std::function<void()> setUp;
        std::string target; // in work/
        bool needsOrdinaryUser;
        int code;
        const char* cause; // for code 1
        std::set<std::string> created;
        std::function<void()> check;
    } cases[] = {
        {"a named pipe: written into, stays a pipe",
         [&] {
             // Opened for reading first, so the renderer's open finds a reader; the
             // picture fits the pipe's buffer.
             ASSERT_EQ(::mkfifo((work / "pipe").c_str(), 0600), 0);
             pipeEnd = ::open((work / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
             ASSERT_GE(pipeEnd, 0);
         },
         "pipe", false, 0, "", {},
         [&] {
             EXPECT_TRUE(isPng(ReadAll(pipeEnd)));
             EXPECT_TRUE(fs::is_fifo(work / "pipe"));
         }},
        {"a device through a link: written into, both stay",
         [&] { fs::create_symlink("/dev/null", work / "null.png"); }, "null.png", false, 0, "", {},
         [&] {
             EXPECT_TRUE(fs::is_symlink(work / "null.png"));
             EXPECT_TRUE(fs::is_character_file("/dev/null"));
         }},
        {"a link to a pipe by its number under /proc (as /dev/stdout): written into",
         [&] {
             // Left open across exec, so that the renderer holds the write end
             // under the same number.
             int ends[2];
             ASSERT_EQ(::pipe(ends), 0);
             pipeEnd = ends[0];
             ASSERT_EQ(::fcntl(pipeEnd, F_SETFL, O_NONBLOCK), 0);
             pipeWriteEnd = ends[1];
             // Opened again by its name, the pipe asks for its owner's permission.
             if (const std::optional<TUser> user = Nobody()) {
                 ASSERT_EQ(::fchown(pipeWriteEnd, user->Uid, user->Gid), 0);
             }
             fs::create_symlink("/proc/self/fd/" + std::to_string(pipeWriteEnd), work / "stdout.png");
         },
         "stdout.png", false, 0, "", {},
         [&] {
             ::close(pipeWriteEnd);
             EXPECT_TRUE(isPng(ReadAll(pipeEnd)));
             EXPECT_TRUE(fs::is_symlink(work / "stdout.png"));
         }},
        {"a dangling link: creates the file it names",
         [&] { fs::create_symlink("new.png", work / "dangling.png"); }, "dangling.png", false, 0, "", {"new.png"},
         [&] {
             EXPECT_TRUE(fs::is_symlink(work / "dangling.png"));
             EXPECT_TRUE(isPng(Slurp(work / "new.png")));
         }},
        {"a link loop",
         [&] {
             fs::create_symlink("loop2.png", work / "loop1.png");
             fs::create_symlink("loop1.png", work / "loop2.png");
         },
         "loop1.png", false, 1, "Too many levels of symbolic links", {},
         [&] { EXPECT_TRUE(fs::is_symlink(work / "loop1.png") && fs::is_symlink(work / "loop2.png")); }},
        {"a write-protected file", [&] { fs::permissions(work / "p.png", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read); },
         "p.png", true, 1, "Permission denied", {}, [] {}},
        {"a new name of 255 bytes", [] {}, longName, false, 0, "", {longName},
         [&] { EXPECT_TRUE(isPng(Slurp(work / longName))); }},
        {"an earlier file with a name of 255 bytes", [&] { std::ofstream(work / longName) << earlier; }, longName,
         false, 0, "", {}, [&] { EXPECT_TRUE(isPng(Slurp(work / longName))); }},
        {"a file in a read-only folder",
         [&] {
             fs::create_directory(work / "ro");
             std::ofstream(work / "ro" / "p.png") << earlier;
             fs::permissions(work / "ro", fs::perms::owner_read | fs::perms::owner_exec);
         },
         "ro/p.png", true, 1, "Permission denied", {},
         [&] {
             EXPECT_EQ(Slurp(work / "ro" / "p.png"), earlier);
             EXPECT_EQ(Entries(work / "ro"), std::set<std::string>{"p.png"});
             fs::permissions(work / "ro", fs::perms::owner_all);
         }},
    };
    for (auto& c : cases) {
        if (c.needsOrdinaryUser && !OrdinaryUserAvailable()) continue; // root, with no user to become
        fs::remove_all(work);
        fs::create_directories(work);
        std::ofstream(work / "p.png", std::ios::binary) << earlier;
        c.setUp();
        GiveToOrdinaryUser(work);
        std::set<std::string> after = Entries(work);
        after.insert(c.created.begin(), c.created.end());

        const TRun run = Render(work / c.target, RLIM_INFINITY, true, true);
        EXPECT_EQ(run.code, c.code) << c.name;
        EXPECT_EQ(run.err, c.code == 0 ? "" : "surface3d-render: cannot write " + (work / c.target).string() + ": " + c.cause + "\n")
            << c.name;
        c.check();
        EXPECT_TRUE(Slurp(work / "p.png") == earlier) << c.name << ": the earlier file changed";
        EXPECT_EQ(Entries(work), after) << c.name;
    }
}

TEST_F(Save, SignalDuringTheWriteLeavesNoTemporaryFile)
{
    const std::string earlier = "the earlier picture\n";
    struct {
        int signal;
        bool ignored; // as nohup leaves SIGHUP: the signal changes nothing
    } cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGQUIT, false}, {SIGHUP, true}};
    for (const auto& c : cases) {
        const std::string name = ::strsignal(c.signal) + std::string(c.ignored ? ", ignored" : "");
        fs::remove_all(work);
        fs::create_directories(work);
        std::ofstream(work / "p.png", std::ios::binary) << earlier;
        // A picture whose PNG takes a while to write: the signal comes once the
        // hidden file is there.
        const pid_t child = Start({"--size", "4096x4096", "-o", (work / "p.png").string()}, [&] {
            for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(s, SIG_DFL);
            if (c.ignored) std::signal(c.signal, SIG_IGN);
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
        });
        const auto writing = [&] {
            for (const std::string& e : Entries(work))
                if (e.rfind(".surface3d-", 0) == 0) return true;
            return false;
        };
        int status = 0;
        while (!writing() && ::waitpid(child, &status, WNOHANG) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(writing()) << name << ": ended before it wrote";
        ::kill(child, c.signal);
        ::waitpid(child, &status, 0);

        if (c.ignored) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name;
            EXPECT_EQ(Slurp(work / "p.png").substr(1, 3), "PNG") << name;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << name;
            EXPECT_TRUE(Slurp(work / "p.png") == earlier) << name << ": the earlier file changed";
        }
        EXPECT_EQ(Slurp(dir / "err"), "") << name;
        EXPECT_EQ(Entries(work), std::set<std::string>{"p.png"}) << name;
    }
}

// The routine every file format's writer goes through, with a writer that
// fails in its own words.
TEST_F(Save, AWritersOwnFailure)
{
    const fs::path target = work / "p.svg";
    std::ofstream(target) << "earlier";
    const TResult<> written = ReplaceFile(target.string(), [](int fd) -> std::optional<TWriteFailure> {
        EXPECT_EQ(WriteAll(fd, "<svg", 4), 0);
        return TWriteFailure{0, "the document has no page"};
    });
    EXPECT_EQ(written.Reason(), "cannot write " + target.string() + ": the document has no page");
    EXPECT_EQ(Slurp(target), "earlier");
    EXPECT_EQ(Entries(work), std::set<std::string>{"p.svg"});
}

} // namespace

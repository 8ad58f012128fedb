// The command line's progress bar: on a terminal a line redrawn in place and
// blank again at the end; nothing where stderr is a file or a pipe.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>

#include "cli/progress_bar.h"

namespace {

std::string Drain(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(n));
    return bytes;
}

// What a terminal line shows after the bytes: a carriage return goes back to
// the line's start, other bytes overwrite.
std::string Screen(const std::string& bytes, size_t* widest)
{
    std::string line;
    size_t column = 0;
    for (char c : bytes) {
        if (c == '\r') {
            column = 0;
            continue;
        }
        if (column == line.size()) line += c;
        else line[column] = c;
        *widest = std::max(*widest, ++column);
    }
    return line;
}

// A clock that moves only when told to.
struct TStoppedClock {
    TProgressBar::TClock::time_point Now{};
    std::function<TProgressBar::TClock::time_point()> Reader()
    {
        return [this] { return Now; };
    }
    void LetHalfASecondPass() { Now += std::chrono::milliseconds(600); }
};

TEST(ProgressBar, OnATerminalRedrawnInPlaceAndErased)
{
    int terminal = -1, user = -1;
    ASSERT_EQ(::openpty(&terminal, &user, nullptr, nullptr, nullptr), 0);
    const winsize size{24, 60, 0, 0};
    ASSERT_EQ(::ioctl(user, TIOCSWINSZ, &size), 0);
    std::string shown;
    TStoppedClock clock;
    {
        TProgressBar bar(user, clock.Reader());
        EXPECT_TRUE(bar(1, 400));
        EXPECT_EQ(Drain(terminal), "") << "a short pass shows nothing";
        clock.LetHalfASecondPass();
        EXPECT_TRUE(bar(200, 400));
        shown = Drain(terminal);
        EXPECT_TRUE(bar(200, 400));
        EXPECT_EQ(Drain(terminal), "") << "the same line is not drawn again";
        EXPECT_TRUE(bar(400, 400));
        bar.Writing();
        shown += Drain(terminal);
    }
    size_t widest = 0;
    const std::string half = Screen(shown.substr(0, shown.find('\r', 1)), &widest);
    EXPECT_EQ(half.substr(0, 22), "[" + std::string(20, '#') + " ") << half; // half of the bar
    EXPECT_NE(half.find(" 50 %  0:0"), std::string::npos) << half; // and the seconds left
    EXPECT_NE(half.find(" left"), std::string::npos) << half;
    EXPECT_NE(Screen(shown, &widest).find("100 %  writing"), std::string::npos);
    const std::string end = Screen(shown + Drain(terminal), &widest);
    EXPECT_EQ(end.find_first_not_of(' '), std::string::npos) << "erased at the end: '" << end << "'";
    EXPECT_LT(widest, 60u) << "a full line would wrap";
    ::close(terminal);
    ::close(user);
}

TEST(ProgressBar, NothingWhereStderrIsNoTerminal)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    TStoppedClock clock;
    {
        TProgressBar bar(pipeEnds[1], clock.Reader());
        clock.LetHalfASecondPass();
        EXPECT_TRUE(bar(200, 400));
        bar.Writing();
    }
    ::close(pipeEnds[1]);
    EXPECT_EQ(Drain(pipeEnds[0]), "");
    ::close(pipeEnds[0]);
}

} // namespace

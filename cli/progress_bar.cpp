/*
 * Shows progress as one line redrawn in place on a terminal and erases it afterwards. Each
 * progress call stores the counts, stays silent until the pass has run long enough, then passes
 * the percentage and estimate to Show, which adds the bar and rewrites the line. Show also
 * prepares the bytes that erase the line in a fixed buffer. Clear, the destructor and the static
 * Erase write that buffer out as it stands.
 */
#include "cli/progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "raster/replace_file.h"

namespace {

constexpr auto ShowAfter = std::chrono::milliseconds(500);
constexpr int MaxBarWidth = 40;

// 0:07, 12:30, 1:02:03
std::string Duration(int64_t seconds)
{
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    return text;
}

} // namespace

TProgressBar::TProgressBar(int fd, std::function<TClock::time_point()> now)
    : fd_(fd), terminal_(::isatty(fd) == 1), now_(std::move(now))
{
    winsize size{};
    // A failed query or a reported width of 0 leaves the default of 80 columns.
    if (terminal_ && ::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) width_ = size.ws_col;
}

TProgressBar::~TProgressBar()
{
    if (!line_.empty()) WriteAll(fd_, erase_, static_cast<size_t>(eraseLength_));
}

bool TProgressBar::operator()(int64_t done, int64_t total)
{
    done_ = done;
    total_ = total;
    if (!terminal_ || total <= 0) return true;
    const auto elapsed = now_() - start_;
    if (line_.empty() && elapsed < ShowAfter) return true;
    std::string left;
    if (done > 0 && done < total) {
        // The rows so far at their average pace.
        const double seconds = std::chrono::duration<double>(elapsed).count();
        // The added 0.5 rounds to whole seconds: 30 of 100 rows after 3 s give 3 * 70 / 30 + 0.5 =
        // 7.5, cut to "0:07 left".
        left = "  " + Duration(static_cast<int64_t>(seconds * static_cast<double>(total - done) / static_cast<double>(done) + 0.5)) + " left";
    }
    const int percent = static_cast<int>(100 * done / total);
    char share[16];
    std::snprintf(share, sizeof share, " %3d %%", percent);
    Show(share + left);
    return true;
}

void TProgressBar::Writing()
{
    // Clear leaves shown_ set, so this also brings back a bar cleared for a message, while a quick
    // pass stays silent.
    if (shown_) Show(" 100 %  writing");
}

void TProgressBar::Clear()
{
    if (line_.empty()) return;
    WriteAll(fd_, erase_, static_cast<size_t>(eraseLength_));
    line_.clear();
}

void TProgressBar::Show(const std::string& tail)
{
    // The bar takes what the terminal's width leaves, up to its own width; a
    // line as wide as the terminal would wrap and could not be redrawn.
    const int room = std::min(MaxBarWidth, width_ - 1 - static_cast<int>(tail.size()) - 2);
    std::string line;
    if (room >= 10) {
        const auto filled = static_cast<size_t>(total_ > 0 ? room * std::min(done_, total_) / total_ : 0);
        line.assign(static_cast<size_t>(room) + 2, ' ');
        line.front() = '[';
        line.back() = ']';
        std::fill_n(line.begin() + 1, filled, '#');
    }
    line += tail;
    if (line == line_) return;
    // A shorter line must blank the tail of the old one; drawing it again puts the cursor back at
    // its end.
    const size_t blanks = line_.size() > line.size() ? line_.size() - line.size() : 0;
    std::string draw = "\r" + line + std::string(blanks, ' ');
    if (blanks > 0) draw += "\r" + line;
    // Ready for the handler before a longer line reaches the terminal:
    // blanks over the longest line drawn.
    const size_t longest = std::max(line.size(), line_.size());
    // The length only grows, and a line too long for the buffer leaves the previous sequence in
    // place.
    if (longest + 2 <= sizeof erase_ && static_cast<int>(longest + 2) > eraseLength_) {
        erase_[0] = '\r';
        std::fill(erase_ + 1, erase_ + 1 + longest, ' ');
        erase_[longest + 1] = '\r';
        eraseLength_ = static_cast<int>(longest + 2);
    }
    WriteAll(fd_, draw.data(), draw.size());
    line_ = line;
    shown_ = true;
}

// Runs in a signal handler, so it calls write directly and allocates nothing.
void TProgressBar::Erase(const void* self)
{
    const auto* bar = static_cast<const TProgressBar*>(self);
    if (bar->eraseLength_ > 0) (void)::write(bar->fd_, bar->erase_, static_cast<size_t>(bar->eraseLength_));
}

#pragma once
// The pass's progress on a terminal: once a pass has run for half a second, a
// line on stderr with a bar, the share of rows drawn and the time left,
// redrawn in place; "writing" while the file is written; gone at the end,
// also when SIGINT or another ending signal stops the program part-way.
//
//   TProgressBar bar(STDERR_FILENO); // draws only where that is a terminal
//   platform.Progress = std::ref(bar);
//   ... the pass ...
//   bar.Writing();
//   ... the file ...
//   bar.Clear();          // before any message, which would land on the bar's line
//   // leaving the scope erases the line too
//
// The time is read from `now`, the steady clock unless a caller gives another.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "base/signal_cleanup.h"

class TProgressBar {
public:
    using TClock = std::chrono::steady_clock;
    explicit TProgressBar(int fd, std::function<TClock::time_point()> now = TClock::now);
    ~TProgressBar();
    TProgressBar(const TProgressBar&) = delete;
    TProgressBar& operator=(const TProgressBar&) = delete;

    bool operator()(int64_t done, int64_t total); // always true: the bar never cancels
    void Writing(); // shown again if the bar was shown
    void Clear();

private:
    void Show(const std::string& line);
    static void Erase(const void* self);

    const int fd_;
    const bool terminal_;
    const std::function<TClock::time_point()> now_;
    const TClock::time_point start_ = now_();
    int width_ = 80; // the terminal's columns
    int64_t done_ = 0, total_ = 0;
    std::string line_; // on the terminal now
    bool shown_ = false;
    // What erases the line, ready for the signal handler, which may not
    // allocate: a carriage return, blanks over the line, a carriage return.
    char erase_[512] = {};
    volatile int eraseLength_ = 0;
    TSignalCleanup cleanup_{Erase, this};
};

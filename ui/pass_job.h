#pragma once
// One render pass on a thread of its own. It draws into its own copy of the
// plot state, so the window goes on showing the earlier picture until the
// pass has drawn a whole new one, and a cancelled or failed pass leaves no
// trace on screen.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include <QThread>

#include "document/document.h"
#include "plot/render_pass.h"

struct TPassResult {
    TPassOutcome Outcome;
    std::exception_ptr Fault; // a fault ends the pass without an outcome
    TDraw3D Plot;             // the copy the pass drew into
    TDocument Doc;            // what it drew
    TPassRecord Record;       // which cell drew each pixel, for reading the surface under the mouse
    std::vector<uint8_t> SurfaceOfPixel; // and of which surface (0 the fields' formula)
    double Seconds = 0;       // how long the pass itself took
};

class TPassJob {
public:
    // showView runs on the thread of the pass when the pass asks for the view
    // window to be shown. The overlays that doc asks for are drawn over its picture.
    TPassJob(const TDraw3D& plot, TDocument doc, std::function<void()> showView);
    // Connect to Thread()'s finished() first: a short pass may end at once.
    void Start() { thread_->start(); }
    ~TPassJob(); // cancels and waits for a started pass
    TPassJob(const TPassJob&) = delete;
    TPassJob& operator=(const TPassJob&) = delete;

    // Emits finished() on the thread of the pass when the pass has ended.
    QThread* Thread() const { return thread_.get(); }
    bool Wait(std::chrono::milliseconds timeout);
    void Wait();
    // The pass stops after the row it is drawing.
    void Cancel() { cancel_ = true; }
    int64_t RowsDone() const { return rowsDone_; }
    int64_t RowsTotal() const { return rowsTotal_; }
    // Only once the pass has ended.
    TPassResult& Result() { return result_; }

private:
    TPassResult result_;
    std::atomic<bool> cancel_{false};
    std::atomic<int64_t> rowsDone_{0};
    std::atomic<int64_t> rowsTotal_{0};
    std::unique_ptr<QThread> thread_;
};

// Runs a pass to its end while the windows wait. A pass still running after
// `delay` shows a modal progress dialog over `parent` with the rows done;
// its Cancel, Esc or close box ends the pass after the current row.
TPassResult RunModalPass(const TDraw3D& plot, const TDocument& doc, std::function<void()> showView,
                         QWidget* parent, std::chrono::milliseconds delay);

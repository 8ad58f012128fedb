/*
 * Draws frames in batches, side by side on threads, and hands them out one at a time in order.
 * Next starts a batch when the frame asked for lies past the current one, waits for the whole
 * batch, then serves the following calls from it. Each Draw reports through its own slot to
 * Report, which adds the slots up into one progress figure and carries a cancel back to all
 * passes. The document, animation and platform are held by reference and must outlive the
 * sequence.
 */
#include "animation/frame_sequence.h"

#include <algorithm>
#include <thread>

#include "base/float_fault.h"
#include "document/render.h"
#include "raster/draw.h"

namespace {

// The most frames held at once: each holds its picture and its pass's rows.
constexpr unsigned MaxWidth = 8;

std::string FrameLabel(const TAnimation& animation, int32_t frame)
{
    return "frame " + std::to_string(frame) + " of " + std::to_string(animation.Frames);
}

} // namespace

TFrameSequence::TFrameSequence(const TDocument& doc, const TAnimation& animation, const TAnimationPlatform& platform,
                               int64_t firstStep, int64_t steps)
    : doc_(doc), animation_(animation), platform_(platform), firstStep_(firstStep), steps_(steps)
{
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    const unsigned threads = platform.Threads ? platform.Threads : std::max(1u, std::thread::hardware_concurrency());
    width_ = std::clamp(threads, 1u, MaxWidth);
    shares_.assign(width_, 0);
}

bool TFrameSequence::Report(size_t slot, double share)
{
    // Passes report at the same time; the lock also covers the Progress call, so its calls do not
    // overlap. After a cancel Progress is not called again, and each pass gets false at its next
    // report.
    const std::lock_guard lock(mutex_);
    shares_[slot] = share;
    if (cancelled_ || !platform_.Progress) return !cancelled_;
    double drawing = 0;
    for (double s : shares_) drawing += s;
    constexpr int64_t Fine = 1000;
    // Counted in thousandths of a frame: 8 frames done and two under way at 0.5 and 0.25 make
    // 8750.
    const auto done = static_cast<int64_t>((static_cast<double>(firstStep_ + done_) + drawing) * Fine);
    if (!platform_.Progress(std::min(done, steps_ * Fine), steps_ * Fine)) cancelled_ = true;
    return !cancelled_;
}

TFrameSequence::TDrawn TFrameSequence::Draw(int32_t f, size_t slot)
{
    const TDocument at = FrameDocument(doc_, animation_, f);
    TDraw3D plot{};
    SetupImage(plot, at.Width, at.Height);
    TPassPlatform platform;
    platform.Threads = 1;
    platform.Progress = [&](int64_t done, int64_t total) {
        return Report(slot, total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 0);
    };
    TPassOutcome outcome;
    // The fault is turned into a value here because an exception that leaves a std::thread's
    // function ends the program.
    try {
        outcome = RenderDocument(plot, at, platform);
    } catch (const FloatFault& fault) {
        return {{FrameLabel(animation_, f) + ": " + fault.what() + ".", true}, {}};
    }
    if (outcome.End == TPassEnd::Cancelled) return {{"cancelled", false, true}, {}};
    if (outcome.End != TPassEnd::Drawn) return {{FrameLabel(animation_, f) + ": " + outcome.Err}, {}};
    return {{}, std::move(plot.Image)};
}

TAnimationOutcome TFrameSequence::Next(int32_t f, TImage& image)
{
    if (batch_.empty() || f >= batchStart_ + static_cast<int32_t>(batch_.size())) {
        batchStart_ = f;
        // The last batch may be short: 20 frames at a width of 8 go as 8, 8 and 4. The batch gets
        // its full size before the threads start, so each can write its own element without a
        // lock.
        const auto count = static_cast<size_t>(std::min<int64_t>(width_, int64_t{animation_.Frames} - f));
        batch_.assign(count, {});
        std::vector<std::thread> workers;
        for (size_t k = 1; k < count; ++k)
            workers.emplace_back([this, f, k] { batch_[k] = Draw(f + static_cast<int32_t>(k), k); });
        // The calling thread draws the first frame itself, so count frames need count - 1 extra
        // threads.
        batch_[0] = Draw(f, 0);
        for (std::thread& w : workers) w.join();
        const std::lock_guard lock(mutex_);
        // Finished frames are counted and their shares cleared under one lock; otherwise a report
        // could count them twice.
        done_ += static_cast<int64_t>(count);
        std::fill(shares_.begin(), shares_.end(), 0);
    }
    TDrawn& drawn = batch_[static_cast<size_t>(f - batchStart_)];
    if (cancelled_) return {"cancelled", false, true};
    // The picture is moved out, so a frame can be taken once. A failed frame's error surfaces when
    // its turn comes, after the good frames before it.
    image = std::move(drawn.Image);
    return drawn.Outcome;
}

/*
 * Draws frames on one thread and shows them from a timer on the GUI thread, with mutex_ guarding
 * the slots and counters between them. Draw() fills the slots in order and raises drawn_; Tick()
 * takes the slot at next_ and wakes Draw() if it waits for room. Play() and the destructor both go
 * through Stop(), which joins the thread.
 */
#include "ui/animation_player.h"

#include <algorithm>
#include <cmath>

#include "animation/animation_file.h"
#include "animation/frame_sequence.h"
#include "ui/view_window.h"

namespace {

// Frames drawn ahead of the one shown when they are not all held: room for
// a batch drawn a core each (TFrameSequence draws at most 8 at once) to land
// while the frames before it show.
constexpr int32_t Ahead = 16;

} // namespace

TAnimationPlayer::TAnimationPlayer(TDraw3DWindow* view) : QObject(view), view_(view)
{
    connect(&timer_, &QTimer::timeout, this, &TAnimationPlayer::Tick);
}

TAnimationPlayer::~TAnimationPlayer() { Stop(); }

void TAnimationPlayer::Play(const TDocument& doc, const TAnimation& animation)
{
    Stop();
    doc_ = AnimationDocument(doc, animation);
    animation_ = animation;
    // At four bytes a pixel, 268 frames of 500 x 500 still fit and 269 do not. Widening first
    // keeps the product from overflowing int.
    round_ = int64_t{animation.Frames} * doc.Width * doc.Height * int64_t{sizeof(uint32_t)} <= HeldBytes;
    frames_.assign(static_cast<size_t>(animation.Frames), std::nullopt);
    drawn_ = next_ = 0;
    failed_.reset();
    stop_ = false;
    // Started only once the state above is set, as Draw() reads it at once.
    drawer_ = std::thread([this] { Draw(); });
    timer_.start(std::max(1, static_cast<int>(std::lround(1000 / animation.Fps))));
}

void TAnimationPlayer::Stop()
{
    timer_.stop();
    {
        // Set under the lock so that Draw() can't miss it between testing its condition and going
        // to sleep. The lock is released before the join, because Draw() needs it to finish.
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    room_.notify_all();
    // A pass asked to stop ends after the row it is drawing.
    if (drawer_.joinable()) drawer_.join();
    frames_.clear();
}

void TAnimationPlayer::Draw()
{
    TAnimationPlatform platform;
    platform.Progress = [this](int64_t, int64_t) {
        const std::lock_guard lock(mutex_);
        return !stop_;
    };
    TFrameSequence frames(doc_, animation_, platform, 0, animation_.Frames);
    for (int32_t f = 0; f < animation_.Frames; ++f) {
        {
            std::unique_lock lock(mutex_);
            // With next_ at 0, frames 0 to 15 are drawn and frame 16 waits until one is shown.
            room_.wait(lock, [&] { return stop_ || round_ || f - next_ < Ahead; });
            if (stop_) return;
        }
        TImage image;
        const TAnimationOutcome outcome = frames.Next(f, image);
        const std::lock_guard lock(mutex_);
        if (stop_ || outcome.Cancelled) return;
        if (!outcome.Err.empty()) {
            failed_ = QString::fromStdString(outcome.Err);
            return;
        }
        frames_[static_cast<size_t>(f)] = std::move(image);
        drawn_ = f + 1;
    }
}

void TAnimationPlayer::Tick()
{
    std::optional<TImage> image;
    int32_t f = 0;
    std::optional<QString> ending;
    {
        const std::lock_guard lock(mutex_);
        if (next_ == animation_.Frames && round_) next_ = 0;
        if (next_ == animation_.Frames) ending = QString();
        else if (next_ < drawn_) {
            f = next_++;
            std::optional<TImage>& held = frames_[static_cast<size_t>(f)];
            // A held frame is copied for the next round; otherwise it is moved out and its slot
            // emptied.
            image = round_ ? held : std::move(held);
            if (!round_) held.reset();
        } else if (failed_)
            ending = *failed_;
        else
            return; // the frame is still being drawn
    }
    if (ending) {
        // Called after the lock is released, since Stop() takes mutex_ itself.
        Stop();
        emit ended(*ending);
        return;
    }
    room_.notify_all();
    TDraw3D plot = view_->PassPlot();
    plot.Image = std::move(*image);
    view_->ShowDrawn(std::move(plot), {}, FrameDocument(doc_, animation_, f));
    emit frameShown(f);
}

#pragma once
// Plays an animation in the view window. The frames are drawn on a thread of
// their own, a frame a core as the animation's files draw them, and shown at
// the animation's frames a second, or as they come when drawing is slower.
// An animation whose frames fit in HeldBytes is held and plays round until
// stopped; a longer one plays once. Each frame shown is the picture the
// animation's file holds for it.
//
//   TAnimationPlayer player(view);
//   player.Play(doc, animation);  // frameShown(f) for each, then ended("") or ended(what went wrong)
//   player.Stop();                // no ended: the caller chose it
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QObject>
#include <QString>
#include <QTimer>

#include "animation/animation.h"
#include "base/image.h"

class TDraw3DWindow;

class TAnimationPlayer : public QObject {
    Q_OBJECT

public:
    explicit TAnimationPlayer(TDraw3DWindow* view);
    ~TAnimationPlayer() override;
    TAnimationPlayer(const TAnimationPlayer&) = delete;
    TAnimationPlayer& operator=(const TAnimationPlayer&) = delete;

    void Play(const TDocument& doc, const TAnimation& animation);
    void Stop();
    bool Playing() const { return timer_.isActive(); }

    // Frames held for playing round: 256 MiB, some 260 frames of 500 x 500.
    static constexpr int64_t HeldBytes = int64_t{256} << 20;

signals:
    void frameShown(int32_t frame);
    // The animation played through once and does not go round (error empty),
    // or a frame could not be drawn (what went wrong, as the command line says it).
    void ended(const QString& error);

private:
    void Draw(); // on the drawing thread
    void Tick(); // on the GUI thread, at each frame's time

    TDraw3DWindow* view_;
    QTimer timer_;
    std::thread drawer_;
    TDocument doc_;  // the animation's own, its palette's range fixed over all frames
    TAnimation animation_;
    bool round_ = false; // every frame is held: play round

    std::mutex mutex_; // over what follows, shared with the drawing thread
    std::condition_variable room_;
    std::vector<std::optional<TImage>> frames_; // drawn and not yet shown (all, when held)
    int32_t drawn_ = 0, next_ = 0;              // frames drawn; the frame to show next
    std::optional<QString> failed_;
    bool stop_ = false;
};

#pragma once
// The frames of an animation drawn in order for an encoder, several at once:
// as many frames as there are threads, each pass on one thread of its own.
// At the grids an animation is drawn at, a pass spread over every core
// spends much of its time waiting at the rows it shares; whole frames side
// by side do not (bench/animation_bench.cpp: BM_Frames). A frame is the same
// picture on any number of threads, so the animation is too.
//
//   TFrameSequence frames(doc, animation, platform, 0, animation.Frames);
//   for (int32_t f = 0; f < animation.Frames; ++f)
//       if (TAnimationOutcome o = frames.Next(f, image); !o.Err.empty()) return o;
#include <cstdint>
#include <mutex>
#include <vector>

#include "animation/animation_file.h"

class TFrameSequence {
public:
    // The bar runs over `steps` frames, this sequence's first at `firstStep`
    // (a GIF may draw every frame twice).
    TFrameSequence(const TDocument& doc, const TAnimation& animation, const TAnimationPlatform& platform,
                   int64_t firstStep, int64_t steps);
    // Frame f, asked for in order from 0.
    TAnimationOutcome Next(int32_t f, TImage& image);

private:
    struct TDrawn {
        TAnimationOutcome Outcome;
        TImage Image;
    };
    TDrawn Draw(int32_t f, size_t slot);
    bool Report(size_t slot, double share); // false once cancelled

    const TDocument& doc_;
    const TAnimation& animation_;
    const TAnimationPlatform& platform_;
    int64_t firstStep_, steps_;
    unsigned width_; // frames drawn at once
    std::vector<TDrawn> batch_;
    int32_t batchStart_ = 0;
    std::mutex mutex_; // over the bar and what it reads
    std::vector<double> shares_; // of the frames being drawn
    int64_t done_ = 0;           // frames finished
    bool cancelled_ = false;
};

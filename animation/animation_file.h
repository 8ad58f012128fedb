#pragma once
// Writes an animation (animation/animation.h) into a file by its name: an
// animated WebP (.webp, lossless), an animated GIF (.gif, one palette for all
// frames) or a sequence of PNGs (a name with one %d, as frame%03d.png, the
// frames numbered from 0). Each file goes through ReplaceFile: a failed or
// interrupted animation leaves no WebP or GIF, and a failed sequence removes
// the frames it wrote.
//
//   if (!AnimationFormatOf(path)) ...  // the name cannot hold an animation: AnimationNames
//   TAnimationOutcome outcome = WriteAnimation(doc, animation, path, platform);
//
// When doc colours by height over the heights drawn, the palette's range is
// found over all frames first and laid over each, so that colours do not
// flicker; every frame is then the picture drawn with that --color-range.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "animation/animation.h"
#include "base/image.h"

enum class TAnimationFormat { WebP, Gif, PngSequence };
inline constexpr const char* AnimationNames = ".webp, .gif, or a PNG name with one %d such as frame%03d.png";
std::optional<TAnimationFormat> AnimationFormatOf(const std::string& path);
// The name of one frame of a sequence (path holds one %d, as AnimationFormatOf checked).
std::string SequenceName(const std::string& path, int32_t frame);

struct TAnimationPlatform {
    // The share done, as a pass reports it; returning false cancels.
    std::function<bool(int64_t done, int64_t total)> Progress;
    std::function<void()> Writing; // once the frames are drawn, before the file is written
    unsigned Threads = 0;          // of each frame's pass; 0: one per core
};

struct TAnimationOutcome {
    std::string Err;   // "" when written
    bool Fault = false; // Err is a floating-point fault's text
    bool Cancelled = false;
};

// doc with the palette's range fixed over all frames (see above) when it
// colours by height over the heights drawn; its FrameDocument is each frame's.
TDocument AnimationDocument(const TDocument& doc, const TAnimation& animation, unsigned threads = 0);
// The document of frame (with the range fixed over all frames, see above):
// the pictures of WriteAnimation are those RenderDocument draws for it.
TDocument AnimationFrame(const TDocument& doc, const TAnimation& animation, int32_t frame, unsigned threads = 0);

TAnimationOutcome WriteAnimation(const TDocument& doc, const TAnimation& animation, const std::string& path,
                                 const TAnimationPlatform& platform);

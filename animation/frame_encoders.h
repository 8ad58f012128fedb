#pragma once
// The animated formats' encoders: frames go in one by one, the file's bytes
// come out at the end, for ReplaceFile to write whole.
//
//   TWebPEncoder webp(500, 500);
//   for (...) webp.Add(frame, startMs);
//   std::string bytes, err = webp.Finish(endMs, bytes);
#include <cstdint>
#include <string>
#include <vector>

#include "animation/gif_palette.h"
#include "base/image.h"

// Lossless animated WebP (libwebp's WebPAnimEncoder), looping for ever.
class TWebPEncoder {
public:
    TWebPEncoder(int32_t width, int32_t height);
    ~TWebPEncoder();
    TWebPEncoder(const TWebPEncoder&) = delete;
    TWebPEncoder& operator=(const TWebPEncoder&) = delete;
    // "" or why the encoder refused the frame; startMs grows from 0.
    std::string Add(const TImage& frame, int64_t startMs);
    std::string Finish(int64_t endMs, std::string& bytes);

private:
    struct TState;
    TState* state_;
};

// Animated GIF (giflib) over one palette, looping for ever; the delay of
// each frame in hundredths of a second.
class TGifEncoder {
public:
    TGifEncoder(int32_t width, int32_t height, const TGifPalette& palette);
    ~TGifEncoder();
    TGifEncoder(const TGifEncoder&) = delete;
    TGifEncoder& operator=(const TGifEncoder&) = delete;
    std::string Add(const std::vector<uint8_t>& indices, int delayCs);
    std::string Finish(std::string& bytes);

private:
    struct TState;
    TState* state_;
};

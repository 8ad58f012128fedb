/*
 * Builds an animated WebP in memory with libwebp's animation encoder. The constructor prepares one
 * encoder and one configuration, Add hands over a frame with its start time, and Finish ends the
 * last frame and copies out the assembled bytes. Add and Finish return an empty string on success
 * and a message otherwise; a failed start in the constructor shows only there.
 */
#include <webp/encode.h>
#include <webp/mux.h>

#include "animation/frame_encoders.h"

struct TWebPEncoder::TState {
    WebPAnimEncoder* Encoder = nullptr;
    WebPConfig Config;
    int32_t Width, Height;
};

TWebPEncoder::TWebPEncoder(int32_t width, int32_t height) : state_(new TState{})
{
    state_->Width = width;
    state_->Height = height;
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    // Zero repeats the animation without end.
    options.anim_params.loop_count = 0;
    // Every frame whole and lossless: no search for smaller sub-frames, which
    // costs more than it saves on a surface that turns.
    options.minimize_size = 0;
    options.allow_mixed = 0;
    state_->Encoder = WebPAnimEncoderNew(width, height, &options);
    WebPConfigInit(&state_->Config);
    state_->Config.lossless = 1;
    // The fastest lossless effort: the frames are few-coloured and compress
    // well anyway, and a higher one costs several passes' time a frame.
    state_->Config.method = 0;
    state_->Config.quality = 25;
}

TWebPEncoder::~TWebPEncoder()
{
    if (state_->Encoder) WebPAnimEncoderDelete(state_->Encoder);
    delete state_;
}

std::string TWebPEncoder::Add(const TImage& frame, int64_t startMs)
{
    if (!state_->Encoder) return "the WebP encoder could not start";
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) return "the WebP encoder could not start";
    // Set before the import, so that the pixels land in the ARGB buffer lossless coding works on,
    // not in YUV planes.
    picture.use_argb = 1;
    picture.width = frame.Width;
    picture.height = frame.Height;
    if (!WebPPictureImportBGR(&picture, frame.Bits.data(), frame.BytesPerLine)) {
        WebPPictureFree(&picture);
        return "out of memory for a WebP frame";
    }
    const bool added = WebPAnimEncoderAdd(state_->Encoder, &picture, static_cast<int>(startMs), &state_->Config);
    WebPPictureFree(&picture);
    if (!added) return std::string("the WebP encoder failed: ") + WebPAnimEncoderGetError(state_->Encoder);
    return "";
}

std::string TWebPEncoder::Finish(int64_t endMs, std::string& bytes)
{
    if (!state_->Encoder) return "the WebP encoder could not start";
    WebPData data;
    WebPDataInit(&data);
    // A null frame closes the animation and must precede assembly: its time gives the last frame
    // its length, so a start at 900 and an end at 1000 show it for 100 ms.
    if (!WebPAnimEncoderAdd(state_->Encoder, nullptr, static_cast<int>(endMs), nullptr)
        || !WebPAnimEncoderAssemble(state_->Encoder, &data))
        return std::string("the WebP encoder failed: ") + WebPAnimEncoderGetError(state_->Encoder);
    bytes.assign(reinterpret_cast<const char*>(data.bytes), data.size);
    // The library allocated the buffer, so it is released once copied.
    WebPDataClear(&data);
    return "";
}

/*
 * Builds an animated GIF in memory with giflib, whose output goes through Append into the state's
 * string. The constructor writes the header, the shared colour map and the loop extension; Add
 * writes one frame, and Finish closes the stream and hands over the bytes. A failure is kept in
 * the state and returned by later calls, since the constructor has no result to give it in.
 */
#include <gif_lib.h>

#include <cstring>

#include "animation/frame_encoders.h"

namespace {

// giflib's write callback: UserData is the string given to EGifOpen. Returning the full length
// tells giflib that nothing was cut short.
int Append(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    return length;
}

std::string GifError(int code)
{
    // Null for a code giflib has no text for, such as 0.
    const char* text = GifErrorString(code);
    return std::string("the GIF encoder failed: ") + (text ? text : "unknown error");
}

} // namespace

struct TGifEncoder::TState {
    std::string Bytes;
    GifFileType* Gif = nullptr;
    int32_t Width, Height;
    int Error = 0;
};

TGifEncoder::TGifEncoder(int32_t width, int32_t height, const TGifPalette& palette) : state_(new TState{})
{
    state_->Width = width;
    state_->Height = height;
    state_->Gif = EGifOpen(&state_->Bytes, Append, &state_->Error);
    if (!state_->Gif) return;
    // Asks for GIF89a, the version that defines the extension blocks used for looping and delays.
    EGifSetGifVersion(state_->Gif, true);
    GifColorType colours[TGifPalette::Size];
    for (int i = 0; i < TGifPalette::Size; ++i)
        colours[i] = {palette.Colours()[i][0], palette.Colours()[i][1], palette.Colours()[i][2]};
    ColorMapObject* map = GifMakeMapObject(TGifPalette::Size, colours);
    // Loop for ever: the application extension every viewer reads.
    static const GifByteType Netscape[] = "NETSCAPE2.0";
    // Sub-block 1 followed by the repeat count as two bytes, low byte first; a count of 0 means
    // without end.
    static const GifByteType Loop[] = {1, 0, 0};
    // The chain stops at the first call that fails. A null map leaves no code in the handle, so
    // the memory error stands in and Error is sure to be set.
    if (!map || EGifPutScreenDesc(state_->Gif, width, height, 8, 0, map) == GIF_ERROR
        || EGifPutExtensionLeader(state_->Gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR
        || EGifPutExtensionBlock(state_->Gif, 11, Netscape) == GIF_ERROR
        || EGifPutExtensionBlock(state_->Gif, 3, Loop) == GIF_ERROR
        || EGifPutExtensionTrailer(state_->Gif) == GIF_ERROR)
        state_->Error = state_->Gif->Error ? state_->Gif->Error : E_GIF_ERR_NOT_ENOUGH_MEM;
    GifFreeMapObject(map);
}

TGifEncoder::~TGifEncoder()
{
    // Reached with an open handle when Finish was not called. Closing still writes to Bytes, so it
    // must come before the state is deleted.
    if (state_->Gif) EGifCloseFile(state_->Gif, nullptr);
    delete state_;
}

// indices must hold Width * Height entries, row by row, as TGifPalette::Map returns them. The
// control extension with the delay has to precede the image it applies to.
std::string TGifEncoder::Add(const std::vector<uint8_t>& indices, int delayCs)
{
    if (!state_->Gif || state_->Error) return GifError(state_->Error);
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = delayCs;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    GifFileType* gif = state_->Gif;
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR
        || EGifPutImageDesc(gif, 0, 0, state_->Width, state_->Height, false, nullptr) == GIF_ERROR)
        return GifError(state_->Error = gif->Error);
    // EGifPutLine takes a line it may change, so each row is copied and the caller's indices stay
    // as they are.
    std::vector<GifPixelType> row(static_cast<size_t>(state_->Width));
    for (int32_t y = 0; y < state_->Height; ++y) {
        std::memcpy(row.data(), indices.data() + static_cast<size_t>(y) * state_->Width, row.size());
        if (EGifPutLine(gif, row.data(), state_->Width) == GIF_ERROR) return GifError(state_->Error = gif->Error);
    }
    return "";
}

std::string TGifEncoder::Finish(std::string& bytes)
{
    if (!state_->Gif || state_->Error) return GifError(state_->Error);
    int error = 0;
    const int closed = EGifCloseFile(state_->Gif, &error);
    // The handle is gone after the close; clearing it keeps the destructor from closing it twice
    // and makes a later Add fail.
    state_->Gif = nullptr;
    if (closed == GIF_ERROR) return GifError(error);
    bytes = std::move(state_->Bytes);
    return "";
}

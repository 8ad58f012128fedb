/*
 * Draws an animation and writes it as WebP, GIF or numbered PNGs, chosen by the path's ending.
 * WriteAnimation first fixes the palette's range with AnimationDocument, then hands the resulting
 * document to one writer, which pulls frames in order from a TFrameSequence. The WebP and GIF
 * writers gather the whole file in memory and replace the target at the end, while the PNG writer
 * puts out a file per frame and removes them again on failure. Errors travel back as the Err text
 * of a TAnimationOutcome, and the first one ends the work.
 */
#include "animation/animation_file.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "animation/frame_encoders.h"
#include "animation/frame_sequence.h"
#include "animation/gif_palette.h"
#include "base/float_fault.h"
#include "document/settings_file.h"
#include "plot/parameters.h"
#include "raster/png_file.h"
#include "raster/replace_file.h"
#include "scene/scene.h"

namespace {

// Compares without regard to the case of s; end itself must be given in lower case, as it is not
// converted.
bool EndsWith(const std::string& s, const char* end)
{
    const std::string e = end;
    if (s.size() < e.size()) return false;
    for (size_t i = 0; i < e.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - e.size() + i])) != e[i]) return false;
    return true;
}

// Whether path holds exactly one conversion %d (with flags 0 and a width
// of at most two digits) and otherwise only %%.
bool OneFrameNumber(const std::string& path)
{
    int conversions = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') continue;
        if (i + 1 < path.size() && path[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        if (j < path.size() && path[j] == '0') ++j;
        size_t digits = 0;
        while (j < path.size() && path[j] >= '0' && path[j] <= '9' && digits < 2) ++j, ++digits;
        if (j >= path.size() || path[j] != 'd') return false;
        ++conversions;
        i = j;
    }
    return conversions == 1;
}

// Each start is rounded from the frame's number, not summed from rounded delays, so the error
// never grows with the length. At 30 frames a second StartCs gives 0, 3, 7, 10, and the GIF's
// delays become 3, 4, 3.
int64_t StartMs(const TAnimation& a, int32_t frame) { return std::llround(frame * 1000.0 / a.Fps); }
int64_t StartCs(const TAnimation& a, int32_t frame) { return std::llround(frame * 100.0 / a.Fps); }

std::string WriteBytes(const std::string& path, const std::string& bytes)
{
    return ReplaceFile(path, [&](int fd) -> std::optional<TWriteFailure> {
               if (int error = WriteAll(fd, bytes.data(), bytes.size())) return TWriteFailure{error, {}};
               return std::nullopt;
           }).Reason();
}

TAnimationOutcome WriteWebP(const TDocument& doc, const TAnimation& a, const std::string& path,
                            const TAnimationPlatform& platform)
{
    TFrameSequence frames(doc, a, platform, 0, a.Frames);
    TWebPEncoder encoder(doc.Width, doc.Height);
    for (int32_t f = 0; f < a.Frames; ++f) {
        TImage image;
        if (TAnimationOutcome o = frames.Next(f, image); !o.Err.empty()) return o;
        if (std::string err = encoder.Add(image, StartMs(a, f)); !err.empty()) return {err};
    }
    if (platform.Writing) platform.Writing();
    std::string bytes;
    // The start of the frame after the last is the end of the animation, which gives the last
    // frame its full time: 60 frames at 25 a second end at 2400 ms.
    if (std::string err = encoder.Finish(StartMs(a, a.Frames), bytes); !err.empty()) return {err};
    return {WriteBytes(path, bytes)};
}

// Frames held for the second look of the GIF's palette, up to this many
// bytes; past it each frame is drawn a second time instead.
constexpr uint64_t MaxHeldBytes = uint64_t{1} << 30;

// A GIF needs two looks at the frames: one to count colours for the shared palette, one to map the
// pixels to it. The frames are either held between the two or drawn again.
TAnimationOutcome WriteGif(const TDocument& doc, const TAnimation& a, const std::string& path,
                           const TAnimationPlatform& platform)
{
    // Three bytes a pixel, multiplied in 64 bits so that large sizes do not overflow. At 500 by
    // 500 a frame takes 750000 bytes, so up to 1431 frames are held.
    const bool hold = uint64_t(doc.Width) * uint64_t(doc.Height) * 3 * uint64_t(a.Frames) <= MaxHeldBytes;
    const int64_t steps = hold ? a.Frames : 2 * int64_t{a.Frames};
    TColourCounts counts;
    std::vector<TImage> held;
    TFrameSequence first(doc, a, platform, 0, steps);
    for (int32_t f = 0; f < a.Frames; ++f) {
        TImage image;
        if (TAnimationOutcome o = first.Next(f, image); !o.Err.empty()) return o;
        counts.Add(image);
        if (hold) held.push_back(std::move(image));
    }
    TGifPalette palette(counts);
    TGifEncoder encoder(doc.Width, doc.Height, palette);
    // Starts its progress where the first look ended: with 100 frames drawn twice it runs from
    // step 100 to 200. When the frames are held it is never asked for one.
    TFrameSequence second(doc, a, platform, a.Frames, steps);
    for (int32_t f = 0; f < a.Frames; ++f) {
        TImage image;
        if (!hold)
            if (TAnimationOutcome o = second.Next(f, image); !o.Err.empty()) return o;
        const TImage& frame = hold ? held[static_cast<size_t>(f)] : image;
        const int delay = static_cast<int>(StartCs(a, f + 1) - StartCs(a, f));
        if (std::string err = encoder.Add(palette.Map(frame), delay); !err.empty()) return {err};
        // A held picture is freed as soon as it is encoded, so memory falls while the encoder's
        // bytes grow.
        if (hold) held[static_cast<size_t>(f)] = {};
    }
    if (platform.Writing) platform.Writing();
    std::string bytes;
    if (std::string err = encoder.Finish(bytes); !err.empty()) return {err};
    return {WriteBytes(path, bytes)};
}

TAnimationOutcome WriteSequence(const TDocument& doc, const TAnimation& a, const std::string& path,
                                const TAnimationPlatform& platform)
{
    TFrameSequence frames(doc, a, platform, 0, a.Frames);
    std::vector<std::string> written;
    // Takes back the files already written and passes the outcome through, so that each failing
    // return below can clean up in one expression. A name joins the list once its PNG is complete;
    // the frame that failed is not in it.
    const auto undo = [&](TAnimationOutcome o) {
        for (const std::string& name : written) ::unlink(name.c_str());
        return o;
    };
    for (int32_t f = 0; f < a.Frames; ++f) {
        TImage image;
        if (TAnimationOutcome o = frames.Next(f, image); !o.Err.empty()) return undo(o);
        const std::string name = SequenceName(path, f);
        // Each frame keeps the settings that draw it alone.
        std::vector<TPngText> texts;
        // A frame whose settings cannot be put into text is still written, without them. As doc
        // already carries the fixed colour range, the text does too.
        if (TResult<std::string> settings = SettingsText(FrameDocument(doc, a, f)))
            texts.push_back({SettingsPngKeyword, std::move(*settings)});
        if (const TResult<> png = WritePng(image, name, texts); !png) return undo({png.Reason()});
        written.push_back(name);
    }
    return {};
}

// The range the palette of one frame is laid over; false when there is none
// (the frame's pass then ends early and says why).
bool FrameRange(const TDocument& at, unsigned threads, THeightRange& range)
{
    // A floating-point fault here is not reported: the caller gives up on a common range, and the
    // fault is left to the drawing of the frame, where it gets the frame's number. On false, range
    // is left as it was.
    try {
        const std::optional<THeightRange> own = PaletteRange(at.Fields, at.Surfaces, at.Options, threads);
        if (own) range = *own;
        return own.has_value();
    } catch (const FloatFault&) {
        return false;
    }
}

} // namespace

TDocument AnimationDocument(const TDocument& doc, const TAnimation& animation, unsigned threads)
{
    // Nothing to fix without a palette, or when a range is already given. The second case also
    // makes a repeated call on the result return it unchanged.
    if (!doc.Options.Palette || doc.Options.ColorRange) return doc;
    bool heightsMove = false; // only parameters move the heights
    for (const TAnimated& a : animation.Animated)
        for (const TParameterText& p : doc.Options.Parameters) heightsMove |= SameParameterName(p.Name, a.What);
    std::optional<THeightRange> range;
    // When no parameter moves, all frames have the same heights, and looking at frame 0 is enough.
    const int32_t frames = heightsMove ? animation.Frames : 1;
    for (int32_t f = 0; f < frames; ++f) {
        THeightRange own{};
        if (!FrameRange(FrameDocument(doc, animation, f), threads, own)) return doc; // that frame's pass says why
        // The union of the ranges so far: frames spanning 0..2 and -1..1 give -1..2.
        range = range ? THeightRange{std::min(range->Lo, own.Lo), std::max(range->Hi, own.Hi)} : own;
    }
    TDocument fixed = doc;
    // One range that spans nothing (a flat surface) is as DrawScene would lay it.
    if (range && range->Lo < range->Hi) fixed.Options.ColorRange = range;
    return fixed;
}

std::optional<TAnimationFormat> AnimationFormatOf(const std::string& path)
{
    if (EndsWith(path, ".webp")) return TAnimationFormat::WebP;
    if (EndsWith(path, ".gif")) return TAnimationFormat::Gif;
    if (EndsWith(path, ".png") && OneFrameNumber(path)) return TAnimationFormat::PngSequence;
    return std::nullopt;
}

// path must have passed AnimationFormatOf, since it serves as the format here: "frame%03d.png"
// with frame 7 gives "frame007.png".
std::string SequenceName(const std::string& path, int32_t frame)
{
    std::vector<char> name(path.size() + 32);
    std::snprintf(name.data(), name.size(), path.c_str(), frame);
    return name.data();
}

// Finds the range over the whole animation even for one frame, so when a parameter moves, the cost
// grows with the number of frames.
TDocument AnimationFrame(const TDocument& doc, const TAnimation& animation, int32_t frame, unsigned threads)
{
    return FrameDocument(AnimationDocument(doc, animation, threads), animation, frame);
}

TAnimationOutcome WriteAnimation(const TDocument& doc, const TAnimation& animation, const std::string& path,
                                 const TAnimationPlatform& platform)
{
    // The frame sequences keep a reference to this document, so it has to live until the writer
    // returns. The path must be one that AnimationFormatOf accepts, as its result is used
    // unchecked.
    const TDocument fixed = AnimationDocument(doc, animation, platform.Threads);
    switch (*AnimationFormatOf(path)) {
    case TAnimationFormat::WebP: return WriteWebP(fixed, animation, path, platform);
    case TAnimationFormat::Gif: return WriteGif(fixed, animation, path, platform);
    case TAnimationFormat::PngSequence: return WriteSequence(fixed, animation, path, platform);
    }
    return {"unknown format"};
}

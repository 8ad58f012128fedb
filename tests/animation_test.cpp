// Animations: every frame is the picture drawn alone with the frame's
// values, the WebP and the GIF decode to the frames drawn, bad input is
// refused, and a failed animation leaves no file.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <webp/demux.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "animation/animation.h"
#include "animation/animation_file.h"
#include "document/options.h"
#include "document/render.h"
#include "raster/png_file.h"
#include "slurp.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Draws small animations, writes them as WebP, GIF and numbered PNG files, reads the files back
// and compares them with frames drawn one at a time. The helpers form that path: Small makes a
// document, Moving reads texts such as "a=0.5..2" into an animation of it, Drawn renders one
// frame's document, and the decoders turn a file into pictures with the same pixel layout. The
// fixture gives a test an empty directory and removes it afterwards, which the checks for leftover
// files rely on. The AnimationInput tests at the end write no files and do without it.
class Animation : public ::testing::Test {
protected:
    // The process id keeps test processes that run at the same time out of each other's files.
    // Tests within one process share the name, so TearDown has to empty it for the next.
    fs::path dir = fs::temp_directory_path() / ("surface3d-animation-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
};

// A formula passed in may use the parameter a, which is set to 1 here. It must be among the
// document's parameters before Moving runs, as ReadAnimated refuses a name the document does not
// have.
TDocument Small(const char* formula = "a*sin(x)*cos(y)")
{
    TDocument doc;
    Text(doc.Fields, TField::EditRov) = formula;
    Text(doc.Fields, TField::EditY2) = "2.50";
    Text(doc.Fields, TField::EditSegmX) = "30";
    Text(doc.Fields, TField::EditSegmY) = "30";
    doc.Width = doc.Height = 120;
    doc.Options.Parameters = {{"a", "1"}};
    return doc;
}

// Reads the texts in order into one list, so a name given twice is refused here too. A refused
// text fails the test but does not stop it, and the animation then lacks that value.
TAnimation Moving(const TDocument& doc, std::vector<std::string> texts, int32_t frames)
{
    TAnimation animation;
    for (const std::string& t : texts) EXPECT_EQ(ReadAnimated(t, doc, animation.Animated), "") << t;
    animation.Frames = frames;
    return animation;
}

// EXPECT rather than ASSERT, since GoogleTest's ASSERT macros return without a value and cannot
// stand in a function that returns a picture.
TImage Drawn(const TDocument& doc, unsigned threads = 2)
{
    TDraw3D plot = NewPlot(doc.Width, doc.Height);
    TPassPlatform platform;
    platform.Threads = threads;
    EXPECT_EQ(RenderDocument(plot, doc, platform).End, TPassEnd::Drawn);
    return plot.Image;
}

// The frames of an animated WebP, as 24-bit pictures.
std::vector<TImage> DecodeWebP(const std::string& bytes)
{
    // WebPData only points into the string, so bytes must outlive the decoder.
    WebPData data{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    std::vector<TImage> frames;
    // No frames stand for a file that could not be read; the caller's check of the frame count
    // then fails.
    if (!decoder) return frames;
    WebPAnimInfo info;
    WebPAnimDecoderGetInfo(decoder, &info);
    uint8_t* rgba = nullptr;
    int timestamp = 0;
    // The decoder owns the buffer behind rgba and reuses it for the next frame, so the pixels are
    // copied out before the loop goes on.
    while (WebPAnimDecoderHasMoreFrames(decoder) && WebPAnimDecoderGetNext(decoder, &rgba, &timestamp)) {
        TDraw3D plot = NewPlot(static_cast<int32_t>(info.canvas_width), static_cast<int32_t>(info.canvas_height));
        for (int32_t y = 0; y < plot.Image.Height; ++y)
            for (int32_t x = 0; x < plot.Image.Width; ++x) {
                const uint8_t* in = rgba + 4 * (static_cast<size_t>(y) * plot.Image.Width + x);
                uint8_t* out = plot.Image.ScanLine(y) + 3 * x;
                // From RGBA to the picture's order of blue, green, red; alpha is dropped.
                out[0] = in[2], out[1] = in[1], out[2] = in[0];
            }
        frames.push_back(std::move(plot.Image));
    }
    WebPAnimDecoderDelete(decoder);
    return frames;
}

// The frames of a GIF, empty when it cannot be read. If delays is given, it receives the frames'
// delays in hundredths of a second. An image must cover the whole screen, as its raster is indexed
// by the screen's width and its offsets are not applied.
std::vector<TImage> DecodeGif(const std::string& path, std::vector<int>* delays = nullptr)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    std::vector<TImage> frames;
    if (!gif) return frames;
    if (DGifSlurp(gif) == GIF_OK)
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            // An image's own colour map takes precedence over the one shared by the file.
            const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
            TDraw3D plot = NewPlot(gif->SWidth, gif->SHeight);
            for (int32_t y = 0; y < gif->SHeight; ++y)
                for (int32_t x = 0; x < gif->SWidth; ++x) {
                    const GifColorType c = map->Colors[image.RasterBits[static_cast<size_t>(y) * gif->SWidth + x]];
                    uint8_t* out = plot.Image.ScanLine(y) + 3 * x;
                    out[0] = c.Blue, out[1] = c.Green, out[2] = c.Red;
                }
            frames.push_back(std::move(plot.Image));
            GraphicsControlBlock control;
            // A frame without a graphics control block adds no delay, so the list can be shorter
            // than the frames; comparing it with a full list shows that.
            if (delays && DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) delays->push_back(control.DelayTime);
        }
    // Closing frees the saved images and their maps, so this comes after the last pixel is copied.
    DGifCloseFile(gif, &error);
    return frames;
}

// The largest difference of a channel, and the mean over all channels.
std::pair<int, double> Difference(const TImage& a, const TImage& b)
{
    int most = 0;
    double sum = 0;
    for (int32_t y = 0; y < a.Height; ++y)
        for (int32_t i = 0; i < 3 * a.Width; ++i) {
            // The bytes are promoted to int before the subtraction, so 10 - 250 gives -240 and not
            // a wrapped value. Both pictures must be of the same size, as the loops run by the
            // first one's.
            const int d = std::abs(a.ScanLine(y)[i] - b.ScanLine(y)[i]);
            most = std::max(most, d);
            sum += d;
        }
    return {most, sum / (3.0 * a.Width * a.Height)};
}

TEST_F(Animation, FramesAreThePicturesDrawnAlone)
{
    const TDocument doc = Small();
    // Four frames take three equal steps: alfa is 20, 50, 80, 110, a is 0.5, 0, -0.5, -1 and
    // light-beta is 10, 20, 30, 40.
    const TAnimation animation = Moving(doc, {"alfa=20..110", "a=0.5..-1", "light-beta=10..40"}, 4);
    // Frame 1 by hand: alfa 50, a = 0, light-beta 20.
    TDocument alone = doc;
    Text(alone.Fields, TField::EditAlfa) = "50";
    Text(alone.Fields, TField::EditBetaLight) = "20";
    alone.Options.Parameters = {{"a", "0"}};
    EXPECT_EQ(DifferentPixels(Drawn(AnimationFrame(doc, animation, 1)), Drawn(alone)), 0);

    const std::string webp = (dir / "a.webp").string(), gif = (dir / "a.gif").string();
    const std::string png = (dir / "f%03d.png").string();
    for (const std::string& path : {webp, gif, png}) ASSERT_EQ(WriteAnimation(doc, animation, path, {}).Err, "") << path;
    const std::vector<TImage> fromWebP = DecodeWebP(Slurp(webp));
    std::vector<int> delays;
    const std::vector<TImage> fromGif = DecodeGif(gif, &delays);
    ASSERT_EQ(fromWebP.size(), 4u);
    ASSERT_EQ(fromGif.size(), 4u);
    EXPECT_EQ(delays, (std::vector<int>{4, 4, 4, 4})); // 25 frames a second
    for (int32_t f = 0; f < 4; ++f) {
        // WebP and PNG must give back the drawn pixels exactly; the GIF, held to a palette, is
        // allowed a tolerance.
        const TImage drawn = Drawn(AnimationFrame(doc, animation, f));
        EXPECT_EQ(DifferentPixels(fromWebP[f], drawn), 0) << f;
        TImage fromPng;
        ASSERT_EQ(ReadPng(SequenceName(png, f), fromPng), "");
        EXPECT_EQ(DifferentPixels(fromPng, drawn), 0) << f;
        // Within the palette: the background exact, the shades near, on the whole close.
        const auto [most, mean] = Difference(fromGif[f], drawn);
        EXPECT_LE(most, 64) << f;
        EXPECT_LT(mean, 2.0) << f;
    }
    // Files are numbered from 0, so four frames end at f003.
    EXPECT_TRUE(fs::exists(dir / "f003.png"));
    EXPECT_FALSE(fs::exists(dir / "f004.png"));
}

TEST_F(Animation, TheSameOnAnyNumberOfThreads)
{
    const TDocument doc = Small();
    const TAnimation animation = Moving(doc, {"beta=10..60", "a=-2..2"}, 3);
    std::string first;
    for (unsigned threads : {1u, 2u, 3u}) {
        const std::string path = (dir / ("t" + std::to_string(threads) + ".webp")).string();
        TAnimationPlatform platform;
        platform.Threads = threads;
        ASSERT_EQ(WriteAnimation(doc, animation, path, platform).Err, "");
        // The run on one thread sets the reference. Whole files are compared, so the encoded
        // bytes, and not just the pixels, must not depend on the thread count.
        if (first.empty()) first = Slurp(path);
        EXPECT_EQ(Slurp(path), first) << threads;
    }
}

// Colour by height: one range over every frame, found first.
TEST_F(Animation, ThePalettesRangeSpansEveryFrame)
{
    TDocument doc = Small();
    ASSERT_EQ(FindOption("palette")->Read(doc, *FindOption("palette"), "viridis"), "");
    // The frames have a = 0.5, 1.25 and 2. The heights reach from -a to a, so the last frame sets
    // the range that the first must already have.
    const TAnimation animation = Moving(doc, {"a=0.5..2"}, 3);
    for (int32_t f = 0; f < 3; ++f) {
        const TDocument at = AnimationFrame(doc, animation, f);
        ASSERT_TRUE(at.Options.ColorRange) << f;
        EXPECT_DOUBLE_EQ(at.Options.ColorRange->Hi, -at.Options.ColorRange->Lo);
        EXPECT_NEAR(at.Options.ColorRange->Hi, 2, 0.01); // the last frame's, a = 2
    }
    // A range given is kept.
    doc.Options.ColorRange = THeightRange{-5, 5};
    EXPECT_EQ(AnimationFrame(doc, animation, 1).Options.ColorRange->Hi, 5);
}

TEST_F(Animation, AFailedAnimationLeavesNoFile)
{
    const TDocument doc = Small("sqrt(a)*x");
    // The values are 1, 0 and -1. The root of 0 is defined, so two frames succeed before the
    // failure, and the message counts frames from 0: the third is "frame 2 of 3".
    const TAnimation animation = Moving(doc, {"a=1..-1"}, 3); // the last frame takes a root of -1
    for (const char* name : {"a.webp", "a.gif", "f%d.png"}) {
        const std::string path = (dir / name).string();
        const TAnimationOutcome outcome = WriteAnimation(doc, animation, path, {});
        EXPECT_EQ(outcome.Err, "frame 2 of 3: Záporný argument odmocniny") << name;
        EXPECT_TRUE(fs::is_empty(dir)) << name;
    }
    TAnimationPlatform cancelling;
    // Returning false cancels. The count runs on across frames: one frame of 30 x 30 = 900 cells
    // would not reach 1500 by itself.
    cancelling.Progress = [](int64_t done, int64_t) { return done < 1500; }; // in the second frame
    EXPECT_TRUE(WriteAnimation(Small(), Moving(doc, {"alfa=20..30"}, 3), (dir / "c.webp").string(), cancelling).Cancelled);
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST(AnimationInput, BadInputIsRefused)
{
    const TDocument doc = Small();
    const struct {
        const char* text;
        const char* err;
    } cases[] = {
        {"alfa=0..360", ""},
        {"A=-1..1e2", ""},
        {"dist=7..7", ""},
        {"zoom=0..1", "--animate: 'zoom' is none of alfa, beta, light-alfa, light-beta, dist or a --param's name"},
        {"b=0..1", "--animate: 'b' is none of alfa, beta, light-alfa, light-beta, dist or a --param's name"},
        {"alfa=0-360", "--animate takes WHAT=FROM..TO, as alfa=0..360 or a=-1..1"},
        {"alfa", "--animate takes WHAT=FROM..TO, as alfa=0..360 or a=-1..1"},
        {"alfa=0..", "--animate alfa=FROM..TO takes two numbers, as 0..360"},
        {"alfa=..1", "--animate alfa=FROM..TO takes two numbers, as 0..360"},
        {"alfa=0..1..2", "--animate alfa=FROM..TO takes two numbers, as 0..360"},
        {"alfa=0..1e999", "--animate alfa=FROM..TO takes two numbers, as 0..360"},
        {"alfa=0..nan", "--animate alfa=FROM..TO takes two numbers, as 0..360"},
    };
    // A fresh list for each case, or the repeated alfa would be refused as animated twice.
    for (const auto& c : cases) {
        std::vector<TAnimated> animated;
        EXPECT_EQ(ReadAnimated(c.text, doc, animated), c.err) << c.text;
    }
    // Names are compared without regard to case, so A is the a already in the list.
    std::vector<TAnimated> twice;
    ASSERT_EQ(ReadAnimated("a=0..1", doc, twice), "");
    EXPECT_EQ(ReadAnimated("A=1..2", doc, twice), "--animate: 'A' is animated twice");

    int32_t frames = 7;
    for (const char* bad : {"0", "10001", "-1", "2.5", "", "1e3"})
        EXPECT_EQ(ReadFrames(bad, frames), "--frames takes a whole number of frames, 1 to 10000") << bad;
    EXPECT_EQ(ReadFrames("10000", frames), "");
    EXPECT_EQ(frames, 10000);
    double fps = 25;
    for (const char* bad : {"0", "-5", "101", "x"}) EXPECT_NE(ReadFps(bad, fps), "") << bad;
    // A refused text leaves the earlier value in place.
    EXPECT_EQ(fps, 25);

    // The extension decides, in either case. A PNG name also needs exactly one number field, or
    // the frames would have no names of their own; %% stands for a plain percent sign.
    const struct {
        const char* path;
        std::optional<TAnimationFormat> format;
    } names[] = {
        {"a.webp", TAnimationFormat::WebP}, {"A.GIF", TAnimationFormat::Gif},
        {"f%03d.png", TAnimationFormat::PngSequence}, {"100%%-%d.png", TAnimationFormat::PngSequence},
        {"a.png", std::nullopt}, {"a.svg", std::nullopt}, {"f%d%d.png", std::nullopt}, {"f%s.png", std::nullopt},
        {"f%123d.png", std::nullopt}, {"f%d.webp.txt", std::nullopt}, {"%", std::nullopt},
    };
    for (const auto& n : names) EXPECT_EQ(AnimationFormatOf(n.path), n.format) << n.path;
    EXPECT_EQ(SequenceName("f%03d.png", 7), "f007.png");
    EXPECT_EQ(SequenceName("100%%-%d.png", 12), "100%-12.png");
}

TEST(AnimationInput, FrameValuesRunFromFirstToLast)
{
    // Frame 1 of 4 is 20 + 90 * 1/3 = 50. A single frame takes the first value, where dividing by
    // frames - 1 would divide by zero.
    const TAnimated a{"alfa", 20, 110};
    EXPECT_EQ(FrameValue(a, 0, 4), 20);
    EXPECT_EQ(FrameValue(a, 1, 4), 50);
    EXPECT_EQ(FrameValue(a, 3, 4), 110);
    EXPECT_EQ(FrameValue(a, 0, 1), 20);
    // The span of 3e308 is beyond the largest double, about 1.8e308, so computing last minus first
    // would give infinity. The middle frame must still be exactly 0.
    const TAnimated wide{"a", -1.5e308, 1.5e308};
    EXPECT_EQ(FrameValue(wide, 1, 3), 0);
    EXPECT_TRUE(std::isfinite(FrameValue(wide, 1, 4)));
}

} // namespace

/*
 * Chooses one palette for all frames by median cut and maps pictures to it with ordered dithering.
 * TColourCounts first gathers, over all the frames, how many pixels fall into each coarse colour
 * bin and the sums of their exact colours. The TGifPalette constructor splits the bins into boxes,
 * averages each box into an entry and measures how far apart the entries lie. Map then uses an
 * entry directly where the colour matches, and otherwise shifts the pixel by a threshold and takes
 * the nearest entry.
 */
#include "animation/gif_palette.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int Bins = 1 << 18;

// Keeps the top 6 bits of each channel, 64 levels each: (200, 100, 50) becomes levels 50, 25, 12
// and bin 206412. Channel takes one level back out, with c 0 for red, 1 for green and 2 for blue.
int BinOf(int r, int g, int b) { return (r >> 2) << 12 | (g >> 2) << 6 | (b >> 2); }
int Channel(int bin, int c) { return (bin >> (12 - 6 * c)) & 63; }

struct TBox {
    std::vector<int> Bins; // the non-empty bins it holds
    int Side = 0;          // the channel of its widest side
    int Width = 0;         // that side's length, in bins
};

// bins must not be empty, or lo and hi would keep their starting values. Of equally wide channels
// the earlier one wins.
TBox Measured(std::vector<int> bins)
{
    TBox box{std::move(bins)};
    for (int c = 0; c < 3; ++c) {
        int lo = 63, hi = 0;
        for (int bin : box.Bins) lo = std::min(lo, Channel(bin, c)), hi = std::max(hi, Channel(bin, c));
        if (hi - lo > box.Width || c == 0) box.Width = hi - lo, box.Side = c;
    }
    return box;
}

// The Bayer matrix's thresholds, centred: -0.5 ..< 0.5.
double Threshold(int x, int y)
{
    static constexpr uint8_t Bayer[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},   {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
        {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21}};
    // Depends on the position alone, so a still area gets the same pattern in each frame and does
    // not shimmer. The values run from -0.4921875 to 0.4921875 and average zero, which leaves the
    // mean brightness in place.
    return (Bayer[y & 7][x & 7] + 0.5) / 64 - 0.5;
}

} // namespace

TColourCounts::TColourCounts() : count_(Bins), sum_(3 * static_cast<size_t>(Bins)) {}

void TColourCounts::Add(const TImage& image)
{
    for (int32_t y = 0; y < image.Height; ++y) {
        const uint8_t* px = image.ScanLine(y);
        for (int32_t x = 0; x < image.Width; ++x, px += 3) {
            // Pixels are stored blue, green, red, so red is px[2].
            const int bin = BinOf(px[2], px[1], px[0]);
            ++count_[bin];
            sum_[3 * bin] += px[2];
            sum_[3 * bin + 1] += px[1];
            sum_[3 * bin + 2] += px[0];
        }
    }
}

TGifPalette::TGifPalette(const TColourCounts& counts) : nearest_(Bins, -1)
{
    std::vector<int> all;
    for (int bin = 0; bin < Bins; ++bin)
        if (counts.count_[bin]) all.push_back(bin);
    std::vector<TBox> boxes;
    if (!all.empty()) boxes.push_back(Measured(std::move(all)));
    while (static_cast<int>(boxes.size()) < Size) {
        // The widest box of more than one bin; the first of equals, so the cut is the same every run.
        auto widest = boxes.end();
        for (auto b = boxes.begin(); b != boxes.end(); ++b)
            if (b->Bins.size() > 1 && (widest == boxes.end() || b->Width > widest->Width)) widest = b;
        // All boxes are down to one bin: with no more bins than Size, each bin gets an entry of
        // its own.
        if (widest == boxes.end()) break;
        const int side = widest->Side;
        std::vector<int> bins = std::move(widest->Bins);
        // Equal levels are ordered by bin number, which keeps the cut the same on each run.
        std::sort(bins.begin(), bins.end(), [&](int a, int b) {
            return Channel(a, side) != Channel(b, side) ? Channel(a, side) < Channel(b, side) : a < b;
        });
        uint64_t total = 0, below = 0;
        for (int bin : bins) total += counts.count_[bin];
        size_t cut = 1;
        // Looks for the first cut with at least half the pixels below it: counts 2, 3, 4, 1 have 5
        // of 10 below cut 2, so the halves are 2, 3 and 4, 1. The bounds of the loop leave at
        // least one bin on either side.
        for (; cut < bins.size() - 1; ++cut) {
            below += counts.count_[bins[cut - 1]];
            if (2 * below >= total) break;
        }
        *widest = Measured(std::vector<int>(bins.begin(), bins.begin() + static_cast<ptrdiff_t>(cut)));
        // Comes after the assignment through widest, because push_back may move the boxes and
        // leave that iterator dangling.
        boxes.push_back(Measured(std::vector<int>(bins.begin() + static_cast<ptrdiff_t>(cut), bins.end())));
    }
    for (const TBox& box : boxes) {
        uint64_t n = 0, s[3] = {};
        for (int bin : box.Bins) {
            n += counts.count_[bin];
            for (int c = 0; c < 3; ++c) s[c] += counts.sum_[3 * static_cast<size_t>(bin) + c];
        }
        auto& colour = colours_[used_++];
        // The mean of the exact colours, rounded to nearest: values 10 and 11 give (21 + 1) / 2 =
        // 11. n is not zero, as a box holds non-empty bins.
        for (int c = 0; c < 3; ++c) colour[c] = static_cast<uint8_t>((s[c] + n / 2) / n);
    }
    for (int i = 0; i < used_; ++i)
        exact_.push_back({uint32_t{colours_[i][0]} << 16 | uint32_t{colours_[i][1]} << 8 | colours_[i][2],
                          static_cast<uint8_t>(i)});
    // Sorted by packed colour for the binary search in Map.
    std::sort(exact_.begin(), exact_.end());
    // The spread: the mean distance from an entry to its nearest neighbour.
    double spread = 0;
    for (int i = 0; i < used_; ++i) {
        double best = 255;
        for (int j = 0; j < used_; ++j) {
            if (i == j) continue;
            double d2 = 0;
            for (int c = 0; c < 3; ++c) d2 += (colours_[i][c] - colours_[j][c]) * (colours_[i][c] - colours_[j][c]);
            best = std::min(best, std::sqrt(d2));
        }
        spread += best;
    }
    // Scales the thresholds, so a pixel moves by up to about half the distance between
    // neighbouring entries: 16 allows shifts up to 7.875. A single entry has no neighbour to
    // dither towards, hence 0.
    amplitude_ = used_ > 1 ? spread / used_ : 0;
}

uint8_t TGifPalette::Nearest(int r, int g, int b)
{
    // Answers are kept per bin and worked out on first use, with -1 for not yet known. Map
    // therefore changes the palette, and two threads must not map with the same one at once.
    int16_t& known = nearest_[BinOf(r, g, b)];
    if (known >= 0) return static_cast<uint8_t>(known);
    // The bin's centre stands for its 64 colours.
    const int cr = (r & ~3) + 2, cg = (g & ~3) + 2, cb = (b & ~3) + 2;
    // Starts above the largest possible squared distance, 3 * 255 * 255. Of equally near entries
    // the lower index wins.
    int best = 0, bestD = 1 << 30;
    for (int i = 0; i < used_; ++i) {
        const int dr = colours_[i][0] - cr, dg = colours_[i][1] - cg, db = colours_[i][2] - cb;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestD) best = i, bestD = d;
    }
    known = static_cast<int16_t>(best);
    return static_cast<uint8_t>(best);
}

std::vector<uint8_t> TGifPalette::Map(const TImage& image)
{
    std::vector<uint8_t> indices(static_cast<size_t>(image.Width) * image.Height);
    size_t i = 0;
    for (int32_t y = 0; y < image.Height; ++y) {
        const uint8_t* px = image.ScanLine(y);
        for (int32_t x = 0; x < image.Width; ++x, px += 3, ++i) {
            const int r = px[2], g = px[1], b = px[0];
            const uint32_t rgb = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
            // With index 0 the pair sorts before or level with any entry of this colour, so
            // lower_bound lands on the first one if there is one.
            const auto exact = std::lower_bound(exact_.begin(), exact_.end(), std::pair<uint32_t, uint8_t>{rgb, 0});
            if (exact != exact_.end() && exact->first == rgb) {
                // A colour that is an entry itself is not dithered, so flat areas such as a plain
                // background stay even.
                indices[i] = exact->second;
                continue;
            }
            const double offset = Threshold(x, y) * amplitude_;
            // The same offset goes to all three channels, and the clamp keeps the result in the
            // range BinOf needs: 250 shifted by 7.875 becomes 255.
            const auto dithered = [&](int v) { return std::clamp(static_cast<int>(std::lround(v + offset)), 0, 255); };
            indices[i] = Nearest(dithered(r), dithered(g), dithered(b));
        }
    }
    return indices;
}

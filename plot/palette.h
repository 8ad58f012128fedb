#pragma once
// Colour by height: palettes, each a table of colours at equal steps from its
// low end (place 0) to its high end (place 1), read between two stops along
// the straight line that joins them.
//
//   const TPalette* viridis = FindPalette("viridis");
//   TColor middle = PaletteColour(*viridis, 0.5);
//   const THeightColours colours(*viridis, {-2, 2});  // the palette over heights -2 .. 2
//   TSideColours sides = colours.At(CellHeight(z1, z2, z3, z4));
//
// A cell's height is the mean of its four corners' z. Its front takes the
// palette's colour at that height and its back the same colour darkened to
// three fifths, so that the two sides stay apart wherever the light leaves
// them their colours.
#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "plot/shade.h"

struct TPaletteStop {
    double R, G, B; // 0 to 1
};

struct TPalette {
    const char* Name;
    std::span<const TPaletteStop> Stops; // two or more
    bool Diverging;                      // height 0 takes the middle colour
};

// viridis, cividis, diverging and grey (their data and sources: palette_tables.cpp).
extern const std::array<TPalette, 4> Palettes;

// The palette named so; null for any other name.
const TPalette* FindPalette(std::string_view name);

// The palette's colour at `place`, held to 0 .. 1: each channel read along
// the line between the two stops around it, rounded to the nearest byte.
TColor PaletteColour(const TPalette& palette, double place);

struct THeightRange {
    double Lo, Hi; // Lo <= Hi
    friend bool operator==(const THeightRange&, const THeightRange&) = default;
};

// The mean of a cell's four corners' z, as the cell's height (never beyond
// the range of a double, whatever the corners).
inline double CellHeight(double z1, double z2, double z3, double z4)
{
    return (0.25 * z1 + 0.25 * z2) + (0.25 * z3 + 0.25 * z4);
}

// The back side's colour of a front in a palette's colour.
TColor DarkerBack(TColor front);

// A palette laid over a range of heights. A sequential palette puts its low
// end at Lo and its high end at Hi (a range without width: the middle
// colour everywhere). A diverging one puts its middle at height 0 and its
// ends at -m and m, m the larger of |Lo| and |Hi|, so that equal distances
// from zero take equally strong colours. Heights beyond take the end colour.
// The place of a height is rounded to one of Levels steps from 0 to 1 (four
// to a stop of the largest tables), whose colours are made once: a cell's
// colour is then a lookup.
class THeightColours {
public:
    static constexpr int Levels = 1024;

    THeightColours(const TPalette& palette, THeightRange range);
    // The place of a height in the palette, 0 to 1. No step can overflow: a
    // height strictly inside the range lies less than the span from Lo, and
    // the quotient of a diverging palette is at most 1 in size.
    double Place(double height) const
    {
        if (palette_->Diverging) {
            if (!(reach_ > 0)) return 0.5;
            return 0.5 + 0.5 * (std::clamp(height, -reach_, reach_) / reach_);
        }
        if (!(range_.Lo < range_.Hi)) return 0.5;
        if (!(height > range_.Lo)) return 0;
        if (!(height < range_.Hi)) return 1;
        return (scale_ * height - scale_ * range_.Lo) / span_;
    }
    // The step of a place, 0 to Levels - 1.
    static int Level(double place) { return static_cast<int>(place * (Levels - 1) + 0.5); }
    TSideColours At(double height) const { return levels_[static_cast<size_t>(Level(Place(height)))]; }
    // At of each of n heights, the same operations in a form that runs
    // several at a time.
    void AtEach(const double* heights, size_t n, TSideColours* sides) const;
    const TPalette& Palette() const { return *palette_; }
    THeightRange Range() const { return range_; }

private:
    const TPalette* palette_;
    THeightRange range_;
    std::array<TSideColours, Levels> levels_;
    double span_ = 0;  // Hi - Lo, or half of it where the difference overflows (scale_ 0.5)
    double scale_ = 1;
    double reach_ = 0; // m, for a diverging palette
};

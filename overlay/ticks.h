#pragma once
// Tick marks at round steps for one axis of the axes box:
//
//   for (const TTick& t : RoundTicks(-4, -0.0013)) ... // -4, -3, -2, -1 with "−4" … "−1"
//
// The step is 1, 2 or 5 times a power of ten, the smallest that leaves at most
// seven ticks in the range (so usually four to seven). The texts are exact
// decimals written from whole numbers, never from a rounded double, with the
// same number of decimals on every tick of an axis and a true minus sign.
#include <string>
#include <vector>

struct TTick {
    double Value;
    std::string Text; // UTF-8
};

// lo and hi may come in either order. A range too thin to divide (equal
// ends, or ends that differ only past the ninth digit) gets one tick in its
// middle, written with nine significant digits.
std::vector<TTick> RoundTicks(double lo, double hi);

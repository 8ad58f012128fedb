#pragma once
// How a drag and the wheel in the view window change the view settings.
// Angles are counted in hundredths of a degree, so that the text a field
// shows is exactly the angle the next step starts from.
#include <cstdint>
#include <optional>
#include <string>

struct TAngles {
    int64_t Alfa; // horizontal, hundredths of a degree
    int64_t Beta; // vertical, hundredths of a degree
};

// Half a degree per pixel: a drag across the 500-pixel picture turns the
// surface 250 degrees.
inline constexpr int64_t HundredthsPerPixel = 50;

// The angles a drag starts from, read from the texts of EditAlfa and
// EditBeta; nothing when either is not a number.
std::optional<TAngles> TurnStart(const std::string& alfa, const std::string& beta);
// The angles after moving (dx, dy) pixels from where the drag began (y grows
// downwards, and moving up raises the eye). The horizontal angle wraps into
// 0 … 360 but is never 0, where the projection divides by zero; the vertical
// one stays within 1 … 89, short of looking along the surface or straight down.
TAngles Turned(TAngles start, int dx, int dy);
// The same for the light (Shift + drag), whose vertical angle stays within
// -89 … 89: the light may come from below the surface, but never from
// straight above or below, where its horizontal angle would be lost.
TAngles TurnedLight(TAngles start, int dx, int dy);
// At most two decimals, no trailing zeros: "40", "40.5", "-3.25".
std::string AngleText(int64_t hundredths);

// The centre distance after turning the wheel: each notch away from the user
// brings the eye 10 % nearer (times 0.9), each notch towards the user undoes
// one such step (divided by 0.9). Nothing when the text is not a number or
// the result would not show as a usable distance.
std::optional<std::string> DistanceAfter(const std::string& distance, int notches);

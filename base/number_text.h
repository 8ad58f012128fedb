#pragma once
// Numbers as option texts hold them, whatever the locale: read whole and
// finite, written as the shortest text that reads back as the same double.
//
//   double v;
//   if (ReadDouble("2.5e1", v)) ...      // v == 25
//   DoubleText(0.1 + 0.2)                // "0.30000000000000004"
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

inline bool ReadDouble(std::string_view text, double& value)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && std::isfinite(value);
}

inline std::string DoubleText(double value)
{
    char text[32]; // the longest shortest form of a double is 24 characters
    return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

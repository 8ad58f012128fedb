#pragma once
// What the readers of text data files share (plot/data_grid.h): the lines
// with something on them split into values with their columns, numbers read
// whole, the place a message names, and the check that coordinates step
// evenly.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "plot/data_grid.h"

struct TDataField {
    std::string_view Text;
    size_t Column; // 1-based byte column
};

struct TDataLine {
    std::vector<TDataField> Fields;
    size_t Number; // 1-based
};

struct TDataLines {
    std::vector<TDataLine> Lines; // blank lines and "#" comment lines left out
    char Separator = ' ';         // ';', ',' or ' ' (white space), the first line's
};

// The lines of text, or the line and column of a control byte.
TResult<TDataLines> SplitDataLines(std::string_view text, const std::string& source);

// A finite number, the whole text ("+" allowed before it).
bool DataNumber(std::string_view s, double& value);
// Empty or "nan" in any case: no data.
bool NoDataText(std::string_view s);
// "file, line L, column C: ".
std::string DataAt(const std::string& source, size_t line, size_t column);

// The first coordinate (from the second on) farther from its even step than
// EvenTolerance steps, and where it should lie; none when c steps evenly from
// its first to its last. c has 2 values or more and its ends differ.
struct TUnevenStep {
    size_t Index;
    double Even;
};
std::optional<TUnevenStep> UnevenStep(const std::vector<double>& c);
// How far a coordinate may lie from its even step, in steps: a file written
// with six digits stays within it.
inline constexpr double EvenTolerance = 1e-3;

// FNV-1a (DataChecksum) of bytes that follow those whose checksum is from;
// FnvBasis before any.
inline constexpr uint64_t FnvBasis = 0xcbf29ce484222325ull;
inline uint64_t DataChecksumOn(uint64_t from, std::string_view bytes)
{
    for (unsigned char c : bytes) from = (from ^ c) * 0x100000001b3ull;
    return from;
}

// Reads a grid from the lines of each text format.
TDataRead ReadDataMatrix(const TDataLines& text, const std::string& source);
TDataRead ReadDataRows(const TDataLines& text, const std::string& source);

// A coordinate's text for the bounds fields: as the file gives it, without a "+".
std::string DataCoordinateText(std::string_view s);

#pragma once
// The 24-bit picture: rows of blue-green-red bytes, row 0 at the top. Rows are
// reached only through ScanLine, because a row is padded to a multiple of four
// bytes so that a toolkit image can show the same memory without a copy.
#include <cstddef>
#include <cstdint>
#include <vector>

struct TPixelPoint {
    int32_t PX; // column, growing to the right
    int32_t PY; // row, growing downwards
};

struct TImage {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BytesPerLine = 0;
    std::vector<uint8_t> Bits;

    uint8_t* ScanLine(int32_t row) { return Bits.data() + static_cast<size_t>(row) * BytesPerLine; }
    const uint8_t* ScanLine(int32_t row) const { return Bits.data() + static_cast<size_t>(row) * BytesPerLine; }
};

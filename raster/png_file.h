#pragma once
// 24-bit PNG files of a TImage (libpng), or 32-bit with an alpha plane
// beside it (one byte a pixel, row by row, Width to a row).
//
//   if (TResult<> written = WritePng(plot.Image, "surface.png"); !written)
//       std::fprintf(stderr, "%s\n", written.Reason().c_str()); // "cannot write surface.png: No space left on device"
//   std::string err = ReadPng("surface.png", image);           // "" or why not
//
// WritePng replaces the target whole or not at all (ReplaceFile). Its message
// names the path as given and the system's cause; libpng prints nothing.
// EncodePng writes the PNG into a file already open (standard output).
//
// A picture may carry texts of its own (iTXt chunks, UTF-8, before the
// pixels); FindPngText reads one back without decoding the pixels:
//
//   WritePng(image, "p.png", {{"surface3d", settingsJson}});
//   TInputFile file("p.png");
//   std::optional<std::string> text;
//   std::string err = FindPngText(file, "surface3d", 1 << 20, text); // "" and text, or why not
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/image.h"
#include "base/input_file.h"
#include "raster/replace_file.h"

struct TPngText {
    std::string Keyword; // 1 to 79 Latin-1 characters
    std::string Text;    // UTF-8
};

TResult<> WritePng(const TImage& image, const std::string& path, const std::vector<TPngText>& texts = {},
                   std::span<const uint8_t> alpha = {});
std::optional<TWriteFailure> EncodePng(const TImage& image, int fd, const std::vector<TPngText>& texts = {},
                                       std::span<const uint8_t> alpha = {});
std::string ReadPng(const std::string& path, TImage& image);

// A picture's texts stand before its pixels: right after the header in one
// of ours, beside a colour profile, EXIF or XMP in others', which seldom
// take more than a few MiB. They are looked for no further into the file,
// which bounds what a pipe is read for.
inline constexpr uint64_t MaxPngHeadBytes = 16 << 20;

// The text under keyword in the PNG that file holds (read from its start),
// from the chunks before the pixels; text stays empty when there is none.
// Returns "" or why the PNG could not be read. A text longer than maxText
// (inflated, when it is compressed) is an error, found before it is held.
std::string FindPngText(TInputFile& file, const char* keyword, size_t maxText, std::optional<std::string>& text);

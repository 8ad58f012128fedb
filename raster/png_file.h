#pragma once
// 24-bit PNG files of a TImage (libpng). Both return "" or a message.
//
//   if (std::string err = WritePng(plot.Image, "surface.png"); !err.empty())
//       std::fprintf(stderr, "%s\n", err.c_str()); // "cannot write surface.png: No space left on device"
//
// WritePng writes into a new file beside the target, flushes it to the disk
// and only then renames it over the target: a failure at any point leaves an
// earlier file at the target as it was and removes the new one. Its message
// names the path as given and the system's cause; libpng prints nothing.
#include <string>

#include "base/image.h"

std::string WritePng(const TImage& image, const std::string& path);
std::string ReadPng(const std::string& path, TImage& image);

#pragma once
// 24-bit PNG files of a TImage (libpng). Both return "" or a message.
//
//   if (std::string err = WritePng(plot.Image, "surface.png"); !err.empty())
//       std::fprintf(stderr, "%s\n", err.c_str()); // "cannot write surface.png: No space left on device"
//
// WritePng replaces the target whole or not at all (ReplaceFile). Its message
// names the path as given and the system's cause; libpng prints nothing.
#include <string>

#include "base/image.h"

std::string WritePng(const TImage& image, const std::string& path);
std::string ReadPng(const std::string& path, TImage& image);

#pragma once
// 24-bit PNG files of a TImage (libpng). Both return "" or a message.
#include <string>

#include "base/image.h"

std::string WritePng(const TImage& image, const std::string& path);
std::string ReadPng(const std::string& path, TImage& image);

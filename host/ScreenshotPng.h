#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillet {

// Writes `width` x `height` RGB565 pixels (row by row, `pixels.size()` ==
// width * height) to `path` as an 8-bit RGB PNG, each component unpacked
// the toolkit's way (low bits zero) so that the file maps back to the exact
// 565 values. False (and no complete file) on any failure.
bool WriteScreenshotPng(const std::string& path, const std::vector<std::uint16_t>& pixels,
                        int width, int height);

// Reads a PNG written by WriteScreenshotPng back into RGB565 pixels; false
// when the file is missing or not an 8-bit RGB PNG.
bool ReadScreenshotPng(const std::string& path, std::vector<std::uint16_t>* pixels, int* width,
                       int* height);

}  // namespace quillet

#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quillet {

// Fills one row (0 = top) of `channels` bytes per pixel.
using RowSource = std::function<void(int32_t row, uint8_t* out)>;

// Writes a picture of width x height pixels with 1 (gray) or 3 (red, green, blue) bytes per
// pixel, asking `rows` for each row from the top, to `path`: PNG when it ends in ".png", PGM/PPM
// when it ends in
// ".pgm"/".ppm" (gray pictures as ".ppm" are widened to colour). Returns false on an unknown
// extension, a mismatch (colour into ".pgm") or an I/O error; a partial file is removed.
bool WriteImage(const std::string& path, int32_t width, int32_t height, int channels,
                const RowSource& rows);

// True when `path` ends in an extension WriteImage knows.
bool KnownImageExtension(const std::string& path);

}  // namespace quillet

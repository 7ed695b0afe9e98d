#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quillet {

// Fills one row (0 = top) of `channels` bytes per pixel.
using RowSource = std::function<void(int32_t row, uint8_t* out)>;

// Writes a picture of width x height pixels with 1 (gray) or 3 (red, green, blue) bytes per
// pixel, asking `rows` for each row from the top, to `path`: PNG when it ends in ".png",
// PGM/PPM when it ends in ".pgm"/".ppm" (gray pictures as ".ppm" are widened to colour). The
// picture replaces `path` only once complete (see OutputFile); an existing `path` that is not
// a regular file is refused. Returns false, with `error` naming the path and the reason, on an
// unknown extension, a mismatch (colour into ".pgm"), a refused path or an I/O error.
bool WriteImage(const std::string& path, int32_t width, int32_t height, int channels,
                const RowSource& rows, std::string& error);

// The same, with the reason for a failure written to stderr as "quillet-render: REASON".
bool WriteImage(const std::string& path, int32_t width, int32_t height, int channels,
                const RowSource& rows);

// True when `path` ends in an extension WriteImage knows.
bool KnownImageExtension(const std::string& path);

}  // namespace quillet

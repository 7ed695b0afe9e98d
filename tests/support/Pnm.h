#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/Status.h"

namespace quillet::fixture {

// A rectangle in page coordinates: pixels at the page's own resolution, origin at the
// bottom-left corner, y growing upwards; xmax and ymax are exclusive.
struct PageRect {
  int xmin = 0;
  int ymin = 0;
  int xmax = 0;
  int ymax = 0;

  int width() const { return xmax - xmin; }
  int height() const { return ymax - ymin; }
  bool empty() const { return xmax <= xmin || ymax <= ymin; }
  bool operator==(const PageRect&) const = default;
};

// An 8-bit-per-channel colour.
struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  bool operator==(const Rgb&) const = default;
};

// A 1-bit image in page coordinates: row 0 is the BOTTOM row, as DjVu counts.
class Bitmap {
 public:
  Bitmap() = default;
  // width x height pixels, all white; negative sizes count as 0.
  Bitmap(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  // True for a black pixel; false outside the bitmap.
  bool get(int x, int y) const;
  // Sets one pixel; ignored outside the bitmap.
  void set(int x, int y, bool black);
  // Blackens the part of rect that lies inside the bitmap.
  void fill(const PageRect& rect);
  // Number of black pixels.
  long count() const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> bits_;  // one byte per pixel, row 0 = bottom
};

// A decoded PBM/PGM/PPM picture (P1-P6), rows in FILE order: row 0 is the TOP row.
// Samples are scaled to 0..255; PBM black reads as 0 (like a gray level), white as 255.
struct Raster {
  int width = 0;
  int height = 0;
  int channels = 0;                   // 1 for PBM and PGM, 3 for PPM
  std::vector<std::uint8_t> samples;  // width * height * channels, row-major from the top

  // Sample of channel c at column x, row y counted from the top; 0 outside.
  std::uint8_t at(int x, int y, int c = 0) const;
  // Same with y counted from the bottom (page coordinates).
  std::uint8_t atFromBottom(int x, int y, int c = 0) const { return at(x, height - 1 - y, c); }
};

// Writes bitmap as a binary PBM (P4); fails on an empty bitmap or an I/O error.
Status writePbm(const std::filesystem::path& path, const Bitmap& bitmap);
// Writes a binary PPM (P6) of width x height; pixels has width * height entries, row 0 = TOP.
Status writePpm(const std::filesystem::path& path, int width, int height,
                const std::vector<Rgb>& pixels);
// Parses PNM bytes; nullopt (and *error set when given) on any malformed or truncated input.
std::optional<Raster> parsePnm(const std::string& bytes, std::string* error = nullptr);
// Reads and parses a PNM file; nullopt (and *error) when it cannot be read or parsed.
std::optional<Raster> readPnm(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace quillet::fixture

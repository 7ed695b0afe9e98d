/*
 * Writes pictures row by row, so that only a row or two is held here at a time. WriteImage checks
 * the request, opens an OutputFile and hands its stream to the PNG or the PNM writer, both of
 * which pull pixels from the caller's RowSource from top to bottom. The writers only report
 * success or failure; WriteImage alone decides between Commit and Abandon and words the error.
 */
#include "tools/quillet-render/ImageWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string_view>
#include <vector>

#include "tools/common/OutputFile.h"
#include "tools/quillet-render/CommandLine.h"

namespace quillet {
namespace {

bool EndsWith(std::string_view s, std::string_view tail) {
  // The size test has to come first: with a path shorter than the tail the unsigned subtraction
  // would wrap round.
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool WritePnm(std::FILE* f, int32_t width, int32_t height, int channels, bool colourFile,
              const RowSource& rows) {
  std::fprintf(f, "%s\n%d %d\n255\n", colourFile ? "P6" : "P5", width, height);
  std::vector<uint8_t> row(static_cast<size_t>(width) * channels);
  // Sized only for a gray picture going into a colour file; being empty is also the sign that rows
  // can be written as they are.
  std::vector<uint8_t> wide(colourFile && channels == 1 ? static_cast<size_t>(width) * 3 : 0);
  for (int32_t y = 0; y < height; ++y) {
    rows(y, row.data());
    const std::vector<uint8_t>* out = &row;
    if (!wide.empty()) {
      // Each gray value becomes three equal bytes: pixel 2 fills bytes 6, 7 and 8.
      for (int32_t x = 0; x < width; ++x) wide[x * 3] = wide[x * 3 + 1] = wide[x * 3 + 2] = row[x];
      out = &wide;
    }
    if (std::fwrite(out->data(), 1, out->size(), f) != out->size()) return false;
  }
  return true;
}

bool WritePng(std::FILE* f, int32_t width, int32_t height, int channels, const RowSource& rows,
              std::vector<uint8_t>& row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // libpng reports errors by longjmp; nothing with a destructor lives in this frame.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  // zlib levels run from 0 to 9; a low one such as 3 gives up some file size for speed.
  png_set_compression_level(png, 3);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int32_t y = 0; y < height; ++y) {
    rows(y, row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool KnownImageExtension(const std::string& path) {
  return EndsWith(path, ".png") || EndsWith(path, ".pgm") || EndsWith(path, ".ppm");
}

bool WriteImage(const std::string& path, int32_t width, int32_t height, int channels,
                const RowSource& rows, std::string& error) {
  error.clear();
  const bool png = EndsWith(path, ".png");
  const bool pgm = EndsWith(path, ".pgm");
  const bool ppm = EndsWith(path, ".ppm");
  // Tested before the file is opened, so a refused request touches nothing on disk. From here on
  // width and height are positive, which the row buffer sizes rely on.
  if (width <= 0 || height <= 0 || (channels != 1 && channels != 3) || (!png && !pgm && !ppm) ||
      (pgm && channels != 1)) {
    error = "cannot write " + path + ": no picture of that kind";
    return false;
  }
  OutputFile out;
  std::FILE* f = out.Open(path) ? out.Stream() : nullptr;
  if (f == nullptr) {
    error = out.Error().empty() ? "cannot write " + path : out.Error();
    return false;
  }
  bool ok = false;
  if (png) {
    // The row buffer lives outside WritePng's frame, which libpng may leave by longjmp.
    std::vector<uint8_t> row(static_cast<size_t>(width) * channels);
    ok = WritePng(f, width, height, channels, rows, row);
  } else {
    ok = WritePnm(f, width, height, channels, ppm, rows);
  }
  if (!ok) {
    // Some rows may already have been written, so the output is dropped and never reaches Commit.
    out.Abandon();
    error = "cannot write " + path;
    return false;
  }
  if (!out.Commit()) {
    error = out.Error();
    return false;
  }
  return true;
}

bool WriteImage(const std::string& path, int32_t width, int32_t height, int channels,
                const RowSource& rows) {
  std::string error;
  if (WriteImage(path, width, height, channels, rows, error)) return true;
  // Fail is called for its message only; its exit status is dropped because callers of this
  // overload get a bool.
  Fail(error);
  return false;
}

}  // namespace quillet

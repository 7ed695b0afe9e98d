/*
 * Saves RGB565 pixels as 8-bit RGB PNG files and reads them back through libpng. The two public
 * functions own the file, the libpng structs and the row buffer, and lend them to EncodeRows or
 * DecodeRows, which hold the setjmp point. A libpng error therefore comes back as a plain false,
 * and the caller still destroys the structs on its single path out.
 */
#include "host/ScreenshotPng.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace quillet {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng reports errors by longjmp; these functions keep no local state
// that changes after setjmp, and own nothing that needs unwinding.
bool EncodeRows(png_structp png, png_infop info, std::FILE* file,
                const std::vector<std::uint16_t>& pixels, int width, int height,
                std::vector<png_byte>* row) {
  // Set before the first libpng call here, because a libpng error jumps back to this line with a
  // nonzero value and so ends the function with false.
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const std::uint16_t* src = &pixels[static_cast<std::size_t>(y) * width];
    for (int x = 0; x < width; ++x) {
      // The high bits of each component go into its byte and the low bits stay zero: 0x8410 gives
      // 0x80, 0x80, 0x80, which DecodeRows packs back to 0x8410.
      const std::uint16_t p = src[x];
      (*row)[x * 3 + 0] = static_cast<png_byte>((p >> 8) & 0xF8);
      (*row)[x * 3 + 1] = static_cast<png_byte>((p >> 3) & 0xFC);
      (*row)[x * 3 + 2] = static_cast<png_byte>((p << 3) & 0xFF);
    }
    png_write_row(png, row->data());
  }
  png_write_end(png, nullptr);
  return true;
}

bool DecodeRows(png_structp png, png_infop info, std::FILE* file, std::vector<std::uint16_t>* out,
                png_uint_32* width, png_uint_32* height, std::vector<png_byte>* row) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  // Checked before the buffers are sized, so a header cannot ask for more than 4096 x 4096 pixels.
  // The 8-bit RGB test is what makes three bytes per pixel hold below.
  if (png_get_bit_depth(png, info) != 8 || png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB ||
      *width == 0 || *height == 0 || *width > 4096 || *height > 4096) {
    return false;
  }
  row->resize(static_cast<std::size_t>(*width) * 3);
  out->resize(static_cast<std::size_t>(*width) * *height);
  for (png_uint_32 y = 0; y < *height; ++y) {
    png_read_row(png, row->data(), nullptr);
    for (png_uint_32 x = 0; x < *width; ++x) {
      const png_byte* c = &(*row)[x * 3];
      (*out)[y * *width + x] =
          static_cast<std::uint16_t>(((c[0] >> 3) << 11) | ((c[1] >> 2) << 5) | (c[2] >> 3));
    }
  }
  return true;
}

}  // namespace

bool WriteScreenshotPng(const std::string& path, const std::vector<std::uint16_t>& pixels,
                        int width, int height) {
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return false;
  }
  // Written to a side file and renamed, so a reader never sees half a picture.
  const std::string temp = path + ".part";
  File file(std::fopen(temp.c_str(), "wb"));
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  // A null png leaves info null as well, so this one test covers both structs.
  bool ok = info && EncodeRows(png, info, file.get(), pixels, width, height, &row);
  png_destroy_write_struct(&png, info ? &info : nullptr);
  // fclose writes out what is still buffered, so a full disk may first show here. It stands on the
  // left of && to run even when encoding failed, and release() keeps File from closing twice.
  ok = (std::fclose(file.release()) == 0) && ok;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

bool ReadScreenshotPng(const std::string& path, std::vector<std::uint16_t>* pixels, int* width,
                       int* height) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row;
  std::vector<std::uint16_t> out;
  png_uint_32 w = 0, h = 0;
  const bool ok = info && DecodeRows(png, info, file.get(), &out, &w, &h, &row);
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  // The outputs are set only after a full decode, so a failed read leaves the caller's values as
  // they were.
  if (!ok) return false;
  *pixels = std::move(out);
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

}  // namespace quillet

#include "tools/fontstrip/GlyphStrip.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace quillet {

namespace {

// The divider must never equal a glyph colour in row 0, so it is a colour
// glyphs never use: glyphs are white ink on black (crown) or white with
// coverage as alpha (smooth).
constexpr uint8_t kDivider[4] = {255, 0, 255, 255};

struct LibraryCloser {
  void operator()(FT_Library lib) const { FT_Done_FreeType(lib); }
};
struct FaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using LibraryPtr = std::unique_ptr<FT_LibraryRec_, LibraryCloser>;
using FacePtr = std::unique_ptr<FT_FaceRec_, FaceCloser>;
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Owns the write structures of libpng; png_destroy_write_struct accepts nulls.
class PngWriter {
 public:
  PngWriter() {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png_) info_ = png_create_info_struct(png_);
  }
  ~PngWriter() { png_destroy_write_struct(&png_, &info_); }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

struct Glyph {
  int advance = 0;
  int left = 0;
  int top = 0;
  int rows = 0;
  int cols = 0;
  std::vector<uint8_t> coverage;
};

}  // namespace

bool GlyphStrip::Render(const std::string& fontPath, int pixelSize, bool crown) {
  crown_ = crown;
  widths_.assign(256, 0);
  if (pixelSize < 1 || pixelSize > 255) {
    error_ = "size must be 1 to 255 pixels";
    return false;
  }
  FT_Library rawLib = nullptr;
  if (FT_Init_FreeType(&rawLib) != 0) {
    error_ = "cannot start FreeType";
    return false;
  }
  LibraryPtr lib(rawLib);
  FT_Face rawFace = nullptr;
  if (FT_New_Face(lib.get(), fontPath.c_str(), 0, &rawFace) != 0) {
    error_ = "cannot open font " + fontPath;
    return false;
  }
  FacePtr face(rawFace);
  if (FT_Set_Pixel_Sizes(face.get(), 0, pixelSize) != 0) {
    error_ = "font has no size " + std::to_string(pixelSize);
    return false;
  }
  FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE);

  const FT_Size_Metrics& m = face->size->metrics;
  const int ascent = static_cast<int>((m.ascender + 63) >> 6);
  const int descent = static_cast<int>((-m.descender + 63) >> 6);
  height_ = ascent + descent;
  if (height_ < 1 || height_ > 255) {
    error_ = "glyph height out of range";
    return false;
  }

  std::vector<Glyph> glyphs(256);
  width_ = 1;
  for (int code = 0; code < 256; ++code) {
    Glyph& g = glyphs[code];
    // ISO-8859-1 codes are the first 256 Unicode code points.
    const FT_UInt index = FT_Get_Char_Index(face.get(), static_cast<FT_ULong>(code));
    if (index != 0 && FT_Load_Glyph(face.get(), index, FT_LOAD_RENDER) == 0) {
      const FT_GlyphSlot slot = face->glyph;
      g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
      if (g.advance < 0) g.advance = 0;
      if (g.advance > 255) g.advance = 255;
      const FT_Bitmap& bm = slot->bitmap;
      if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.rows = static_cast<int>(bm.rows);
        g.cols = static_cast<int>(bm.width);
        g.coverage.resize(static_cast<size_t>(g.rows) * g.cols);
        for (int r = 0; r < g.rows; ++r) {
          const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
          std::copy(src, src + g.cols, g.coverage.begin() + static_cast<ptrdiff_t>(r) * g.cols);
        }
      }
    }
    widths_[code] = static_cast<uint8_t>(g.advance);
    width_ += g.advance + 1;
  }
  if (width_ > 32767) {
    error_ = "strip wider than 32767 pixels";
    return false;
  }

  rgba_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
  auto pixel = [&](int x, int y) { return &rgba_[(static_cast<size_t>(y) * width_ + x) * 4]; };
  auto divider = [&](int x) {
    for (int y = 0; y < height_; ++y) std::copy(kDivider, kDivider + 4, pixel(x, y));
  };
  int x = 0;
  divider(x++);
  for (int code = 0; code < 256; ++code) {
    const Glyph& g = glyphs[code];
    for (int cx = 0; cx < g.advance; ++cx) {
      for (int y = 0; y < height_; ++y) {
        // Ink outside the advance or the line box is cut: the strip cell is
        // exactly advance x height.
        const int gr = y - (ascent - g.top);
        const int gc = cx - g.left;
        int cover = 0;
        if (gr >= 0 && gr < g.rows && gc >= 0 && gc < g.cols)
          cover = g.coverage[static_cast<size_t>(gr) * g.cols + gc];
        uint8_t* p = pixel(x + cx, y);
        if (crown_) {
          const uint8_t v = cover >= 128 ? 255 : 0;
          p[0] = p[1] = p[2] = v;
          p[3] = 255;
        } else {
          p[0] = p[1] = p[2] = 255;
          p[3] = static_cast<uint8_t>(cover);
        }
      }
    }
    x += g.advance;
    divider(x++);
  }
  return true;
}

bool GlyphStrip::WritePng(const std::string& outPath) {
  if (rgba_.empty()) {
    error_ = "nothing rendered";
    return false;
  }
  FilePtr file(std::fopen(outPath.c_str(), "wb"));
  if (!file) {
    error_ = "cannot create " + outPath;
    return false;
  }
  PngWriter writer;
  if (!writer.png() || !writer.info()) {
    error_ = "cannot start libpng";
    file.reset();
    std::remove(outPath.c_str());
    return false;
  }
  // Rows are prepared before setjmp so that no object with a destructor is
  // created between setjmp and a possible longjmp.
  std::vector<uint8_t> packed;
  int rowBytes = width_ * 4;
  if (crown_) {
    // Palette: 0 black, 1 white ink, 2 divider.
    rowBytes = width_;
    packed.resize(static_cast<size_t>(width_) * height_);
    for (size_t i = 0; i < packed.size(); ++i) {
      const uint8_t* p = &rgba_[i * 4];
      packed[i] = p[1] == 0 && p[0] == 255 ? 2 : (p[0] ? 1 : 0);
    }
  }
  const uint8_t* base = crown_ ? packed.data() : rgba_.data();
  std::vector<png_bytep> rows(height_);
  for (int y = 0; y < height_; ++y)
    rows[y] = const_cast<png_bytep>(base + static_cast<size_t>(y) * rowBytes);
  png_color palette[3] = {{0, 0, 0}, {255, 255, 255}, {kDivider[0], kDivider[1], kDivider[2]}};

  auto fail = [&](const std::string& why) {
    error_ = why;
    file.reset();
    std::remove(outPath.c_str());
    return false;
  };
  if (setjmp(png_jmpbuf(writer.png()))) return fail("libpng failed writing " + outPath);
  png_init_io(writer.png(), file.get());
  png_set_compression_level(writer.png(), 9);
  png_set_IHDR(writer.png(), writer.info(), static_cast<png_uint_32>(width_),
               static_cast<png_uint_32>(height_), 8,
               crown_ ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (crown_) png_set_PLTE(writer.png(), writer.info(), palette, 3);
  png_write_info(writer.png(), writer.info());
  png_write_image(writer.png(), rows.data());
  png_write_end(writer.png(), nullptr);
  if (std::fflush(file.get()) != 0 || std::ferror(file.get()))
    return fail("cannot write " + outPath);
  return true;
}

}  // namespace quillet

#include "tools/fontstrip/GlyphStrip.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "tools/common/OutputFile.h"

namespace quillet {

namespace {

// Larger files are not fonts this tool is meant for.
constexpr off_t kMaxFontBytes = 64 << 20;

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
using LibraryPtr = std::unique_ptr<FT_LibraryRec_, LibraryCloser>;
using FacePtr = std::unique_ptr<FT_FaceRec_, FaceCloser>;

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

// Reads a whole font file. Only a regular file is read: a FIFO or a device would keep the
// tool waiting. False with `error` set otherwise.
bool ReadFont(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = "cannot open font " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    error = "cannot open font " + path + ": " + std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    error = "font " + path + " is not a regular file";
    ok = false;
  } else if (st.st_size > kMaxFontBytes) {
    error = "font " + path + " is larger than 64 MiB";
    ok = false;
  } else {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (ok && got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error =
            "cannot read font " + path + (n < 0 ? ": " + std::string(std::strerror(errno)) : "");
        ok = false;
      } else {
        got += static_cast<size_t>(n);
      }
    }
  }
  ::close(fd);
  return ok;
}

uint32_t BigEndian(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | b[at + i];
  return v;
}

// For a TrueType or OpenType font, or a collection of them: what of it lies past the end of
// the file (its table directory or the first table that does not fit); empty when everything
// fits or the file is of another kind. FreeType draws the glyphs of a cut glyph table as
// empty without an error, so a cut font is caught here.
std::string CutShort(const std::vector<uint8_t>& b) {
  const uint64_t size = b.size();
  if (size < 12) return "";
  std::vector<uint64_t> fonts;
  if (BigEndian(b, 0, 4) == 0x74746366) {  // "ttcf"
    const uint64_t count = BigEndian(b, 8, 4);
    if (12 + count * 4 > size) return "the collection's font list";
    for (uint64_t i = 0; i < count; ++i) fonts.push_back(BigEndian(b, 12 + i * 4, 4));
  } else {
    fonts.push_back(0);
  }
  for (const uint64_t at : fonts) {
    if (at + 12 > size) return "a font's table directory";
    const uint32_t version = BigEndian(b, at, 4);
    if (version != 0x00010000 && version != 0x4F54544F && version != 0x74727565) continue;
    const uint64_t tables = BigEndian(b, at + 4, 2);
    if (at + 12 + tables * 16 > size) return "the table directory";
    for (uint64_t i = 0; i < tables; ++i) {
      const uint64_t entry = at + 12 + i * 16;
      const uint64_t offset = BigEndian(b, entry + 8, 4), length = BigEndian(b, entry + 12, 4);
      if (offset + length > size) {
        const char tag[5] = {static_cast<char>(b[entry]), static_cast<char>(b[entry + 1]),
                             static_cast<char>(b[entry + 2]), static_cast<char>(b[entry + 3]), 0};
        return std::string("its '") + tag + "' table (bytes " + std::to_string(offset) + " to " +
               std::to_string(offset + length) + ")";
      }
    }
  }
  return "";
}

}  // namespace

bool GlyphStrip::Render(const std::string& fontPath, int pixelSize, bool crown) {
  std::vector<uint8_t> fontBytes;
  if (!ReadFont(fontPath, fontBytes, error_)) return false;
  return RenderBytes(fontBytes, fontPath, pixelSize, crown);
}

bool GlyphStrip::RenderBytes(const std::vector<uint8_t>& fontBytes, const std::string& fontPath,
                             int pixelSize, bool crown) {
  crown_ = crown;
  widths_.assign(256, 0);
  rgba_.clear();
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
  if (const std::string cut = CutShort(fontBytes); !cut.empty()) {
    error_ = "font " + fontPath + " is cut short: " + cut + " lies past its end at byte " +
             std::to_string(fontBytes.size());
    return false;
  }
  FT_Face rawFace = nullptr;
  if (FT_New_Memory_Face(lib.get(), fontBytes.data(), static_cast<FT_Long>(fontBytes.size()), 0,
                         &rawFace) != 0) {
    error_ = "cannot read font " + fontPath + ": not a font FreeType knows";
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
  int mapped = 0;
  int broken = 0;
  int firstBroken = -1;
  for (int code = 0; code < 256; ++code) {
    Glyph& g = glyphs[code];
    // ISO-8859-1 codes are the first 256 Unicode code points.
    const FT_UInt index = FT_Get_Char_Index(face.get(), static_cast<FT_ULong>(code));
    if (index != 0) ++mapped;
    if (index != 0 && FT_Load_Glyph(face.get(), index, FT_LOAD_RENDER) != 0) {
      // A glyph the font maps but cannot give: the font is damaged (cut short, say).
      if (broken++ == 0) firstBroken = code;
    } else if (index != 0) {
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
  if (mapped == 0) {
    error_ = "font " + fontPath + " has no glyph for any of the codes 0 to 255";
    return false;
  }
  const bool inked = std::any_of(glyphs.begin(), glyphs.end(), [](const Glyph& g) {
    return std::any_of(g.coverage.begin(), g.coverage.end(), [](uint8_t c) { return c != 0; });
  });
  if (!inked) {
    error_ = "font " + fontPath + " draws no ink for any of its " + std::to_string(mapped) +
             " glyphs for the codes 0 to 255";
    return false;
  }
  if (broken > 0) {
    error_ = "font " + fontPath + " is damaged: " + std::to_string(broken) + " of " +
             std::to_string(mapped) + " glyphs cannot be drawn (the first for code " +
             std::to_string(firstBroken) + ")";
    return false;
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
  OutputFile out;
  std::FILE* file = out.Open(outPath) ? out.Stream() : nullptr;
  if (file == nullptr) {
    error_ = out.Error().empty() ? "cannot create " + outPath : out.Error();
    return false;
  }
  PngWriter writer;
  if (!writer.png() || !writer.info()) {
    error_ = "cannot start libpng";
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

  // The temporary file is removed by `out` when it is not committed.
  if (setjmp(png_jmpbuf(writer.png()))) {
    error_ = "libpng failed writing " + outPath;
    return false;
  }
  png_init_io(writer.png(), file);
  png_set_compression_level(writer.png(), 9);
  png_set_IHDR(writer.png(), writer.info(), static_cast<png_uint_32>(width_),
               static_cast<png_uint_32>(height_), 8,
               crown_ ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (crown_) png_set_PLTE(writer.png(), writer.info(), palette, 3);
  png_write_info(writer.png(), writer.info());
  png_write_image(writer.png(), rows.data());
  png_write_end(writer.png(), nullptr);
  if (!out.Commit()) {
    error_ = out.Error();
    return false;
  }
  return true;
}

}  // namespace quillet

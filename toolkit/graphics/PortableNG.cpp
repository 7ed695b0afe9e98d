#include "toolkit/graphics/PortableNG.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "toolkit/graphics/Pixel565.h"
#include "toolkit/runtime/Stream.h"

namespace quillet {

namespace {

// Pictures wider or taller than a toolkit coordinate can hold are refused by
// libpng itself, before any row buffer is sized from the header.
constexpr png_uint_32 kMaxSide = 32767;

// Owns the read structures; png_destroy_read_struct accepts nulls.
class PngReader {
 public:
  explicit PngReader(Stream& stream) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &OnError, &OnWarning);
    if (!png_) return;
    info_ = png_create_info_struct(png_);
    png_set_read_fn(png_, &stream, &OnRead);
    png_set_user_limits(png_, kMaxSide, kMaxSide);
  }
  ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  bool Ok() const { return png_ && info_; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  // Archive streams do not stop at the end of their file, so reads are bounded
  // by the stream's length; running short is an error for libpng.
  static void OnRead(png_structp png, png_bytep out, size_t n) {
    auto* stream = static_cast<Stream*>(png_get_io_ptr(png));
    if (n > UINT32_MAX || FileBitmap::ReadAvailable(*stream, out, static_cast<uint32_t>(n)) != n)
      png_error(png, "truncated");
  }
  static void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
  static void OnWarning(png_structp, png_const_charp) {}

  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

struct Header {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int kind = 0;
  int paletteCount = 0;
  int alphaCount = 0;
};

// Reads the chunks up to the image data and chooses the kind. Only plain
// values live in this frame, so a longjmp out of libpng skips no destructor.
bool ReadInfo(PngReader& reader, Header& header) {
  png_structp png = reader.png();
  png_infop info = reader.info();
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  header.width = png_get_image_width(png, info);
  header.height = png_get_image_height(png, info);
  const int colorType = png_get_color_type(png, info);
  const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    header.kind = 0;
    png_colorp palette = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &palette, &count)) header.paletteCount = count;
    png_bytep trans = nullptr;
    int transCount = 0;
    if (hasTrns && png_get_tRNS(png, info, &trans, &transCount, nullptr))
      header.alphaCount = transCount;
  } else if ((colorType & PNG_COLOR_MASK_ALPHA) || hasTrns) {
    header.kind = 5;
  } else {
    header.kind = 4;
  }
  return true;
}

// Sets the transforms that turn any accepted PNG into the rows of its kind.
bool SetTransforms(PngReader& reader, int kind) {
  png_structp png = reader.png();
  png_infop info = reader.info();
  if (setjmp(png_jmpbuf(png))) return false;
  const int colorType = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  if (kind == 0) {
    if (depth < 8) png_set_packing(png);
  } else {
    if (depth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
      if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
      png_set_gray_to_rgb(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return true;
}

// Decodes all rows through the row table; rows decoded before an error stay.
bool ReadRows(PngReader& reader, png_bytepp rows) {
  png_structp png = reader.png();
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

PortableNG::PortableNG(const char* name, VfsFile* file) : FileBitmap(name, file) {}

bool PortableNG::ReadHeader(Stream& stream) {
  if (!SeekTo(stream, 0)) return SetLayout(0, 0, 0, 0, 0);
  PngReader reader(stream);
  Header header;
  if (!reader.Ok() || !ReadInfo(reader, header)) return SetLayout(0, 0, 0, 0, 0);
  return SetLayout(static_cast<uint8_t>(header.kind), static_cast<int32_t>(header.width),
                   static_cast<int32_t>(header.height), static_cast<uint32_t>(header.paletteCount),
                   static_cast<uint32_t>(header.alphaCount));
}

bool PortableNG::ReadPixels(Stream& stream) {
  if (!HasBlock() || !SeekTo(stream, 0)) return false;
  PngReader reader(stream);
  Header header;
  if (!reader.Ok() || !ReadInfo(reader, header)) return false;
  // The header read at load time chose the block; a file that changed since
  // (or disagrees with itself) must not be decoded into it.
  if (header.kind != Kind() || header.width != static_cast<png_uint_32>(Width()) ||
      header.height != static_cast<png_uint_32>(Height()))
    return false;
  if (!SetTransforms(reader, header.kind)) return false;
  if (png_get_rowbytes(reader.png(), reader.info()) != Stride()) return false;

  if (header.kind == 0) {
    png_colorp palette = nullptr;
    int count = 0;
    png_get_PLTE(reader.png(), reader.info(), &palette, &count);
    uint8_t* out = PaletteBytes();
    for (int i = 0; i < count && i < PaletteCount(); ++i) {
      const Pixel565 p = PackPixel(palette[i].red, palette[i].green, palette[i].blue);
      std::memcpy(out + 2 * i, &p, 2);
    }
    png_bytep trans = nullptr;
    int transCount = 0;
    if (png_get_valid(reader.png(), reader.info(), PNG_INFO_tRNS) &&
        png_get_tRNS(reader.png(), reader.info(), &trans, &transCount, nullptr) && trans) {
      std::memcpy(AlphaTable(), trans,
                  static_cast<size_t>(transCount < AlphaCount() ? transCount : AlphaCount()));
    }
  }

  const int height = Height();
  png_bytepp rows = static_cast<png_bytepp>(HeapAllocate(sizeof(png_bytep) * height));
  if (!rows) return false;
  for (int y = 0; y < height; ++y) rows[y] = RowAddress(y);
  ReadRows(reader, rows);
  HeapRelease(rows);
  return true;
}

}  // namespace quillet

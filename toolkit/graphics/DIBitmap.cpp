/*
 * Reads a palette BMP into the block kept by FileBitmap. ReadHeader fixes the size and palette
 * count through SetLayout, and ReadPixels relies on those values once the block exists, filling
 * palette, alpha table and rows in that order. A file that ends early stops the reading but keeps
 * what arrived.
 */
#include "toolkit/graphics/DIBitmap.h"

#include <cstring>

#include "toolkit/graphics/Pixel565.h"
#include "toolkit/runtime/Stream.h"

namespace quillet {

namespace {

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

DIBitmap::DIBitmap(const char* name, VfsFile* file, uint16_t alphaCount)
    : FileBitmap(name, file), requestedAlpha_(alphaCount) {}

bool DIBitmap::ReadHeader(Stream& stream) {
  uint8_t header[48] = {};
  if (!ReadAt(stream, 0, header, sizeof header)) {
    SetLayout(0, 0, 0, 0, 0);
    return false;
  }
  // Sizes are kept in 16 bits like every toolkit coordinate; a negative
  // (top-down) height therefore gives an empty picture.
  const int16_t width = static_cast<int16_t>(Le32(header + 18));
  const int16_t height = static_cast<int16_t>(Le32(header + 22));
  uint32_t colors = static_cast<uint32_t>(header[46]) | static_cast<uint32_t>(header[47]) << 8;
  if (colors == 0 || colors > 256) colors = 256;
  return SetLayout(0, width, height, colors, requestedAlpha_);
}

bool DIBitmap::ReadPixels(Stream& stream) {
  if (!HasBlock()) return false;
  uint8_t sizeBytes[4] = {};
  if (!ReadAt(stream, 14, sizeBytes, 4)) return false;
  // The palette follows the info header whatever the file's pixel offset says.
  if (!SeekTo(stream, 14u + static_cast<uint64_t>(Le32(sizeBytes)))) return false;

  uint8_t* palette = PaletteBytes();
  for (uint16_t i = 0; i < PaletteCount(); ++i) {
    uint8_t bgrx[4] = {};
    if (ReadAvailable(stream, bgrx, 4) != 4) break;
    // Palette entries are stored blue, green, red, unused, hence the reversed indexes.
    const Pixel565 p = PackPixel(bgrx[2], bgrx[1], bgrx[0]);
    std::memcpy(palette + 2 * i, &p, 2);
  }
  // Zero alpha makes the first AlphaCount() indexes transparent; PixelAt treats the rest as
  // opaque.
  std::memset(AlphaTable(), 0, AlphaCount());

  const int width = Width();
  // Width 5 gives (4 - 1) & 3 = 3 padding bytes. Width 8 gives (4 - 0) & 3 = 0; without the outer
  // mask it would skip 4 bytes of the next row.
  const uint32_t padding = static_cast<uint32_t>((4 - (width & 3)) & 3);
  for (int y = Height() - 1; y >= 0; --y) {
    if (ReadAvailable(stream, RowAddress(y), static_cast<uint32_t>(width)) !=
        static_cast<uint32_t>(width))
      break;
    if (padding && !SeekTo(stream, static_cast<uint64_t>(stream.Tell()) + padding)) break;
  }
  return true;
}

}  // namespace quillet

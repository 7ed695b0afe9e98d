// Windows BMP pictures ("DIBitmap").
#pragma once

#include "toolkit/graphics/FileBitmap.h"

namespace quillet {

// An uncompressed 8-bit palette BMP stored bottom-up (kind 0). Other variants
// are read as if they had that layout: wrong pixels, never outside the block.
class DIBitmap : public FileBitmap {
 public:
  // name: the entry's name text (not copied); file: not owned, may be null.
  // alphaCount: leading palette indexes that are fully transparent.
  DIBitmap(const char* name, VfsFile* file, uint16_t alphaCount = 0);

  // Kind 0; width and height from offsets 18 and 22 (cut to 16 bits), palette
  // count from offset 46 (0 or above 256 means 256). False when the header is
  // too short or the size cannot be held; the picture then stays 0 x 0.
  bool ReadHeader(Stream& stream) override;
  // Palette after the info header, then rows from the bottom up, each padded
  // to 4 bytes. Rows the file does not hold stay 0. False when nothing was read.
  bool ReadPixels(Stream& stream) override;

 private:
  uint16_t requestedAlpha_;
};

}  // namespace quillet

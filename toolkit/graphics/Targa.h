// Truevision TGA pictures ("Targa").
#pragma once

#include "toolkit/graphics/FileBitmap.h"

namespace quillet {

// An uncompressed 32-bit true-colour TGA with alpha, origin bottom left
// (kind 5). Other variants are read as if they had that layout.
class Targa : public FileBitmap {
 public:
  // name: the entry's name text (not copied); file: not owned, may be null.
  Targa(const char* name, VfsFile* file);

  // Kind 5; width and height are the 16-bit values at 12 and 14. False when
  // the header is too short or the size cannot be held (picture 0 x 0).
  bool ReadHeader(Stream& stream) override;
  // Rows from offset 18, bottom row first, stored blue, green, red, alpha and
  // kept red, green, blue, alpha. Rows the file does not hold stay 0.
  bool ReadPixels(Stream& stream) override;
};

}  // namespace quillet

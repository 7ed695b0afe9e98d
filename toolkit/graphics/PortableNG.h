// PNG pictures ("PortableNG"), decoded by libpng.
#pragma once

#include "toolkit/graphics/FileBitmap.h"

namespace quillet {

// Palette images of any depth up to 8 bits (kind 0, with the tRNS entries as
// alpha table), RGB (kind 4) and RGB with alpha (kind 5), 8 bits per channel.
// Gray images become RGB, 16-bit channels are cut to 8 and a tRNS colour key
// on gray or RGB becomes an alpha channel, so every PNG libpng accepts loads
// in one of the three kinds; a PNG libpng rejects leaves the rows it could
// not decode at 0.
class PortableNG : public FileBitmap {
 public:
  // name: the entry's name text (not copied); file: not owned, may be null.
  PortableNG(const char* name, VfsFile* file);

  // Size, kind, palette and alpha counts from the PNG header chunks. False
  // when libpng rejects the header or the size cannot be held (0 x 0).
  bool ReadHeader(Stream& stream) override;
  // Decodes the whole image into the block. False when libpng failed before
  // the rows (the block then stays 0); a failure part-way keeps the decoded rows.
  bool ReadPixels(Stream& stream) override;
};

}  // namespace quillet

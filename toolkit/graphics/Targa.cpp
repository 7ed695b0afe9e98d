/*
 * Reads 32-bit TGA pictures in two steps: ReadHeader sets the size, then ReadPixels fills the
 * block using it.
 */
#include "toolkit/graphics/Targa.h"

#include <utility>

#include "toolkit/runtime/Stream.h"

namespace quillet {

Targa::Targa(const char* name, VfsFile* file) : FileBitmap(name, file) {}

bool Targa::ReadHeader(Stream& stream) {
  uint8_t header[18] = {};
  if (!ReadAt(stream, 0, header, sizeof header)) {
    SetLayout(5, 0, 0, 0, 0);
    return false;
  }
  const int16_t width = static_cast<int16_t>(header[12] | header[13] << 8);
  const int16_t height = static_cast<int16_t>(header[14] | header[15] << 8);
  return SetLayout(5, width, height, 0, 0);
}

bool Targa::ReadPixels(Stream& stream) {
  if (!HasBlock()) return false;
  if (!SeekTo(stream, 18)) return false;
  const uint32_t rowBytes = 4u * static_cast<uint32_t>(Width());
  for (int y = Height() - 1; y >= 0; --y) {
    uint8_t* row = RowAddress(y);
    const uint32_t got = ReadAvailable(stream, row, rowBytes);
    // Swaps whole pixels only: if got is 10, the pixels at 0 and 4 are swapped and the last two
    // bytes stay.
    for (uint32_t i = 0; i + 3 < got; i += 4) std::swap(row[i], row[i + 2]);
    // A short row ends the loop, yet the result is still true.
    if (got != rowBytes) break;
  }
  return true;
}

}  // namespace quillet

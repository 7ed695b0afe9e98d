// Picture files written by the tests (BMP, TGA, PNG) and a stream over bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/runtime/DescriptionNode.h"

#include "toolkit/runtime/Stream.h"

namespace quillet {
class VfsFolder;
}

namespace quillet::testing {

using Bytes = std::vector<uint8_t>;

// Read-only stream over a byte vector it holds.
class BytesStream : public Stream {
 public:
  explicit BytesStream(Bytes bytes) : bytes_(std::move(bytes)) {}
  bool Seek(int32_t offset, int origin = SeekFromStart) override;
  uint32_t Length() override { return static_cast<uint32_t>(bytes_.size()); }
  uint32_t Tell() override { return position_; }
  uint32_t ReadBytes(void* buffer, uint32_t n) override;
  uint32_t WriteBytes(const void*, uint32_t) override { return 0; }
  // Bytes handed out by ReadBytes so far.
  uint64_t BytesRead() const { return bytesRead_; }

 private:
  Bytes bytes_;
  uint32_t position_ = 0;
  uint64_t bytesRead_ = 0;
};

struct Bgr {
  uint8_t blue, green, red;
};

// An 8-bit palette BMP, stored bottom-up with rows padded to 4 bytes.
// rowsTopDown: height rows of width indexes, top row first. usedColors is
// written to the header's used-colours field (offset 46); the palette holds
// palette.size() entries right after the 40-byte info header.
Bytes MakeBmp8(int width, int height, const std::vector<Bgr>& palette,
               const std::vector<Bytes>& rowsTopDown, uint32_t usedColors);

// An uncompressed 32-bit TGA, origin bottom left. rowsTopDown: rows of
// width x (blue, green, red, alpha), top row first.
Bytes MakeTga32(int width, int height, const std::vector<Bytes>& rowsTopDown);

struct PngSpec {
  int width = 1;
  int height = 1;
  int colorType = 0;  // PNG_COLOR_TYPE_*
  int bitDepth = 8;
  bool interlaced = false;
  // Unpacked samples, one row per entry, top row first: for bit depths below
  // 8 one sample per byte (packed by the writer), for 16 two bytes big-endian.
  std::vector<Bytes> rows;
  std::vector<Bgr> palette;  // for palette images (stored as RGB in PLTE)
  Bytes paletteAlpha;        // tRNS of palette images
  bool grayKey = false;      // tRNS colour key for gray / RGB images
  uint16_t keyGray = 0, keyRed = 0, keyGreen = 0, keyBlue = 0;
};

// A PNG written by libpng from spec.
Bytes MakePng(const PngSpec& spec);

// Description text parsed into a tree that lives as long as the object.
class Description {
 public:
  explicit Description(std::string text);
  // The first top-level entry (the shared empty node when there is none).
  const DescriptionNode& First() const;

 private:
  std::string text_;
  DescriptionNode root_;
};

// A folder of picture files, served from memory through the file system.
class SkinFolder {
 public:
  SkinFolder();
  ~SkinFolder();
  void Add(const std::string& name, Bytes bytes);
  // The folder holding every file added so far; owned by this object.
  VfsFolder* Folder();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quillet::testing

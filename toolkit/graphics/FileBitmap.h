// Pictures read from files: BMP, PNG and TGA bitmaps with their pixel block.
#pragma once

#include <cstdint>

#include "toolkit/graphics/CachedResource.h"
#include "toolkit/graphics/Margins.h"
#include "toolkit/graphics/Picture.h"
#include "toolkit/graphics/Pixel565.h"

namespace quillet {

class DescriptionNode;
class MemoryBlock;
class Stream;
class VfsFile;
class VfsFolder;

// A picture whose header is read when it is created and whose pixels are
// loaded into a BlockStore block on first use, in one of six kinds:
//   0: 1-byte palette index          1: palette index + alpha byte
//   2: 565 value                     3: 565 value + alpha byte
//   4: red, green, blue              5: red, green, blue, alpha
// Block layout: palette (palette count x Pixel565), alpha table (alpha count
// bytes), then the rows from the top, Stride() bytes each.
// Sizes are limited to what a toolkit coordinate and a 16-bit stride hold and
// to kMaxPixels; a header outside those limits leaves the picture 0 x 0.
class FileBitmap : public Picture, public CachedResource {
 public:
  // Largest width x height accepted from a file header, in pixels.
  static constexpr int32_t kMaxPixels = 1 << 20;

  // name: the entry's name text (not copied); file: not owned, may be null
  // (such a bitmap only loads through LoadFromStream).
  FileBitmap(const char* name, VfsFile* file);
  // Releases the pixel block.
  ~FileBitmap() override;

  // Creates the bitmap a "GraphicsSet" child entry describes when its type is
  // "DIBitmap", "PortableNG" or "Targa": the file is value 0, else the entry's
  // name plus ".bmp", ".png" or ".tga", found (not deep) in folder; the header
  // is read at once. A missing or unreadable file gives a 0 x 0 bitmap that
  // draws nothing. Null for other types or when memory fails. Caller owns it.
  static FileBitmap* CreateFromEntry(const DescriptionNode& entry, VfsFolder* folder);

  using Picture::AlphaAt;
  using Picture::ColorAt;
  using Picture::Draw;
  // Loads the pixels if needed; black / 0 outside the picture or when empty.
  Color ColorAt(int x, int y) override;
  bool HasAlpha() override;
  uint8_t AlphaAt(int x, int y) override;
  // Draws source (picture coordinates, clipped to the picture) with its
  // top-left at p (surface coordinates) on the current surface.
  void DrawRect(const Rect& source, const Point& p) override;

  // Covers dest (surface coordinates) with copies of source placed from dest's
  // top-left corner, the last row and column cut; nothing when either is empty.
  // Only the copies that the current surface's clip shows are drawn, so the
  // cost follows the visible part, not the size of dest.
  void Tile(const Rect& source, const Rect& dest);
  // Tile of the whole picture.
  void TileWhole(const Rect& dest);
  // Corners at their own size, edges and centre tiled (by Tile, so only what
  // the clip shows), into dest.
  void DrawNinePart(const Rect& dest, const Margins& margins);

  // Reads header and pixels from stream (which the caller keeps) and marks the
  // picture loaded; for pictures not backed by a file. False when the header
  // is unusable or memory failed (the picture is then empty).
  bool LoadFromStream(Stream& stream);

  uint8_t Kind() const { return kind_; }
  uint16_t PaletteCount() const { return paletteCount_; }
  uint16_t AlphaCount() const { return alphaCount_; }
  uint16_t Stride() const { return stride_; }
  VfsFile* File() const { return file_; }
  // The pixel block while loaded, else null; owned by the bitmap.
  MemoryBlock* Pixels() const { return pixels_; }

  // Reads up to n bytes, never past stream.Length() (archive windows do not
  // stop at their end by themselves). Returns the bytes read.
  static uint32_t ReadAvailable(Stream& stream, void* buffer, uint32_t n);

 protected:
  // Header results. Refuses (size 0 x 0, false) sizes that are not positive,
  // whose stride exceeds 65535 bytes or whose area exceeds kMaxPixels.
  // Palette counts of kinds 0 and 1 become 1-256 (0 means 256) and the alpha
  // count at most the palette count; other kinds have neither.
  bool SetLayout(uint8_t kind, int32_t width, int32_t height, uint32_t paletteCount,
                 uint32_t alphaCount);
  // True while a pixel block is held (between loading and unloading).
  bool HasBlock() const { return data_ != nullptr; }
  // Row y (0 = top) of the block, Stride() bytes; null outside or without block.
  uint8_t* RowAddress(int y);
  // Palette entries (2 bytes each, native Pixel565) and the alpha table.
  uint8_t* PaletteBytes() { return data_; }
  uint8_t* AlphaTable() { return data_ ? data_ + 2u * paletteCount_ : nullptr; }
  // Positions the stream at pos; false when pos lies past its length.
  static bool SeekTo(Stream& stream, uint64_t pos);
  // Reads exactly n bytes at pos; false when the stream holds fewer.
  static bool ReadAt(Stream& stream, uint64_t pos, void* buffer, uint32_t n);

  bool LoadData() override;
  void ReleaseData() override;
  uint32_t LoadedBytes() const override;

 private:
  bool PrepareBlock();
  // Pixel value and alpha at (x, y); the block must be held and (x, y) inside.
  Pixel565 PixelAt(int x, int y, uint8_t& alpha) const;

  VfsFile* file_;
  // Set by LoadFromStream so that LoadData reads from it instead of the file.
  Stream* source_ = nullptr;
  uint8_t kind_ = 0;
  MemoryBlock* pixels_ = nullptr;
  uint8_t* data_ = nullptr;
  uint16_t paletteCount_ = 0;
  uint16_t alphaCount_ = 0;
  uint16_t stride_ = 0;
};

}  // namespace quillet

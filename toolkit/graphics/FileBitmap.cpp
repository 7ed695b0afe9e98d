/*
 * Creates pictures from description entries, keeps their pixels in a single memory block and draws
 * them clipped, filtered and blended on the current surface. A subclass's ReadHeader sets size and
 * layout through SetLayout; on first use LoadData prepares a zeroed block and lets ReadPixels fill
 * it. PixelAt decodes single pixels for colour lookup and drawing, while Tile and DrawNinePart
 * split areas into DrawRect calls. Size, stride and the two counts describe the block, so they
 * change only after the old block is released.
 */
#include "toolkit/graphics/FileBitmap.h"

#include <algorithm>
#include <cstring>

#include "toolkit/graphics/Blend.h"
#include "toolkit/graphics/DIBitmap.h"
#include "toolkit/graphics/Filter.h"
#include "toolkit/graphics/PortableNG.h"
#include "toolkit/graphics/Surface.h"
#include "toolkit/graphics/Targa.h"
#include "toolkit/runtime/BlockStore.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/MemoryBlock.h"
#include "toolkit/runtime/Stream.h"
#include "toolkit/runtime/String.h"
#include "toolkit/runtime/VfsFile.h"
#include "toolkit/runtime/VfsFolder.h"

namespace quillet {

namespace {

uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Opens file for reading; the stream is the caller's to delete.
Stream* OpenForReading(VfsFile* file) {
  return file ? file->Open(0) : nullptr;
}

}  // namespace

FileBitmap::FileBitmap(const char* name, VfsFile* file) : Picture(name), file_(file) {}

// The block has to go here: once the base destructors run, virtual dispatch no longer reaches this
// class's ReleaseData. The second call does nothing if the block is already gone.
FileBitmap::~FileBitmap() {
  UnloadForDestruction();
  ReleaseData();
}

FileBitmap* FileBitmap::CreateFromEntry(const DescriptionNode& entry, VfsFolder* folder) {
  const char* extension = nullptr;
  FileBitmap* bitmap = nullptr;
  if (entry.TypeIs("DIBitmap")) {
    extension = ".bmp";
  } else if (entry.TypeIs("PortableNG")) {
    extension = ".png";
  } else if (entry.TypeIs("Targa")) {
    extension = ".tga";
  } else {
    return nullptr;
  }
  VfsFile* file = nullptr;
  if (folder) {
    if (entry.ValueCount() > 0) {
      file = folder->FindFile(entry.Value(0, ""), false);
    } else if (entry.Name()) {
      String fileName(entry.Name());
      fileName.Append(extension);
      file = folder->FindFile(fileName.Text(), false);
    }
  }
  if (entry.TypeIs("DIBitmap")) {
    // Clamped before the cast so that it cannot wrap: -3 becomes 0 and 70000 becomes 65535.
    // SetLayout later lowers it to the palette count.
    const int alpha = std::clamp(entry.IntValue(1, 0), 0, 65535);
    bitmap = new DIBitmap(entry.Name(), file, static_cast<uint16_t>(alpha));
  } else if (entry.TypeIs("PortableNG")) {
    bitmap = new PortableNG(entry.Name(), file);
  } else {
    bitmap = new Targa(entry.Name(), file);
  }
  if (!bitmap) return nullptr;
  // Only the header is read here; LoadData opens the file again for the pixels. A failed header is
  // not reported, it just leaves the picture 0 x 0.
  if (Stream* stream = OpenForReading(file)) {
    bitmap->ReadHeader(*stream);
    delete stream;
  }
  return bitmap;
}

uint32_t FileBitmap::ReadAvailable(Stream& stream, void* buffer, uint32_t n) {
  const uint32_t length = stream.Length();
  const uint32_t position = stream.Tell();
  // The position test also keeps the unsigned length - position from wrapping. With length 100 and
  // position 90, a request for 48 bytes reads 10.
  if (!buffer || position >= length) return 0;
  return stream.ReadBytes(buffer, std::min(n, length - position));
}

bool FileBitmap::SeekTo(Stream& stream, uint64_t pos) {
  // The 64-bit pos lets sums made from file fields, such as 14 + 0xFFFFFFFF, arrive unwrapped and
  // be refused here. A pos equal to the length is allowed; the next read then gives 0 bytes.
  if (pos > stream.Length() || pos > INT32_MAX) return false;
  return stream.Seek(static_cast<int32_t>(pos), SeekFromStart) &&
         stream.Tell() == static_cast<uint32_t>(pos);
}

bool FileBitmap::ReadAt(Stream& stream, uint64_t pos, void* buffer, uint32_t n) {
  return SeekTo(stream, pos) && ReadAvailable(stream, buffer, n) == n;
}

bool FileBitmap::SetLayout(uint8_t kind, int32_t width, int32_t height, uint32_t paletteCount,
                           uint32_t alphaCount) {
  // Pixels in use keep the layout they were loaded with.
  if (IsLoaded() && !Unload()) return false;
  ReleaseData();
  kind_ = kind;
  paletteCount_ = 0;
  alphaCount_ = 0;
  stride_ = 0;
  size_.Clear();
  if (kind > 5) return false;
  static constexpr uint32_t kBytesPerPixel[6] = {1, 2, 2, 3, 3, 4};
  if (width <= 0 || height <= 0 || width > INT16_MAX || height > INT16_MAX) return false;
  const uint32_t stride = kBytesPerPixel[kind] * static_cast<uint32_t>(width);
  // Both sides are at most 32767 by now, so the signed product cannot overflow. For kind 4 a width
  // of 21845 gives a stride of 65535 and passes; 21846 gives 65538 and is refused.
  if (stride > UINT16_MAX || width * height > kMaxPixels) return false;
  if (kind <= 1) {
    paletteCount_ =
        static_cast<uint16_t>(paletteCount == 0 || paletteCount > 256 ? 256 : paletteCount);
    alphaCount_ = static_cast<uint16_t>(std::min<uint32_t>(alphaCount, paletteCount_));
  }
  stride_ = static_cast<uint16_t>(stride);
  size_.Set(width, height);
  return true;
}

uint8_t* FileBitmap::RowAddress(int y) {
  if (!data_ || y < 0 || y >= size_.height) return nullptr;
  // With 16 palette entries, 4 alpha bytes and a stride of 10, row 3 starts at 32 + 4 + 30 = 66.
  return data_ + 2u * paletteCount_ + alphaCount_ + static_cast<uint32_t>(y) * stride_;
}

bool FileBitmap::PrepareBlock() {
  ReleaseData();
  if (size_.IsEmpty() || stride_ == 0) return false;
  BlockStore* store = BlockStore::Current();
  if (!store) return false;
  const uint32_t bytes =
      static_cast<uint32_t>(size_.height) * stride_ + 2u * paletteCount_ + alphaCount_;
  MemoryBlock* block = store->CreateBlock(bytes);
  if (!block) return false;
  if (block->Size() != bytes) {
    block->ReleaseReference();
    return false;
  }
  pixels_ = block;
  data_ = static_cast<uint8_t*>(block->LockData());
  // Whatever the file fails to supply reads as black and transparent.
  std::memset(data_, 0, bytes);
  return true;
}

void FileBitmap::ReleaseData() {
  // Several paths call this, so a repeated call must be harmless. The block is unlocked before the
  // reference is dropped, since it may vanish with that reference.
  if (!pixels_) return;
  pixels_->UnlockData();
  pixels_->ReleaseReference();
  pixels_ = nullptr;
  data_ = nullptr;
}

bool FileBitmap::LoadData() {
  if (size_.IsEmpty()) return false;
  Stream* stream = source_;
  if (!stream) stream = OpenForReading(file_);
  if (!stream) return false;
  const bool prepared = PrepareBlock();
  // The result is ignored: the picture counts as loaded once the block exists, and rows that never
  // arrived stay zero.
  if (prepared) ReadPixels(*stream);
  if (stream != source_) delete stream;
  return prepared;
}

uint32_t FileBitmap::LoadedBytes() const {
  return pixels_ ? pixels_->Size() : 0;
}

// If the old pixels cannot be unloaded, this fails before the new header touches the layout.
// source_ is cleared afterwards because the stream belongs to the caller; once unloaded, a picture
// without a file needs another call to get pixels.
bool FileBitmap::LoadFromStream(Stream& stream) {
  Unload();
  if (IsLoaded()) return false;
  ReadHeader(stream);
  source_ = &stream;
  const bool loaded = EnsureLoaded();
  source_ = nullptr;
  return loaded;
}

Pixel565 FileBitmap::PixelAt(int x, int y, uint8_t& alpha) const {
  const uint8_t* row =
      data_ + 2u * paletteCount_ + alphaCount_ + static_cast<uint32_t>(y) * stride_;
  // Palette indexes past the palette have no colour of their own: they read
  // as black, opaque.
  auto entry = [&](uint8_t index) -> Pixel565 {
    if (index >= paletteCount_) return 0;
    Pixel565 p;
    std::memcpy(&p, data_ + 2u * index, 2);
    return p;
  };
  switch (kind_) {
    case 0: {
      const uint8_t index = row[x];
      // The alpha table covers only the leading indexes. With 16 palette entries and an alpha
      // count of 4, index 2 reads byte 32 + 2 = 34, while index 9 is simply opaque.
      alpha = index < alphaCount_ ? data_[2u * paletteCount_ + index] : 255;
      return entry(index);
    }
    case 1:
      alpha = row[2 * x + 1];
      return entry(row[2 * x]);
    case 2:
      alpha = 255;
      return Le16(row + 2 * x);
    case 3:
      alpha = row[3 * x + 2];
      return Le16(row + 3 * x);
    case 4:
      alpha = 255;
      return PackPixel(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
    default:
      alpha = row[4 * x + 3];
      return PackPixel(row[4 * x], row[4 * x + 1], row[4 * x + 2]);
  }
}

Color FileBitmap::ColorAt(int x, int y) {
  if (x < 0 || y < 0 || x >= size_.width || y >= size_.height || !EnsureLoaded()) return Color();
  // Kinds 4 and 5 hold full 8-bit components, which a trip through PixelAt would cut to 565
  // precision: red 255 would come back as 248.
  if (kind_ >= 4) {
    const uint8_t* p = RowAddress(y) + (kind_ == 4 ? 3 : 4) * x;
    return Color(p[0], p[1], p[2]);
  }
  uint8_t alpha;
  return Color(PixelAt(x, y, alpha));
}

bool FileBitmap::HasAlpha() {
  return (kind_ == 0 && alphaCount_ > 0) || kind_ == 1 || kind_ == 3 || kind_ == 5;
}

uint8_t FileBitmap::AlphaAt(int x, int y) {
  if (x < 0 || y < 0 || x >= size_.width || y >= size_.height || !EnsureLoaded()) return 0;
  uint8_t alpha;
  PixelAt(x, y, alpha);
  return alpha;
}

void FileBitmap::DrawRect(const Rect& source, const Point& p) {
  if (!EnsureLoaded()) return;
  Surface* surface = Surface::Current();
  if (!surface || !surface->Pixels()) return;

  // All clipping runs in int so that nothing wraps at 16 bits.
  int sx = source.origin.x, sy = source.origin.y;
  int sx2 = sx + source.size.width, sy2 = sy + source.size.height;
  sx = std::max(sx, 0);
  sy = std::max(sy, 0);
  sx2 = std::min(sx2, static_cast<int>(size_.width));
  sy2 = std::min(sy2, static_cast<int>(size_.height));
  if (sx2 <= sx || sy2 <= sy) return;

  const Point origin = surface->Origin();
  const Rect clip = surface->Clip();
  int dx = p.x + origin.x, dy = p.y + origin.y;
  int dx2 = dx + (sx2 - sx), dy2 = dy + (sy2 - sy);
  const int cx = std::max(dx, static_cast<int>(clip.origin.x));
  const int cy = std::max(dy, static_cast<int>(clip.origin.y));
  dx2 = std::min(dx2, clip.origin.x + clip.size.width);
  dy2 = std::min(dy2, clip.origin.y + clip.size.height);
  if (dx2 <= cx || dy2 <= cy) return;
  // Whatever the clip cuts off at the left or top is skipped in the source too: with dx 10 and a
  // clip starting at 14, sx moves on by 4.
  sx += cx - dx;
  sy += cy - dy;
  dx = cx;
  dy = cy;
  const int width = dx2 - dx, height = dy2 - dy;

  Filter* filter = surface->GetFilter();
  const uint8_t opacity = surface->Opacity();
  // A turned screen steps through storage by something other than one pixel
  // per column, so rows are walked with the surface's own step.
  const ptrdiff_t step =
      width > 1 ? surface->PixelAddress(dx + 1, dy) - surface->PixelAddress(dx, dy) : 1;
  // Whole rows can be copied only when no pixel needs decoding, filtering or blending and storage
  // runs left to right. The copy relies on the block's little-endian 565 values matching the
  // native Pixel565.
  if (kind_ == 2 && !filter && opacity == 255 && step == 1) {
    for (int row = 0; row < height; ++row)
      std::memcpy(surface->PixelAddress(dx, dy + row), RowAddress(sy + row) + 2 * sx,
                  static_cast<size_t>(width) * 2);
    return;
  }
  for (int row = 0; row < height; ++row) {
    Pixel565* out = surface->PixelAddress(dx, dy + row);
    for (int col = 0; col < width; ++col, out += step) {
      uint8_t alpha;
      Pixel565 value = PixelAt(sx + col, sy + row, alpha);
      // Opaque pixels take the opacity itself, because the shift would lose one: at opacity 128,
      // (255 * 128) >> 8 is 127. A pixel of alpha 100 becomes 12800 >> 8 = 50.
      if (opacity != 255)
        alpha = alpha == 255 ? opacity : static_cast<uint8_t>((alpha * opacity) >> 8);
      if (alpha == 0) continue;
      // Filtering comes before blending, so the filter sees the picture's own colour and not a mix
      // with the background.
      if (filter) filter->FilterPixel(&value);
      if (alpha == 255) {
        *out = value;
      } else {
        BlendPixel(out, value, alpha);
      }
    }
  }
}

void FileBitmap::Tile(const Rect& source, const Rect& dest) {
  Surface* surface = Surface::Current();
  if (!surface || source.IsEmpty() || dest.IsEmpty()) return;
  // Only the part of dest that the clip lets show is covered, so that a huge
  // dest costs what is visible. Coordinates run in int: the clip moved by
  // the origin may lie outside 16 bits.
  const Rect& clip = surface->Clip();
  const Point& origin = surface->Origin();
  // The clip is in storage coordinates and dest is not, so the origin is subtracted from the clip
  // before the two are compared.
  const int left = std::max(dest.Left(), clip.Left() - origin.x);
  const int top = std::max(dest.Top(), clip.Top() - origin.y);
  const int right = std::min(dest.Left() + dest.Width(), clip.Left() + clip.Width() - origin.x);
  const int bottom = std::min(dest.Top() + dest.Height(), clip.Top() + clip.Height() - origin.y);
  if (right <= left || bottom <= top) return;
  // Tiles stay placed from dest's top-left corner: start at the one that
  // holds the first visible pixel.
  const int step_x = source.Width(), step_y = source.Height();
  // Integer division drops the hidden tiles: with dest at 0, tiles 10 wide and the first visible
  // column at 37, drawing starts at 37 / 10 * 10 = 30. The empty-source return above keeps the
  // divisor from being zero.
  const int first_x = dest.Left() + (left - dest.Left()) / step_x * step_x;
  const int first_y = dest.Top() + (top - dest.Top()) / step_y * step_y;
  for (int y = first_y; y < bottom; y += step_y) {
    const int h = std::min(step_y, bottom - y);
    for (int x = first_x; x < right; x += step_x) {
      const int w = std::min(step_x, right - x);
      DrawRect(Rect(source.origin.x, source.origin.y, w, h), Point(x, y));
    }
  }
}

void FileBitmap::TileWhole(const Rect& dest) {
  Tile(Rect(size_), dest);
}

// The margins cut picture and dest alike, and only the middle parts repeat. For a picture 30 wide
// with side margins of 8, the middle is 14 wide; a dest 90 wide leaves 74 to cover, so five copies
// fit and a sixth is cut to 4. Corners keep their size, so they overlap when dest is narrower than
// L + R or lower than T + B.
void FileBitmap::DrawNinePart(const Rect& d, const Margins& m) {
  const int L = m.Left(), T = m.Top(), R = m.Right(), B = m.Bottom();
  const int W = size_.width, H = size_.height;
  const int x = d.origin.x, y = d.origin.y, dw = d.size.width, dh = d.size.height;
  if (T > 0) {
    if (L > 0) DrawRect(Rect(0, 0, L, T), Point(x, y));
    Tile(Rect(L, 0, W - L - R, T), Rect(x + L, y, dw - L - R, T));
    if (R > 0) DrawRect(Rect(W - R, 0, R, T), Point(x + dw - R, y));
  }
  if (L > 0) Tile(Rect(0, T, L, H - T - B), Rect(x, y + T, L, dh - T - B));
  Tile(Rect(L, T, W - L - R, H - T - B), Rect(x + L, y + T, dw - L - R, dh - T - B));
  if (R > 0) Tile(Rect(W - R, T, R, H - T - B), Rect(x + dw - R, y + T, R, dh - T - B));
  if (B > 0) {
    if (L > 0) DrawRect(Rect(0, H - B, L, B), Point(x, y + dh - B));
    Tile(Rect(L, H - B, W - L - R, B), Rect(x + L, y + dh - B, dw - L - R, B));
    if (R > 0) DrawRect(Rect(W - R, H - B, R, B), Point(x + dw - R, y + dh - B));
  }
}

}  // namespace quillet

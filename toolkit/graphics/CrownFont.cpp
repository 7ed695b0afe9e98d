/*
 * Stores a font as one 32-bit word per glyph row and paints the set bits onto the current surface.
 * AllocateGlyphs must run before TakeGlyph, which turns the non-black pixels of a strip picture
 * into bits; DrawChar and GlyphRow then read the same table. Without a table, filling, reading and
 * drawing quietly do nothing.
 */
#include "toolkit/graphics/CrownFont.h"

#include <algorithm>
#include <cstring>

#include "toolkit/graphics/Blend.h"
#include "toolkit/graphics/Picture.h"
#include "toolkit/graphics/Surface.h"
#include "toolkit/runtime/Heap.h"

namespace quillet {

CrownFont::CrownFont(const char* name) : Font(name) {}

CrownFont::~CrownFont() {
  HeapRelease(bits_);
}

bool CrownFont::AllocateGlyphs() {
  HeapRelease(bits_);
  bits_ = nullptr;
  if (height_ == 0) return true;
  // Each code owns height_ consecutive words, so row 3 of code 65 in a 12-row font is word 65 * 12
  // + 3 = 783. The table is zeroed so that glyphs never taken paint nothing.
  const size_t bytes = sizeof(uint32_t) * 256u * height_;
  bits_ = static_cast<uint32_t*>(HeapAllocate(bytes));
  if (!bits_) return false;
  std::memset(bits_, 0, bytes);
  return true;
}

bool CrownFont::TakeGlyph(Picture& strip, int x, uint8_t code) {
  if (!bits_) return true;
  const int columns = std::min<int>(widths_[code], 32);
  const Color black;
  for (int row = 0; row < height_; ++row) {
    uint32_t word = 0;
    for (int k = 0; k < columns; ++k)
      if (strip.ColorAt(x + k, row) != black) word |= 1u << k;
    bits_[code * height_ + row] = word;
  }
  return true;
}

uint32_t CrownFont::GlyphRow(uint8_t code, int y) const {
  if (!bits_ || y < 0 || y >= height_) return 0;
  return bits_[code * height_ + y];
}

void CrownFont::DrawChar(int x, int y, uint8_t code) {
  Surface* surface = Surface::Current();
  if (!bits_ || !surface || !surface->Pixels()) return;
  const Point& origin = surface->Origin();
  const Rect& clip = surface->Clip();
  const int left = x + origin.x, top = y + origin.y;
  const int x0 = std::max(left, static_cast<int>(clip.origin.x));
  const int y0 = std::max(top, static_cast<int>(clip.origin.y));
  const int x1 = std::min(left + widths_[code], clip.origin.x + clip.size.width);
  const int y1 = std::min(top + height_, clip.origin.y + clip.size.height);
  if (x1 <= x0 || y1 <= y0) return;
  const Pixel565 ink = surface->TextColor().Pixel();
  const uint8_t opacity = surface->Opacity();
  for (int py = y0; py < y1; ++py) {
    const uint32_t word = bits_[code * height_ + (py - top)];
    for (int px = x0; px < x1; ++px) {
      const int k = px - left;
      // The k >= 32 test comes first because shifting a 32-bit word by 32 or more is undefined. A
      // zero remainder means no ink is left to the right, so the row ends early.
      if (k >= 32 || (word >> k) == 0) break;
      if (!((word >> k) & 1u)) continue;
      Pixel565* out = surface->PixelAddress(px, py);
      if (opacity == 255) {
        *out = ink;
      } else {
        BlendPixel(out, ink, opacity);
      }
    }
  }
}

}  // namespace quillet

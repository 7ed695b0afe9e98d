/*
 * Stores glyphs as separately allocated maps of 8-bit coverage and draws them by blending the
 * current surface's text colour into its pixels. AllocateGlyphs empties the 256 slots and has to
 * run before TakeGlyph, which fills one slot per character code from a picture strip. DrawChar and
 * Coverage read the slots and treat a null one as a character without pixels.
 */
#include "toolkit/graphics/SmoothFont.h"

#include <algorithm>

#include "toolkit/graphics/Blend.h"
#include "toolkit/graphics/Picture.h"
#include "toolkit/graphics/Surface.h"
#include "toolkit/runtime/Heap.h"

namespace quillet {

SmoothFont::SmoothFont(const char* name) : Font(name) {}

SmoothFont::~SmoothFont() {
  for (uint8_t*& glyph : glyphs_) {
    HeapRelease(glyph);
    glyph = nullptr;
  }
}

bool SmoothFont::AllocateGlyphs() {
  for (uint8_t*& glyph : glyphs_) {
    HeapRelease(glyph);
    glyph = nullptr;
  }
  return true;
}

bool SmoothFont::TakeGlyph(Picture& strip, int x, uint8_t code) {
  const int width = widths_[code];
  // A zero-sized glyph counts as success and keeps its null slot; false is left for failed memory.
  if (width == 0 || height_ == 0) return true;
  uint8_t* glyph = static_cast<uint8_t*>(HeapAllocate(static_cast<size_t>(width) * height_));
  if (!glyph) return false;
  const bool alpha = strip.HasAlpha();
  for (int row = 0; row < height_; ++row)
    for (int col = 0; col < width; ++col)
      glyph[row * width + col] =
          alpha ? strip.AlphaAt(x + col, row) : strip.ColorAt(x + col, row).Brightness();
  glyphs_[code] = glyph;
  return true;
}

uint8_t SmoothFont::Coverage(uint8_t code, int x, int y) const {
  const int width = widths_[code];
  if (!glyphs_[code] || x < 0 || y < 0 || x >= width || y >= height_) return 0;
  return glyphs_[code][y * width + x];
}

void SmoothFont::DrawChar(int x, int y, uint8_t code) {
  Surface* surface = Surface::Current();
  const uint8_t* glyph = glyphs_[code];
  if (!glyph || !surface || !surface->Pixels()) return;
  const int width = widths_[code];
  const Point& origin = surface->Origin();
  const Rect& clip = surface->Clip();
  const int left = x + origin.x, top = y + origin.y;
  // With left at -3 and the clip starting at 0, x0 is 0 and column 3 of the glyph is drawn first.
  const int x0 = std::max(left, static_cast<int>(clip.origin.x));
  const int y0 = std::max(top, static_cast<int>(clip.origin.y));
  const int x1 = std::min(left + width, clip.origin.x + clip.size.width);
  const int y1 = std::min(top + height_, clip.origin.y + clip.size.height);
  if (x1 <= x0 || y1 <= y0) return;
  const Color& ink = surface->TextColor();
  const uint8_t opacity = surface->Opacity();
  for (int py = y0; py < y1; ++py) {
    const uint8_t* coverage = glyph + (py - top) * width;
    for (int px = x0; px < x1; ++px) {
      const uint8_t c = coverage[px - left];
      // Full opacity skips the scaling because 255 * 255 >> 8 is 254, which would miss the solid
      // branch below. At opacity 128 a coverage of 255 becomes 127.
      const uint8_t m = opacity == 255 ? c : static_cast<uint8_t>((c * opacity) >> 8);
      if (m == 0) continue;
      Pixel565* out = surface->PixelAddress(px, py);
      if (m == 255) {
        *out = ink.Pixel();
      } else {
        BlendColor(out, ink, m);
      }
    }
  }
}

}  // namespace quillet

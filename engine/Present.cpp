/*
 * Copies a scrolled window of a gray or blue-green-red page buffer into an RGB565 view, and
 * inverts rectangles in that view. Both copy functions run one template, which clips the page to
 * the view, converts it row by row, then paints whatever the page left uncovered. No state is kept
 * between calls.
 */
#include "engine/Present.h"

#include <algorithm>
#include <cstddef>

namespace quillet {
namespace {

constexpr uint16_t kGround = Rgb565(128, 128, 128);
constexpr uint16_t kBand = Rgb565(0, 0, 0);

// Rows and columns count from the view's corner, ends exclusive; an empty range writes nothing.
void Fill(const PresentTarget& t, int32_t c0, int32_t c1, int32_t r0, int32_t r1, uint16_t v) {
  for (int32_t r = r0; r < r1; ++r) {
    uint16_t* row = t.pixels + static_cast<ptrdiff_t>(t.top + r) * t.pitch + t.left;
    std::fill(row + c0, row + c1, v);
  }
}

// The night tone of one colour: lightness turned over, hue and saturation kept.
inline uint16_t NightRgb565(int r, int g, int b) {
  // The smallest channel lands on 255 minus the largest, so results stay within 0 to 255: (200,
  // 100, 50) has shift 5 and gives (205, 105, 55).
  const int shift = 255 - std::max({r, g, b}) - std::min({r, g, b});
  return Rgb565(static_cast<uint8_t>(r + shift), static_cast<uint8_t>(g + shift),
                static_cast<uint8_t>(b + shift));
}

template <int Bytes>
void Present(const PresentTarget& t, const uint8_t* source, int32_t sw, int32_t sh, int32_t sx,
             int32_t sy, bool bottomUp, PageTone tone) {
  const bool night = tone == PageTone::kNight;
  if (t.pixels == nullptr) return;
  const int32_t vw = t.right - t.left;
  const int32_t vh = t.bottom - t.top;
  if (vw <= 0 || vh <= 0) return;
  // A zero size makes cw and ch 0, so the source is never read.
  if (source == nullptr || sw < 0 || sh < 0) sw = sh = 0;
  sx = std::max(0, sx);
  sy = std::max(0, sy);
  // With sw 1000, sx 900 and a view 300 wide, 100 columns are copied; scrolling past the edge
  // gives 0.
  const int32_t cw = std::max(0, std::min(sw - sx, vw));
  const int32_t ch = std::max(0, std::min(vh, sh - sy));

  for (int32_t r = 0; r < ch; ++r) {
    // For sh 100 and sy 10, the first row shown is stored row 89.
    const int32_t srcRow = bottomUp ? sh - 1 - sy - r : sy + r;
    const uint8_t* src = source + (static_cast<size_t>(srcRow) * sw + sx) * Bytes;
    uint16_t* dst = t.pixels + static_cast<ptrdiff_t>(t.top + r) * t.pitch + t.left;
    for (int32_t c = 0; c < cw; ++c, src += Bytes) {
      if constexpr (Bytes == 1) {
        uint8_t level = bottomUp ? static_cast<uint8_t>(255 - *src) : *src;
        // For ink bytes this undoes the inversion above, so night level equals the ink byte.
        if (night) level = static_cast<uint8_t>(255 - level);
        dst[c] = Rgb565(level, level, level);
      } else {
        dst[c] = night ? NightRgb565(src[2], src[1], src[0]) : Rgb565(src[2], src[1], src[0]);
      }
    }
  }
  if (cw < vw) {
    Fill(t, cw, vw, 0, vh, kGround);
    if (bottomUp) Fill(t, cw, std::min(cw + 3, vw), 0, std::min(ch + 3, vh), kBand);
  }
  if (ch < vh) {
    Fill(t, 0, vw, ch, vh, kGround);
    // The ground fill just above erased the right band below row ch, so this one reaches cw + 3 to
    // redraw the corner.
    if (bottomUp) Fill(t, 0, std::min(cw + 3, vw), ch, std::min(ch + 3, vh), kBand);
  }
}

}  // namespace

void PresentGray(const PresentTarget& target, const uint8_t* source, int32_t sw, int32_t sh,
                 int32_t sx, int32_t sy, bool bottomUp, PageTone tone) {
  Present<1>(target, source, sw, sh, sx, sy, bottomUp, tone);
}

void PresentColour(const PresentTarget& target, const uint8_t* source, int32_t sw, int32_t sh,
                   int32_t sx, int32_t sy, bool bottomUp, PageTone tone) {
  Present<3>(target, source, sw, sh, sx, sy, bottomUp, tone);
}

void InvertRect(const PresentTarget& target, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (target.pixels == nullptr || width <= 0 || height <= 0) return;
  // 64-bit sums keep x + width from overflowing.
  const int64_t left = std::max<int64_t>(x, target.left);
  const int64_t top = std::max<int64_t>(y, target.top);
  const int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + width, target.right);
  const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + height, target.bottom);
  for (int64_t row = top; row < bottom; ++row) {
    uint16_t* p = target.pixels + row * target.pitch;
    for (int64_t column = left; column < right; ++column) p[column] ^= 0xFFFF;
  }
}

}  // namespace quillet

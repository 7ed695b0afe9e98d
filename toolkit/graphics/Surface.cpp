/*
 * Draws points, lines, rectangles and copies into 16-bit pixel storage. The drawing primitives add
 * the origin, cut to the clip and hand runs to ApplyRun, which chooses between plain fill, filter
 * and blend; lines and frames are built from PutPixel, HLine and VLine. Copies are cut by ClipCopy
 * instead and use neither origin nor opacity. Storage, logical size and layout are set by separate
 * calls and must agree, because At computes addresses without a bounds check.
 */
#include "toolkit/graphics/Surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "toolkit/graphics/Blend.h"
#include "toolkit/graphics/Filter.h"

namespace quillet {

namespace {

Surface* gCurrentSurface = nullptr;

// Stores n copies of value from p on. Plain element loops are not vectorised
// at the optimisation level used here and run several times slower than
// memset, so the C library's own fills do the bulk: memset when both bytes
// agree, else wmemset of two-pixel words where wchar_t has 32 bits.
void FillPixels(Pixel565* p, size_t n, Pixel565 value) {
  if ((value & 0xFF) == (value >> 8)) {
    std::memset(p, value & 0xFF, n * sizeof(Pixel565));
    return;
  }
  if constexpr (sizeof(wchar_t) == 4) {
    if (n >= 16) {
      // The word fill needs an aligned start, which one single pixel provides. From a misaligned p
      // with n = 17, that pixel leaves 16, or 8 words; from an aligned p, 8 words are followed by
      // the odd pixel p[16].
      if (reinterpret_cast<uintptr_t>(p) % alignof(wchar_t) != 0) {
        *p++ = value;
        --n;
      }
      wchar_t pair = static_cast<wchar_t>((uint32_t{value} << 16) | value);
      std::wmemset(reinterpret_cast<wchar_t*>(p), pair, n / 2);
      if (n % 2) p[n - 1] = value;
      return;
    }
  }
  typedef Pixel565 Block __attribute__((vector_size(16)));
  constexpr size_t kPerBlock = sizeof(Block) / sizeof(Pixel565);
  Block block;
  for (size_t i = 0; i < kPerBlock; ++i) block[i] = value;
  size_t i = 0;
  // memcpy lets p have any pixel alignment. With 8 pixels per block, n = 11 gives one block and
  // three single stores.
  for (; i + kPerBlock <= n; i += kPerBlock) std::memcpy(p + i, &block, sizeof(Block));
  for (; i < n; ++i) p[i] = value;
}

}  // namespace

Surface::Surface() = default;

Surface::~Surface() {
  if (gCurrentSurface == this) gCurrentSurface = nullptr;
}

Surface* Surface::Current() {
  return gCurrentSurface;
}

// Uses the pitch and ignores the layout from SetLayout. GetPixel and SmoothFont::DrawChar address
// pixels through this virtual, so a surface with turned storage has to override it to agree with
// At.
Pixel565* Surface::PixelAddress(int x, int y) {
  return pixels_ + (y * pitch_ + x);
}

void Surface::MakeCurrent() {
  gCurrentSurface = this;
}

void Surface::ResetOrigin() {
  origin_ = Point();
}

void Surface::SetOrigin(const Point& p) {
  origin_ = p;
}

void Surface::ResetClip() {
  clip_.Set(size_);
}

void Surface::SetClip(const Rect& r) {
  clip_ = r;
  // The primitives test only against the clip, so keeping it within the logical size is what keeps
  // their addresses inside the storage.
  clip_.Intersect(Rect(size_));
}

void Surface::Lock() {}

void Surface::Unlock() {}

Color Surface::GetPixel(int x, int y) {
  // Reading outside the storage would be out of bounds; such reads see black.
  if (!pixels_ || !size_.ContainsPoint(Point(x, y))) return Color();
  return Color(*PixelAddress(x, y));
}

void Surface::SetStorage(Pixel565* pixels, int pitch) {
  pixels_ = pixels;
  pitch_ = static_cast<int16_t>(pitch);
  // Goes back to plain rows, so a SetLayout call for turned storage has to come after this one.
  SetLayout(0, 1, pitch_);
}

void Surface::SetLogicalSize(const Size& s) {
  size_ = s;
  clip_.Set(s);
}

// With base 0, xStep 240 and yStep 1, for example, pixel (2, 3) lies at 2 * 240 + 3 = 483, and a
// logical row runs down a storage column.
void Surface::SetLayout(ptrdiff_t base, ptrdiff_t xStep, ptrdiff_t yStep) {
  base_ = base;
  xStep_ = xStep;
  yStep_ = yStep;
}

// Opacity is decided first: the filter takes part only at 255, and any lower value blends the
// plain colour without it.
void Surface::ApplyRun(Pixel565* p, ptrdiff_t step, int n, const Color& c) {
  if (opacity_ == 255) {
    if (!filter_) {
      Pixel565 value = c.Pixel();
      if (step == 1) {
        // The cast would turn a negative n into a huge count, so callers must drop empty runs
        // first, as HLine and VLine do.
        FillPixels(p, static_cast<size_t>(n), value);
      } else {
        for (int i = 0; i < n; ++i, p += step) *p = value;
      }
    } else {
      for (int i = 0; i < n; ++i, p += step) filter_->PaintColor(p, c);
    }
  } else if (opacity_ != 0) {
    for (int i = 0; i < n; ++i, p += step) BlendColor(p, c, opacity_);
  }
}

void Surface::PutPixel(int x, int y) {
  if (!pixels_) return;
  x += origin_.x;
  y += origin_.y;
  if (x < clip_.origin.x || x >= clip_.origin.x + clip_.size.width || y < clip_.origin.y ||
      y >= clip_.origin.y + clip_.size.height)
    return;
  ApplyRun(At(x, y), 1, 1, pen_);
}

void Surface::HLine(int x, int y, int length) {
  if (!pixels_) return;
  y += origin_.y;
  if (y < clip_.origin.y || y >= clip_.origin.y + clip_.size.height) return;
  x += origin_.x;
  int first = std::max<int>(x, clip_.origin.x);
  // last is inclusive. With x = -3, length 10 and a clip from 0 to 99, first is 0 and last is 6,
  // so 7 pixels remain. A length of zero or less puts last before first.
  int last = std::min(x + length, clip_.origin.x + clip_.size.width) - 1;
  if (last < first) return;
  ApplyRun(At(first, y), xStep_, last - first + 1, pen_);
}

void Surface::VLine(int x, int y, int length) {
  if (!pixels_) return;
  x += origin_.x;
  if (x < clip_.origin.x || x >= clip_.origin.x + clip_.size.width) return;
  y += origin_.y;
  int first = std::max<int>(y, clip_.origin.y);
  int last = std::min(y + length, clip_.origin.y + clip_.size.height) - 1;
  if (last < first) return;
  ApplyRun(At(x, first), yStep_, last - first + 1, pen_);
}

// Steps one pixel along the longer axis each time and adds the shorter distance to err; reaching m
// moves one pixel along the other axis. Since t is at most m, one such move per step is enough.
// From (0, 0) to (4, 2), m is 4, t is 2 and err starts at 2, which draws (0, 0), (1, 1), (2, 1)
// and (3, 2).
void Surface::Line(int x1, int y1, int x2, int y2) {
  int dx = std::abs(x2 - x1);
  int dy = std::abs(y2 - y1);
  int sx = x2 < x1 ? -1 : 1;
  int sy = y2 < y1 ? -1 : 1;
  bool yMajor = dx < dy;
  int m = yMajor ? dy : dx;
  int t = yMajor ? dx : dy;
  if (m < 1) return;
  int err = m / 2;
  int x = x1;
  int y = y1;
  for (int i = 0; i < m; ++i) {
    PutPixel(x, y);
    err += t;
    if (err >= m) {
      err -= m;
      if (yMajor)
        x += sx;
      else
        y += sy;
    }
    if (yMajor)
      y += sy;
    else
      x += sx;
  }
}

void Surface::FrameRect(const Rect& r) {
  int x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
  HLine(x, y, w);
  HLine(x, y + h - 1, w);
  // The sides leave out the top and bottom rows, so with width and height of at least 2 no corner
  // is drawn twice, which would show when blending.
  VLine(x, y + 1, h - 2);
  VLine(x + w - 1, y + 1, h - 2);
}

void Surface::FillRect(const Rect& r) {
  if (!pixels_) return;
  Rect area = r + origin_;
  if (!area.Intersect(clip_)) return;
  int w = area.size.width;
  int h = area.size.height;
  Pixel565* row = At(area.origin.x, area.origin.y);
  // A 320 by 240 area with a row step of 320 becomes one run of 76800 pixels. Opacity and filter
  // are checked here because FillPixels only stores the value.
  if (xStep_ == 1 && yStep_ == w && opacity_ == 255 && !filter_) {
    // Whole rows of a contiguous surface: one run over the block.
    FillPixels(row, static_cast<size_t>(w) * h, fill_.Pixel());
    return;
  }
  for (int i = 0; i < h; ++i, row += yStep_) ApplyRun(row, xStep_, w, fill_);
}

void Surface::FrameBorder(const Rect& r, const Margins& m) {
  int x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
  int top = m.Top(), bottom = m.Bottom(), left = m.Left(), right = m.Right();
  for (int i = 0; i < top; ++i) HLine(x, y + i, w);
  for (int i = 0; i < bottom; ++i) HLine(x, y + h - 1 - i, w);
  // The corners belong to the top and bottom bands. If those use up the height, the length is zero
  // or negative and VLine draws nothing.
  for (int i = 0; i < left; ++i) VLine(x + i, y + top, h - top - bottom);
  for (int i = 0; i < right; ++i) VLine(x + w - 1 - i, y + top, h - top - bottom);
}

bool Surface::ClipCopy(const Surface& source, const Rect& r, const Point& p, Rect& src,
                       Point& dst) const {
  src = r;
  if (!src.Intersect(Rect(source.size_))) return false;
  // Shifts the clip into source coordinates. For a 20 by 20 area at (10, 10) copied to (-5, 0)
  // with a clip of 100 by 100 at (0, 0), the shifted clip starts at (15, 10); src becomes 15 by 20
  // from there and dst becomes (0, 0).
  if (!src.Intersect(clip_ + (r.origin - p))) return false;
  dst = p + (src.origin - r.origin);
  return true;
}

void Surface::MoveArea(const Rect& r, const Point& p) {
  if (!pixels_ || filter_) return;
  Rect src;
  Point dst;
  if (!ClipCopy(*this, r, p, src, dst) || dst == src.origin) return;
  int w = src.size.width;
  int h = src.size.height;
  int sx = src.origin.x, sy = src.origin.y;
  if (xStep_ == 1) {
    size_t bytes = static_cast<size_t>(w) * sizeof(Pixel565);
    // Row order protects overlapping areas: moving up copies the top row first, moving down the
    // bottom row first, so each source row is read before it is overwritten. Within one row the
    // spans themselves can overlap, hence memmove.
    if (dst.y < sy) {
      for (int i = 0; i < h; ++i) std::memcpy(At(dst.x, dst.y + i), At(sx, sy + i), bytes);
    } else if (dst.y > sy) {
      for (int i = h - 1; i >= 0; --i) std::memcpy(At(dst.x, dst.y + i), At(sx, sy + i), bytes);
    } else {
      for (int i = 0; i < h; ++i) std::memmove(At(dst.x, dst.y + i), At(sx, sy + i), bytes);
    }
    return;
  }
  // Turned storage: logical rows are not contiguous, so pixels are moved one
  // by one in an order that never reads a pixel already overwritten.
  bool down = dst.y > sy;
  // Column order matters only when the rows coincide; otherwise the row order is enough.
  bool right = dst.y == sy && dst.x > sx;
  for (int j = 0; j < h; ++j) {
    int row = down ? h - 1 - j : j;
    for (int i = 0; i < w; ++i) {
      int col = right ? w - 1 - i : i;
      *At(dst.x + col, dst.y + row) = *At(sx + col, sy + row);
    }
  }
}

void Surface::CopyFrom(Surface& source, const Rect& r, const Point& p) {
  if (&source == this) {
    MoveArea(r, p);
    return;
  }
  if (!pixels_ || !source.pixels_) return;
  Rect src;
  Point dst;
  if (!ClipCopy(source, r, p, src, dst)) return;
  CopyPixels(source, src, dst);
}

void Surface::CopyPixels(const Surface& source, const Rect& src, const Point& dst) {
  int w = src.size.width;
  int h = src.size.height;
  const Pixel565* s = source.At(src.origin.x, src.origin.y);
  Pixel565* d = At(dst.x, dst.y);
  if (!filter_ && xStep_ == 1 && source.xStep_ == 1) {
    size_t bytes = static_cast<size_t>(w) * sizeof(Pixel565);
    // Rows without padding on both sides form one block, so a single memcpy covers them all.
    if (yStep_ == w && source.yStep_ == w) {
      std::memcpy(d, s, bytes * h);
      return;
    }
    for (int i = 0; i < h; ++i, s += source.yStep_, d += yStep_) std::memcpy(d, s, bytes);
    return;
  }
  // Each side advances by its own row and pixel steps, so turned and plain storage can be copied
  // into each other.
  for (int i = 0; i < h; ++i, s += source.yStep_, d += yStep_) {
    const Pixel565* sp = s;
    Pixel565* dp = d;
    if (filter_) {
      for (int k = 0; k < w; ++k, sp += source.xStep_, dp += xStep_)
        *dp = filter_->MappedPixel(*sp);
    } else {
      for (int k = 0; k < w; ++k, sp += source.xStep_, dp += xStep_) *dp = *sp;
    }
  }
}

}  // namespace quillet

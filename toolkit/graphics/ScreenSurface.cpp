#include "toolkit/graphics/ScreenSurface.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "toolkit/graphics/Filter.h"
#include "toolkit/graphics/ScreenListener.h"

namespace quillet {

namespace {

ScreenSurface* gScreen = nullptr;
ScreenListener* gListener = nullptr;

#if defined(__SSE2__)
inline __m128i Load8(const Pixel565* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store8(Pixel565* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Transposes the 8 x 8 pixel block whose rows start at s0 .. s7 and stores
// its column k (pixel k of s0, ..., s7) at line + k*lineStep. Kept free of
// arrays so that the whole block stays in registers.
inline void Transpose8(const Pixel565* s0, const Pixel565* s1, const Pixel565* s2,
                       const Pixel565* s3, const Pixel565* s4, const Pixel565* s5,
                       const Pixel565* s6, const Pixel565* s7, Pixel565* line, ptrdiff_t lineStep) {
  __m128i r0 = Load8(s0), r1 = Load8(s1), r2 = Load8(s2), r3 = Load8(s3);
  __m128i a0 = _mm_unpacklo_epi16(r0, r1), a1 = _mm_unpackhi_epi16(r0, r1);
  __m128i a2 = _mm_unpacklo_epi16(r2, r3), a3 = _mm_unpackhi_epi16(r2, r3);
  __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
  __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
  __m128i r4 = Load8(s4), r5 = Load8(s5), r6 = Load8(s6), r7 = Load8(s7);
  __m128i a4 = _mm_unpacklo_epi16(r4, r5), a5 = _mm_unpackhi_epi16(r4, r5);
  __m128i a6 = _mm_unpacklo_epi16(r6, r7), a7 = _mm_unpackhi_epi16(r6, r7);
  __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
  __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
  Store8(line, _mm_unpacklo_epi64(b0, b4));
  Store8(line + lineStep, _mm_unpackhi_epi64(b0, b4));
  Store8(line + 2 * lineStep, _mm_unpacklo_epi64(b1, b5));
  Store8(line + 3 * lineStep, _mm_unpackhi_epi64(b1, b5));
  Store8(line + 4 * lineStep, _mm_unpacklo_epi64(b2, b6));
  Store8(line + 5 * lineStep, _mm_unpackhi_epi64(b2, b6));
  Store8(line + 6 * lineStep, _mm_unpacklo_epi64(b3, b7));
  Store8(line + 7 * lineStep, _mm_unpackhi_epi64(b3, b7));
}
#endif

// Copies w x h source pixels (rows sourcePitch apart) so that source pixel
// (i, j) lands at d + i*pixelStep + j*rowStep, rowStep being +1 or -1.
void CopyTurned(int rowStep, Pixel565* d, ptrdiff_t pixelStep, const Pixel565* s,
                ptrdiff_t sourcePitch, int w, int h) {
  // Bands of 8 source rows, left to right: the reads run along the rows and
  // each frame-buffer line gets 8 neighbouring pixels (16 bytes) per store.
  int wFull = w & ~7;
  int j = 0;
#if defined(__SSE2__)
  const ptrdiff_t sp = sourcePitch;
  for (; j + 8 <= h; j += 8) {
    const Pixel565* t = s + j * sp;
    for (int i = 0; i < wFull; i += 8, t += 8) {
      // Going backwards along the line, the band's rows are stored last to first.
      if (rowStep > 0)
        Transpose8(t, t + sp, t + 2 * sp, t + 3 * sp, t + 4 * sp, t + 5 * sp, t + 6 * sp,
                   t + 7 * sp, d + i * pixelStep + j, pixelStep);
      else
        Transpose8(t + 7 * sp, t + 6 * sp, t + 5 * sp, t + 4 * sp, t + 3 * sp, t + 2 * sp, t + sp,
                   t, d + i * pixelStep - j - 7, pixelStep);
    }
  }
#endif
  for (; j < h; ++j) {
    const Pixel565* row = s + j * sourcePitch;
    Pixel565* p = d + j * rowStep;
    for (int i = 0; i < wFull; ++i, p += pixelStep) *p = row[i];
  }
  int i = wFull;
  for (; i < w; ++i)
    for (int r = 0; r < h; ++r) d[i * pixelStep + r * rowStep] = s[r * sourcePitch + i];
}

}  // namespace

ScreenSurface::ScreenSurface(int native) : native_(native ? 1 : 0) {
  gScreen = this;
  UpdateLayout();
}

ScreenSurface::~ScreenSurface() {
  if (gScreen == this) gScreen = nullptr;
}

ScreenSurface* ScreenSurface::Screen() {
  return gScreen;
}

void ScreenSurface::SetListener(ScreenListener* listener) {
  gListener = listener;
}

ScreenListener* ScreenSurface::Listener() {
  return gListener;
}

void ScreenSurface::SetFrameBuffer(Pixel565* pixels) {
  pixels_ = pixels;
}

void ScreenSurface::UpdateLayout() {
  int w = size_.width, h = size_.height;
  if (!IsTurned()) {
    pitch_ = static_cast<int16_t>(w);
    SetLayout(0, 1, w);
  } else if (orientation_ == 1) {
    // Logical (x, y) is frame-buffer column y, row w-1-x.
    pitch_ = static_cast<int16_t>(h);
    SetLayout(static_cast<ptrdiff_t>(w - 1) * h, -h, 1);
  } else {
    // Logical (x, y) is frame-buffer column h-1-y, row x.
    pitch_ = static_cast<int16_t>(h);
    SetLayout(h - 1, h, -1);
  }
}

Pixel565* ScreenSurface::PixelAddress(int x, int y) {
  return At(x, y);
}

void ScreenSurface::CopyFrom(Surface& source, const Rect& r, const Point& p) {
  if (!IsTurned() || &source == this || !source.HasContiguousRows()) {
    Surface::CopyFrom(source, r, p);
    return;
  }
  if (!pixels_ || !source.Pixels()) return;
  Rect src;
  Point dst;
  if (!ClipCopy(source, r, p, src, dst)) return;
  int w = src.size.width;
  int h = src.size.height;
  // Each source row becomes part of a frame-buffer column: the destination
  // steps a whole frame-buffer row per pixel, and the next source row starts
  // one pixel over.
  ptrdiff_t pixelStep = orientation_ == 1 ? -pitch_ : pitch_;
  ptrdiff_t rowStep = orientation_ == 1 ? 1 : -1;
  Pixel565* d = At(dst.x, dst.y);
  if (Filter* filter = filter_) {
    for (int j = 0; j < h; ++j, d += rowStep) {
      const Pixel565* s = source.PixelAddress(src.origin.x, src.origin.y + j);
      Pixel565* dp = d;
      for (int i = 0; i < w; ++i, dp += pixelStep) *dp = filter->MappedPixel(s[i]);
    }
    return;
  }
  const Pixel565* s = source.PixelAddress(src.origin.x, src.origin.y);
  CopyTurned(rowStep > 0 ? 1 : -1, d, pixelStep, s, source.Pitch(), w, h);
}

bool ScreenSurface::CanRotate() {
  return size_.width != size_.height;
}

int ScreenSurface::NativeOrientation() {
  return native_;
}

void ScreenSurface::Suspend() {
  suspended_ = true;
}

void ScreenSurface::Resume() {
  suspended_ = false;
}

Point ScreenSurface::ScreenToLogical(const Point& p) {
  if (!IsTurned()) return p;
  if (orientation_ == 1) return Point(size_.width - 1 - p.y, p.x);
  return Point(p.y, size_.height - 1 - p.x);
}

Rect ScreenSurface::ScreenToLogical(const Rect& r) {
  if (!IsTurned()) return r;
  int x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
  if (orientation_ == 1) return Rect(size_.width - h - y, x, h, w);
  return Rect(y, size_.height - w - x, h, w);
}

void ScreenSurface::SetSize(const Size& s) {
  SetLogicalSize(s);
  UpdateLayout();
  if (gListener) gListener->ScreenSizeChanged(s);
}

void ScreenSurface::ApplyOrientationSize() {}

void ScreenSurface::SetOrientation(int o) {
  if ((o != 0 && o != 1) || o == orientation_) return;
  if (o == 1 && !CanRotate()) return;
  orientation_ = static_cast<uint8_t>(o);
  ApplyOrientationSize();
  // A driver that keeps the size still needs the addressing of the new
  // orientation, or the turned layout would run past the frame buffer.
  UpdateLayout();
  if (gListener) gListener->ScreenOrientationChanged();
}

}  // namespace quillet

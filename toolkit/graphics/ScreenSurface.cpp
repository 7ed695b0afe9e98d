#include "toolkit/graphics/ScreenSurface.h"

#include "toolkit/graphics/Filter.h"
#include "toolkit/graphics/ScreenListener.h"

namespace quillet {

namespace {

ScreenSurface* gScreen = nullptr;
ScreenListener* gListener = nullptr;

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
  Filter* filter = filter_;
  for (int j = 0; j < h; ++j, d += rowStep) {
    const Pixel565* s = source.PixelAddress(src.origin.x, src.origin.y + j);
    Pixel565* dp = d;
    if (filter) {
      for (int i = 0; i < w; ++i, dp += pixelStep) *dp = filter->MappedPixel(s[i]);
    } else {
      for (int i = 0; i < w; ++i, dp += pixelStep) *dp = s[i];
    }
  }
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

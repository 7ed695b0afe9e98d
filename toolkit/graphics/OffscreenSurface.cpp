/*
 * Drops storage by resizing to nothing, and presents by having the screen surface copy from this
 * one.
 */
#include "toolkit/graphics/OffscreenSurface.h"

#include "toolkit/graphics/ScreenSurface.h"

namespace quillet {

void OffscreenSurface::Release() {
  Resize(Size(0, 0));
}

void OffscreenSurface::Present(const Rect& r, const Point& p) {
  if (ScreenSurface* screen = ScreenSurface::Screen()) screen->CopyFrom(*this, r, p);
}

}  // namespace quillet

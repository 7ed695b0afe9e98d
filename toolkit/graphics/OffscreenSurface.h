// Base of the surfaces that hold their own pixels (back buffers).
#pragma once

#include "toolkit/graphics/Surface.h"

namespace quillet {

// An off-screen surface: row-major storage, pitch = width.
class OffscreenSurface : public Surface {
 public:
  OffscreenSurface() = default;

  // Drops the storage: Resize to 0 x 0.
  virtual void Release();
  // New logical size (pixels) and clip; the storage is dropped and, when s is
  // not empty, new storage of black pixels is taken. When that fails the size
  // stays s but the pixels are null (nothing is drawn).
  virtual void Resize(const Size& s) = 0;
  // Copies absolute area r of this surface to point p of the screen; nothing without a screen.
  virtual void Present(const Rect& r, const Point& p);
};

}  // namespace quillet

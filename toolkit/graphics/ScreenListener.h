// What the screen tells the window system about changes of its geometry.
#pragma once

#include "toolkit/graphics/Size.h"

namespace quillet {

// Implemented by the desktop and registered with ScreenSurface::SetListener.
class ScreenListener {
 public:
  virtual ~ScreenListener() = default;
  // The screen's logical size is now size (pixels): take it as the desktop's
  // own and lay the windows out again.
  virtual void ScreenSizeChanged(const Size& size) = 0;
  // The screen was turned: invalidate the whole screen and run an update.
  virtual void ScreenOrientationChanged() = 0;
};

}  // namespace quillet

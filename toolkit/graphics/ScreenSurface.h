// The display's frame buffer as a surface that can be turned by 90 degrees.
#pragma once

#include <cstdint>

#include "toolkit/graphics/Surface.h"

namespace quillet {

class ScreenListener;

// There is one screen; constructing it registers it as Screen(). The display
// driver derives from it, sets the storage (SetStorage) in Lock and the logical
// size in ApplyOrientationSize. When the orientation differs from the native
// one, logical pixel (x, y) lives at a turned place of the frame buffer.
class ScreenSurface : public Surface {
 public:
  // native: the frame buffer's own orientation (0 portrait, 1 landscape).
  // The logical orientation starts at 0.
  explicit ScreenSurface(int native = 0);
  // Clears the Screen() registration if it points here.
  ~ScreenSurface() override;

  // Frame-buffer address of logical pixel (x, y), turned as the orientation asks.
  Pixel565* PixelAddress(int x, int y) override;
  // As Surface::CopyFrom, writing each source row along a frame-buffer column
  // when the screen is turned.
  void CopyFrom(Surface& source, const Rect& r, const Point& p) override;

  // True when width != height (a square screen cannot turn).
  virtual bool CanRotate();
  // The frame buffer's own orientation, 0 or 1.
  virtual int NativeOrientation();
  // The display is handed back to the system; painting is skipped meanwhile.
  virtual void Suspend();
  // The display is ours again.
  virtual void Resume();
  // Logical point of a device point (device pixels, frame-buffer axes).
  virtual Point ScreenToLogical(const Point& p);
  // Logical rectangle of a device rectangle (width and height exchanged when turned).
  virtual Rect ScreenToLogical(const Rect& r);
  // Sets the logical size (pixels), resets the clip, recomputes the pitch for
  // the current orientation and tells the listener.
  virtual void SetSize(const Size& s);
  // Sets the logical size for the current orientation. Base: nothing.
  virtual void ApplyOrientationSize();

  int Orientation() const { return orientation_; }
  // Turns the screen to o (0 or 1); ignored when o is current, invalid, or is
  // 1 and the screen cannot rotate. Tells the listener to repaint everything.
  void SetOrientation(int o);
  bool IsSuspended() const { return suspended_; }
  // True when logical rows are frame-buffer columns.
  bool IsTurned() const { return orientation_ != native_; }

  // The one screen, or null.
  static ScreenSurface* Screen();
  // The object told about size and orientation changes (not owned), or null.
  // Process-wide so that the desktop may register before or after the screen exists.
  static void SetListener(ScreenListener* listener);
  static ScreenListener* Listener();

 protected:
  // Sets the frame buffer's address (null while not locked); the pitch follows the size.
  void SetFrameBuffer(Pixel565* pixels);

 private:
  // Pitch and layout for the current size and orientation.
  void UpdateLayout();

  uint8_t orientation_ = 0;
  uint8_t native_;
  bool suspended_ = false;
};

}  // namespace quillet

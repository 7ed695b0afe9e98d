/*
 * Puts the toolkit's screen surface over the host's borrowed frame buffer. The outermost Lock
 * fetches the pixel address and the matching Unlock shows the picture and drops the address, so
 * drawing belongs between the two. The upright size is the base from which turning derives the
 * logical size. A resize replaces that base, and is refused under a lock because it would
 * invalidate the address in use.
 */
#include "host/FrameBufferSurface.h"

#include "host/FrameBuffer.h"

namespace quillet {

FrameBufferSurface::FrameBufferSurface(FrameBuffer* frame_buffer, int native, std::int16_t offset)
    : ScreenSurface(native), frame_buffer_(frame_buffer), buffer_offset_(offset) {
  const DisplayProperties p = frame_buffer_->Properties();
  const auto w = static_cast<std::int16_t>(p.width);
  const auto h = static_cast<std::int16_t>(p.height);
  // A landscape buffer of 320 x 240 with native 1 gives an upright size of 240 x 320.
  upright_ = native ? Size(h, w) : Size(w, h);
  SetSize(upright_);
}

FrameBufferSurface::~FrameBufferSurface() {
  Suspend();
  // A surface destroyed inside a paint must not leave the frame buffer open.
  if (lock_nesting_ > 0) frame_buffer_->EndDraw();
}

void FrameBufferSurface::Lock() {
  if (lock_nesting_++ != 0) return;
  // The offset counts 16-bit pixels, not bytes: -320 moves the address back 640 bytes.
  SetFrameBuffer(frame_buffer_->BeginDraw() + buffer_offset_);
}

void FrameBufferSurface::Unlock() {
  // Without this test the unsigned count would wrap from 0 to 255, and the next Lock would fetch
  // no address.
  if (lock_nesting_ == 0) return;
  if (--lock_nesting_ != 0) return;
  frame_buffer_->EndDraw();
  SetFrameBuffer(nullptr);
}

void FrameBufferSurface::Suspend() {
  ScreenSurface::Suspend();
  frame_buffer_->Suspend();
}

void FrameBufferSurface::Resume() {
  ScreenSurface::Resume();
  frame_buffer_->Resume();
}

Point FrameBufferSurface::ScreenToLogical(const Point& p) {
  // A scale below 1 counts as 1, which keeps the division defined. At scale 2, stylus point (100,
  // 60) becomes (50, 30) before the base class turns it.
  const int scale = frame_buffer_->Scale() > 0 ? frame_buffer_->Scale() : 1;
  return ScreenSurface::ScreenToLogical(Point(p.x / scale, p.y / scale));
}

void FrameBufferSurface::ApplyOrientationSize() {
  frame_buffer_->SetTurned(Orientation() == 1);
  SetSize(Orientation() == 1 ? Size(upright_.height, upright_.width) : upright_);
}

bool FrameBufferSurface::ResizeScreen(const Size& seen) {
  // Painting holds the frame buffer's address until the outermost Unlock.
  if (lock_nesting_ > 0) return false;
  auto inside = [](int side) { return side >= kMinPanelSide && side <= kMaxPanelSide; };
  if (!inside(seen.width) || !inside(seen.height)) return false;
  const bool turned = Orientation() == 1;
  const Size upright = turned ? Size(seen.height, seen.width) : seen;
  // The panel keeps its own axes: a landscape frame buffer is the upright
  // screen lying on its side.
  const bool landscape_buffer = NativeOrientation() == 1;
  // Example: a turned screen seen as 480 x 320 is 320 x 480 upright, and a landscape buffer for it
  // is 480 x 320 again.
  const int panel_width = landscape_buffer ? upright.height : upright.width;
  const int panel_height = landscape_buffer ? upright.width : upright.height;
  if (upright == upright_ &&
      frame_buffer_->Properties().width == static_cast<std::uint32_t>(panel_width) &&
      frame_buffer_->Properties().height == static_cast<std::uint32_t>(panel_height)) {
    return true;
  }
  // The buffer changes first, so a refusal leaves upright_ and the logical size describing the old
  // one.
  if (!frame_buffer_->Resize(panel_width, panel_height)) return false;
  upright_ = upright;
  SetSize(seen);
  return true;
}

}  // namespace quillet

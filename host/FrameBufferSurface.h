#pragma once

#include <cstdint>

#include "toolkit/graphics/ScreenSurface.h"

namespace quillet {

class FrameBuffer;

// The screen surface over the host's frame buffer: Lock/Unlock nest and only
// the outermost pair begins and ends frame-buffer access; stylus points are
// divided by the frame buffer's scale and turned into logical coordinates.
class FrameBufferSurface : public ScreenSurface {
 public:
  // `frame_buffer` is borrowed and must outlive the surface. `native`: 1 for
  // a landscape frame buffer; `offset`: pixels added to the address the frame
  // buffer hands out. Starts unlocked, upright, with the frame buffer's size
  // (its sides exchanged for a landscape frame buffer): 240 x 320 on the
  // handheld's panel.
  FrameBufferSurface(FrameBuffer* frame_buffer, int native, std::int16_t offset);
  // Suspends the display first.
  ~FrameBufferSurface() override;

  // Outermost call: begins frame-buffer access; pixels valid until Unlock.
  void Lock() override;
  // Outermost call: ends frame-buffer access (the picture is shown) and
  // clears the pixel address. An Unlock without Lock is ignored.
  void Unlock() override;
  void Suspend() override;
  void Resume() override;
  // Stylus position in screen pixels (frame-buffer pixels times the scale)
  // to logical pixels.
  Point ScreenToLogical(const Point& p) override;
  using ScreenSurface::ScreenToLogical;
  // The upright size with its sides exchanged when turned (320 x 240 on the
  // handheld's panel); a window turns with it.
  void ApplyOrientationSize() override;

  // The screen takes the logical size `seen` (pixels as the user sees them,
  // turned or not): the frame buffer is reallocated for it and the screen
  // listener told. Refused (false, nothing changed) while the surface is
  // locked, for sides outside kMinPanelSide .. kMaxPanelSide, or when the
  // frame buffer refuses the size.
  bool ResizeScreen(const Size& seen);
  // The logical size when not turned.
  const Size& UprightSize() const { return upright_; }

  std::uint8_t LockNesting() const { return lock_nesting_; }
  std::int16_t BufferOffset() const { return buffer_offset_; }

 private:
  FrameBuffer* frame_buffer_;
  std::uint8_t lock_nesting_ = 0;
  std::int16_t buffer_offset_;
  Size upright_;
};

}  // namespace quillet

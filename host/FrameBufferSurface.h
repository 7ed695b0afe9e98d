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
  // buffer hands out. Starts unlocked with the logical size 240 x 320.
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
  // 320 x 240 when turned, 240 x 320 otherwise; a window turns with it.
  void ApplyOrientationSize() override;

  std::uint8_t LockNesting() const { return lock_nesting_; }
  std::int16_t BufferOffset() const { return buffer_offset_; }

 private:
  FrameBuffer* frame_buffer_;
  std::uint8_t lock_nesting_ = 0;
  std::int16_t buffer_offset_;
};

}  // namespace quillet

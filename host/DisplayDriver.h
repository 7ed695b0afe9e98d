#pragma once

#include <cstdint>

#include "host/FrameBuffer.h"
#include "toolkit/graphics/GraphicsRegistry.h"

namespace quillet {

class FrameBufferSurface;

// Opens the display: reads the frame buffer's properties once and creates
// the one screen surface over it. It is also the process's GraphicsRegistry.
// One per process (Instance()).
class DisplayDriver : public GraphicsRegistry {
 public:
  // `frame_buffer` is borrowed and must outlive the driver. When its depth
  // is not 16 bits no surface is made and Ok() is false.
  explicit DisplayDriver(FrameBuffer* frame_buffer);
  // Deletes the screen surface and clears Instance().
  ~DisplayDriver() override;
  DisplayDriver(const DisplayDriver&) = delete;
  DisplayDriver& operator=(const DisplayDriver&) = delete;

  // The driver while it lives, else null.
  static DisplayDriver* Instance();

  // True when the screen surface exists.
  bool Ok() const { return surface_ != nullptr; }
  // The screen surface (owned by the driver), or null.
  FrameBufferSurface* Surface() const { return surface_; }
  // True on a screen of twice the frame buffer's resolution.
  bool VgaScreen() const { return vga_screen_; }
  // The frame buffer's properties as they are now (its size follows resizes).
  DisplayProperties Properties() const { return frame_buffer_->Properties(); }

 private:
  FrameBuffer* frame_buffer_;
  bool vga_screen_ = false;
  DisplayProperties properties_;
  FrameBufferSurface* surface_ = nullptr;
};

}  // namespace quillet

#include "host/DisplayDriver.h"

#include "host/FrameBufferSurface.h"

namespace quillet {

namespace {
DisplayDriver* gDisplayDriver = nullptr;
}

DisplayDriver::DisplayDriver(FrameBuffer* frame_buffer)
    : GraphicsRegistry(), frame_buffer_(frame_buffer) {
  gDisplayDriver = this;
  const std::uint32_t screen_width = frame_buffer_->Properties().width * frame_buffer_->Scale();
  vga_screen_ = screen_width == 480 || screen_width == 640;
  properties_ = frame_buffer_->Properties();
  if (properties_.bits_per_pixel != 16) return;
  const bool landscape = (properties_.format & DisplayProperties::kLandscape) != 0;
  // A landscape frame buffer presented as portrait with a negative row step
  // hands out the address of its last column; move back to pixel (0, 0).
  std::int16_t offset = 0;
  if (landscape && properties_.y_pitch == -2) offset = vga_screen_ ? -640 : -320;
  surface_ = new FrameBufferSurface(frame_buffer_, landscape ? 1 : 0, offset);
}

DisplayDriver::~DisplayDriver() {
  delete surface_;
  surface_ = nullptr;
  if (gDisplayDriver == this) gDisplayDriver = nullptr;
}

DisplayDriver* DisplayDriver::Instance() {
  return gDisplayDriver;
}

}  // namespace quillet

#include "host/FrameBufferSurface.h"

#include "host/FrameBuffer.h"

namespace quillet {

FrameBufferSurface::FrameBufferSurface(FrameBuffer* frame_buffer, int native, std::int16_t offset)
    : ScreenSurface(native), frame_buffer_(frame_buffer), buffer_offset_(offset) {
  SetSize(Size(240, 320));
}

FrameBufferSurface::~FrameBufferSurface() {
  Suspend();
  // A surface destroyed inside a paint must not leave the frame buffer open.
  if (lock_nesting_ > 0) frame_buffer_->EndDraw();
}

void FrameBufferSurface::Lock() {
  if (lock_nesting_++ != 0) return;
  SetFrameBuffer(frame_buffer_->BeginDraw() + buffer_offset_);
}

void FrameBufferSurface::Unlock() {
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
  const int scale = frame_buffer_->Scale() > 0 ? frame_buffer_->Scale() : 1;
  return ScreenSurface::ScreenToLogical(Point(p.x / scale, p.y / scale));
}

void FrameBufferSurface::ApplyOrientationSize() {
  frame_buffer_->SetTurned(Orientation() == 1);
  SetSize(Orientation() == 1 ? Size(320, 240) : Size(240, 320));
}

}  // namespace quillet

// Where the desktop's event loop takes its input from.
#pragma once

#include "toolkit/windows/InputEvent.h"

namespace quillet {

// The platform's event source: waits for the next input event (a tick at
// the latest). The host application provides it (EventSourceOf adapts it
// without the window system depending on the host); tests script their own.
class EventSource {
 public:
  virtual ~EventSource() = default;
  virtual InputEvent WaitEvent() = 0;
};

// Adapts any object with an `InputEvent WaitEvent()` (the host application).
template <typename Host>
class EventSourceOf : public EventSource {
 public:
  explicit EventSourceOf(Host& host) : host_(host) {}
  InputEvent WaitEvent() override { return host_.WaitEvent(); }

 private:
  Host& host_;
};

}  // namespace quillet

#pragma once

#include <cstdint>

#include "host/FrameBuffer.h"

namespace quillet {

class WaveDevice;

// A platform notification, before the host application turns it into a
// toolkit input event. Coordinates are screen pixels of the portrait panel
// (times the frame buffer's scale for stylus points; frame-buffer pixels for
// paint rectangles).
struct HostMessage {
  enum class Kind : std::uint8_t {
    kNone,
    kPaint,       // x, y, width, height: area to repaint
    kSoundDone,   // sound: a wave buffer came back from the device
    kActivate,    // the window came back (restored)
    kDeactivate,  // the window went away (minimised)
    kClose,       // the window was closed or the session ends
    kKeyDown,     // code: virtual key code; repeat: auto-repeat of a held key
    kKeyUp,       // code: virtual key code
    kChar,        // code: character
    kTimer,       // the 10 ms system timer
    kStylusDown,  // x, y
    kStylusMove,  // x, y
    kStylusUp,    // x, y
    kResize,      // width, height: the user gave the window a new size, in
                  // logical pixels as seen (already divided by the scale)
    kOther,       // anything else; ignored
  };

  Kind kind = Kind::kNone;
  bool repeat = false;
  std::int32_t code = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint32_t sound_player = 0;  // kSoundDone: the player's serial number
  void* sound_buffer = nullptr;    // kSoundDone: the buffer (checked before use)
};

// A paint message for a whole panel of width x height pixels from (0, 0).
inline HostMessage WholePanelPaint(int width, int height) {
  HostMessage m;
  m.kind = HostMessage::Kind::kPaint;
  m.width = width;
  m.height = height;
  return m;
}

// The narrow platform driver under the host application: one window, its
// message queue and timer, the clock, the frame buffer and the wave output.
// Implemented by the SDL backend and by the headless backend.
class HostBackend {
 public:
  virtual ~HostBackend() = default;

  // Creates the window titled `title`. False when the program must not run:
  // another instance runs (it was asked to come forward) or the window could
  // not be made; ExitStatus then tells the process what to return.
  virtual bool Open(const char* title) = 0;
  // Destroys the window; safe to call twice.
  virtual void Close() = 0;
  // Starts / stops the periodic timer message, period in milliseconds.
  virtual void StartTimer(std::uint32_t period_ms) = 0;
  virtual void StopTimer() = 0;
  // Takes the next message into `out`. With `wait` it blocks until one
  // exists (a timer message at the latest) and always returns true; without
  // it returns false at once when the queue is empty.
  virtual bool NextMessage(HostMessage* out, bool wait) = 0;
  // Milliseconds of the backend's clock (wraps after 49 days).
  virtual std::uint32_t TickCount() = 0;
  // Lets `ms` milliseconds pass.
  virtual void Sleep(std::uint32_t ms) = 0;
  // True while the window is shown (not minimised).
  virtual bool IsForeground() = 0;
  // Minimises the window.
  virtual void Minimize() = 0;
  // Marks the whole window for repainting: a paint message of the whole
  // frame buffer follows.
  virtual void InvalidateAll() = 0;
  // The frame buffer, owned by the backend; null before Open succeeded.
  virtual FrameBuffer* Display() = 0;
  // The wave output, owned by the backend; never null after Open.
  virtual WaveDevice* Sound() = 0;
  // Main battery charge in percent, 255 when unknown.
  virtual int BatteryPercent() = 0;
  // Keeps the screen from blanking while the program works without input.
  virtual void KeepAwake() = 0;
  // Exit status for the process: 0 normally, 2 after a bad script, 1 after
  // another failure of the backend.
  virtual int ExitStatus() const = 0;
};

}  // namespace quillet

#pragma once

#include <cstdint>

#include "toolkit/graphics/Point.h"
#include "toolkit/graphics/Rect.h"

namespace quillet {

// The kinds of input the host delivers to the desktop's event loop.
enum class InputEventKind : std::uint8_t {
  kKeyDown,     // key code
  kKeyUp,       // key code
  kKeyChar,     // character code (one byte)
  kStylusDown,  // point, logical screen pixels
  kStylusUp,    // point, logical screen pixels
  kStylusMove,  // point, logical screen pixels
  kTick,        // elapsed milliseconds and nominal interval (10 ms)
  kRepaint,     // rectangle, logical screen pixels
  kQuit,        // nothing
};

// Virtual key codes of the arrow keys.
inline constexpr int kKeyLeft = 37;
inline constexpr int kKeyUp = 38;
inline constexpr int kKeyRight = 39;
inline constexpr int kKeyDown = 40;

// One toolkit input event: a small value, copied freely; fields that the
// kind does not carry stay 0.
struct InputEvent {
  InputEventKind kind = InputEventKind::kQuit;
  std::int32_t code = 0;  // key code or character code
  std::int16_t x = 0;     // stylus point or repaint origin, logical pixels
  std::int16_t y = 0;
  std::int16_t width = 0;  // repaint size, logical pixels
  std::int16_t height = 0;
  std::uint32_t elapsed = 0;  // tick: milliseconds since the previous tick
  std::uint32_t nominal = 0;  // tick: nominal interval in milliseconds

  // Key down/up events built while the screen is turned rotate the arrow
  // keys a quarter turn (left -> up -> right -> down -> left); other codes
  // pass unchanged.
  static constexpr std::int32_t TurnArrowKey(std::int32_t code) {
    switch (code) {
      case kKeyLeft:
        return kKeyUp;
      case kKeyUp:
        return kKeyRight;
      case kKeyRight:
        return kKeyDown;
      case kKeyDown:
        return kKeyLeft;
      default:
        return code;
    }
  }

  // Key down with a virtual key code; `turned` applies TurnArrowKey.
  static constexpr InputEvent KeyDown(std::int32_t code, bool turned = false) {
    return Make(InputEventKind::kKeyDown, turned ? TurnArrowKey(code) : code);
  }
  // Key up with a virtual key code; `turned` applies TurnArrowKey.
  static constexpr InputEvent KeyUp(std::int32_t code, bool turned = false) {
    return Make(InputEventKind::kKeyUp, turned ? TurnArrowKey(code) : code);
  }
  // Character event; only the low byte of `character` is kept.
  static constexpr InputEvent KeyChar(std::int32_t character) {
    return Make(InputEventKind::kKeyChar, character & 0xFF);
  }
  // Stylus events at a point in logical screen pixels.
  static constexpr InputEvent StylusDown(std::int16_t px, std::int16_t py) {
    return MakePoint(InputEventKind::kStylusDown, px, py);
  }
  static constexpr InputEvent StylusUp(std::int16_t px, std::int16_t py) {
    return MakePoint(InputEventKind::kStylusUp, px, py);
  }
  static constexpr InputEvent StylusMove(std::int16_t px, std::int16_t py) {
    return MakePoint(InputEventKind::kStylusMove, px, py);
  }
  // Tick: `elapsed_ms` since the previous tick, `nominal_ms` the timer period.
  static constexpr InputEvent Tick(std::uint32_t elapsed_ms, std::uint32_t nominal_ms = 10) {
    InputEvent e = Make(InputEventKind::kTick, 0);
    e.elapsed = elapsed_ms;
    e.nominal = nominal_ms;
    return e;
  }
  // Repaint of a rectangle in logical screen pixels.
  static constexpr InputEvent Repaint(std::int16_t rx, std::int16_t ry, std::int16_t w,
                                      std::int16_t h) {
    InputEvent e = MakePoint(InputEventKind::kRepaint, rx, ry);
    e.width = w;
    e.height = h;
    return e;
  }
  static constexpr InputEvent Quit() { return Make(InputEventKind::kQuit, 0); }

  // The stylus point, logical screen pixels.
  Point Position() const { return Point(x, y); }
  // The repaint rectangle, logical screen pixels.
  Rect Area() const { return Rect(x, y, width, height); }

  friend constexpr bool operator==(const InputEvent&, const InputEvent&) = default;

 private:
  static constexpr InputEvent Make(InputEventKind k, std::int32_t c) {
    InputEvent e;
    e.kind = k;
    e.code = c;
    return e;
  }
  static constexpr InputEvent MakePoint(InputEventKind k, std::int16_t px, std::int16_t py) {
    InputEvent e = Make(k, 0);
    e.x = px;
    e.y = py;
    return e;
  }
};

// Short lower-case name of a kind ("key down", "tick", ...) for traces and
// test output; never null.
constexpr const char* InputEventKindName(InputEventKind kind) {
  switch (kind) {
    case InputEventKind::kKeyDown:
      return "key down";
    case InputEventKind::kKeyUp:
      return "key up";
    case InputEventKind::kKeyChar:
      return "char";
    case InputEventKind::kStylusDown:
      return "stylus down";
    case InputEventKind::kStylusUp:
      return "stylus up";
    case InputEventKind::kStylusMove:
      return "stylus move";
    case InputEventKind::kTick:
      return "tick";
    case InputEventKind::kRepaint:
      return "repaint";
    case InputEventKind::kQuit:
      return "quit";
  }
  return "?";
}

}  // namespace quillet

#pragma once

#include <cstdint>

namespace quillet {

// What the display reports about its frame buffer, read once when the
// display driver starts.
struct DisplayProperties {
  static constexpr std::uint32_t kLandscape = 8;  // format flag: frame buffer is landscape

  std::uint32_t width = 0;   // frame-buffer pixels
  std::uint32_t height = 0;  // frame-buffer pixels
  std::int32_t x_pitch = 0;  // bytes between horizontally adjacent pixels
  std::int32_t y_pitch = 0;  // bytes between vertically adjacent pixels (signed)
  std::uint32_t bits_per_pixel = 0;
  std::uint32_t format = 0;  // format flags (kLandscape)
};

// The handheld's panel that both backends model by default, in frame-buffer
// pixels: portrait, 240 wide and 320 high.
inline constexpr int kPanelWidth = 240;
inline constexpr int kPanelHeight = 320;
// Sides a panel may have on a desktop or another device, in pixels.
inline constexpr int kMinPanelSide = 240;
inline constexpr int kMaxPanelSide = 2048;

// A panel's frame buffer as a backend reports it: width x height RGB565
// pixels, rows packed top to bottom, not landscape.
constexpr DisplayProperties PanelProperties(int width = kPanelWidth, int height = kPanelHeight) {
  DisplayProperties p;
  p.width = static_cast<std::uint32_t>(width);
  p.height = static_cast<std::uint32_t>(height);
  p.x_pitch = 2;
  p.y_pitch = width * 2;
  p.bits_per_pixel = 16;
  p.format = 0;
  return p;
}

// Direct access to the display's 16-bit RGB565 frame buffer. Owned by the
// host backend; the display driver borrows it.
class FrameBuffer {
 public:
  virtual ~FrameBuffer() = default;

  // Properties of the frame buffer; change only through Resize.
  virtual DisplayProperties Properties() const = 0;
  // Screen pixels per frame-buffer pixel (1, or the window's --scale): the
  // stylus arrives in screen pixels and is divided by it.
  virtual int Scale() const = 0;
  // Begins drawing: the address of frame-buffer pixel (0, 0), valid until
  // EndDraw. Never null: a backend that cannot reach its buffer hands out a
  // scratch area so that drawing is lost rather than wild.
  virtual std::uint16_t* BeginDraw() = 0;
  // Ends drawing and shows what was drawn.
  virtual void EndDraw() = 0;
  // Hands the display back to the system / takes it again (minimised window).
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // The logical screen turned (true) or went back to portrait (false); a
  // window on a desktop monitor turns with it.
  virtual void SetTurned(bool turned) = 0;
  // Reallocates the frame buffer as width x height panel pixels (both within
  // kMinPanelSide .. kMaxPanelSide), black. Never called between BeginDraw
  // and EndDraw: the address BeginDraw gave is invalid afterwards. False
  // (nothing changed) when the size is refused or memory fails. A frame
  // buffer of one fixed size refuses every other size.
  virtual bool Resize(int width, int height) {
    return static_cast<std::uint32_t>(width) == Properties().width &&
           static_cast<std::uint32_t>(height) == Properties().height;
  }
};

}  // namespace quillet

// What the Reader needs from the form that shows its pages: the page area, the two scroll
// bars, repaints and the few controls that mirror the Reader's state.
#pragma once

#include <cstdint>
#include <vector>

namespace quillet {

enum class ScrollAxis { kHorizontal, kVertical };

// A scroll bar's values in pixels: the position runs from 0 to range - page.
struct ScrollBarState {
  int32_t position = 0;
  int32_t range = 1;  // content size
  int32_t page = 1;   // visible part
};

// Implemented by the main form; tests use a recording fake. Every call is made on the
// desktop thread from inside a Reader operation; none may call back into the Reader.
class ReaderView {
 public:
  virtual ~ReaderView() = default;

  // Size of the page area in screen pixels.
  virtual int32_t PageAreaWidth() const = 0;
  virtual int32_t PageAreaHeight() const = 0;
  // Recomputes the page area from the screen, the panels and the bars that are needed.
  virtual void UpdatePageArea() = 0;
  // Sizes the bars to the Reader's content size (Reader::ContentWidth / ContentHeight) and
  // settles the page area, keeping each position within its new range.
  virtual void UpdateScrollBars() = 0;
  // Invalidates the page area.
  virtual void Repaint() = 0;
  // Invalidates the part of the page area that shows these content pixels (rows from the
  // top of the content, at the bars' positions).
  virtual void RepaintContent(int32_t x, int32_t y, int32_t width, int32_t height) = 0;

  virtual ScrollBarState ScrollBar(ScrollAxis axis) const = 0;
  // Moves a bar; the position is clamped to 0 .. range - page.
  virtual void SetScrollPosition(ScrollAxis axis, int32_t position) = 0;
  // Both bars to range 1, page 1 (which brings them to their start).
  virtual void ResetScrollBars() = 0;

  // True while pages are shown in colour (their colour buffers are wanted).
  virtual bool IsColourMode() const = 0;
  // Back to gray mode without fetching anything (every open does this).
  virtual void ForceGrayMode() = 0;
  // The "Reflow" command: whether it can be used, and its pressed look without acting.
  virtual void EnableReflowCommand(bool enabled) = 0;
  virtual void ShowReflowPressed(bool pressed) = 0;
  // Replaces the entries of the resolution list (dots per inch, in order) and selects entry
  // `selected` (-1: none) without reporting the selection as a user's choice.
  virtual void ShowScaleList(const std::vector<int32_t>& dpis, int32_t selected) = 0;
};

}  // namespace quillet

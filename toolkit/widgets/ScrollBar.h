// A skinned scroll bar: two repeating arrow buttons, a track and a thumb.
#pragma once

#include <cstdint>

#include "toolkit/windows/Frame.h"
#include "toolkit/windows/Look.h"

namespace quillet {

class Button;
class FileBitmap;
class ScrollFrame;

// The bitmaps of one orientation of a scroll bar look (borrowed, each may be null).
struct ScrollBarBitmaps {
  FileBitmap* dec_button = nullptr;
  FileBitmap* inc_button = nullptr;
  FileBitmap* pane = nullptr;
  FileBitmap* slider = nullptr;
};

// Keeps an integer range, page and position (0 <= position <= range - page)
// and fires its default event at every position change. Horizontal when
// docked top or bottom (and for alignments that dock nowhere), vertical when
// docked left or right. Services "DecPosition" and "IncPosition" step the
// position; the arrow buttons are connected to them.
class ScrollBar : public Frame {
 public:
  ScrollBar(Frame* parent, Align align);
  // Placement: the alignment (value 0).
  ScrollBar(Frame* parent, const DescriptionNode& node);
  // Leaves its scroll frame.
  ~ScrollBar() override;

  void SetPlacement(const DescriptionNode& node) override;
  // Adds "Step", "AutoShow", "ScrollFrame" (a sibling's name).
  bool SetProperty(const DescriptionNode& node) override;
  // Takes the button size and bitmaps from the look and makes new arrow buttons.
  void LookChanged() override;
  void Resized() override;
  // On the track: before the thumb one page back, after it one page forward,
  // on it the thumb is grabbed. Not handled without a movable thumb.
  bool StylusDown(const InputEvent& event) override;
  bool StylusUp(const InputEvent& event) override;
  bool StylusMove(const InputEvent& event) override;

  // Negative values count as 0; nothing when both are unchanged.
  void SetRangePage(int range, int page);
  void SetRange(int range) { SetRangePage(range, page_); }
  void SetPage(int page) { SetRangePage(range_, page); }
  void SetStep(int step) { step_ = static_cast<int16_t>(step); }
  // Clamped to [0, range - page]; fires the default event when it changed.
  void SetPosition(int position);
  void DecPosition() { SetPosition(bar_position_ - step_); }
  void IncPosition() { SetPosition(bar_position_ + step_); }
  void ScrollToStart() { SetPosition(0); }
  void ScrollToEnd() { SetPosition(range_ - page_); }
  bool AtStart() const { return bar_position_ == 0; }
  bool AtEnd() const { return range_ < page_ || bar_position_ == range_ - page_; }
  void SetAutoShow(bool auto_show) { auto_show_ = auto_show; }

  bool Vertical() const { return vertical_; }
  int Range() const { return range_; }
  int Page() const { return page_; }
  int Position() const { return bar_position_; }
  int Step() const { return step_; }
  bool AutoShow() const { return auto_show_; }
  int ButtonSize() const { return button_size_; }
  int TrackLength() const { return track_length_; }
  int ThumbLength() const { return thumb_length_; }
  // Pixels from the bar's start edge (the track starts at ButtonSize()).
  int ThumbOffset() const { return thumb_offset_; }
  bool Dragging() const { return dragging_; }
  // Owned children, remade at every look change; null before the first look.
  Button* DecButton() const { return dec_button_; }
  Button* IncButton() const { return inc_button_; }
  const ScrollBarBitmaps& Bitmaps() const { return bitmaps_; }
  ScrollFrame* AttachedFrame() const { return frame_; }
  // Set by ScrollFrame::SetScrollBar.
  void SetAttachedFrame(ScrollFrame* frame) { frame_ = frame; }

 private:
  void Initialise();
  // Thumb length and offset from range, page and position; repaints.
  void RecomputeThumb();
  // Arrow buttons enabled, thumb or position brought in line, shown or
  // hidden as the page fits; nothing without a look.
  void UpdateState();
  // True when there is a thumb that does not fill the track.
  bool ThumbMovable() const;
  int Along(const Point& local) const { return vertical_ ? local.y : local.x; }

  bool vertical_ = false;
  int16_t button_size_ = 0;
  int16_t track_length_ = 0;
  int16_t thumb_length_ = 0;
  int16_t thumb_offset_ = 0;
  int16_t grab_offset_ = 0;
  bool dragging_ = false;
  int16_t range_ = 100;
  int16_t page_ = 10;
  int16_t bar_position_ = 0;
  int16_t step_ = 1;
  ScrollBarBitmaps bitmaps_;
  Button* dec_button_ = nullptr;
  Button* inc_button_ = nullptr;
  bool auto_show_ = true;
  ScrollFrame* frame_ = nullptr;
};

// Look class "ScrollBar": `Size` (button size and thickness), `Side` (end
// caps of the slider bitmap) and the bitmaps of each orientation
// ("Horizontal" and "Vertical" entries with "DecButton", "IncButton", "Pane"
// and "Slider" children naming bitmaps).
class ScrollBarLook : public Look {
 public:
  using Look::Look;
  ScrollBarLook(const ScrollBarLook& other) = default;

  bool SetProperty(const DescriptionNode& entry) override;
  // The pane tiled over the bar, then the slider in three parts over the thumb.
  void Paint(Window& window) override;

  int Size() const { return size_; }
  int Side() const { return side_; }
  const ScrollBarBitmaps& Horizontal() const { return horizontal_; }
  const ScrollBarBitmaps& Vertical() const { return vertical_; }

 private:
  int16_t size_ = 15;
  int16_t side_ = 10;
  ScrollBarBitmaps horizontal_;
  ScrollBarBitmaps vertical_;
};

}  // namespace quillet

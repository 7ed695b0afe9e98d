// A container whose children are moved by a scroll offset kept in step with
// a scroll bar.
#pragma once

#include <cstdint>

#include "toolkit/windows/Frame.h"

namespace quillet {

class ScrollBar;

enum class ScrollType : int32_t { kHorizontal = 0, kVertical = 1 };

// The content is the children docked at the start edge (alTop, or alLeft for
// horizontal frames) and the spaces docked there. One scroll-bar unit is
// `step` pixels. Services: "ScrollBack", "ScrollForward" (the bar's
// DecPosition and IncPosition), "SyncScroll" (content to the bar's
// position), "UpdateScrollBar" (the bar from the content). The frame's own
// "Scroll" and "ClientChange" events run UpdateScrollBar.
class ScrollFrame : public Frame {
 public:
  // alClient.
  explicit ScrollFrame(Frame* parent);
  ScrollFrame(Frame* parent, int x, int y, int width, int height);
  ScrollFrame(Frame* parent, const DescriptionNode& node);
  // Leaves its scroll bar.
  ~ScrollFrame() override;

  // Adds "Type", "ScrollBar" (a path from this frame), "Step".
  bool SetProperty(const DescriptionNode& node) override;
  // The bar shows exactly when its page is smaller than its range.
  void Shown() override;
  void Hidden() override;

  // bar is not owned (null detaches); its default event drives SyncScroll.
  void SetScrollBar(ScrollBar* bar);
  void SetStep(int step);
  void SetType(ScrollType type) { type_ = type; }
  void ScrollBack();
  void ScrollForward();
  void SyncScroll();
  void UpdateScrollBar();

  ScrollBar* Bar() const { return bar_; }
  ScrollType Type() const { return type_; }
  int Step() const { return step_; }
  // Pixels of content along the scrolling axis.
  int ContentLength() const;

 private:
  void Initialise();

  ScrollType type_ = ScrollType::kVertical;
  int16_t step_ = 1;
  ScrollBar* bar_ = nullptr;
};

}  // namespace quillet

// A form with a title bar that shows the caption and drags the dialog.
#pragma once

#include "toolkit/graphics/Point.h"
#include "toolkit/windows/Form.h"
#include "toolkit/windows/Frame.h"

namespace quillet {

// The frame at the top of a dialog (class "TitleBar", alTop). Whenever a look
// is assigned it takes the look's height (a TitleBarLook's "Height") as its
// own and, unlike other frames, no border from the look.
class TitleBar : public Frame {
 public:
  // A child of dialog, finished with Loaded().
  explicit TitleBar(Frame* dialog);
  void LookChanged() override;
};

// A form of kind dialog and class "Dialog" with a title bar, optionally
// centred in its available rect when shown, and dragged by a stylus held on
// its own area (not on a child) while it is aligned alNone.
class Dialog : public Form {
 public:
  // Centred when shown; caption borrowed (may be null).
  Dialog(int width, int height, const char* caption);
  // At (x, y) of the desktop rect.
  Dialog(int x, int y, int width, int height, const char* caption);
  // Placed by SetPlacement when loaded.
  explicit Dialog(const DescriptionNode& node);
  ~Dialog() override;

  // Fewer than two values: nothing. Two or three: centred, size (v1, v2),
  // caption v3. Four or more: position (v1, v2), size (v3, v4), caption v5.
  void SetPlacement(const DescriptionNode& node) override;
  // As a frame; an entry that makes nothing there and is named "TitleBar"
  // applies its properties and children to the title bar.
  void AddChildNode(const DescriptionNode& node) override;
  void CaptionChanged() override;
  // Border from the look, then the title bar takes the look's title class.
  void LookChanged() override;
  void Shown() override;
  // A centred dialog offered an area of another size (the screen changed size) is centred
  // in it again.
  void Place(Rect& available) override;
  void ActiveChanged() override;
  bool StylusDown(const InputEvent& event) override;
  bool StylusUp(const InputEvent& event) override;
  bool StylusMove(const InputEvent& event) override;

  // The title bar, owned as a child.
  TitleBar* GetTitleBar() const { return title_bar_; }
  bool Centred() const { return centre_; }
  void SetCentred(bool centre) { centre_ = centre; }
  bool Draggable() const { return draggable_; }
  void SetDraggable(bool draggable) { draggable_ = draggable; }
  bool Dragging() const { return dragging_; }

 private:
  void InitialiseDialog();

  TitleBar* title_bar_ = nullptr;
  bool centre_ = false;
  bool draggable_ = true;
  bool dragging_ = false;
  Point drag_offset_;
};

}  // namespace quillet

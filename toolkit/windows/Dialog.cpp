/*
 * Implements a form with a title bar child that follows the form's caption, look and activity.
 * Every constructor goes through InitialiseDialog, which makes the title bar. The centre flag
 * decides whether Shown and Place compute the position from the available area. StylusDown starts
 * a drag by storing an offset, StylusMove applies it and StylusUp ends the drag.
 */
#include "toolkit/windows/Dialog.h"

#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/windows/DialogLooks.h"
#include "toolkit/windows/WindowBuilding.h"

namespace quillet {

TitleBar::TitleBar(Frame* dialog) : Frame(dialog, alTop) {
  SetClassName("TitleBar");
  Loaded();
}

void TitleBar::LookChanged() {
  // Frame::LookChanged would take the look's border; a title bar only takes
  // its height.
  auto* look = dynamic_cast<TitleBarLook*>(look_);
  // A look of another class leaves the height as it was; the width is kept in either case.
  if (look) SetBounds(position_, Size(size_.width, look->Height()));
  Layout(nullptr);
}

Dialog::Dialog(int width, int height, const char* caption)
    : Form(FormKind::kDialog, width, height, alNone) {
  InitialiseDialog();
  centre_ = true;
  // Comes after InitialiseDialog because CaptionChanged passes the text on only once the title bar
  // exists.
  SetCaption(caption);
}

Dialog::Dialog(int x, int y, int width, int height, const char* caption)
    : Form(FormKind::kDialog, x, y, width, height) {
  InitialiseDialog();
  SetCaption(caption);
}

Dialog::Dialog(const DescriptionNode& node) : Form(FormKind::kDialog, node) {
  InitialiseDialog();
}

Dialog::~Dialog() = default;

void Dialog::InitialiseDialog() {
  if (!class_name_) SetClassName("Dialog");
  title_bar_ = new TitleBar(this);
}

void Dialog::SetPlacement(const DescriptionNode& node) {
  uint8_t count = node.ValueCount();
  if (count < 2) return;
  if (count < 4) {
    centre_ = true;
    SetBounds(position_, Size(node.ShortValue(0), node.ShortValue(1)));
    SetCaption(node.Value(2));
  } else {
    SetBounds(Point(node.ShortValue(0), node.ShortValue(1)),
              Size(node.ShortValue(2), node.ShortValue(3)));
    SetCaption(node.Value(4));
  }
}

void Dialog::AddChildNode(const DescriptionNode& node) {
  if (BuildFrameChild(*this, node)) return;
  if (node.NameIs("TitleBar") && title_bar_) {
    ApplyEntries(*title_bar_, node);
    return;
  }
  ReportUnknownClass(node);
}

void Dialog::CaptionChanged() {
  if (title_bar_) title_bar_->SetCaption(caption_);
  Form::CaptionChanged();
}

void Dialog::LookChanged() {
  Form::LookChanged();
  if (!look_) return;
  if (auto* look = dynamic_cast<DialogLook*>(look_); look && title_bar_)
    title_bar_->SetClassName(look->TitleClass());
  SetBorder(look_->Border());
}

void Dialog::Shown() {
  Form::Shown();
  if (!centre_) return;
  // A 200 by 100 dialog in a 240 by 320 area lands at (20, 110). One larger than the area gets a
  // negative coordinate.
  Point centred((available_.Width() - size_.width) / 2, (available_.Height() - size_.height) / 2);
  SetBounds(centred, size_);
}

void Dialog::Place(Rect& available) {
  // Centres again only when the offered size differs from the last one, so a dialog the user has
  // dragged stays put when placed again in an area of equal size.
  if (centre_ && align_ == alNone && available.size != available_.size) {
    position_.Set((available.Width() - size_.width) / 2, (available.Height() - size_.height) / 2);
  }
  Form::Place(available);
}

void Dialog::ActiveChanged() {
  Form::ActiveChanged();
  if (title_bar_) title_bar_->Invalidate();
}

bool Dialog::StylusDown(const InputEvent& event) {
  if (align_ != alNone) return Form::StylusDown(event);
  if (Form::StylusDown(event) || !draggable_) return true;
  dragging_ = true;
  // With the dialog at (20, 110), a press at (50, 120) stores (30, 10); a move to (60, 140) then
  // puts the dialog at (30, 130), keeping the same spot under the stylus.
  drag_offset_ = event.Position() - position_;
  return true;
}

bool Dialog::StylusUp(const InputEvent& event) {
  dragging_ = false;
  return Form::StylusUp(event);
}

bool Dialog::StylusMove(const InputEvent& event) {
  if (!dragging_) return Form::StylusMove(event);
  SetBounds(event.Position() - drag_offset_, size_);
  return true;
}

}  // namespace quillet

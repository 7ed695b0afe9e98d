/*
 * Follows a tap on the box and flips the checked state when the stylus is lifted inside it.
 * StylusDown and StylusMove keep tracking_ equal to whether the stylus is inside, and StylusUp
 * goes through Toggle to SetChecked, which fires the event. The width is derived from look and
 * caption, so a change of either sets the bounds again.
 */
#include "toolkit/widgets/CheckBox.h"

#include "toolkit/graphics/FileBitmap.h"
#include "toolkit/graphics/Font.h"
#include "toolkit/graphics/Surface.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/widgets/WidgetSupport.h"

namespace quillet {

// Starts with an empty size; LookChanged supplies the width and height once there is a look.
CheckBox::CheckBox(Frame* parent, int x, int y, const char* caption, bool checked)
    : Window(parent, x, y, 0, 0), checked_(checked) {
  SetClassName("CheckBox");
  caption_ = caption;
}

CheckBox::CheckBox(Frame* parent, const DescriptionNode& node) : Window(parent, node) {}

void CheckBox::SetPlacement(const DescriptionNode& node) {
  // Values 2 and 3 are the caption and the check here, so the size is kept instead of being read
  // from the node.
  SetBounds(Point(node.ShortValue(0), node.ShortValue(1)), size_);
  caption_ = node.Value(2);
  // Stored directly, so loading a checked box fires no event.
  checked_ = node.BoolValue(3);
  CaptionChanged();
}

int CheckBox::PreferredWidth() {
  auto* look = dynamic_cast<CheckBoxLook*>(look_);
  // Without a CheckBoxLook there is nothing to measure by, and the present width stands.
  if (!look) return size_.width;
  Font* font = AsFont(look->GetFont());
  return look->IndicatorWidth() + look->Space() + (font ? font->TextWidth(caption_) : 0);
}

void CheckBox::CaptionChanged() {
  SetBounds(position_, Size(PreferredWidth(), size_.height));
  Invalidate();
}

void CheckBox::LookChanged() {
  Window::LookChanged();
  if (auto* look = dynamic_cast<CheckBoxLook*>(look_))
    SetBounds(position_, Size(PreferredWidth(), look->Height()));
}

bool CheckBox::StylusDown(const InputEvent&) {
  tracking_ = true;
  Refresh();
  return true;
}

bool CheckBox::StylusMove(const InputEvent& event) {
  const bool inside = Rect(size_).ContainsPoint(LocalPoint(*this, event));
  if (inside != tracking_) {
    tracking_ = inside;
    Refresh();
  }
  return true;
}

bool CheckBox::StylusUp(const InputEvent&) {
  // A stylus lifted outside has already cleared tracking_ in StylusMove, so the state stays.
  if (tracking_) {
    tracking_ = false;
    Toggle();
  }
  return true;
}

void CheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  // Stored before the event fires, so a handler reads the new value.
  checked_ = checked;
  tracking_ = false;
  Invalidate();
  FireEvent(nullptr);
}

// --- CheckBoxLook -----------------------------------------------------------------

CheckBoxLook::CheckBoxLook(const LookState& defaults) : Look(defaults) {
  SetTransparent(true);
  if (Font* font = AsFont(GetFont())) height_ = static_cast<int16_t>(font->LineHeight());
}

bool CheckBoxLook::SetProperty(const DescriptionNode& entry) {
  if (Look::SetProperty(entry)) return true;
  if (entry.NameIs("Height")) {
    height_ = entry.ShortValue(0);
  } else if (entry.NameIs("Space")) {
    space_ = entry.ShortValue(0);
  } else {
    return false;
  }
  return true;
}

int CheckBoxLook::IndicatorWidth() const {
  Picture* bitmap = AsPicture(Bitmap());
  return bitmap ? bitmap->Width() : height_;
}

void CheckBoxLook::Paint(Window& window) {
  Surface* surface = Surface::Current();
  if (!surface) return;
  auto* box = dynamic_cast<CheckBox*>(&window);
  const bool checked = box && box->IsChecked();
  const bool tracking = box && box->IsTracking();
  const LookState& state = CurrentState();
  int indicator;
  if (auto* bitmap = dynamic_cast<FileBitmap*>(state.Bitmap())) {
    // Disabled overrides tracking. With a height of 12, a checked box is cut from row 12, from 36
    // while tracking and from 60 when disabled.
    const int top = (window.IsEnabledFlag() ? (tracking ? 2 * height_ : 0) : 4 * height_) +
                    (checked ? height_ : 0);
    bitmap->DrawRect(Rect(0, top, bitmap->Width(), height_), Point(0, 0));
    indicator = bitmap->Width();
  } else {
    if (!IsTransparent()) surface->FillRect(Rect(window.WindowSize()));
    surface->FrameRect(Rect(0, 0, height_, height_));
    // Tracking thickens the frame inwards by one pixel, and the check mark starts at 2 to stay
    // clear of it.
    if (tracking) surface->FrameRect(Rect(1, 1, height_ - 2, height_ - 2));
    surface->SetFillColor(ForeColor());
    if (checked) surface->FillRect(Rect(2, 2, height_ - 4, height_ - 4));
    indicator = height_;
  }
  Font* font = AsFont(state.GetFont());
  if (!font) return;
  const int left = indicator + space_;
  font->DrawTextInRect(Rect(left, 0, window.Width() - left, height_), window.Caption(), taLeft,
                       false);
}

}  // namespace quillet

/*
 * Runs a scroll bar from three values: range, page and position. The thumb's length and offset are
 * derived from them and from the track between the two arrow buttons, while dragging goes the
 * other way and derives the position from the thumb. The look brings the thickness and the
 * bitmaps, so the arrows are built in LookChanged and the thumb is not computed by UpdateState
 * before a look is there. A changed position fires an event, whether it comes from SetPosition or
 * from a drag.
 */
#include "toolkit/widgets/ScrollBar.h"

#include <algorithm>

#include "toolkit/graphics/FileBitmap.h"
#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/graphics/Surface.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/widgets/Button.h"
#include "toolkit/widgets/ImageButtons.h"
#include "toolkit/widgets/ScrollFrame.h"
#include "toolkit/widgets/WidgetSupport.h"
#include "toolkit/windows/SkinReport.h"

namespace quillet {

namespace {

constexpr char kDecPosition[] = "DecPosition";
constexpr char kIncPosition[] = "IncPosition";

bool IsVerticalAlign(Align align) {
  return align == alLeft || align == alRight;
}

// The results go into 16-bit fields; a value too large stops at the limit instead of wrapping, so
// 40000 becomes 32767.
int16_t Clamp16(int value) {
  return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

}  // namespace

ScrollBar::ScrollBar(Frame* parent, Align align) : Frame(parent, align) {
  SetClassName("ScrollBar");
  vertical_ = IsVerticalAlign(align);
  Initialise();
}

ScrollBar::ScrollBar(Frame* parent, const DescriptionNode& node) : Frame(parent, node) {
  Initialise();
}

// The arrows find these services by name in LookChanged, so they must be registered before a look
// arrives.
void ScrollBar::Initialise() {
  AddService(new MemberService<ScrollBar>(kDecPosition, this, &ScrollBar::DecPosition));
  AddService(new MemberService<ScrollBar>(kIncPosition, this, &ScrollBar::IncPosition));
}

// The frame may have been given another bar since, and that link must stay.
ScrollBar::~ScrollBar() {
  if (frame_ && frame_->Bar() == this) frame_->SetScrollBar(nullptr);
}

// The default of -1 tells an unknown name from a valid alignment. A missing value is accepted
// silently; both cases end as alNone, which makes the bar horizontal.
void ScrollBar::SetPlacement(const DescriptionNode& node) {
  const int32_t align = node.AlignValue(0, -1);
  if (align < 0 && node.ValueCount() > 0)
    ReportSkinProblem(node, "unknown alignment \"%s\"", node.Value(0));
  align_ = align < 0 ? alNone : static_cast<Align>(align);
  vertical_ = IsVerticalAlign(align_);
  // The look was taken before the orientation was known.
  if (look_) LookChanged();
}

bool ScrollBar::SetProperty(const DescriptionNode& node) {
  if (node.NameIs("Step")) {
    step_ = node.ShortValue(0);
  } else if (node.NameIs("AutoShow")) {
    auto_show_ = PropertyFlag(node);
    UpdateState();
  } else if (node.NameIs("ScrollFrame")) {
    // The frame is searched for from the parent at this moment, so it must already exist there
    // when the property is read.
    Window* found = parent_ ? parent_->FindObject(node.Value(0)) : nullptr;
    auto* frame = dynamic_cast<ScrollFrame*>(found);
    if (!frame)
      ReportSkinProblem(node, "no scroll frame \"%s\"", node.Value(0, ""));
    else
      frame->SetScrollBar(this);
  } else {
    return Frame::SetProperty(node);
  }
  return true;
}

// Rebuilds the arrows, because their bitmaps depend on both the look and the orientation. The
// look's Size serves as the thickness of the bar and as the length that each arrow takes from the
// track.
void ScrollBar::LookChanged() {
  auto* look = dynamic_cast<ScrollBarLook*>(look_);
  if (!look) {
    Layout(nullptr);
    return;
  }
  button_size_ = static_cast<int16_t>(look->Size());
  delete dec_button_;
  delete inc_button_;
  // Cleared at once so that nothing reaches the deleted arrows while the new ones are made.
  dec_button_ = inc_button_ = nullptr;
  bitmaps_ = vertical_ ? look->Vertical() : look->Horizontal();
  auto make_arrow = [this](FileBitmap* bitmap, const char* service, Align align) {
    Button* button;
    if (bitmap)
      button = new BitmapButton(this, 0, 0, bitmap, true, false);
    else
      button = new Button(this, 0, 0, button_size_, button_size_, ButtonType::kRepeat);
    if (!button) return button;
    button->SetAlign(align);
    button->Loaded();
    // A BitmapButton is created without a type, so the repeat type is set here for both kinds.
    button->SetType(ButtonType::kRepeat);
    button->ConnectDefault(FindService(service));
    return button;
  };
  dec_button_ = make_arrow(bitmaps_.dec_button, kDecPosition, vertical_ ? alTop : alLeft);
  inc_button_ = make_arrow(bitmaps_.inc_button, kIncPosition, vertical_ ? alBottom : alRight);
  if (vertical_)
    SetBounds(Window::position_, Size(button_size_, size_.height));
  else
    SetBounds(Window::position_, Size(size_.width, button_size_));
  Layout(nullptr);
  // A bar 100 long with arrows of 12 has a track of 76. UpdateState computes the thumb from this,
  // so it comes after.
  track_length_ = Clamp16((vertical_ ? size_.height : size_.width) - 2 * button_size_);
  UpdateState();
}

void ScrollBar::Resized() {
  Frame::Resized();
  track_length_ = Clamp16((vertical_ ? size_.height : size_.width) - 2 * button_size_);
  RecomputeThumb();
}

void ScrollBar::SetRangePage(int range, int page) {
  range = std::max(range, 0);
  page = std::max(page, 0);
  if (range == range_ && page == page_) return;
  range_ = Clamp16(range);
  page_ = Clamp16(page);
  UpdateState();
}

// The lower limit is applied last: with a page larger than the range the upper limit is negative,
// and the position must still end at 0. With range 100 and page 30, a request for 90 gives 70.
void ScrollBar::SetPosition(int position) {
  position = std::min(position, range_ - page_);
  position = std::max(position, 0);
  if (position == bar_position_) return;
  bar_position_ = Clamp16(position);
  RecomputeThumb();
  FireEvent(nullptr);
}

// Example: range 200, page 50, track 76, arrows 12 and position 75 give a thumb of 19, a travel of
// 57 and an offset of 12 + 28 = 40. The thumb is never shorter than an arrow, and a length of 0
// means there is none.
void ScrollBar::RecomputeThumb() {
  // Keeps the division below from dividing by zero.
  if (range_ == 0) range_ = 1;
  if (range_ < page_) {
    thumb_length_ = 0;
    thumb_offset_ = 0;
  } else {
    const int length = page_ * track_length_ / range_;
    thumb_length_ = Clamp16(std::max<int>(length, button_size_));
    const int travel = track_length_ - thumb_length_;
    thumb_offset_ =
        Clamp16(button_size_ + (range_ == page_ ? 0 : bar_position_ * travel / (range_ - page_)));
  }
  Invalidate();
}

void ScrollBar::UpdateState() {
  if (!look_) return;
  const bool scrollable = page_ < range_;
  if (dec_button_) dec_button_->SetEnabled(scrollable);
  if (inc_button_) inc_button_->SetEnabled(scrollable);
  // If the position still fits, only the thumb changes. Otherwise it is pulled back, with an
  // event: when the range shrinks from 200 to 100 with page 50, position 75 becomes 50.
  if (range_ < page_ || range_ - page_ >= bar_position_)
    RecomputeThumb();
  else
    SetPosition(range_ - page_);
  if (!auto_show_) return;
  if (scrollable)
    Show();
  else
    Hide();
}

// A thumb as long as the track has nowhere to go.
bool ScrollBar::ThumbMovable() const {
  return thumb_length_ > 0 && thumb_length_ < track_length_;
}

// The arrows get the tap first. The rest depends on the distance from the thumb's start: with the
// thumb at 40 and 19 long, a tap at 45 starts a drag, one at 30 goes back a page and one at 60
// goes on a page.
bool ScrollBar::StylusDown(const InputEvent& event) {
  if (Frame::StylusDown(event)) return true;
  if (captured_child_ || !ThumbMovable()) return false;
  const int along = Along(LocalPoint(*this, event));
  const Rect thumb = vertical_ ? Rect(0, thumb_offset_, button_size_, thumb_length_)
                               : Rect(thumb_offset_, 0, thumb_length_, button_size_);
  dragging_ = thumb.ContainsPoint(LocalPoint(*this, event));
  grab_offset_ = Clamp16(along - thumb_offset_);
  if (grab_offset_ < 0)
    SetPosition(bar_position_ - page_);
  else if (grab_offset_ >= thumb_length_)
    SetPosition(bar_position_ + page_);
  return true;
}

// Reverses RecomputeThumb: with the values of its example, an offset of 40 gives 150 * 28 / 57 =
// 73. The position is stored directly, because SetPosition would recompute the thumb from the
// rounded value and move it to 39, away from the stylus.
bool ScrollBar::StylusMove(const InputEvent& event) {
  if (!dragging_) return Frame::StylusMove(event);
  const int low = button_size_;
  const int high = button_size_ + track_length_ - thumb_length_;
  const int offset = std::clamp(Along(LocalPoint(*this, event)) - grab_offset_, low, high);
  // The second test also keeps the division below from dividing by zero.
  if (offset != thumb_offset_ && high > low) {
    thumb_offset_ = Clamp16(offset);
    Refresh();
    const int position = (range_ - page_) * (thumb_offset_ - low) / (high - low);
    if (position != bar_position_) {
      bar_position_ = Clamp16(position);
      FireEvent(nullptr);
    }
  }
  return true;
}

bool ScrollBar::StylusUp(const InputEvent& event) {
  const bool was_dragging = dragging_;
  dragging_ = false;
  if (!was_dragging && captured_child_) return Frame::StylusUp(event);
  return true;
}

// --- ScrollBarLook ----------------------------------------------------------------

namespace {

// Each child names one part. A bitmap that is not found is reported and leaves null, which the
// users allow for: an arrow becomes a plain button, and a pane or slider is not drawn.
void ReadBitmaps(const DescriptionNode& entry, ScrollBarBitmaps& bitmaps) {
  GraphicsRegistry* graphics = GraphicsRegistry::Current();
  for (uint16_t i = 0; i < entry.ChildCount(); ++i) {
    const DescriptionNode& child = *entry.Child(i);
    FileBitmap** slot = nullptr;
    if (child.NameIs("DecButton"))
      slot = &bitmaps.dec_button;
    else if (child.NameIs("IncButton"))
      slot = &bitmaps.inc_button;
    else if (child.NameIs("Pane"))
      slot = &bitmaps.pane;
    else if (child.NameIs("Slider"))
      slot = &bitmaps.slider;
    if (!slot) {
      ReportSkinProblem(child, "unknown scroll bar part \"%s\"", child.Name());
      continue;
    }
    const char* name = child.Value(0);
    *slot = graphics && name ? dynamic_cast<FileBitmap*>(graphics->FindPlainBitmap(name)) : nullptr;
    if (!*slot) ReportSkinProblem(child, "bitmap \"%s\" not found", name ? name : "");
  }
}

}  // namespace

bool ScrollBarLook::SetProperty(const DescriptionNode& entry) {
  if (Look::SetProperty(entry)) return true;
  if (entry.NameIs("Size")) {
    size_ = entry.ShortValue(0);
  } else if (entry.NameIs("Side")) {
    side_ = entry.ShortValue(0);
  } else if (entry.NameIs("Horizontal")) {
    ReadBitmaps(entry, horizontal_);
  } else if (entry.NameIs("Vertical")) {
    ReadBitmaps(entry, vertical_);
  } else {
    return false;
  }
  return true;
}

void ScrollBarLook::Paint(Window& window) {
  auto* bar = dynamic_cast<ScrollBar*>(&window);
  if (!bar || !Surface::Current()) return;
  const ScrollBarBitmaps& bitmaps = bar->Bitmaps();
  if (bitmaps.pane) bitmaps.pane->Tile(Rect(bitmaps.pane->GetSize()), Rect(window.WindowSize()));
  const int length = bar->ThumbLength();
  const int offset = bar->ThumbOffset();
  FileBitmap* slider = bitmaps.slider;
  // A thumb that fills the track is left out, the same limit as in ThumbMovable.
  if (length <= 0 || length >= bar->TrackLength() || !slider) return;
  // The slider's two ends keep their size and the middle is tiled between them. With Side 3 and a
  // thumb of 19 at 40, the ends start at 40 and 56 and the middle fills the 13 pixels from 43.
  if (bar->Vertical()) {
    slider->DrawRect(Rect(0, 0, size_, side_), Point(0, offset));
    slider->Tile(Rect(0, side_, size_, slider->Height() - 2 * side_),
                 Rect(0, offset + side_, size_, length - 2 * side_));
    slider->DrawRect(Rect(0, slider->Height() - side_, size_, side_),
                     Point(0, offset + length - side_));
  } else {
    slider->DrawRect(Rect(0, 0, side_, size_), Point(offset, 0));
    slider->Tile(Rect(side_, 0, slider->Width() - 2 * side_, size_),
                 Rect(offset + side_, 0, length - 2 * side_, size_));
    slider->DrawRect(Rect(slider->Width() - side_, 0, side_, size_),
                     Point(offset + length - side_, 0));
  }
}

}  // namespace quillet

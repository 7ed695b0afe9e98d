/*
 * Keeps a position and a total and turns them into a formatted text and a filled width. A change
 * of either value goes through UpdateText, which rebuilds the text and asks for a repaint; the
 * look then calls FillWidth while painting. The height belongs to the look, so the other code
 * passes the current height on unchanged.
 */
#include "toolkit/widgets/ProgressBar.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "toolkit/graphics/FileBitmap.h"
#include "toolkit/graphics/Font.h"
#include "toolkit/graphics/Surface.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/widgets/CaptionFormat.h"
#include "toolkit/widgets/ControlSupport.h"
#include "toolkit/windows/Frame.h"

namespace quillet {

namespace {
constexpr char kProgressBarClass[] = "ProgressBar";
}  // namespace

// Starts with height 0; LookChanged sets the real one.
ProgressBar::ProgressBar(Frame* parent, int x, int y, int width, const char* format)
    : Window(parent, x, y, width, 0) {
  SetClassName(kProgressBarClass);
  caption_ = format ? format : kDefaultFormat;
  UpdateText();
}

// The default format holds until SetPlacement reads the node's own and builds the text.
ProgressBar::ProgressBar(Frame* parent, const DescriptionNode& node) : Window(parent, node) {
  caption_ = kDefaultFormat;
}

ProgressBar::~ProgressBar() = default;

void ProgressBar::SetPlacement(const DescriptionNode& node) {
  align_ = alNone;
  SetBounds(Point(node.ShortValue(0), node.ShortValue(1)), Size(node.ShortValue(2), size_.height));
  caption_ = node.Value(3, kDefaultFormat);
  UpdateText();
}

void ProgressBar::LookChanged() {
  Window::LookChanged();
  const auto* look = dynamic_cast<const ProgressBarLook*>(look_);
  SetBounds(position_, Size(size_.width, look ? look->Height() : 0));
}

void ProgressBar::SetTotal(int32_t total) {
  if (total == total_) return;
  total_ = total;
  UpdateText();
}

void ProgressBar::SetPosition(int32_t position) {
  if (position == position_value_) return;
  position_value_ = position;
  UpdateText();
}

// The format gets the position first and the total second. The default uses only the position, so
// 40 reads "40%", which matches the filled part when the total is 100.
void ProgressBar::UpdateText() {
  const CaptionArg values[] = {position_value_, total_};
  text_ = FormatCaptionText(caption_, values, 2).c_str();
  Invalidate();
}

// Example: width 120, position 30 and total 100 give 36 pixels. With position 150 the divisor
// becomes 150 too, which gives the full 120.
int ProgressBar::FillWidth() const {
  // Nothing below zero is progress; a position above the total fills the
  // whole width. 64 bits, so that large positions do not wrap.
  if (position_value_ <= 0 || size_.width <= 0) return 0;
  // At least 1, as the position is positive here, so a total of zero or less cannot cause a
  // division by zero.
  const int64_t top = std::max(total_, position_value_);
  const int64_t fill = int64_t{size_.width} * position_value_ / top;
  return static_cast<int>(std::min<int64_t>(fill, size_.width));
}

// --- Look --------------------------------------------------------------------------

ProgressBarLook::ProgressBarLook(const LookState& defaults) : Look(defaults) {
  SetTransparent(false);
}

bool ProgressBarLook::SetProperty(const DescriptionNode& entry) {
  if (Look::SetProperty(entry)) return true;
  if (!entry.NameIs("Height")) return false;
  height_ = entry.ShortValue(0);
  return true;
}

// Waits until all properties are read, so that a given Height wins; a Height of 0 counts as not
// given. A bitmap 24 high holds two slices of 12.
void ProgressBarLook::Loaded(const DescriptionNode& entry) {
  Look::Loaded(entry);
  if (height_ == 0)
    if (auto* picture = AsPicture(Bitmap())) height_ = static_cast<int16_t>(picture->Height() / 2);
}

void ProgressBarLook::Paint(Window& window) {
  Surface* surface = Surface::Current();
  auto* bar = dynamic_cast<ProgressBar*>(&window);
  if (!surface || !bar) return;
  const int w = window.Width();
  const int h = height_ > 0 ? height_ : window.Height();
  const int fill = bar->FillWidth();
  if (auto* bitmap = dynamic_cast<FileBitmap*>(CurrentState().Bitmap())) {
    const int b = bitmap->Width();
    // With a bitmap 30 wide and a bar of 100, the caps are 10 each and the middle 10 columns are
    // tiled over the 80 between them.
    const int cap = b / 3;
    bitmap->DrawRect(Rect(0, 0, cap, h), Point(0, 0));
    bitmap->Tile(Rect(cap, 0, b - 2 * cap, h), Rect(cap, 0, w - 2 * cap, h));
    bitmap->DrawRect(Rect(b - cap, 0, cap, h), Point(w - cap, 0));
    if (fill > 0) {
      // Short fills shrink the caps; long ones keep the bitmap's own, so that
      // the pieces always come from inside the bitmap and meet.
      const int cap2 = std::max(1, std::min(cap, fill / 3));
      // The source row h is where the lower slice starts. With that bitmap and a fill of 12, the
      // caps shrink to 4, the middle covers 4 and the right cap starts at 8.
      bitmap->DrawRect(Rect(0, h, cap2, h), Point(0, 0));
      bitmap->Tile(Rect(cap2, h, b - 2 * cap2, h), Rect(cap2, 0, fill - 2 * cap2, h));
      bitmap->DrawRect(Rect(b - cap2, h, cap2, h), Point(fill - cap2, 0));
    }
  } else {
    // Without a bitmap: the track in the fill colour framed in the pen
    // colour, the filled part in the pen colour.
    surface->FillRect(Rect(0, 0, w, h));
    surface->FrameRect(Rect(0, 0, w, h));
    if (fill > 0) {
      // The fill colour is borrowed for the filled part and put back for whatever is painted next.
      const Color back = surface->FillColor();
      surface->SetFillColor(surface->PenColor());
      surface->FillRect(Rect(0, 0, fill, h));
      surface->SetFillColor(back);
    }
  }
  // Drawn last so that the text lies over both parts; a total of 0 hides it.
  Font* font = AsFont(CurrentState().GetFont());
  if (font && bar->Total() != 0)
    font->DrawTextInRect(Rect(0, 0, w, h), bar->Text(), taCenter, false);
}

}  // namespace quillet

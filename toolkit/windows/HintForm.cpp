/*
 * Shows a single hint as a small form near its owner and removes it again on a timer or a tap.
 * ShowFor removes the old hint, creates the new one and records it with its owner in two file-wide
 * pointers, then styles, places and opens it. AutoSize has to run before PlaceNear, which reads
 * the stored size. The timer, the taps and DestroyCurrent all close through Destroy, which clears
 * both pointers.
 */
#include "toolkit/windows/HintForm.h"

#include "toolkit/graphics/FileBitmap.h"
#include "toolkit/graphics/Font.h"
#include "toolkit/graphics/Surface.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/windows/Desktop.h"

namespace quillet {

namespace {

HintForm* current_hint = nullptr;
Window* current_owner = nullptr;

Size ScreenSize() {
  Desktop* desktop = Desktop::Current();
  return desktop ? Size(desktop->ScreenWidth(), desktop->ScreenHeight()) : Size(240, 320);
}

}  // namespace

HintForm::HintForm(const char* text) : Form(FormKind::kTool, alNone), text_(text ? text : "") {
  SetClassName("Hint");
  caption_ = text_.c_str();
  StartTimer(ReadingTime(text_.size()));
}

HintForm::~HintForm() {
  // A hint that is no longer current must leave the pointers alone, as they may already describe
  // its successor.
  if (current_hint == this) {
    current_hint = nullptr;
    current_owner = nullptr;
  }
}

HintForm* HintForm::Current() {
  return current_hint;
}

Window* HintForm::CurrentOwner() {
  return current_hint ? current_owner : nullptr;
}

void HintForm::DestroyCurrent() {
  if (current_hint) current_hint->Destroy();
}

void HintForm::Destroy() {
  if (current_hint == this) {
    current_hint = nullptr;
    current_owner = nullptr;
  }
  // This may delete the object, so callers return without touching a member afterwards.
  Release();
}

HintForm* HintForm::ShowFor(Window& owner, const char* text) {
  DestroyCurrent();
  auto* hint = new HintForm(text);
  if (!hint) return nullptr;
  current_hint = hint;
  current_owner = &owner;
  hint->Loaded();
  hint->SetStyle(owner.GetForm() ? owner.GetForm()->GetLookSet() : nullptr);
  hint->PlaceNear(owner.GetScreenRect());
  return hint;
}

void HintForm::AutoSize() {
  if (!look_) return;
  auto* font = dynamic_cast<Font*>(look_->GetFont());
  const Margins& border = look_->Border();
  const Size screen = ScreenSize();
  const char* text = text_.c_str();
  int width = (font ? font->TextWidth(text) : 0) + border.HorizontalTotal();
  int height;
  if (width > screen.width) {
    // Wrapped at the width the text gets inside the border when painted.
    const int inner = screen.width - border.HorizontalTotal();
    width = (font ? font->WrappedTextWidth(text, inner) : 0) + border.HorizontalTotal();
    height = (font ? font->WrappedTextHeight(text, inner) : 0) + border.VerticalTotal();
  } else {
    height = (font ? font->TextHeight(text) : 0) + border.VerticalTotal();
    if (height > screen.height) height = screen.height;
  }
  SetBounds(position_, Size(width, height));
}

void HintForm::PlaceNear(const Rect& r) {
  const Size screen = ScreenSize();
  int y = r.Top() + r.Height();
  // With a screen height of 320, a rect from 300 to 315 and a hint 20 high, 335 does not fit, so y
  // becomes 280.
  if (y + size_.height > screen.height) y = r.Top() - size_.height;
  int x = r.Left();
  if (x + size_.width > screen.width) x = screen.width - size_.width;
  if (y + size_.height > screen.height) y = screen.height - size_.height;
  // Clamping to 0 comes last, so a hint larger than the screen still shows its top left corner.
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  SetBounds(Point(x, y), size_);
  Open();
}

void HintForm::SetPlacement(const DescriptionNode& node) {
  text_ = node.Value(0, "");
  // Assigning text_ may move its buffer, so caption_ has to be pointed at it again.
  caption_ = text_.c_str();
  CaptionChanged();
}

void HintForm::CaptionChanged() {
  AutoSize();
  Form::CaptionChanged();
}

void HintForm::LookChanged() {
  Form::LookChanged();
  AutoSize();
}

void HintForm::OnTimer() {
  // Testing before subtracting keeps the unsigned opacity from wrapping. From 255, twelve steps of
  // 20 leave 15, and the next timer call destroys the hint, 600 ms after fading began.
  if (!look_ || !look_->IsTransparent() || opacity_ <= kFadeStep) {
    Destroy();
    return;
  }
  opacity_ = static_cast<uint8_t>(opacity_ - kFadeStep);
  StartTimer(kFadeMs);
  Refresh();
}

bool HintForm::StylusDown(const InputEvent&) {
  Destroy();
  return true;
}

bool HintForm::OutsideTap(const InputEvent&) {
  Destroy();
  return false;
}

void HintLook::Paint(Window& window) {
  Surface* surface = Surface::Current();
  if (!surface) return;
  if (auto* hint = dynamic_cast<HintForm*>(&window)) surface->SetOpacity(hint->HintOpacity());
  const Rect whole(window.WindowSize());
  if (auto* bitmap = dynamic_cast<FileBitmap*>(CurrentState().Bitmap()))
    bitmap->DrawNinePart(whole, Bevel());
  else
    surface->FillRect(whole);
  auto* font = dynamic_cast<Font*>(CurrentState().GetFont());
  if (!font) return;
  Rect inside = whole;
  inside.Deflate(Border());
  font->DrawTextInRect(inside, window.Caption(), taCenter, true);
}

}  // namespace quillet

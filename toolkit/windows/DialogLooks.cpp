/*
 * Reads the properties of the dialog and title bar looks and paints them. SetProperty offers each
 * entry to the base Look first and returns false when neither knows it. Painting goes to the
 * current surface and does nothing without one. The dialog look covers the window with a bitmap or
 * a fill, while the title bar look draws just the caption text.
 */
#include "toolkit/windows/DialogLooks.h"

#include "toolkit/graphics/FileBitmap.h"
#include "toolkit/graphics/Font.h"
#include "toolkit/graphics/Surface.h"
#include "toolkit/windows/Form.h"
#include "toolkit/windows/Frame.h"
#include "toolkit/windows/LookProperties.h"
#include "toolkit/windows/SkinReport.h"
#include "toolkit/windows/Window.h"

namespace quillet {

DialogLook::DialogLook(const LookState& defaults) : Look(defaults) {
  SetBackColor(Color(79, 136, 214));
}

bool DialogLook::SetProperty(const DescriptionNode& entry) {
  if (Look::SetProperty(entry)) return true;
  if (!entry.NameIs("TitleClass")) return false;
  // Keeps the pointer, not a copy, so the description's text must outlive this look and any look
  // copied from it.
  title_class_ = entry.Value(0, "TitleBar");
  return true;
}

void DialogLook::Paint(Window& window) {
  Surface* surface = Surface::Current();
  if (!surface) return;
  Rect whole(window.WindowSize());
  if (GraphicsResource* resource = CurrentState().Bitmap()) {
    if (auto* file = dynamic_cast<FileBitmap*>(resource))
      file->DrawNinePart(whole, Bevel());
    else if (auto* picture = dynamic_cast<Picture*>(resource))
      picture->Draw(0, 0);
    // Returns for any bitmap resource, so one that is neither a FileBitmap nor a Picture draws
    // nothing and does not fall back to the fill.
    return;
  }
  surface->FillRect(whole);
}

TitleBarLook::TitleBarLook(const LookState& defaults) : Look(defaults) {
  SetTransparent(true);
}

// The sub-states are held by unique_ptr, so they are cloned here; each look owns its own, and a
// null state stays null.
TitleBarLook::TitleBarLook(const TitleBarLook& other)
    : Look(other),
      align_(other.align_),
      height_(other.height_),
      offset_(other.offset_),
      shadow_(other.shadow_),
      shadow_color_(other.shadow_color_),
      active_(other.active_ ? new LookState(*other.active_) : nullptr),
      inactive_(other.inactive_ ? new LookState(*other.inactive_) : nullptr) {}

bool TitleBarLook::SetProperty(const DescriptionNode& entry) {
  if (Look::SetProperty(entry)) return true;
  if (entry.NameIs("Align")) {
    // The default of -1 marks a missing or unknown word; it is reported and the earlier alignment
    // stays.
    int32_t align = entry.TextAlignValue(0, -1);
    if (align < 0)
      ReportSkinProblem(entry, "unknown text alignment \"%s\"", entry.Value(0, ""));
    else
      align_ = static_cast<TextAlign>(align);
  } else if (entry.NameIs("Height")) {
    height_ = entry.ShortValue(0);
  } else if (entry.NameIs("Offset")) {
    if (entry.ValueCount() != 2) ReportSkinProblem(entry, "Offset needs two numbers");
    offset_ = Point(entry.ShortValue(0), entry.ShortValue(1));
  } else if (entry.NameIs("Shadow")) {
    shadow_ = entry.BoolValue(0, true);
  } else if (entry.NameIs("ShadowColor")) {
    shadow_color_.SetFromEntry(entry);
  } else if (entry.NameIs("Active")) {
    // Assigning frees the state of an earlier entry, so the last of several wins.
    active_ = LoadSubState(*this, entry);
  } else if (entry.NameIs("Inactive")) {
    inactive_ = LoadSubState(*this, entry);
  } else {
    return false;
  }
  return true;
}

void TitleBarLook::Paint(Window& window) {
  Surface* surface = Surface::Current();
  auto* font = dynamic_cast<Font*>(GetFont());
  const char* caption = window.Caption();
  if (!surface || !font || !caption) return;
  const Form* form = window.GetForm();
  // A window without a form counts as inactive. If the chosen state is null, the look's own text
  // colour is used, not that of the other state.
  const LookState* state = form && form->IsActive() ? active_.get() : inactive_.get();
  const auto* frame = dynamic_cast<const Frame*>(&window);
  Rect text = frame ? frame->ClientRect() : Rect(window.WindowSize());
  text.Offset(offset_);
  // The shadow is drawn first so that the caption lies on top. With an offset of (2, 1), the
  // caption moves by (2, 1) and its shadow by (3, 2).
  if (shadow_) {
    surface->SetTextColor(shadow_color_);
    font->DrawTextInRect(text + Point(1, 1), caption, align_, false);
  }
  surface->SetTextColor(state ? state->TextColor() : TextColor());
  font->DrawTextInRect(text, caption, align_, false);
}

}  // namespace quillet

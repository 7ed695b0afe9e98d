/*
 * Reads the drawing attributes of windows from skin descriptions and paints backgrounds with them.
 * A Look is itself the normal LookState and may own two more, for disabled and selected windows.
 * PrepareState picks one of the three and loads its colours, filter and opacity into the current
 * surface; Paint then relies on both that choice and those surface settings, so it has to come
 * second. A LookSet holds looks and finds them by class name.
 */
#include "toolkit/windows/Look.h"

#include <cstring>

#include "toolkit/graphics/FileBitmap.h"
#include "toolkit/graphics/Filter.h"
#include "toolkit/graphics/Font.h"
#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/graphics/IconFamily.h"
#include "toolkit/graphics/Picture.h"
#include "toolkit/graphics/Surface.h"
#include "toolkit/windows/LookProperties.h"
#include "toolkit/windows/SkinReport.h"
#include "toolkit/windows/Window.h"

namespace quillet {

namespace {

// Colour entries: a colour name or three numbers; anything else is told to
// the skin author (Color itself turns other counts into black).
void ReadColor(const DescriptionNode& entry, Color& color) {
  if (entry.ValueCount() == 1) {
    if (!Color::FromName(entry.Value(0), color))
      ReportSkinProblem(entry, "unknown colour \"%s\" for %s", entry.Value(0, ""), entry.Name());
    return;
  }
  if (entry.ValueCount() != 3)
    ReportSkinProblem(entry, "%s needs a colour name or three numbers", entry.Name());
  color.SetFromEntry(entry);
}

// A resource named by the entry's first value, or null (reported).
GraphicsResource* FindResource(const DescriptionNode& entry, const char* what,
                               GraphicsResource* (GraphicsRegistry::*find)(const char*) const) {
  GraphicsRegistry* graphics = GraphicsRegistry::Current();
  GraphicsResource* found = graphics ? (graphics->*find)(entry.Value(0)) : nullptr;
  // The null goes back to the caller, which stores it, so a failed lookup also drops a resource
  // inherited from a base state.
  if (!found) ReportSkinProblem(entry, "%s \"%s\" not found", what, entry.Value(0, ""));
  return found;
}

bool TextEquals(const char* a, const char* b) {
  // strcmp must not see null. Two nulls count as equal, so a null class name finds a look without
  // a name.
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

}  // namespace

void ReadMargins(const DescriptionNode& entry, Margins& margins) {
  uint8_t count = entry.ValueCount();
  // A wrong count leaves the margins as they were.
  if (count != 1 && count != 2 && count != 4) {
    ReportSkinProblem(entry, "%s needs one, two or four numbers", entry.Name());
    return;
  }
  margins.SetFromEntry(entry);
}

std::unique_ptr<LookState> LoadSubState(const LookState& base, const DescriptionNode& entry) {
  // Starts as a copy of base, so the entry lists just the differences. The copy is taken at this
  // moment: a TextColor read after the Disabled entry does not reach the disabled state.
  std::unique_ptr<LookState> state(new LookState(base));
  if (state) state->Load(entry);
  return state;
}

// --- LookState ----------------------------------------------------------------

LookState::LookState(const LookState& other)
    : HeapObject(),
      fore_color_(other.fore_color_),
      back_color_(other.back_color_),
      text_color_(other.text_color_),
      filter_(other.filter_ ? other.filter_->Clone() : nullptr),
      opacity_(other.opacity_),
      text_align_(other.text_align_),
      transparent_(other.transparent_),
      bitmap_(other.bitmap_),
      icon_(other.icon_),
      font_(other.font_) {}

LookState::~LookState() {
  // The filter is owned, and copies clone it so that two states never delete the same one. Bitmap,
  // icon and font are borrowed.
  delete filter_;
}

void LookState::SetFilter(Filter* filter) {
  // Without this test, setting the same filter again would delete it and keep a dangling pointer.
  if (filter == filter_) return;
  delete filter_;
  filter_ = filter;
}

void LookState::Load(const DescriptionNode& entry) {
  for (uint16_t i = 0; i < entry.ChildCount(); ++i) SetProperty(*entry.Child(i));
}

// True means the name is known, even when its value was reported as a problem.
bool LookState::SetProperty(const DescriptionNode& entry) {
  if (entry.NameIs("ForeColor")) {
    ReadColor(entry, fore_color_);
  } else if (entry.NameIs("BackColor")) {
    ReadColor(entry, back_color_);
  } else if (entry.NameIs("TextColor")) {
    ReadColor(entry, text_color_);
  } else if (entry.NameIs("Filter")) {
    GraphicsRegistry* graphics = GraphicsRegistry::Current();
    // Without a registry or a matching class this stores null, which also deletes the previous
    // filter.
    SetFilter(graphics ? graphics->CreateFilter(entry) : nullptr);
    if (!filter_)
      ReportSkinProblem(entry, "unknown filter class \"%s\"", entry.Type() ? entry.Type() : "");
  } else if (entry.NameIs("Opacity")) {
    opacity_ = static_cast<uint8_t>(entry.IntValue(0));
  } else if (entry.NameIs("TextAlign")) {
    int32_t align = entry.TextAlignValue(0, -1);
    // A negative result keeps the old alignment.
    if (align < 0)
      ReportSkinProblem(entry, "unknown text alignment \"%s\"", entry.Value(0, ""));
    else
      text_align_ = static_cast<TextAlign>(align);
  } else if (entry.NameIs("Transparent")) {
    // A bare entry counts as true. Transparent and Opaque write the same flag, so the later one
    // wins.
    transparent_ = entry.BoolValue(0, true);
  } else if (entry.NameIs("Opaque")) {
    transparent_ = !entry.BoolValue(0, true);
  } else if (entry.NameIs("Bitmap")) {
    bitmap_ = FindResource(entry, "bitmap", &GraphicsRegistry::FindBitmap);
    // A set entry whose file is missing or unreadable gives an empty picture.
    auto* picture = dynamic_cast<Picture*>(bitmap_);
    // The empty picture is reported but stays set as the bitmap.
    if (picture && picture->GetSize().IsEmpty())
      ReportSkinProblem(entry, "bitmap \"%s\" has no pixels (file missing or unreadable)",
                        entry.Value(0, ""));
  } else if (entry.NameIs("Icon")) {
    icon_ = FindResource(entry, "icon family", &GraphicsRegistry::FindIconFamily);
  } else if (entry.NameIs("Font")) {
    font_ = FindResource(entry, "font", &GraphicsRegistry::FindFont);
  } else {
    return false;
  }
  return true;
}

void LookState::ApplyTo(Surface& surface) const {
  surface.SetPenColor(fore_color_);
  surface.SetFillColor(back_color_);
  surface.SetTextColor(text_color_);
  surface.SetFilter(filter_);
  surface.SetOpacity(opacity_);
}

// --- Look -----------------------------------------------------------------------

Look::Look(const LookState& state) : LookState(state) {}

// The extra states are copied deeply because each look deletes its own. current_state_ is left
// out, as a copied pointer would refer to the other look's states.
Look::Look(const Look& other)
    : LookState(other),
      bevel_(other.bevel_),
      border_(other.border_),
      disabled_state_(other.disabled_state_ ? new LookState(*other.disabled_state_) : nullptr),
      selected_state_(other.selected_state_ ? new LookState(*other.selected_state_) : nullptr),
      name_(other.name_),
      class_word_(other.class_word_) {}

Look::~Look() {
  delete disabled_state_;
  delete selected_state_;
}

void Look::SetDisabledState(LookState* state) {
  if (state == disabled_state_) return;
  // The state about to be deleted may be the one in use, so the look falls back to itself first.
  // Ownership of the new state passes to the look.
  if (current_state_ == disabled_state_) current_state_ = this;
  delete disabled_state_;
  disabled_state_ = state;
}

void Look::SetSelectedState(LookState* state) {
  if (state == selected_state_) return;
  if (current_state_ == selected_state_) current_state_ = this;
  delete selected_state_;
  selected_state_ = state;
}

bool Look::SetProperty(const DescriptionNode& entry) {
  if (LookState::SetProperty(entry)) return true;
  if (entry.NameIs("Bevel")) {
    ReadMargins(entry, bevel_);
  } else if (entry.NameIs("Border")) {
    ReadMargins(entry, border_);
  } else if (entry.NameIs("Disabled")) {
    SetDisabledState(LoadSubState(*this, entry).release());
  } else if (entry.NameIs("Selected")) {
    SetSelectedState(LoadSubState(*this, entry).release());
  } else {
    return false;
  }
  return true;
}

void Look::Loaded(const DescriptionNode&) {}

void Look::Copied() {}

void Look::PrepareState(Window& window) {
  const LookState* state = nullptr;
  // Disabled takes precedence over selected. A window that is both, in a look without a disabled
  // state, gets the normal state and not the selected one.
  if (!window.IsEnabledFlag())
    state = disabled_state_;
  else if (window.IsSelected())
    state = selected_state_;
  current_state_ = state ? state : this;
  if (Surface* surface = Surface::Current()) current_state_->ApplyTo(*surface);
}

void Look::Paint(Window& window) {
  Surface* surface = Surface::Current();
  if (!surface) return;
  Rect whole(window.WindowSize());
  if (GraphicsResource* resource = current_state_->Bitmap()) {
    if (auto* file = dynamic_cast<FileBitmap*>(resource))
      file->DrawNinePart(whole, bevel_);
    else if (auto* picture = dynamic_cast<Picture*>(resource))
      picture->Draw(0, 0);
    // A bitmap replaces both fill and frame, whichever way it was drawn.
    return;
  }
  Rect inside = whole;
  // The fill leaves the border strip to FrameBorder: a 100 x 40 window with borders of 2 is filled
  // over 96 x 36.
  inside.Deflate(border_);
  surface->FillRect(inside);
  surface->FrameBorder(whole, border_);
}

// --- LookSet ----------------------------------------------------------------------

LookSet::LookSet(const char* name) : name_(name) {}

LookSet::~LookSet() = default;

// Takes ownership even on failure: a look that cannot be added is deleted, so callers must go on
// with the returned pointer.
Look* LookSet::AddLook(Look* look) {
  if (!look) return nullptr;
  if (looks_.Add(look)) return look;
  delete look;
  return nullptr;
}

Look* LookSet::Find(const char* class_name) const {
  // The lowest index wins, so a second look of the same name is not found.
  for (uint16_t i = 0; i < looks_.Count(); ++i)
    if (TextEquals(looks_.Item(i)->Name(), class_name)) return looks_.Item(i);
  return nullptr;
}

}  // namespace quillet

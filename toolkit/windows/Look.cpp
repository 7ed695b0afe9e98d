#include "toolkit/windows/Look.h"

#include <cstring>

#include "toolkit/graphics/Filter.h"
#include "toolkit/graphics/Surface.h"
#include "toolkit/windows/Window.h"

namespace quillet {

LookState::LookState(const LookState& other)
    : fore_color_(other.fore_color_),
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
  delete filter_;
}

void LookState::Load(const DescriptionNode& entry) {
  for (uint16_t i = 0; i < entry.ChildCount(); ++i) SetProperty(*entry.Child(i));
}

bool LookState::SetProperty(const DescriptionNode&) {
  return false;
}

void LookState::SetFilter(Filter* filter) {
  if (filter == filter_) return;
  delete filter_;
  filter_ = filter;
}

void LookState::ApplyTo(Surface& surface) const {
  surface.SetPenColor(fore_color_);
  surface.SetFillColor(back_color_);
  surface.SetTextColor(text_color_);
  surface.SetFilter(filter_);
  surface.SetOpacity(opacity_);
}

Look::Look(const LookState& state) : LookState(state) {}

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

void Look::Loaded(const DescriptionNode&) {}

void Look::Copied() {}

void Look::PrepareState(Window& window) {
  const LookState* state = this;
  if (!window.IsEnabledFlag()) {
    if (disabled_state_) state = disabled_state_;
  } else if (window.IsSelected()) {
    if (selected_state_) state = selected_state_;
  }
  current_state_ = state;
  if (Surface* surface = Surface::Current()) state->ApplyTo(*surface);
}

void Look::Paint(Window& window) {
  Surface* surface = Surface::Current();
  if (!surface) return;
  const Rect all(window.WindowSize());
  Rect inner = all;
  inner.Deflate(border_);
  surface->FillRect(inner);
  surface->FrameBorder(all, border_);
}

void Look::SetDisabledState(LookState* state) {
  if (state == disabled_state_) return;
  delete disabled_state_;
  disabled_state_ = state;
}

void Look::SetSelectedState(LookState* state) {
  if (state == selected_state_) return;
  delete selected_state_;
  selected_state_ = state;
}

LookSet::LookSet(const char* name) : name_(name) {}

LookSet::~LookSet() = default;

Look* LookSet::AddLook(Look* look) {
  if (!look) return nullptr;
  if (!looks_.Add(look)) {
    delete look;
    return nullptr;
  }
  return look;
}

Look* LookSet::Find(const char* class_name) const {
  for (uint16_t i = 0; i < looks_.Count(); ++i) {
    const char* name = looks_[i]->Name();
    if (name == class_name || (name && class_name && std::strcmp(name, class_name) == 0))
      return looks_[i];
  }
  return nullptr;
}

}  // namespace quillet

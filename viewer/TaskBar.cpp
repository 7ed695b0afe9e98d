/*
 * Turns stylus presses on icons into presses and releases of their commands, and passes a choice
 * in the resolution list on to the Reader. An icon keeps no pressed or enabled state of its own:
 * each press and each drawing asks the command. Load must run first, since it gathers the icons
 * and finds the list box that the other methods work on. ShowScaleList and UpdateScale share the
 * last shown selection, which tells a new choice by the user from one the program made.
 */
#include "viewer/TaskBar.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/graphics/Picture.h"
#include "toolkit/graphics/Surface.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/widgets/ComboBox.h"
#include "toolkit/widgets/ControlSupport.h"
#include "viewer/Command.h"
#include "viewer/Reader.h"
#include "viewer/ViewerApplication.h"

namespace quillet {

TaskIcon::TaskIcon(Frame* parent, const DescriptionNode& node) : Window(parent, node) {}

TaskIcon::~TaskIcon() {
  if (command_) command_->ForgetIcon();
}

void TaskIcon::SetPlacement(const DescriptionNode& node) {
  // The described size is only a start: a picture that is found replaces it with its own. A
  // described 20 x 20 with a 16 x 16 picture ends as 16 x 16; without a picture it stays 20 x 20.
  SetBounds(position_, Size(node.IntValue(0), node.IntValue(1)));
  if (const char* name = node.Value(2)) {
    if (Picture* picture = controls::FindIcon(name)) SetImage(picture);
  }
}

void TaskIcon::SetImage(Picture* picture) {
  image_ = picture;
  const Size size = picture ? picture->GetSize() : Size(0, 0);
  SetBounds(position_, size);
  Invalidate();
}

void TaskIcon::Draw() {
  if (!command_ || !image_) return;
  Surface* surface = Surface::Current();
  if (!surface) return;
  Filter* filter = nullptr;
  // Disabled is tested first, so a command that is both disabled and pressed is drawn gray.
  if (!command_->IsEnabled())
    filter = GraphicsRegistry::PredefinedGrayFilter();
  else if (!command_->IsPressed())
    filter = GraphicsRegistry::PredefinedGlassFilter();
  // The filter belongs to the surface, so the former one is put back; later drawings would
  // otherwise go through this icon's filter.
  Filter* previous = surface->GetFilter();
  surface->SetFilter(filter);
  image_->Draw(0, 0);
  surface->SetFilter(previous);
}

bool TaskIcon::StylusDown(const InputEvent&) {
  if (!command_ || !command_->IsEnabled()) return false;
  if (command_->IsPressed())
    command_->Release();
  else
    command_->Press();
  return true;
}

bool TaskIcon::StylusUp(const InputEvent&) {
  if (!command_) return false;
  if (command_->IsEnabled() && command_->IsPressed() && command_->IsRepeating())
    command_->Release();
  return true;
}

TaskBar::TaskBar(Frame* parent, const DescriptionNode& node) : Panel(parent, node) {}

TaskBar::~TaskBar() = default;

void TaskBar::Load(const DescriptionNode& node) {
  Panel::Load(node);
  // Emptied first, so that loading again does not list an icon twice.
  icons_.Clear();
  CollectWindows(icons_, "TaskIcon", true);
  scale_box_ = dynamic_cast<ComboBox*>(FindWindow("ScaleBox", nullptr));
}

Service* TaskBar::CreateService(const char* name) {
  if (name && std::strcmp(name, kUpdateScaleService) == 0)
    return AddService(new MemberService<TaskBar>(kUpdateScaleService, this, &TaskBar::UpdateScale));
  return Panel::CreateService(name);
}

TaskIcon* TaskBar::FindIcon(const char* name) const {
  if (!name) return nullptr;
  for (uint16_t i = 0; i < icons_.Count(); ++i) {
    Window* icon = icons_.Item(i);
    if (icon && icon->Name() && std::strcmp(icon->Name(), name) == 0)
      return static_cast<TaskIcon*>(icon);
  }
  return nullptr;
}

void TaskBar::ShowScaleList(const std::vector<int32_t>& dpis, int32_t selected) {
  if (!scale_box_ || !scale_box_->List()) return;
  filling_ = true;
  DropDownList* list = scale_box_->List();
  list->Clear();
  scale_texts_.clear();
  scale_texts_.reserve(dpis.size());
  // All texts exist before the first AddItem, because a growing vector could move them away from
  // the pointers the list holds.
  for (int32_t dpi : dpis) scale_texts_.push_back(std::to_string(dpi));
  DropDownItem* chosen = nullptr;
  for (size_t i = 0; i < dpis.size(); ++i) {
    DropDownItem* item = list->AddItem(scale_texts_[i].c_str(), nullptr, dpis[i]);
    // With -1 no index matches, chosen stays null and the box ends up without a selection.
    if (static_cast<int32_t>(i) == selected) chosen = item;
  }
  scale_box_->SetSelection(chosen);
  scale_box_->UpdateButton();
  shown_selection_ = chosen;
  filling_ = false;
}

void TaskBar::UpdateScale() {
  // A selection made by ShowScaleList may reach here later through the deferred calls;
  // only a new choice changes the resolution.
  if (filling_ || !scale_box_ || !scale_box_->Selection()) return;
  if (scale_box_->Selection() == shown_selection_) return;
  shown_selection_ = scale_box_->Selection();
  ViewerApplication* app = ViewerApplication::Instance();
  Reader* reader = app ? app->GetReader() : nullptr;
  if (reader) reader->SetDisplayResolution(scale_box_->Selection()->Value());
}

}  // namespace quillet

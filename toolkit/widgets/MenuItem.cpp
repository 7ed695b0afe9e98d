/*
 * Keeps track of the highlighted item of a menu and turns stylus input into opened submenus or
 * choices. Items join their MenuGroup when constructed and leave it when destroyed, and the group
 * passes its selection on to the owner form's focus group. Stylus down selects an item and opens
 * its submenu; stylus up chooses an item that has none.
 */
#include "toolkit/widgets/MenuItem.h"

#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/widgets/ControlSupport.h"
#include "toolkit/widgets/PopupMenu.h"
#include "toolkit/windows/Form.h"
#include "toolkit/windows/Frame.h"

namespace quillet {

// --- MenuGroup ---------------------------------------------------------------------

void MenuGroup::Select(MenuItem* item) {
  // Stored before the form is told, so IsHighlighted already gives the new answer during
  // SelectMember. It is stored even when there is no form.
  current_ = item;
  Form* form = owner_ ? owner_->GetForm() : nullptr;
  if (form) form->FocusGroup().SelectMember(item);
}

void MenuGroup::Chosen(MenuItem*) {}

void MenuGroup::Close() {
  Select(nullptr);
}

void MenuGroup::Remove(MenuItem* item) {
  items_.Remove(item);
  // Cleared directly instead of through Select, so the form's focus group is not touched while an
  // item is being destroyed.
  if (current_ == item) current_ = nullptr;
}

// --- MenuItem ----------------------------------------------------------------------

MenuItem::MenuItem(Frame* parent, MenuGroup* group, const char* caption, int32_t value)
    : Window(parent, group ? group->ItemAlign() : alNone), value_(value), group_(group) {
  caption_ = caption;
  if (group_) group_->Add(this);
}

MenuItem::MenuItem(Frame* parent, MenuGroup* group, const DescriptionNode& node)
    : Window(parent, node), group_(group) {
  if (group_) {
    // Overrides any alignment from the node, so described items line up like those made in code.
    align_ = group_->ItemAlign();
    group_->Add(this);
  }
}

MenuItem::~MenuItem() {
  PopupMenu* submenu = submenu_;
  // Cleared before the delete, so Submenu() returns null while the popup is being destroyed.
  submenu_ = nullptr;
  delete submenu;
  if (group_) group_->Remove(this);
}

void MenuItem::SetPlacement(const DescriptionNode&) {}

PopupMenu* MenuItem::CreateSubmenu() {
  delete submenu_;
  submenu_ = new PopupMenu(this);
  submenu_->Loaded();
  return submenu_;
}

// A node without children leaves an existing submenu as it is.
void MenuItem::LoadSubmenu(const DescriptionNode& node) {
  if (node.ChildCount() == 0) return;
  delete submenu_;
  submenu_ = new PopupMenu(this, node);
  submenu_->Load(node);
}

bool MenuItem::StylusDown(const InputEvent&) {
  if (!group_) return true;
  if (IsHighlighted() && submenu_) {
    // A second tap on an open item closes its submenu.
    group_->Select(nullptr);
    submenu_->Close();
  } else {
    group_->Select(this);
    if (submenu_) OpenSubmenu();
  }
  return true;
}

bool MenuItem::StylusUp(const InputEvent& event) {
  // Lifting outside the item cancels the choice, and a separator, having no caption, cannot be
  // chosen.
  if (controls::PointInside(*this, event.Position()) && caption_ && !submenu_) Choose();
  return true;
}

void MenuItem::OpenSubmenu() {}

void MenuItem::Choose() {
  // A program's chosen hook may rebuild its menus, this item included.
  DestructionWatch watch(this);
  if (MenuGroup* group = group_) {
    // The group closes before it hears of the choice, so the highlight is already cleared when
    // Chosen runs.
    group->Close();
    group->Chosen(this);
  }
  if (!watch.Destroyed()) FireEvent(nullptr);
}

}  // namespace quillet

// Menu groups and the items they hold, shared by the menu bar and popup menus.
#pragma once

#include <cstdint>

#include "toolkit/runtime/PtrArray.h"
#include "toolkit/windows/Window.h"

namespace quillet {

class Frame;
class MenuItem;
class PopupMenu;

// The items of a menu bar or popup menu and the one that is highlighted or
// open. Not a window: the bar and each popup embed one. The highlighted item
// is the member of the focus group of the owner's form.
class MenuGroup {
 public:
  // owner: the frame the items are created in; align: alLeft for a bar,
  // alTop for a popup.
  MenuGroup(Frame* owner, Align align) : owner_(owner), align_(align) {}
  virtual ~MenuGroup() = default;
  MenuGroup(const MenuGroup&) = delete;
  MenuGroup& operator=(const MenuGroup&) = delete;

  // Highlights item (null: nothing) through the owner form's focus group.
  virtual void Select(MenuItem* item);
  // A menu reports a choice here: nothing for a bar; a popup passes it to
  // the group of the item that opened it; program-defined popups act on it.
  virtual void Chosen(MenuItem* item);
  // Select(null); a popup also closes and closes its opener's group, so the
  // whole chain closes.
  virtual void Close();

  Frame* Owner() const { return owner_; }
  void SetOwner(Frame* owner) { owner_ = owner; }
  Align ItemAlign() const { return align_; }
  MenuItem* Current() const { return current_; }
  const PtrArray<MenuItem>& Items() const { return items_; }
  void Add(MenuItem* item) { items_.Add(item); }
  void Remove(MenuItem* item);

 private:
  Frame* owner_;
  Align align_;
  MenuItem* current_ = nullptr;
  PtrArray<MenuItem> items_{false};
};

// An entry of a menu: a caption (none for a separator), an integer value, and
// an optional submenu (owned). Tapping it highlights it and opens its
// submenu; lifting the stylus on an item without submenu chooses it: the
// whole chain of popups closes and the item fires its default event.
class MenuItem : public Window {
 public:
  MenuItem(Frame* parent, MenuGroup* group, const char* caption, int32_t value);
  MenuItem(Frame* parent, MenuGroup* group, const DescriptionNode& node);
  // Destroys the submenu and leaves the group.
  ~MenuItem() override;

  // The values are read by the subclasses, not as geometry.
  void SetPlacement(const DescriptionNode& node) override;
  bool StylusDown(const InputEvent& event) override;
  bool StylusUp(const InputEvent& event) override;

  // --- Virtual operations added by menu items, in slot order ----------------------
  // Opens the submenu beside the item.
  virtual void OpenSubmenu();
  // Closes the chain, reports the choice to the group, fires the default event.
  virtual void Choose();

  // An empty popup replacing any existing submenu (owned by the item).
  PopupMenu* CreateSubmenu();
  PopupMenu* Submenu() const { return submenu_; }
  MenuGroup* Group() const { return group_; }
  int32_t Value() const { return value_; }
  void SetValue(int32_t value) { value_ = value; }
  bool IsHighlighted() const { return group_ && group_->Current() == this; }
  // Leaves the group without telling it (the group is going away).
  void ForgetGroup() { group_ = nullptr; }

  // A submenu loaded from the item's own description entry, when it has children.
  void LoadSubmenu(const DescriptionNode& node);

 protected:
  int32_t value_ = 0;
  MenuGroup* group_;
  PopupMenu* submenu_ = nullptr;  // owned
};

}  // namespace quillet

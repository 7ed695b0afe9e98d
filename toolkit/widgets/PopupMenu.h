// Popup menus: a form of items and separators, opened beside an item or at
// a point.
#pragma once

#include <cstdint>

#include "toolkit/graphics/Color.h"
#include "toolkit/widgets/MenuItem.h"
#include "toolkit/windows/Form.h"
#include "toolkit/windows/Look.h"

namespace quillet {

class Picture;
class PopupMenu;
class ScrollBar;
class ScrollFrame;

// The group of a popup: choices go to the group of the item that opened it
// (program-defined popups derive from it to act on them); closing closes the
// popup and the chain above it.
class PopupGroup : public MenuGroup {
 public:
  // popup: set by the popup that takes the group (may be null until then).
  explicit PopupGroup(PopupMenu* popup = nullptr);
  void Chosen(MenuItem* item) override;
  void Close() override;
  PopupMenu* Popup() const { return popup_; }

 private:
  friend class PopupMenu;
  PopupMenu* popup_;
};

// An item of a popup; its submenu opens to the right. A null caption makes
// a separator.
class PopupMenuItem : public MenuItem {
 public:
  PopupMenuItem(PopupMenu* popup, const char* caption, Picture* icon, int32_t value);
  // Value 0 caption, value 1 an icon, or "true" for the checked flag.
  PopupMenuItem(PopupMenu* popup, const DescriptionNode& node);

  void SetPlacement(const DescriptionNode& node) override;
  // (IconSpace + caption width + ExtraSpace, height); (0, 0) for a separator.
  Size GetSize() override;
  void CaptionChanged() override;
  void LookChanged() override;
  void OpenSubmenu() override;

  // Stored; repaints when the popup shows. Not drawn.
  void SetChecked(bool checked);
  bool IsChecked() const { return checked_; }
  bool IsSeparator() const { return caption_ == nullptr; }
  Picture* Icon() const { return icon_; }
  PopupMenu* Popup() const { return popup_; }

 private:
  // Height from the look: Height, or Separator for a separator.
  void ApplyHeight();
  PopupMenu* popup_;
  Picture* icon_ = nullptr;
  bool checked_ = false;
};

// A separator line between groups of popup items.
class Separator : public PopupMenuItem {
 public:
  explicit Separator(PopupMenu* popup);
  Separator(PopupMenu* popup, const DescriptionNode& node);
};

// A popup form holding items and separators in a scroll frame, with a scroll
// bar for menus taller than the screen. Never active; a tap outside closes
// it (and goes on to the form below), except a tap on the item that opened
// it, which that item handles.
class PopupMenu : public Form {
 public:
  // opener: the item whose submenu this is (null for a free-standing menu),
  // whose form's look set it takes. group: the group to use (owned), null for
  // a PopupGroup.
  explicit PopupMenu(MenuItem* opener, PopupGroup* group = nullptr);
  // From an item's description entry: its children become the items.
  PopupMenu(MenuItem* opener, const DescriptionNode& node);
  ~PopupMenu() override;

  void SetPlacement(const DescriptionNode& node) override;
  void AddChildNode(const DescriptionNode& node) override;
  void LookChanged() override;
  void Hidden() override;
  bool OutsideTap(const InputEvent& event) override;

  // --- Virtual operation added by popup menus -------------------------------------
  // Called first by ShowAtPoint and ShowBeside with their arguments; nothing here.
  virtual void BeforeShow(const Point& point, const Rect& rect, int32_t extra);

  PopupMenuItem* AddItem(const char* caption, Picture* icon, int32_t value);
  Separator* AddSeparator();
  // Lays out; when not empty opens at point (moved left or up to stay on the screen).
  void ShowAtPoint(const Point& point, int32_t extra = 0);
  // Lays out; when not empty opens beside rect (screen pixels): to the right
  // of it or below it, on the other side when there is no room.
  void ShowBeside(const Rect& rect, bool to_the_right);
  // Shows and hides separators and sizes the popup for its visible items.
  void LayoutItems();

  PopupGroup& Group() { return *group_; }
  MenuItem* Opener() const { return opener_; }
  ScrollFrame* GetScrollFrame() const { return scroll_frame_; }
  ScrollBar* GetScrollBar() const { return bar_; }

 private:
  void Initialise(PopupGroup* group);
  MenuItem* opener_;
  PopupGroup* group_ = nullptr;  // owned
  ScrollFrame* scroll_frame_ = nullptr;
  ScrollBar* bar_ = nullptr;
};

// Look class "PopupMenu": draws its bitmap.
class PopupMenuLook : public Look {
 public:
  explicit PopupMenuLook(const LookState& defaults) : Look(defaults) {}
  PopupMenuLook(const PopupMenuLook& other) = default;
  void Paint(Window& window) override;
};

// Look class "PopupMenuItem": "IconColor" (black), "Height" (0), "Separator"
// (1), "IconSpace", "TextOffset", "ExtraSpace" (0). Transparent by default,
// so that an item that is no longer highlighted shows the popup again.
class PopupMenuItemLook : public Look {
 public:
  explicit PopupMenuItemLook(const LookState& defaults) : Look(defaults) { SetTransparent(true); }
  PopupMenuItemLook(const PopupMenuItemLook& other) = default;
  bool SetProperty(const DescriptionNode& entry) override;
  void Paint(Window& window) override;

  const Color& IconColor() const { return icon_color_; }
  int Height() const { return height_; }
  int SeparatorHeight() const { return separator_; }
  int IconSpace() const { return icon_space_; }
  int TextOffset() const { return text_offset_; }
  int ExtraSpace() const { return extra_space_; }

 private:
  Color icon_color_{0, 0, 0};
  int16_t height_ = 0;
  int16_t separator_ = 1;
  int16_t icon_space_ = 0;
  int16_t text_offset_ = 0;
  int16_t extra_space_ = 0;
};

}  // namespace quillet

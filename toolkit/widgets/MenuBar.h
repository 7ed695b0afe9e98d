// A strip of menu items, normally docked at the top of a form.
#pragma once

#include <cstdint>

#include "toolkit/widgets/MenuItem.h"
#include "toolkit/windows/Frame.h"
#include "toolkit/windows/Look.h"

namespace quillet {

class MenuBar;

// An item of a menu bar; its submenu opens below it.
class MenuBarItem : public MenuItem {
 public:
  MenuBarItem(MenuBar* bar, const char* caption);
  MenuBarItem(MenuBar* bar, const DescriptionNode& node);

  void SetPlacement(const DescriptionNode& node) override;
  // (caption width + ExtraSpace, current height).
  Size GetSize() override;
  void CaptionChanged() override;
  void LookChanged() override;
  void OpenSubmenu() override;

  MenuBar* Bar() const { return bar_; }

 private:
  MenuBar* bar_;
};

// Children "MenuItem" become MenuBarItems (with a submenu when they have
// children); placement: [alignment] (alTop by default).
class MenuBar : public Frame {
 public:
  MenuBar(Frame* parent, Align align);
  MenuBar(Frame* parent, const DescriptionNode& node);
  ~MenuBar() override;

  void SetPlacement(const DescriptionNode& node) override;
  void AddChildNode(const DescriptionNode& node) override;
  // Size (Size, Size) and client margins from the look's Border.
  void LookChanged() override;

  MenuBarItem* AddItem(const char* caption);
  MenuGroup& Group() { return group_; }

 private:
  MenuGroup group_;
};

// Look class "MenuBar": "Size" (19), Border 2 by default; draws its bitmap.
class MenuBarLook : public Look {
 public:
  explicit MenuBarLook(const LookState& defaults);
  MenuBarLook(const MenuBarLook& other) = default;
  bool SetProperty(const DescriptionNode& entry) override;
  void Paint(Window& window) override;
  int Size() const { return size_; }

 private:
  int16_t size_ = 19;
};

// Look class "MenuBarItem": "ExtraSpace" (10). A highlighted item is filled
// and framed; the caption is centred. Transparent by default, so that an
// item that is no longer highlighted shows the bar again.
class MenuBarItemLook : public Look {
 public:
  explicit MenuBarItemLook(const LookState& defaults) : Look(defaults) { SetTransparent(true); }
  MenuBarItemLook(const MenuBarItemLook& other) = default;
  bool SetProperty(const DescriptionNode& entry) override;
  void Paint(Window& window) override;
  int ExtraSpace() const { return extra_space_; }

 private:
  int16_t extra_space_ = 10;
};

}  // namespace quillet

// A scrollable list of items of which one is selected.
#pragma once

#include <cstdint>

#include "toolkit/runtime/PtrArray.h"
#include "toolkit/windows/Frame.h"
#include "toolkit/windows/Look.h"

namespace quillet {

class ListItem;
class Picture;
class ScrollBar;
class ScrollFrame;
class SoundResource;

// Items (caption, optional icon and integer value) stacked in a scroll
// frame; exactly one is selected once there are items. Tapping an item
// selects it (the default event fires with the item as argument); tapping
// the selected item flashes it and fires "Flash" with the item.
//
// Coordinates are 16-bit, so a list cannot lay all its items out one under
// the other once they are taller than 32767 pixels together. The list
// therefore shows only the items that fit, from its top item on: the others
// are hidden and take no room, the scroll frame never scrolls, and the
// scroll bar counts items (range = item count, page = items that fit,
// position = top item). Only the shown items are laid out and painted, so a
// list of 10,000 items opens, scrolls and selects as fast as a short one.
class ListBox : public Frame {
 public:
  static constexpr const char* kFlashEvent = "Flash";
  static constexpr uint32_t kFlashDelayMs = 50;

  // Makes its scroll frame (alClient) and scroll bar (alRight) at Loaded().
  ListBox(Frame* parent, int x, int y, int width, int height, bool show_icons);
  // "ShowIcons"; children "ListItem" (value 0 caption, value 1 icon), a
  // descendant named "ScrollFrame" and one named "ScrollBar" (made when
  // missing).
  ListBox(Frame* parent, const DescriptionNode& node);
  ~ListBox() override;

  void Load(const DescriptionNode& node) override;
  void Loaded() override;
  bool SetProperty(const DescriptionNode& node) override;
  void AddChildNode(const DescriptionNode& node) override;
  Event* CreateEvent(const char* name) override;
  Service* CreateService(const char* name) override;
  void ClientChanged() override;

  // A new item at the end (caption borrowed, icon borrowed, may be null);
  // the first item of a list without selection becomes the selection.
  ListItem* AddItem(const char* caption, Picture* icon, int32_t value);
  // Destroys every item; no selection.
  void Clear();
  ListItem* FindItem(const char* name) const;
  ListItem* Selected() const { return selected_; }
  // -1 when nothing is selected.
  int SelectedIndex() const;
  // Nothing when item is the selection; else moves the selection and fires
  // the default event with the item.
  void SelectItem(ListItem* item);
  // Out-of-range indexes are ignored.
  void SelectIndex(int index);
  void SelectName(const char* name);
  // Four flips of the selected flag, 50 ms apart (the host's delay), then "Flash".
  void FlashItem(ListItem* item);
  // Shows the items from index on (clamped so that the list stays full).
  void SetTopIndex(int index);
  // Scrolls as little as needed to show the item.
  void ShowItem(ListItem* item);

  ScrollFrame* GetScrollFrame() const { return scroll_frame_; }
  ScrollBar* GetScrollBar() const { return bar_; }
  bool ShowIcons() const { return show_icons_; }
  const PtrArray<ListItem>& Items() const { return items_; }
  int TopIndex() const { return top_; }
  // Items that fit wholly in the scroll frame (at least 1).
  int PageItems() const;

 private:
  friend class ListItem;
  void Finish();
  void SyncBar();
  // Shows the items of the window [top, top + rows) and hides the rest.
  void ShowWindow();
  int ItemHeight() const;
  int RowsShown() const;
  void BarMoved();
  void Remove(ListItem* item);

  ScrollFrame* scroll_frame_ = nullptr;
  ScrollBar* bar_ = nullptr;
  bool show_icons_ = false;
  ListItem* selected_ = nullptr;
  PtrArray<ListItem> items_{false};
  PtrArray<const DescriptionNode> item_nodes_{false};
  int top_ = 0;
};

// One item of a list: a window in the list's scroll frame, aligned alTop,
// as high as its look's Height; its caption is the window caption.
class ListItem : public Window {
 public:
  ListItem(ListBox* list, const char* caption, Picture* icon, int32_t value);
  ListItem(ListBox* list, const DescriptionNode& node);
  ~ListItem() override;

  // Value 0 caption, value 1 icon.
  void SetPlacement(const DescriptionNode& node) override;
  // A hidden item that took no room before takes none now: nothing to lay out.
  void Realign() override;
  void LookChanged() override;
  // Plays the look's sound; flashes the selection, selects another item.
  bool StylusDown(const InputEvent& event) override;

  ListBox* List() const { return list_; }
  Picture* Icon() const { return icon_; }
  int32_t Value() const { return value_; }
  void SetValue(int32_t value) { value_ = value; }
  // The selected flag set directly (not through a group), then SelectedChanged.
  void SetSelectedFlag(bool selected);

 private:
  friend class ListBox;
  ListBox* list_;
  Picture* icon_ = nullptr;
  int32_t value_ = 0;
};

// Look class "ListItem" (also "DropDownItem"): "Height", "IconSpace",
// "TextOffset", "Sound" and, for drop-down items, "ExtraSpace". Transparent
// by default. A selected item is filled and framed in the selected state.
class ListItemLook : public Look {
 public:
  explicit ListItemLook(const LookState& defaults) : Look(defaults) { SetTransparent(true); }
  ListItemLook(const ListItemLook& other) = default;

  bool SetProperty(const DescriptionNode& entry) override;
  void Paint(Window& window) override;

  int Height() const { return height_; }
  int IconSpace() const { return icon_space_; }
  int TextOffset() const { return text_offset_; }
  int ExtraSpace() const { return extra_space_; }
  SoundResource* Sound() const { return sound_; }

 private:
  int16_t height_ = 0;
  int16_t icon_space_ = 0;
  int16_t text_offset_ = 0;
  int16_t extra_space_ = 0;
  SoundResource* sound_ = nullptr;
};

// Draws an item of a list or drop-down list: filled and framed when
// selected, the icon centred in the icon column when icons are shown, the
// caption left-aligned after TextOffset.
void PaintListEntry(const ListItemLook& look, Window& item, Picture* icon, bool show_icons);

}  // namespace quillet

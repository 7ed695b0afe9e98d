// A field that shows the selected entry of a list and opens the list below
// (or above) itself to pick another.
#pragma once

#include <cstdint>

#include "toolkit/runtime/PtrArray.h"
#include "toolkit/windows/Form.h"
#include "toolkit/windows/Look.h"
#include "toolkit/windows/Window.h"

namespace quillet {

class BitmapButton;
class ComboBox;
class DropDownItem;
class FileBitmap;
class Picture;
class ScrollBar;
class ScrollFrame;

// The popup form of a combo box: its items stacked in a scroll frame with a
// scroll bar. The highlighted (current) item is the member of the popup's
// focus group. A tap outside closes it and is consumed.
class DropDownList : public Form {
 public:
  explicit DropDownList(ComboBox* combo);
  ~DropDownList() override;

  bool OutsideTap(const InputEvent& event) override;

  // caption and icon borrowed; resizes and places an open popup again.
  DropDownItem* AddItem(const char* caption, Picture* icon, int32_t value);
  DropDownItem* InsertItem(int index, const char* caption, Picture* icon, int32_t value);
  void RemoveItem(DropDownItem* item);
  // Clears the combo box's selection and destroys the items.
  void Clear();
  // By name (when not null) and value (when name is null); null when none.
  DropDownItem* FindItem(const char* name) const;
  DropDownItem* FindValue(int32_t value) const;
  // Sizes, places and opens the popup (nothing without items).
  void Drop();
  // Size for the visible items: widest preferred width and summed heights
  // plus the look's Border; screen-high at most (then widened by the scroll
  // bar); at least as wide as the combo box, at most as wide as the screen.
  Size PopupSize();
  // Below the combo box, or above it when it does not fit below.
  Point PopupPosition(const Size& size);
  void SetCurrent(DropDownItem* item);

  ComboBox* Combo() const { return combo_; }
  bool ShowIcons() const;
  const PtrArray<DropDownItem>& Items() const { return items_; }
  DropDownItem* Current() const { return current_; }
  ScrollFrame* GetScrollFrame() const { return scroll_frame_; }
  ScrollBar* GetScrollBar() const { return bar_; }

 private:
  friend class DropDownItem;
  friend class ComboBox;
  void Resize();
  ComboBox* combo_;
  ScrollFrame* scroll_frame_ = nullptr;
  ScrollBar* bar_ = nullptr;
  DropDownItem* current_ = nullptr;
  PtrArray<DropDownItem> items_{false};
};

// One entry of a drop-down list (a window in its scroll frame, alTop).
class DropDownItem : public Window {
 public:
  DropDownItem(DropDownList* list, const char* caption, Picture* icon, int32_t value);
  ~DropDownItem() override;

  void LookChanged() override;
  void CaptionChanged() override;
  void SelectedChanged(bool selected) override;
  // Becomes the highlighted item.
  bool StylusDown(const InputEvent& event) override;
  // Inside the item: becomes the selection, the popup closes, the item
  // fires its default event.
  bool StylusUp(const InputEvent& event) override;

  // Caption width + ExtraSpace (+ IconSpace when the list shows icons).
  int PreferredWidth();

  DropDownList* List() const { return list_; }
  Picture* Icon() const { return icon_; }
  int32_t Value() const { return value_; }
  bool IsDefault() const { return default_; }
  void SetDefault(bool is_default) { default_ = is_default; }

 private:
  friend class DropDownList;
  DropDownList* list_;
  Picture* icon_;
  int32_t value_;
  bool default_ = false;
};

// Shows its selection with a drop-down button docked right; the "DropDown"
// service (the button's and a tap's action) opens the list when it has
// items. The default event fires at every selection change.
class ComboBox : public Frame {
 public:
  static constexpr const char* kDropDownService = "DropDown";

  ComboBox(Frame* parent, int x, int y, int width, int height, bool show_icons);
  // "ShowIcons"; "ListItem" children become items ("Default" selects one).
  ComboBox(Frame* parent, const DescriptionNode& node);
  // Destroys the popup.
  ~ComboBox() override;

  bool SetProperty(const DescriptionNode& node) override;
  void AddChildNode(const DescriptionNode& node) override;
  Service* CreateService(const char* name) override;
  // Border from the look; a new drop-down button from ButtonBitmap.
  void LookChanged() override;
  // A tap that no child takes opens the list.
  bool StylusDown(const InputEvent& event) override;

  // Nothing when unchanged; else the popup's current item, the button
  // enabled when there are items, repaint, the default event.
  void SetSelection(DropDownItem* item);
  // The first item, or none when empty.
  void SelectFirst();
  void DropDown();
  // The button is enabled exactly when the list has items.
  void UpdateButton();

  DropDownItem* Selection() const { return selection_; }
  DropDownList* List() const { return list_; }
  BitmapButton* Button() const { return button_; }
  bool ShowIcons() const { return show_icons_; }

 private:
  void Initialise();
  bool show_icons_ = false;
  DropDownItem* selection_ = nullptr;
  BitmapButton* button_ = nullptr;
  DropDownList* list_ = nullptr;  // owned
};

// Look class "ComboBox": "Height" (kept for programs), "IconSpace",
// "TextOffset", "ButtonBitmap" (the drop-down button's bitmap: normal,
// pressed and disabled slices).
class ComboBoxLook : public Look {
 public:
  explicit ComboBoxLook(const LookState& defaults) : Look(defaults) {}
  ComboBoxLook(const ComboBoxLook& other) = default;

  bool SetProperty(const DescriptionNode& entry) override;
  void Paint(Window& window) override;

  int Height() const { return height_; }
  int IconSpace() const { return icon_space_; }
  int TextOffset() const { return text_offset_; }
  FileBitmap* ButtonBitmap() const { return button_bitmap_; }

 private:
  int16_t height_ = 0;
  int16_t icon_space_ = 0;
  int16_t text_offset_ = 0;
  FileBitmap* button_bitmap_ = nullptr;
};

}  // namespace quillet

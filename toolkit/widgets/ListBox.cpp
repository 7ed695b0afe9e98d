/*
 * Shows a long list through a small range of visible items, with a scroll bar that counts items
 * instead of pixels. Finish finds or makes the scroll frame and the bar, and must run before an
 * item is made, since the frame is the item's parent. Items add themselves to items_ when
 * constructed and leave through Remove when destroyed. A bar move runs BarMoved, SetTopIndex and
 * ShowWindow, which flips visible flags and lays the frame out again, while SyncBar writes top_
 * back to the bar. Taps and the first item both select through SelectItem.
 */
#include "toolkit/widgets/ListBox.h"

#include <algorithm>
#include <cstring>

#include "toolkit/graphics/FileBitmap.h"
#include "toolkit/graphics/Font.h"
#include "toolkit/graphics/Picture.h"
#include "toolkit/graphics/Surface.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/sound/SoundSystem.h"
#include "toolkit/widgets/ComboBox.h"
#include "toolkit/widgets/ControlSupport.h"
#include "toolkit/widgets/Controls.h"
#include "toolkit/widgets/ScrollBar.h"
#include "toolkit/widgets/ScrollFrame.h"
#include "toolkit/windows/SkinReport.h"

namespace quillet {

namespace {
constexpr char kListBoxClass[] = "ListBox";
constexpr char kListItemClass[] = "ListItem";
constexpr char kSyncList[] = "SyncList";
}  // namespace

// --- ListBox -----------------------------------------------------------------------

ListBox::ListBox(Frame* parent, int x, int y, int width, int height, bool show_icons)
    : Frame(parent, x, y, width, height), show_icons_(show_icons) {
  SetClassName(kListBoxClass);
}

ListBox::ListBox(Frame* parent, const DescriptionNode& node) : Frame(parent, node) {}

ListBox::~ListBox() {
  // The items die with the scroll frame; none may come back to this list.
  for (uint16_t i = 0; i < items_.Count(); ++i) items_[i]->list_ = nullptr;
  items_.Clear();
  selected_ = nullptr;
}

bool ListBox::SetProperty(const DescriptionNode& node) {
  if (!node.NameIs("ShowIcons")) return Frame::SetProperty(node);
  show_icons_ = PropertyFlag(node);
  return true;
}

void ListBox::AddChildNode(const DescriptionNode& node) {
  // Items wait until the scroll frame exists (it may be written after them).
  if (node.TypeIs(kListItemClass))
    item_nodes_.Add(&node);
  else
    Frame::AddChildNode(node);
}

void ListBox::Load(const DescriptionNode& node) {
  Frame::Load(node);
  Finish();
  for (uint16_t i = 0; i < item_nodes_.Count(); ++i) {
    ListItem* item = new ListItem(this, *item_nodes_[i]);
    item->Load(*item_nodes_[i]);
  }
  item_nodes_.Clear();
  // Each item chose its visible_ flag while later items were still missing and heights perhaps
  // unknown; this settles the flags for the whole list.
  ShowWindow();
}

void ListBox::Loaded() {
  Frame::Loaded();
  Finish();
}

// Runs from Load, Loaded and AddItem. The null checks reduce a repeated call to SyncBar, so the
// bar is not made or connected twice.
void ListBox::Finish() {
  if (!scroll_frame_) {
    scroll_frame_ = dynamic_cast<ScrollFrame*>(FindWindow("ScrollFrame", nullptr));
    if (!scroll_frame_) {
      scroll_frame_ = new ScrollFrame(this);
      scroll_frame_->Loaded();
    }
  }
  if (!bar_) {
    bar_ = dynamic_cast<ScrollBar*>(FindWindow("ScrollBar", nullptr));
    if (!bar_) {
      bar_ = new ScrollBar(this, alRight);
      bar_->Loaded();
    }
    // The bar counts items; the frame must not drive it by pixels.
    if (scroll_frame_->Bar() == bar_) scroll_frame_->SetScrollBar(nullptr);
    bar_->SetStep(1);
    bar_->ConnectDefault(FindService(kSyncList));
  }
  SyncBar();
}

Event* ListBox::CreateEvent(const char* name) {
  if (name && std::strcmp(name, kFlashEvent) == 0) return AddEvent(new Event(kFlashEvent));
  return Frame::CreateEvent(name);
}

Service* ListBox::CreateService(const char* name) {
  if (name && std::strcmp(name, kSyncList) == 0)
    return AddService(new MemberService<ListBox>(kSyncList, this, &ListBox::BarMoved));
  return Frame::CreateService(name);
}

void ListBox::ClientChanged() {
  Frame::ClientChanged();
  ShowWindow();
}

// The first item with a height is the measure for all, so the row arithmetic holds only while
// items are equally high. 0 means no height is known yet.
int ListBox::ItemHeight() const {
  for (uint16_t i = 0; i < items_.Count(); ++i)
    if (items_[i]->Height() > 0) return items_[i]->Height();
  return 0;
}

int ListBox::RowsShown() const {
  const int h = ItemHeight();
  if (!scroll_frame_ || h <= 0) return items_.Count();
  const int viewport = scroll_frame_->Height() - scroll_frame_->Border().VerticalTotal();
  // Rounds up so that a partly visible last row is shown: a viewport of 100 and a height of 30
  // give (100 + 29) / 30 = 4 rows, while PageItems rounds down to 3.
  return std::max(1, (viewport + h - 1) / h);
}

int ListBox::PageItems() const {
  const int h = ItemHeight();
  // Until a height is known the whole list counts as one page, which makes SyncBar clamp top_ to
  // 0.
  if (!scroll_frame_ || h <= 0) return std::max<int>(1, items_.Count());
  const int viewport = scroll_frame_->Height() - scroll_frame_->Border().VerticalTotal();
  return std::max(1, viewport / h);
}

void ListBox::SyncBar() {
  if (!bar_) return;
  const int count = items_.Count();
  const int page = PageItems();
  // Keeps the last page full: 10 items with a page of 3 allow a top_ of at most 7.
  top_ = std::clamp(top_, 0, std::max(0, count - page));
  Event* moved = bar_->FindEvent(nullptr);
  // Blocked because setting the bar could otherwise fire its event and come back through BarMoved
  // while the bar is only half updated.
  if (moved) moved->Block();
  bar_->SetRangePage(count, std::min(page, std::max(count, 1)));
  bar_->SetPosition(top_);
  if (moved) moved->Unblock();
}

void ListBox::ShowWindow() {
  if (!scroll_frame_) return;
  SyncBar();
  const int rows = RowsShown();
  bool changed = false;
  for (uint16_t i = 0; i < items_.Count(); ++i) {
    ListItem* item = items_[i];
    const bool shown = i >= top_ && i < top_ + rows;
    if (item->visible_ != shown) {
      item->visible_ = shown;
      changed = true;
    }
  }
  // The flags are written directly, so one layout after the loop covers them all, and none is
  // needed when no flag changed.
  if (!changed) return;
  scroll_frame_->Layout(nullptr);
  scroll_frame_->Invalidate();
}

void ListBox::BarMoved() {
  if (bar_) SetTopIndex(bar_->Position());
}

void ListBox::SetTopIndex(int index) {
  const int top = std::clamp(index, 0, std::max(0, items_.Count() - PageItems()));
  if (top == top_) return;
  top_ = top;
  ShowWindow();
}

void ListBox::ShowItem(ListItem* item) {
  const int index = items_.IndexOf(item);
  if (index < 0) return;
  // Above the range, the item becomes the top one. Below it, the item becomes the last whole row:
  // index 7 with a page of 3 gives 7 - 3 + 1 = 5, so items 5 to 7 show.
  if (index < top_)
    SetTopIndex(index);
  else if (index >= top_ + PageItems())
    SetTopIndex(index - PageItems() + 1);
}

ListItem* ListBox::AddItem(const char* caption, Picture* icon, int32_t value) {
  if (!scroll_frame_) Finish();
  ListItem* item = new ListItem(this, caption, icon, value);
  item->Loaded();
  if (item->visible_) ShowWindow();
  return item;
}

// Called from the item's destructor. A removed selection is not replaced here and no event fires;
// the next item constructed becomes the selection if there is still none.
void ListBox::Remove(ListItem* item) {
  items_.Remove(item);
  if (selected_ == item) selected_ = nullptr;
}

// Each delete comes back through Remove, which shortens items_ and so ends the loop.
void ListBox::Clear() {
  while (items_.Count() > 0) delete items_[static_cast<uint16_t>(items_.Count() - 1)];
  selected_ = nullptr;
  top_ = 0;
  SyncBar();
  if (IsShowing(true)) Invalidate();
}

ListItem* ListBox::FindItem(const char* name) const {
  if (!name) return nullptr;
  for (uint16_t i = 0; i < items_.Count(); ++i)
    if (items_[i]->Name() && std::strcmp(items_[i]->Name(), name) == 0) return items_[i];
  return nullptr;
}

int ListBox::SelectedIndex() const {
  return selected_ ? items_.IndexOf(selected_) : -1;
}

void ListBox::SelectItem(ListItem* item) {
  if (item == selected_) return;
  if (selected_) selected_->SetSelectedFlag(false);
  if (item) item->SetSelectedFlag(true);
  // Set before the event fires, so a handler that asks Selected() gets the new item. A null item
  // clears the selection and fires with null.
  selected_ = item;
  FireEvent(nullptr, item);
}

void ListBox::SelectIndex(int index) {
  if (index < 0 || index >= items_.Count()) return;
  SelectItem(items_[static_cast<uint16_t>(index)]);
}

void ListBox::SelectName(const char* name) {
  if (ListItem* item = FindItem(name)) SelectItem(item);
}

void ListBox::FlashItem(ListItem* item) {
  if (!item) return;
  // An even number of flips leaves the flag as it was: a selected item goes off, on, off, on. The
  // four delays hold the caller for about 200 ms before "Flash" fires.
  for (int i = 0; i < 4; ++i) {
    item->SetSelectedFlag(!item->IsSelected());
    Refresh();
    HostDelay(kFlashDelayMs);
  }
  FireEvent(kFlashEvent, item);
}

// --- ListItem ----------------------------------------------------------------------

ListItem::ListItem(ListBox* list, const char* caption, Picture* icon, int32_t value)
    : Window(list->scroll_frame_, alTop), list_(list), icon_(icon), value_(value) {
  SetClassName(kListItemClass);
  caption_ = caption;
  const int index = list->items_.Count();
  visible_ = index >= list->top_ && index < list->top_ + list->RowsShown();
  list->items_.Add(this);
  // SelectItem fires the default event from inside this constructor, so caption, icon and value
  // are set first.
  if (!list->selected_) list->SelectItem(this);
}

ListItem::ListItem(ListBox* list, const DescriptionNode& node)
    : Window(list->scroll_frame_, node), list_(list) {
  align_ = alTop;
  const int index = list->items_.Count();
  visible_ = index >= list->top_ && index < list->top_ + list->RowsShown();
  list->items_.Add(this);
  if (!list->selected_) list->SelectItem(this);
}

ListItem::~ListItem() {
  // list_ is null once the list's destructor has let go of its items; calling Remove then would
  // reach a list that is being destroyed.
  if (list_) list_->Remove(this);
}

void ListItem::SetPlacement(const DescriptionNode& node) {
  align_ = alTop;
  caption_ = node.Value(0);
  if (const char* icon = node.Value(1)) {
    icon_ = controls::FindIcon(icon);
    if (!icon_) ReportSkinProblem(node, "icon \"%s\" not found", icon);
  }
}

void ListItem::Realign() {
  // An item that was on screen and has just been hidden still has a visible_rect_, so it goes on
  // to the base and can give up its room.
  if (!visible_ && visible_rect_.IsEmpty()) return;
  Window::Realign();
}

void ListItem::LookChanged() {
  Window::LookChanged();
  if (const auto* look = dynamic_cast<const ListItemLook*>(look_))
    SetBounds(position_, Size(size_.width, look->Height()));
  // The page size depends on the item height, which may just have changed, so top_ and the bar are
  // worked out again.
  if (list_) list_->SyncBar();
}

bool ListItem::StylusDown(const InputEvent&) {
  if (const auto* look = dynamic_cast<const ListItemLook*>(look_); look && look->Sound()) {
    if (SoundSystem* sounds = SoundSystem::Instance()) {
      sounds->Stop(look->Sound());
      sounds->Play(look->Sound(), false);
    }
  }
  if (!list_) return true;
  if (list_->Selected() == this)
    list_->FlashItem(this);
  else
    list_->SelectItem(this);
  return true;
}

void ListItem::SetSelectedFlag(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  SelectedChanged(selected);
}

// --- Looks -------------------------------------------------------------------------

bool ListItemLook::SetProperty(const DescriptionNode& entry) {
  if (Look::SetProperty(entry)) return true;
  if (entry.NameIs("Height")) {
    height_ = entry.ShortValue(0);
  } else if (entry.NameIs("IconSpace")) {
    icon_space_ = entry.ShortValue(0);
  } else if (entry.NameIs("TextOffset")) {
    text_offset_ = entry.ShortValue(0);
  } else if (entry.NameIs("ExtraSpace")) {
    extra_space_ = entry.ShortValue(0);
  } else if (entry.NameIs("Sound")) {
    SoundSystem* sounds = SoundSystem::Instance();
    sound_ = sounds ? sounds->FindSound(entry.Value(0)) : nullptr;
    if (!sound_) ReportSkinProblem(entry, "sound \"%s\" not found", entry.Value(0, ""));
  } else {
    return false;
  }
  return true;
}

void PaintListEntry(const ListItemLook& look, Window& item, Picture* icon, bool show_icons) {
  Surface* surface = Surface::Current();
  if (!surface) return;
  const Rect whole(item.WindowSize());
  if (item.IsSelected()) {
    surface->FillRect(whole);
    surface->FrameRect(whole);
  }
  if (show_icons && icon) controls::DrawCentred(*icon, Rect(0, 0, look.IconSpace(), look.Height()));
  Rect text(look.TextOffset(), 0, whole.Width() - look.TextOffset(), whole.Height());
  // The icon column is kept even for an item without an icon, so captions line up: with width 100,
  // TextOffset 4 and IconSpace 20, the text goes from x 4, width 96 to x 24, width 76.
  if (show_icons) {
    text.origin.x = static_cast<int16_t>(text.origin.x + look.IconSpace());
    text.size.width = static_cast<int16_t>(text.size.width - look.IconSpace());
  }
  // The caption is drawn fully opaque, whatever opacity the fill and frame used.
  surface->SetOpacity(255);
  if (Font* font = AsFont(look.CurrentState().GetFont()))
    font->DrawTextInRect(text, item.Caption(), taLeft, false);
}

// List items and drop-down items are separate types that share this look, so each is tried in
// turn; another window gets its caption without an icon column.
void ListItemLook::Paint(Window& window) {
  if (auto* item = dynamic_cast<ListItem*>(&window)) {
    PaintListEntry(*this, window, item->Icon(), item->List() && item->List()->ShowIcons());
  } else if (auto* entry = dynamic_cast<DropDownItem*>(&window)) {
    PaintListEntry(*this, window, entry->Icon(), entry->List() && entry->List()->ShowIcons());
  } else {
    PaintListEntry(*this, window, nullptr, false);
  }
}

}  // namespace quillet

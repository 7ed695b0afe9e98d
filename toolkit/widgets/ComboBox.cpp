/*
 * Shows one chosen item in a closed box and drops a popup list for choosing another. A tap or the
 * button's service reaches DropDown, and DropDownList::Drop measures and places the popup before
 * opening it. Lifting the stylus on an item passes it to ComboBox::SetSelection, which fires the
 * box's event, and then closes the list. Box, list and items hold pointers to one another, so each
 * destructor clears the links that lead back to it. Changes to the items also update the box's
 * button and the size of an open popup.
 */
#include "toolkit/widgets/ComboBox.h"

#include <algorithm>
#include <cstring>

#include "toolkit/graphics/FileBitmap.h"
#include "toolkit/graphics/Font.h"
#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/graphics/Picture.h"
#include "toolkit/graphics/Surface.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/widgets/ControlSupport.h"
#include "toolkit/widgets/ImageButtons.h"
#include "toolkit/widgets/ListBox.h"
#include "toolkit/widgets/ScrollBar.h"
#include "toolkit/widgets/ScrollFrame.h"
#include "toolkit/windows/Desktop.h"
#include "toolkit/windows/SkinReport.h"

namespace quillet {

namespace {
constexpr char kComboBoxClass[] = "ComboBox";
constexpr char kDropDownListClass[] = "DropDownList";
constexpr char kDropDownItemClass[] = "DropDownItem";
constexpr char kListItemType[] = "ListItem";
}  // namespace

// --- DropDownList ------------------------------------------------------------------

DropDownList::DropDownList(ComboBox* combo) : Form(FormKind::kPopup, 0, 0, 0, 0), combo_(combo) {
  SetClassName(kDropDownListClass);
  Loaded();
  // The popup is a form of its own, so it takes over the look set of the form the combo box is in.
  if (combo && combo->GetForm()) SetStyle(combo->GetForm()->GetLookSet());
  bar_ = new ScrollBar(this, alRight);
  bar_->Loaded();
  // Must exist before the first item is made, because DropDownItem passes it on as its parent.
  scroll_frame_ = new ScrollFrame(this);
  scroll_frame_->Loaded();
  scroll_frame_->SetScrollBar(bar_);
}

DropDownList::~DropDownList() {
  // With list_ cleared, an item destroyed after this returns at once from its destructor instead
  // of reaching into a list that is going away.
  for (uint16_t i = 0; i < items_.Count(); ++i) items_[i]->list_ = nullptr;
  items_.Clear();
  current_ = nullptr;
}

bool DropDownList::OutsideTap(const InputEvent&) {
  RequestClose();
  return true;
}

bool DropDownList::ShowIcons() const {
  return combo_ && combo_->ShowIcons();
}

DropDownItem* DropDownList::AddItem(const char* caption, Picture* icon, int32_t value) {
  return InsertItem(items_.Count(), caption, icon, value);
}

DropDownItem* DropDownList::InsertItem(int index, const char* caption, Picture* icon,
                                       int32_t value) {
  auto* item = new DropDownItem(this, caption, icon, value);
  // The item's constructor has already appended it to items_, so it is taken out and put in at its
  // index. The clamp uses the count after removal: with three earlier items, index 9 becomes 3,
  // the end.
  items_.Remove(item);
  items_.InsertAt(static_cast<uint16_t>(std::clamp<int>(index, 0, items_.Count())), item);
  item->Loaded();
  if (combo_) combo_->UpdateButton();
  Resize();
  return item;
}

void DropDownList::RemoveItem(DropDownItem* item) {
  // An item of another list is left alone. For one of this list, the destructor does the unlinking
  // from items_, the current item and the selection.
  if (!item || !items_.Contains(item)) return;
  delete item;
  Resize();
}

// Each deleted item removes itself from items_ in its destructor, which is what ends the loop.
void DropDownList::Clear() {
  // Dropped before the deletions, so the box reports the lost selection while the items still
  // exist, and their destructors find nothing selected.
  if (combo_) combo_->SetSelection(nullptr);
  while (items_.Count() > 0) delete items_[static_cast<uint16_t>(items_.Count() - 1)];
  current_ = nullptr;
  if (combo_) combo_->UpdateButton();
  Resize();
}

DropDownItem* DropDownList::FindItem(const char* name) const {
  for (uint16_t i = 0; i < items_.Count(); ++i)
    if (name && items_[i]->Name() && std::strcmp(items_[i]->Name(), name) == 0) return items_[i];
  return nullptr;
}

// The first match in list order wins. Items loaded as child nodes carry value 0.
DropDownItem* DropDownList::FindValue(int32_t value) const {
  for (uint16_t i = 0; i < items_.Count(); ++i)
    if (items_[i]->Value() == value) return items_[i];
  return nullptr;
}

// Marks the item in the list only; the combo box's selection is not touched.
void DropDownList::SetCurrent(DropDownItem* item) {
  current_ = item;
  FocusGroup().SelectMember(item);
}

Size DropDownList::PopupSize() {
  Desktop* desktop = Desktop::Current();
  const int screen_w = desktop ? desktop->ScreenWidth() : 240;
  const int screen_h = desktop ? desktop->ScreenHeight() : 320;
  const Margins border = look_ ? look_->Border() : Margins();
  int width = 0, height = 0;
  for (uint16_t i = 0; i < items_.Count(); ++i) {
    DropDownItem* item = items_[i];
    // Hidden items take no room in either direction.
    if (!item->IsVisible()) continue;
    width = std::max(width, item->PreferredWidth());
    height += item->Height();
  }
  width += border.HorizontalTotal();
  height += border.VerticalTotal();
  // A list too tall for the screen is cut to its height and widened for the scroll bar. Twenty
  // items of 18 rows with a border of 2 need 362, so on a 320 high screen the popup gets 320.
  if (height > screen_h) {
    height = screen_h;
    width += bar_ ? bar_->ButtonSize() : 0;
  }
  // At least as wide as the box, but the screen width has the last word.
  if (combo_) width = std::max(width, combo_->Width());
  return Size(std::min(width, screen_w), height);
}

Point DropDownList::PopupPosition(const Size& size) {
  Desktop* desktop = Desktop::Current();
  const int screen_w = desktop ? desktop->ScreenWidth() : 240;
  const int screen_h = desktop ? desktop->ScreenHeight() : 320;
  const Rect r = combo_ ? combo_->GetScreenRect() : Rect();
  const int bottom = r.Top() + r.Height();
  int x = r.Left();
  // Opens below the box if it fits, else above. On a 320 high screen with the box from 280 to 300,
  // a 100 high popup would end at 400, so it starts at 180.
  int y = screen_h < bottom + size.height ? r.Top() - size.height : bottom;
  // Takes effect only when the top of the box lies below the screen, since a popup placed above
  // the box ends at that top.
  if (y + size.height > screen_h) y = screen_h - size.height;
  if (x + size.width > screen_w) x = screen_w - size.width;
  // A popup taller than the space above the box would start at a negative row; it starts at 0
  // instead and may cover the box.
  return Point(std::max(0, x), std::max(0, y));
}

void DropDownList::Resize() {
  // A closed list needs no bounds yet, as Drop measures it afresh.
  if (!IsOpen()) return;
  const Size size = PopupSize();
  // PopupPosition works in screen coordinates, while the bounds count from the origin of the
  // available area.
  SetBounds(PopupPosition(size) - available_.origin, size);
}

void DropDownList::Drop() {
  if (items_.IsEmpty()) return;
  const Size size = PopupSize();
  SetBounds(PopupPosition(size) - available_.origin, size);
  // Makes the list open with the box's selection as its current item.
  if (combo_ && combo_->Selection()) SetCurrent(combo_->Selection());
  Open();
  if (scroll_frame_) scroll_frame_->UpdateScrollBar();
}

// --- DropDownItem ------------------------------------------------------------------

DropDownItem::DropDownItem(DropDownList* list, const char* caption, Picture* icon, int32_t value)
    : Window(list->scroll_frame_, alTop), list_(list), icon_(icon), value_(value) {
  SetClassName(kDropDownItemClass);
  caption_ = caption;
  SetSelectionGroup(&list->FocusGroup());
  list->items_.Add(this);
}

DropDownItem::~DropDownItem() {
  if (!list_) return;
  // Comes before UpdateButton, which must see the count without this item to disable the button
  // when the last one goes.
  list_->items_.Remove(this);
  if (list_->current_ == this) list_->current_ = nullptr;
  if (list_->combo_ && list_->combo_->Selection() == this) list_->combo_->SetSelection(nullptr);
  if (list_->combo_) list_->combo_->UpdateButton();
}

int DropDownItem::PreferredWidth() {
  const auto* look = dynamic_cast<const ListItemLook*>(look_);
  Font* font = controls::LookFont(*this);
  int width = (font ? font->TextWidth(caption_) : 0) + (look ? look->ExtraSpace() : 0);
  // The icon column is counted for an item without an icon too, as long as the list shows icons.
  if (look && list_ && list_->ShowIcons()) width += look->IconSpace();
  return width;
}

void DropDownItem::LookChanged() {
  Window::LookChanged();
  if (const auto* look = dynamic_cast<const ListItemLook*>(look_))
    SetBounds(position_, Size(size_.width, look->Height()));
}

void DropDownItem::CaptionChanged() {
  Window::CaptionChanged();
  // A longer caption may need a wider popup.
  if (list_) list_->Resize();
}

void DropDownItem::SelectedChanged(bool selected) {
  if (selected && list_) list_->current_ = this;
  Window::SelectedChanged(selected);
}

// Only highlights the item; the combo box's selection waits until the stylus is lifted.
bool DropDownItem::StylusDown(const InputEvent&) {
  if (list_) list_->SetCurrent(this);
  return true;
}

bool DropDownItem::StylusUp(const InputEvent& event) {
  // Lifting the stylus outside the item chooses nothing and leaves the list open.
  if (!controls::PointInside(*this, event.Position()) || !list_) return true;
  // Kept in a local because this item, and list_ with it, may be gone once the selection handler
  // has run.
  DropDownList* list = list_;
  // The combo box's selection handler may clear or refill the list.
  DestructionWatch watch(this);
  if (list->combo_) list->combo_->SetSelection(this);
  list->Close();
  if (!watch.Destroyed()) FireEvent(nullptr);
  return true;
}

// --- ComboBox ----------------------------------------------------------------------

ComboBox::ComboBox(Frame* parent, int x, int y, int width, int height, bool show_icons)
    : Frame(parent, x, y, width, height), show_icons_(show_icons) {
  SetClassName(kComboBoxClass);
  Initialise();
}

ComboBox::ComboBox(Frame* parent, const DescriptionNode& node) : Frame(parent, node) {
  Initialise();
}

void ComboBox::Initialise() {
  // AddChildNode uses list_ without a check, so the list has to be in place before any child node
  // is added.
  list_ = new DropDownList(this);
}

ComboBox::~ComboBox() {
  DropDownList* list = list_;
  // Both links are cut before the delete, so nothing that runs during it can call back into a half
  // destroyed combo box.
  list_ = nullptr;
  selection_ = nullptr;
  if (list) {
    list->combo_ = nullptr;
    delete list;
  }
}

bool ComboBox::SetProperty(const DescriptionNode& node) {
  if (!node.NameIs("ShowIcons")) return Frame::SetProperty(node);
  show_icons_ = PropertyFlag(node);
  return true;
}

void ComboBox::AddChildNode(const DescriptionNode& node) {
  if (!node.TypeIs(kListItemType)) {
    Frame::AddChildNode(node);
    return;
  }
  Picture* icon = nullptr;
  if (const char* name = node.Value(1)) {
    icon = controls::FindIcon(name);
    if (!icon) ReportSkinProblem(node, "icon \"%s\" not found", name);
  }
  DropDownItem* item = list_->AddItem(node.Value(0), icon, 0);
  item->SetName(node.Name());
  item->SetDefault(node.PropertyBool("Default", false));
  // The first default item is selected; later ones keep their flag but do not displace it.
  if (item->IsDefault() && !selection_) SetSelection(item);
}

Service* ComboBox::CreateService(const char* name) {
  if (name && std::strcmp(name, kDropDownService) == 0)
    return AddService(new MemberService<ComboBox>(kDropDownService, this, &ComboBox::DropDown));
  return Frame::CreateService(name);
}

void ComboBox::UpdateButton() {
  if (button_) button_->SetEnabled(list_ && !list_->Items().IsEmpty());
}

void ComboBox::LookChanged() {
  // The button is built from the look's bitmap, so it is made anew for each look. Clearing button_
  // keeps UpdateButton off the deleted one, and a look without a bitmap leaves the box without a
  // button.
  delete button_;
  button_ = nullptr;
  Frame::LookChanged();
  const auto* look = dynamic_cast<const ComboBoxLook*>(look_);
  if (look_) SetBorder(look_->Border());
  if (look && look->ButtonBitmap()) {
    button_ = new BitmapButton(this, 0, 0, look->ButtonBitmap(), true, false);
    button_->SetAlign(alRight);
    button_->Loaded();
    button_->ConnectDefault(FindService(kDropDownService));
    UpdateButton();
  }
}

bool ComboBox::StylusDown(const InputEvent& event) {
  // The children get the tap first; the list drops only when none of them took or captured it.
  if (Frame::StylusDown(event)) return true;
  if (!CapturedChild()) DropDown();
  return true;
}

void ComboBox::SetSelection(DropDownItem* item) {
  // Choosing the selected item again fires no event.
  if (item == selection_) return;
  // Stored before the event, so a handler that asks for the selection gets the new item.
  selection_ = item;
  if (list_ && item) list_->SetCurrent(item);
  UpdateButton();
  Invalidate();
  FireEvent(nullptr, item);
}

void ComboBox::SelectFirst() {
  SetSelection(list_ && !list_->Items().IsEmpty() ? list_->Items()[0] : nullptr);
}

void ComboBox::DropDown() {
  if (list_) list_->Drop();
}

// --- ComboBoxLook ------------------------------------------------------------------

bool ComboBoxLook::SetProperty(const DescriptionNode& entry) {
  if (Look::SetProperty(entry)) return true;
  if (entry.NameIs("Height")) {
    height_ = entry.ShortValue(0);
  } else if (entry.NameIs("IconSpace")) {
    icon_space_ = entry.ShortValue(0);
  } else if (entry.NameIs("TextOffset")) {
    text_offset_ = entry.ShortValue(0);
  } else if (entry.NameIs("ButtonBitmap")) {
    GraphicsRegistry* graphics = GraphicsRegistry::Current();
    // A bitmap of another kind than FileBitmap ends up null and is reported as not found.
    button_bitmap_ =
        graphics ? dynamic_cast<FileBitmap*>(graphics->FindPlainBitmap(entry.Value(0))) : nullptr;
    if (!button_bitmap_) ReportSkinProblem(entry, "bitmap \"%s\" not found", entry.Value(0, ""));
  } else {
    return false;
  }
  return true;
}

void ComboBoxLook::Paint(Window& window) {
  Surface* surface = Surface::Current();
  auto* combo = dynamic_cast<ComboBox*>(&window);
  if (!surface || !combo) return;
  if (auto* bitmap = dynamic_cast<FileBitmap*>(CurrentState().Bitmap()))
    bitmap->DrawNinePart(Rect(window.WindowSize()), Bevel());
  else
    Look::Paint(window);
  DropDownItem* item = combo->Selection();
  if (!item) return;
  const bool icons = combo->ShowIcons();
  const Rect client = combo->ClientRect();
  Rect text = client;
  // Moves the left edge and keeps the right one. With a client area from 2, 96 wide, a text offset
  // of 3 and an icon space of 16, the text starts at 21 and is 77 wide, still ending at 98.
  const int shift = text_offset_ + (icons ? icon_space_ : 0);
  text.origin.x = static_cast<int16_t>(text.origin.x + shift);
  text.size.width = static_cast<int16_t>(text.size.width - shift);
  const Look* item_look = item->GetLook();
  // The text takes the item's own colour and font, so it looks as it does in the list; this look
  // steps in where the item has none.
  Color colour = item_look ? item_look->TextColor() : TextColor();
  // Either the box or the chosen item being disabled is enough for the disabled colour.
  if ((!window.IsEnabledFlag() || !item->IsEnabledFlag()) && DisabledState())
    colour = DisabledState()->TextColor();
  surface->SetTextColor(colour);
  Font* font = AsFont(item_look ? item_look->GetFont() : GetFont());
  if (!font) font = AsFont(GetFont());
  if (font) font->DrawTextInRect(text, item->Caption(), taLeft, false);
  if (icons && item->Icon())
    controls::DrawCentred(*item->Icon(),
                          Rect(client.Left(), client.Top(), icon_space_, client.Height()));
}

}  // namespace quillet

/*
 * Builds popup menus out of a form, a scroll frame and a group. Items are created with the scroll
 * frame as parent and with the popup's group, so Initialise has to make both before an item can be
 * added. Showing a menu runs BeforeShow, then LayoutItems, which settles the separators and the
 * size, and only then picks a place on the screen and opens. A choice travels from the popup's
 * group to the group of the item that opened it, and closing takes the same way up. The look
 * classes at the end supply the heights and spaces that the layout adds up.
 */
#include "toolkit/widgets/PopupMenu.h"

#include <algorithm>

#include "toolkit/graphics/Font.h"
#include "toolkit/graphics/Picture.h"
#include "toolkit/graphics/Surface.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/widgets/ControlSupport.h"
#include "toolkit/widgets/ScrollBar.h"
#include "toolkit/widgets/ScrollFrame.h"
#include "toolkit/windows/Desktop.h"

namespace quillet {

namespace {
constexpr char kPopupMenuClass[] = "PopupMenu";
constexpr char kPopupMenuItemClass[] = "PopupMenuItem";
constexpr char kMenuItemType[] = "MenuItem";
constexpr char kSeparatorType[] = "Separator";

Size ScreenSize() {
  Desktop* desktop = Desktop::Current();
  // Without a desktop a size of 240 by 320 is assumed, so the layout still has limits to work
  // with.
  return desktop ? Size(desktop->ScreenWidth(), desktop->ScreenHeight()) : Size(240, 320);
}
}  // namespace

// --- PopupGroup --------------------------------------------------------------------

PopupGroup::PopupGroup(PopupMenu* popup) : MenuGroup(nullptr, alTop), popup_(popup) {}

// In nested menus the opener's group is itself a PopupGroup, so the choice climbs level by level
// until a group acts on it. With no opener the choice ends here, which is why a free-standing menu
// needs a derived group.
void PopupGroup::Chosen(MenuItem* item) {
  MenuItem* opener = popup_ ? popup_->Opener() : nullptr;
  if (opener && opener->Group()) opener->Group()->Chosen(item);
}

// The selection goes first, then the popup, then the chain above. The popup is asked for its
// opener after its Close, so closing must leave the object alive.
void PopupGroup::Close() {
  Select(nullptr);
  if (!popup_) return;
  popup_->Close();
  MenuItem* opener = popup_->Opener();
  if (opener && opener->Group()) opener->Group()->Close();
}

// --- PopupMenuItem -----------------------------------------------------------------

PopupMenuItem::PopupMenuItem(PopupMenu* popup, const char* caption, Picture* icon, int32_t value)
    : MenuItem(popup->GetScrollFrame(), &popup->Group(), caption, value),
      popup_(popup),
      icon_(icon) {
  SetClassName(kPopupMenuItemClass);
}

// The caption and icon are not read here; SetPlacement takes them from the node.
PopupMenuItem::PopupMenuItem(PopupMenu* popup, const DescriptionNode& node)
    : MenuItem(popup->GetScrollFrame(), &popup->Group(), node), popup_(popup) {}

// The second value is tried as an icon name first and read as a flag only when no icon is found,
// so an icon called "true" would win over the checked flag.
void PopupMenuItem::SetPlacement(const DescriptionNode& node) {
  caption_ = node.Value(0);
  if (const char* second = node.Value(1)) {
    icon_ = controls::FindIcon(second);
    if (!icon_ && node.BoolValue(1, false)) checked_ = true;
  }
  // The look came before the caption, which decides between item and separator.
  ApplyHeight();
}

// Example: IconSpace 16, a caption 40 pixels wide and ExtraSpace 4 give a width of 60. TextOffset
// is not in the sum, so ExtraSpace has to leave room for it. Separators report no width and so
// never widen the menu.
Size PopupMenuItem::GetSize() {
  if (IsSeparator()) return Size(0, 0);
  const auto* look = dynamic_cast<const PopupMenuItemLook*>(look_);
  Font* font = controls::LookFont(*this);
  int width = font ? font->TextWidth(caption_) : 0;
  if (look) width += look->IconSpace() + look->ExtraSpace();
  return Size(width, size_.height);
}

// Keeps position and width; without a PopupMenuItemLook the old height stays.
void PopupMenuItem::ApplyHeight() {
  const auto* look = dynamic_cast<const PopupMenuItemLook*>(look_);
  if (!look) return;
  SetBounds(position_, Size(size_.width, IsSeparator() ? look->SeparatorHeight() : look->Height()));
}

// A caption that becomes null, or stops being null, turns the item into a separator or back, so
// the height is set before the layout that adds it up. A hidden popup is left alone, because
// showing it lays it out anyway.
void PopupMenuItem::CaptionChanged() {
  ApplyHeight();
  MenuItem::CaptionChanged();
  if (popup_ && popup_->IsVisible()) popup_->LayoutItems();
}

void PopupMenuItem::LookChanged() {
  MenuItem::LookChanged();
  ApplyHeight();
  if (popup_ && popup_->IsVisible()) popup_->LayoutItems();
}

// The submenu is looked at after the event, so one that a handler sets or removes still counts.
// The rectangle is grown by the popup's border so that the submenu starts outside the frame of
// this popup, not on top of it.
void PopupMenuItem::OpenSubmenu() {
  FireEvent(nullptr);
  if (!submenu_) return;
  submenu_->FocusGroup().SelectMember(nullptr);
  Rect rect = GetScreenRect();
  if (popup_) rect.Inflate(popup_->Border());
  submenu_->ShowBeside(rect, true);
}

void PopupMenuItem::SetChecked(bool checked) {
  checked_ = checked;
  if (popup_ && popup_->IsVisible()) Invalidate();
}

Separator::Separator(PopupMenu* popup) : PopupMenuItem(popup, nullptr, nullptr, 0) {}

Separator::Separator(PopupMenu* popup, const DescriptionNode& node) : PopupMenuItem(popup, node) {}

// --- PopupMenu ---------------------------------------------------------------------

PopupMenu::PopupMenu(MenuItem* opener, PopupGroup* group)
    : Form(FormKind::kPopup, 0, 0, 0, 0), opener_(opener) {
  SetClassName(kPopupMenuClass);
  Initialise(group);
}

PopupMenu::PopupMenu(MenuItem* opener, const DescriptionNode& node)
    : Form(FormKind::kPopup, node), opener_(opener) {
  SetClassName(kPopupMenuClass);
  Initialise(nullptr);
}

// The order matters: the scroll bar must exist before the frame can be tied to it, and the frame
// before it can become the group's owner. A group passed in learns its popup here, since it may
// have been made without one.
void PopupMenu::Initialise(PopupGroup* group) {
  group_ = group ? group : new PopupGroup(this);
  group_->popup_ = this;
  if (Form* form = opener_ ? opener_->GetForm() : nullptr) SetStyle(form->GetLookSet());
  bar_ = new ScrollBar(this, alRight);
  bar_->Loaded();
  scroll_frame_ = new ScrollFrame(this);
  scroll_frame_->Loaded();
  scroll_frame_->SetScrollBar(bar_);
  group_->SetOwner(scroll_frame_);
}

PopupMenu::~PopupMenu() {
  // The items die with the frame, after the group; they must not come back.
  for (uint16_t i = 0; i < group_->Items().Count(); ++i) group_->Items()[i]->ForgetGroup();
  // Comes before the group is deleted, because Hidden works through group_.
  if (IsOpen()) Close();
  delete group_;
  group_ = nullptr;
}

// A popup takes no place from its description; ShowAtPoint and ShowBeside set it each time.
void PopupMenu::SetPlacement(const DescriptionNode&) {}

// The new items are not stored here: their parent frame and group hold them. The same node is read
// twice for an item, once for the item itself and once for its submenu. No layout is needed, since
// showing the menu does it.
void PopupMenu::AddChildNode(const DescriptionNode& node) {
  if (node.TypeIs(kMenuItemType)) {
    auto* item = new PopupMenuItem(this, node);
    item->Load(node);
    item->LoadSubmenu(node);
  } else if (node.TypeIs(kSeparatorType)) {
    auto* item = new Separator(this, node);
    item->Load(node);
  } else {
    Form::AddChildNode(node);
  }
}

void PopupMenu::LookChanged() {
  Form::LookChanged();
  if (IsVisible()) LayoutItems();
}

void PopupMenu::Hidden() {
  Form::Hidden();
  if (opener_ && opener_->Group()) opener_->Group()->Select(nullptr);
  // Read before the selection is cleared, as the current item is the only way to the submenu that
  // may still be open.
  if (MenuItem* current = group_ ? group_->Current() : nullptr)
    if (current->Submenu()) current->Submenu()->Close();
  if (group_) group_->Select(nullptr);
}

bool PopupMenu::OutsideTap(const InputEvent& event) {
  // The item that opened the popup closes it itself (a second tap).
  if (opener_ && opener_->GetScreenRect().ContainsPoint(event.Position())) return false;
  RequestClose();
  return false;
}

void PopupMenu::BeforeShow(const Point&, const Rect&, int32_t) {}

// An item made in code has no description to load, so Loaded is called by hand. Only a visible
// popup is laid out again at once.
PopupMenuItem* PopupMenu::AddItem(const char* caption, Picture* icon, int32_t value) {
  auto* item = new PopupMenuItem(this, caption, icon, value);
  item->Loaded();
  if (IsVisible()) LayoutItems();
  return item;
}

Separator* PopupMenu::AddSeparator() {
  auto* item = new Separator(this);
  item->Loaded();
  if (IsVisible()) LayoutItems();
  return item;
}

// Works in two passes: downwards to settle separators and add up sizes, then upwards to drop those
// at the end. Example with items A and B 20 high and separators S 1 high: the order S A S S B S
// keeps A S B S after the first pass, height 42, and A S B after the second, height 41.
void PopupMenu::LayoutItems() {
  const PtrArray<MenuItem>& items = group_->Items();
  int width = 0, height = 0;
  MenuItem* last_visible = nullptr;
  for (uint16_t i = 0; i < items.Count(); ++i) {
    MenuItem* item = items[i];
    // Decided afresh on each layout, because items shown or hidden since the last one change which
    // separators are needed.
    if (!item->Caption()) {
      // No separator at the top and none right after another.
      if (last_visible && last_visible->Caption())
        item->Show();
      else
        item->Hide();
    }
    if (!item->IsVisible()) continue;
    width = std::max<int>(width, item->GetSize().width);
    // Uses the window's height, as GetSize gives 0 for a separator.
    height += item->Height();
    last_visible = item;
  }
  // No separator at the end.
  for (int i = items.Count() - 1; i >= 0; --i) {
    MenuItem* item = items[static_cast<uint16_t>(i)];
    // Hidden items are passed over, so a separator followed only by hidden items goes as well.
    if (item->Caption()) {
      if (item->IsVisible()) break;
      continue;
    }
    if (item->IsVisible()) {
      height -= item->Height();
      item->Hide();
    }
  }
  // A size of (0, 0) marks a menu with nothing to show; both show methods test for it and do not
  // open.
  Size size(0, 0);
  if (width > 0 && height > 0) {
    const Size screen = ScreenSize();
    const Margins border = look_ ? look_->Border() : Margins();
    width += border.HorizontalTotal();
    height += border.VerticalTotal();
    // A menu too tall for the screen is cut to its height and widened by the scroll bar. On a 240
    // by 320 screen, 100 by 400 with a 12-pixel bar becomes 112 by 320.
    if (height > screen.height) {
      height = screen.height;
      width += bar_ ? bar_->ButtonSize() : 0;
    }
    // The unary plus turns a narrower member into an int, since std::min needs both arguments of
    // one type.
    size = Size(std::min(width, +screen.width), height);
  }
  SetBounds(position_, size);
}

// BeforeShow runs ahead of the layout so that items it adds or changes are measured. On a 240 by
// 320 screen an 80 by 60 menu at (200, 100) would reach 280, so it flips to x 120 and keeps y 100.
void PopupMenu::ShowAtPoint(const Point& point, int32_t extra) {
  BeforeShow(point, Rect(point, Size(0, 0)), extra);
  LayoutItems();
  if (size_.width == 0 && size_.height == 0) return;
  const Size screen = ScreenSize();
  int x = point.x + size_.width > screen.width ? point.x - size_.width : point.x;
  int y = point.y + size_.height > screen.height ? point.y - size_.height : point.y;
  // Worked out in screen pixels but stored relative to available_.origin.
  SetBounds(Point(std::max(0, x), std::max(0, y)) - available_.origin, size_);
  Open();
}

void PopupMenu::ShowBeside(const Rect& rect, bool to_the_right) {
  BeforeShow(rect.origin, rect, to_the_right ? 1 : 0);
  LayoutItems();
  if (size_.width == 0 && size_.height == 0) return;
  const Size screen = ScreenSize();
  const int right = rect.Left() + rect.Width(), bottom = rect.Top() + rect.Height();
  int x, y;
  if (to_the_right) {
    x = right;
    y = rect.Top();
    // Example: a rectangle from 100 to 180 and a menu 70 wide on a 240-pixel screen would end at
    // 250, so the menu goes to the left side, at 30.
    if (x + size_.width > screen.width) x = rect.Left() - size_.width;
  } else {
    x = rect.Left();
    y = bottom;
    if (y + size_.height > screen.height) y = rect.Top() - size_.height;
  }
  // The direction that did not flip may still run over the edge: a menu 50 high at y 300 on a
  // 320-pixel screen moves up to 270. The limit at 0 comes last, so the left and top edges win.
  if (x + size_.width > screen.width) x = screen.width - size_.width;
  if (y + size_.height > screen.height) y = screen.height - size_.height;
  SetBounds(Point(std::max(0, x), std::max(0, y)) - available_.origin, size_);
  Open();
  if (scroll_frame_) scroll_frame_->UpdateScrollBar();
}

// --- Looks -------------------------------------------------------------------------

void PopupMenuLook::Paint(Window& window) {
  PaintBitmapOrFill(*this, window);
}

bool PopupMenuItemLook::SetProperty(const DescriptionNode& entry) {
  if (Look::SetProperty(entry)) return true;
  if (entry.NameIs("IconColor")) {
    icon_color_.SetFromEntry(entry);
  } else if (entry.NameIs("Height")) {
    height_ = entry.ShortValue(0);
  } else if (entry.NameIs("Separator")) {
    separator_ = entry.ShortValue(0);
  } else if (entry.NameIs("IconSpace")) {
    icon_space_ = entry.ShortValue(0);
  } else if (entry.NameIs("TextOffset")) {
    text_offset_ = entry.ShortValue(0);
  } else if (entry.NameIs("ExtraSpace")) {
    extra_space_ = entry.ShortValue(0);
  } else {
    return false;
  }
  return true;
}

void PopupMenuItemLook::Paint(Window& window) {
  Surface* surface = Surface::Current();
  auto* item = dynamic_cast<PopupMenuItem*>(&window);
  if (!surface || !item) return;
  const int w = window.Width(), h = window.Height();
  if (item->IsSeparator()) {
    // The line has two colours so that the icon column seems to run on through it. It sits in the
    // top row, so a larger Separator height leaves space below it.
    surface->SetPenColor(icon_color_);
    surface->HLine(0, 0, icon_space_);
    surface->SetPenColor(CurrentState().ForeColor());
    surface->HLine(icon_space_, 0, w - icon_space_);
    return;
  }
  // Saved because the highlight below fills with the surface's own colour, not with the icon
  // column's.
  const Color back = surface->FillColor();
  surface->SetFillColor(icon_color_);
  surface->FillRect(Rect(0, 0, icon_space_, h));
  surface->SetFillColor(back);
  // The highlight covers the icon column too, so it must be drawn before the icon and the text.
  if (item->IsHighlighted() || window.IsSelected()) {
    surface->FillRect(Rect(0, 0, w, h));
    surface->FrameRect(Rect(0, 0, w, h));
  } else {
    surface->VLine(icon_space_, 0, h);
  }
  if (Picture* icon = item->Icon()) controls::DrawCentred(*icon, Rect(0, 0, icon_space_, h));
  if (Font* font = AsFont(CurrentState().GetFont()))
    font->DrawTextInRect(Rect(icon_space_ + text_offset_, 0, w - icon_space_ - text_offset_, h),
                         window.Caption(), taLeft, false);
}

}  // namespace quillet

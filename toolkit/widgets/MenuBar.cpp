/*
 * Puts a strip of captioned items on a frame, each of which fires an event and may open a popup.
 * Items add themselves to the bar's MenuGroup while being constructed, whether they come from
 * description nodes or from AddItem. An item's width depends on both its caption and its look, so
 * a change to either sets its bounds again, while the bar takes its own size from its look. The
 * look classes at the end read the size properties and do the painting.
 */
#include "toolkit/widgets/MenuBar.h"

#include "toolkit/graphics/Font.h"
#include "toolkit/graphics/Surface.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/widgets/ControlSupport.h"
#include "toolkit/widgets/PopupMenu.h"
#include "toolkit/windows/SkinReport.h"

namespace quillet {

namespace {
constexpr char kMenuBarClass[] = "MenuBar";
constexpr char kMenuBarItemClass[] = "MenuBarItem";
constexpr char kMenuItemType[] = "MenuItem";
}  // namespace

// --- MenuBarItem -------------------------------------------------------------------

MenuBarItem::MenuBarItem(MenuBar* bar, const char* caption)
    : MenuItem(bar, &bar->Group(), caption, 0), bar_(bar) {
  SetClassName(kMenuBarItemClass);
}

MenuBarItem::MenuBarItem(MenuBar* bar, const DescriptionNode& node)
    : MenuItem(bar, &bar->Group(), node), bar_(bar) {
  // Bar items and popup items are both written "MenuItem" but look apart.
  if (!node.FindProperty("Class")) SetClassName(kMenuBarItemClass);
}

void MenuBarItem::SetPlacement(const DescriptionNode& node) {
  caption_ = node.Value(0);
  // The look came before the caption.
  SetBounds(position_, GetSize());
}

// A missing font or look counts as zero width instead of failing. A caption 40 pixels wide with
// the default ExtraSpace of 10 gives a width of 50.
Size MenuBarItem::GetSize() {
  const auto* look = dynamic_cast<const MenuBarItemLook*>(look_);
  Font* font = controls::LookFont(*this);
  return Size((font ? font->TextWidth(caption_) : 0) + (look ? look->ExtraSpace() : 0),
              size_.height);
}

void MenuBarItem::CaptionChanged() {
  SetBounds(position_, GetSize());
  MenuItem::CaptionChanged();
}

void MenuBarItem::LookChanged() {
  // The base runs first so that the width is measured with whatever look it leaves in place.
  MenuItem::LookChanged();
  SetBounds(position_, GetSize());
}

void MenuBarItem::OpenSubmenu() {
  // The event fires before submenu_ is read, so a handler can replace the submenu through
  // CreateSubmenu and the new one is shown.
  FireEvent(nullptr);
  if (!submenu_) return;
  // Clears the popup's selection so that it does not open with an entry still selected from last
  // time.
  submenu_->FocusGroup().SelectMember(nullptr);
  Rect rect = GetScreenRect();
  if (bar_) rect.Inflate(bar_->Border());
  submenu_->ShowBeside(rect, false);
}

// --- MenuBar -----------------------------------------------------------------------

MenuBar::MenuBar(Frame* parent, Align align) : Frame(parent, align), group_(this, alLeft) {
  SetClassName(kMenuBarClass);
}

MenuBar::MenuBar(Frame* parent, const DescriptionNode& node)
    : Frame(parent, node), group_(this, alLeft) {}

// A MenuItem's destructor calls Remove on its group, and group_ is gone by the time the Frame base
// destroys the items, so their group pointers are cleared here.
MenuBar::~MenuBar() {
  // The items die with the frame, after the group.
  for (uint16_t i = 0; i < group_.Items().Count(); ++i) group_.Items()[i]->ForgetGroup();
}

void MenuBar::SetPlacement(const DescriptionNode& node) {
  align_ = static_cast<Align>(node.AlignValue(0, alTop));
}

void MenuBar::AddChildNode(const DescriptionNode& node) {
  if (!node.TypeIs(kMenuItemType)) {
    Frame::AddChildNode(node);
    return;
  }
  // The constructor already puts the item in the bar's group, so nothing is added here.
  auto* item = new MenuBarItem(this, node);
  item->Load(node);
  // The same node describes the item and its popup: the node's children become the popup's
  // content.
  item->LoadSubmenu(node);
}

// The one Size value serves as width and height, so the thickness is right whether the bar lies
// flat or stands upright.
void MenuBar::LookChanged() {
  Frame::LookChanged();
  if (const auto* look = dynamic_cast<const MenuBarLook*>(look_))
    SetBounds(position_, Size(look->Size(), look->Size()));
}

MenuBarItem* MenuBar::AddItem(const char* caption) {
  auto* item = new MenuBarItem(this, caption);
  item->Loaded();
  return item;
}

// --- Looks -------------------------------------------------------------------------

MenuBarLook::MenuBarLook(const LookState& defaults) : Look(defaults) {
  SetBorder(Margins(2));
}

bool MenuBarLook::SetProperty(const DescriptionNode& entry) {
  if (Look::SetProperty(entry)) return true;
  if (!entry.NameIs("Size")) return false;
  size_ = entry.ShortValue(0);
  return true;
}

void MenuBarLook::Paint(Window& window) {
  PaintBitmapOrFill(*this, window);
}

bool MenuBarItemLook::SetProperty(const DescriptionNode& entry) {
  if (Look::SetProperty(entry)) return true;
  if (!entry.NameIs("ExtraSpace")) return false;
  extra_space_ = entry.ShortValue(0);
  return true;
}

void MenuBarItemLook::Paint(Window& window) {
  Surface* surface = Surface::Current();
  // The cast is to MenuItem, not MenuBarItem, because only the highlight state is needed. With no
  // highlight or selection just the caption is drawn.
  auto* item = dynamic_cast<MenuItem*>(&window);
  if (!surface || !item) return;
  const Rect whole(window.WindowSize());
  if (item->IsHighlighted() || window.IsSelected()) {
    surface->FillRect(whole);
    surface->FrameRect(whole);
  }
  if (Font* font = AsFont(CurrentState().GetFont()))
    font->DrawTextInRect(whole, window.Caption(), taCenter, false);
}

}  // namespace quillet

/*
 * Shows one page at a time inside a page frame and switches pages when a tab is tapped. A page
 * enters its control's list while being constructed and makes its own tab if a strip exists by
 * then. Both frames should therefore come first, which is why described pages are queued until the
 * other children have been read. Pages, tabs, strip and control hold pointers to one another, so
 * the destructors cut these links before the other side can follow them.
 */
#include "toolkit/widgets/PageControl.h"

#include "toolkit/graphics/Font.h"
#include "toolkit/graphics/Picture.h"
#include "toolkit/graphics/Surface.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/widgets/ControlSupport.h"
#include "toolkit/windows/Form.h"

namespace quillet {

namespace {
constexpr char kTabsFrameName[] = "TabsFrame";
constexpr char kPageFrameName[] = "PageFrame";
constexpr char kPageType[] = "Page";
constexpr char kPageTabClass[] = "PageTab";
constexpr char kPageClass[] = "Page";
}  // namespace

// --- TabsFrame ---------------------------------------------------------------------

TabsFrame::TabsFrame(Frame* parent, Align align) : Frame(parent, align) {
  SetClassName(kTabsFrameName);
  FixAlign();
}

TabsFrame::TabsFrame(Frame* parent, const DescriptionNode& node) : Frame(parent, node) {}

// Clearing frame_ stops a tab's destructor from calling Remove on the dead list, and clearing the
// page's tab_ stops the page from deleting a tab that the frame destroys itself.
TabsFrame::~TabsFrame() {
  // The tabs are destroyed by the frame destruction, after this frame's own
  // members are gone: they must not come back to the list.
  for (uint16_t i = 0; i < tabs_.Count(); ++i) {
    PageTab* tab = tabs_[i];
    tab->frame_ = nullptr;
    if (tab->page_ && tab->page_->tab_ == tab) tab->page_->tab_ = nullptr;
  }
  tabs_.Clear();
}

void TabsFrame::FixAlign() {
  if (align_ == alNone || align_ == alClient || align_ == alCenter) SetAlign(alTop);
}

void TabsFrame::Load(const DescriptionNode& node) {
  Frame::Load(node);
  // Checked again because loading may have given the strip an alignment that docks it to no side.
  FixAlign();
}

void TabsFrame::Loaded() {
  Frame::Loaded();
  FixAlign();
}

// Tabs run along the strip: one docked alBottom gives alLeft, one docked alRight gives alTop. A
// tab asks for this once, in its constructor.
Align TabsFrame::TabAlign() const {
  return align_ == alTop || align_ == alBottom ? alLeft : alTop;
}

// --- PageControl -------------------------------------------------------------------

PageControl::PageControl(Frame* parent, Align align) : Frame(parent, align) {
  SetClassName("PageControl");
}

PageControl::PageControl(Frame* parent, const DescriptionNode& node) : Frame(parent, node) {}

// Each page removes itself from pages_ as it is deleted, which is what ends the loop: three pages
// go in the order 2, 1, 0. This has to happen in the body, while pages_ still exists.
PageControl::~PageControl() {
  // Pages first, each with its tab, while the strip still exists.
  while (pages_.Count() > 0) delete pages_[static_cast<uint16_t>(pages_.Count() - 1)];
}

// The frames are matched by name, pages by type. A second strip or page frame does not replace the
// first and is tested against the later branches instead.
void PageControl::AddChildNode(const DescriptionNode& node) {
  if (node.NameIs(kTabsFrameName) && !tabs_frame_) {
    tabs_frame_ = new TabsFrame(this, node);
    tabs_frame_->Load(node);
  } else if (node.NameIs(kPageFrameName) && !page_frame_) {
    page_frame_ = new Frame(this, node);
    page_frame_->Load(node);
  } else if (node.TypeIs(kPageType)) {
    // Only the node's address is kept, so the description must stay alive until Load has gone
    // through the queue.
    page_nodes_.Add(&node);
  } else {
    Frame::AddChildNode(node);
  }
}

void PageControl::EnsurePageFrame() {
  if (page_frame_) return;
  page_frame_ = new Frame(this, alClient);
  page_frame_->Loaded();
}

void PageControl::LoadPage(const DescriptionNode& node) {
  Page* page = new Page(this, node);
  page->Load(node);
  // The first page marked Default wins: if the second and third both are, the second becomes
  // current. If none is, every loaded page stays hidden until SetPage is called.
  if (!current_ && node.PropertyBool("Default", false)) SetPage(page);
}

// The base load fills page_nodes_ through AddChildNode. Pages are built only afterwards, so the
// order of entries in the description does not matter: a strip written after the pages still gets
// their tabs.
void PageControl::Load(const DescriptionNode& node) {
  Frame::Load(node);
  EnsurePageFrame();
  for (uint16_t i = 0; i < page_nodes_.Count(); ++i) LoadPage(*page_nodes_[i]);
  page_nodes_.Clear();
}

void PageControl::Loaded() {
  Frame::Loaded();
  EnsurePageFrame();
}

// An existing strip is returned unchanged and align is ignored. Call this before AddPage, since a
// page that joins without a strip gets no tab later.
TabsFrame* PageControl::CreateTabsFrame(Align align) {
  if (!tabs_frame_) {
    tabs_frame_ = new TabsFrame(this, align);
    tabs_frame_->Loaded();
  }
  return tabs_frame_;
}

// The new page stays hidden until SetPage or a tap on its tab. Without a strip the page is still
// made, but Tab() is null.
Page* PageControl::AddPage(const char* caption, Picture* icon) {
  EnsurePageFrame();
  Page* page = new Page(this, caption, icon);
  page->Loaded();
  return page;
}

// Passing null hides the current page and leaves none current.
void PageControl::SetPage(Page* page) {
  if (page == current_) return;
  if (Page* old = current_) {
    old->Hide();
    // Tabs are painted according to their page's visibility, so the old and the new tab both need
    // repainting.
    if (old->Tab()) old->Tab()->Invalidate();
  }
  current_ = page;
  if (page) {
    page->Show();
    if (page->Tab()) page->Tab()->Invalidate();
  }
}

// --- Page --------------------------------------------------------------------------

Page::Page(PageControl* control, const char* caption, Picture* icon)
    : Frame(control->page_frame_, alClient), control_(control) {
  SetClassName(kPageClass);
  caption_ = caption;
  Join(icon);
}

// The page frame is the parent, so it must exist before a page is constructed; callers run
// EnsurePageFrame first.
Page::Page(PageControl* control, const DescriptionNode& node)
    : Frame(control->page_frame_, node), control_(control) {
  align_ = alClient;
  caption_ = node.Value(0);
  Join(controls::FindIcon(node.Value(1)));
}

// Both constructors set caption_ before calling this, because the tab takes its caption from the
// page when it is made.
void Page::Join(Picture* icon) {
  visible_ = false;
  control_->pages_.Add(this);
  if (TabsFrame* strip = control_->tabs_frame_) {
    tab_ = new PageTab(strip, this, icon);
    tab_->Loaded();
  }
}

Page::~Page() {
  if (control_) {
    control_->pages_.Remove(this);
    // No other page is shown in its place; the control simply has no current page.
    if (control_->current_ == this) control_->current_ = nullptr;
  }
  if (PageTab* tab = tab_) {
    // Both links are cut before the delete, so the tab's destructor does not reach back into this
    // half-destroyed page.
    tab_ = nullptr;
    tab->page_ = nullptr;
    delete tab;
  }
}

void Page::SetPlacement(const DescriptionNode&) {}

// --- PageTab -----------------------------------------------------------------------

PageTab::PageTab(TabsFrame* frame, Page* page, Picture* icon)
    : Window(frame, frame->TabAlign()), frame_(frame), page_(page), icon_(icon) {
  SetClassName(kPageTabClass);
  caption_ = page ? page->Caption() : nullptr;
  frame->tabs_.Add(this);
}

PageTab::~PageTab() {
  if (frame_) frame_->tabs_.Remove(this);
  if (page_ && page_->tab_ == this) page_->tab_ = nullptr;
}

// Without a PageTabLook the present size is kept. With the defaults, a caption 40 wide and an icon
// 12 wide give 40 + 20 + 15 + 12 = 87 by 15; without the icon the width is 60.
Size PageTab::PreferredSize() {
  const auto* look = dynamic_cast<const PageTabLook*>(look_);
  if (!look) return size_;
  Font* font = controls::LookFont(*this);
  int width = (font ? font->TextWidth(caption_) : 0) + look->ExtraSpace();
  if (icon_) width += look->IconSpace() + icon_->Width();
  return Size(width, look->Height());
}

void PageTab::CaptionChanged() {
  SetBounds(position_, PreferredSize());
  Window::CaptionChanged();
}

void PageTab::LookChanged() {
  Window::LookChanged();
  SetBounds(position_, PreferredSize());
}

bool PageTab::StylusDown(const InputEvent&) {
  // A tap on the visible page's tab changes nothing, but the method still returns true.
  if (page_ && page_->Control() && !page_->IsVisible()) page_->Control()->SetPage(page_);
  return true;
}

bool PageTabLook::SetProperty(const DescriptionNode& entry) {
  if (Look::SetProperty(entry)) return true;
  if (entry.NameIs("Height")) {
    height_ = entry.ShortValue(0);
  } else if (entry.NameIs("IconSpace")) {
    icon_space_ = entry.ShortValue(0);
  } else if (entry.NameIs("ExtraSpace")) {
    extra_space_ = entry.ShortValue(0);
  } else {
    return false;
  }
  return true;
}

// The tab reads its page's visibility at paint time and keeps no selected flag of its own.
void PageTabLook::Paint(Window& window) {
  Surface* surface = Surface::Current();
  auto* tab = dynamic_cast<PageTab*>(&window);
  if (!surface || !tab) return;
  const Rect whole(window.WindowSize());
  surface->SetFillColor(BackColor());
  if (tab->GetPage() && tab->GetPage()->IsVisible()) {
    surface->FillRect(whole);
    surface->FrameRect(whole);
  }
  Font* font = AsFont(CurrentState().GetFont());
  Rect text = whole;
  if (Picture* icon = tab->Icon()) {
    // The icon is centred in the first icon_space_ pixels and the caption in the rest: a tab 87
    // wide gives the icon 15 and the text 72.
    controls::DrawCentred(*icon, Rect(0, 0, icon_space_, whole.Height()));
    text = Rect(icon_space_, 0, whole.Width() - icon_space_, whole.Height());
  }
  if (font) font->DrawTextInRect(text, window.Caption(), taCenter, false);
}

}  // namespace quillet

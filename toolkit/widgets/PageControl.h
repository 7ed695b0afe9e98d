// Stacked pages, one visible at a time, switched through a strip of tabs.
#pragma once

#include <cstdint>

#include "toolkit/runtime/PtrArray.h"
#include "toolkit/windows/Frame.h"
#include "toolkit/windows/Look.h"

namespace quillet {

class Page;
class PageTab;
class Picture;

// The strip that holds a page control's tabs. An alignment of alNone,
// alClient or alCenter becomes alTop; tabs flow left to right in a strip
// docked top or bottom, top to bottom otherwise.
class TabsFrame : public Frame {
 public:
  TabsFrame(Frame* parent, Align align);
  TabsFrame(Frame* parent, const DescriptionNode& node);
  ~TabsFrame() override;

  void Load(const DescriptionNode& node) override;
  void Loaded() override;

  // The alignment its tabs take.
  Align TabAlign() const;
  const PtrArray<PageTab>& Tabs() const { return tabs_; }

 private:
  friend class PageTab;
  void FixAlign();
  PtrArray<PageTab> tabs_{false};
};

// Switches between its pages. Description children: "TabsFrame" (the strip),
// "PageFrame" (the frame that holds the pages; one aligned alClient is made
// when there is none) and entries of type "Page" (value 0 caption, value 1
// icon; property "Default" makes the page current when none is).
class PageControl : public Frame {
 public:
  PageControl(Frame* parent, Align align);
  PageControl(Frame* parent, const DescriptionNode& node);
  ~PageControl() override;

  void Load(const DescriptionNode& node) override;
  void Loaded() override;
  void AddChildNode(const DescriptionNode& node) override;

  // A page made in code: caption borrowed, icon (may be null) borrowed.
  // Needs the tabs frame and the page frame; null without them.
  Page* AddPage(const char* caption, Picture* icon);
  // Hides the current page and shows page; nothing when it is current.
  void SetPage(Page* page);
  // Makes a tabs frame docked by align when there is none (code-built controls).
  TabsFrame* CreateTabsFrame(Align align);

  Page* CurrentPage() const { return current_; }
  TabsFrame* GetTabsFrame() const { return tabs_frame_; }
  Frame* PageFrame() const { return page_frame_; }
  const PtrArray<Page>& Pages() const { return pages_; }

 private:
  friend class Page;
  void EnsurePageFrame();
  void LoadPage(const DescriptionNode& node);

  TabsFrame* tabs_frame_ = nullptr;
  Frame* page_frame_ = nullptr;
  PtrArray<Page> pages_{false};
  Page* current_ = nullptr;
  // Page entries wait until the frames exist (they are read after the base loading).
  PtrArray<const DescriptionNode> page_nodes_{false};
};

// One page: a frame in the page frame, aligned alClient, hidden until current.
class Page : public Frame {
 public:
  // caption and icon are borrowed; the tab is made in the control's tabs frame.
  Page(PageControl* control, const char* caption, Picture* icon);
  // From a "Page" entry: value 0 caption, value 1 icon; the entry's
  // properties and children fill the page when it is loaded.
  Page(PageControl* control, const DescriptionNode& node);
  // Leaves the control (which then has no current page when it was this)
  // and destroys its tab.
  ~Page() override;

  // The values are the caption and icon, not geometry: nothing here.
  void SetPlacement(const DescriptionNode& node) override;

  PageControl* Control() const { return control_; }
  PageTab* Tab() const { return tab_; }

 private:
  friend class PageControl;
  friend class PageTab;
  friend class TabsFrame;
  void Join(Picture* icon);
  PageControl* control_;
  PageTab* tab_ = nullptr;
};

// The tab of a page: its caption is the page's; a tap makes its page current.
class PageTab : public Window {
 public:
  PageTab(TabsFrame* frame, Page* page, Picture* icon);
  ~PageTab() override;

  void CaptionChanged() override;
  void LookChanged() override;
  bool StylusDown(const InputEvent& event) override;

  Page* GetPage() const { return page_; }
  Picture* Icon() const { return icon_; }
  // Caption width + ExtraSpace (+ IconSpace + icon width), Height.
  Size PreferredSize();

 private:
  friend class Page;
  friend class TabsFrame;
  TabsFrame* frame_;
  Page* page_;
  Picture* icon_;
};

// Look class "PageTab": "Height" (15), "IconSpace" (15), "ExtraSpace" (20).
// The tab of the visible page is filled and framed; the look starts
// transparent, so that a tab whose page is hidden shows the strip under it.
class PageTabLook : public Look {
 public:
  explicit PageTabLook(const LookState& defaults) : Look(defaults) { SetTransparent(true); }
  PageTabLook(const PageTabLook& other) = default;

  bool SetProperty(const DescriptionNode& entry) override;
  void Paint(Window& window) override;

  int Height() const { return height_; }
  int IconSpace() const { return icon_space_; }
  int ExtraSpace() const { return extra_space_; }

 private:
  int16_t height_ = 15;
  int16_t icon_space_ = 15;
  int16_t extra_space_ = 20;
};

}  // namespace quillet

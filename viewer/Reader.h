// The document controller: opens a document, keeps the page and the display resolution,
// pages in page mode and in reflow mode, keeps the page history and the scroll steps, and
// records its place in the history after every change.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/BookLayout.h"
#include "engine/Document.h"
#include "engine/PageImage.h"
#include "engine/ReflowData.h"
#include "engine/TextSearch.h"
#include "toolkit/runtime/String.h"
#include "viewer/PageHistory.h"
#include "viewer/ReaderView.h"

namespace quillet {

class HistoryList;
class Settings;

// One line step of the scroll commands, in pixels.
inline constexpr int32_t kScrollLineStep = 4;

// A part of the content shown (page pixels in page mode, reflowed-screen pixels in reflow mode;
// rows from the top).
struct ContentRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

enum class ScrollDirection { kUp, kDown, kLeft, kRight };
enum class JumpSide { kLeft, kRight };

// What a scroll or jump step asks of the command that ran it.
enum class ScrollOutcome {
  kMoved,          // the view moved (or stayed at a clamped end)
  kPressPageUp,    // at the top: press "PageUp", chained to the scroll command
  kPressPageDown,  // at the bottom: press "PageDown", chained to the scroll command
  kRelease,        // stopped at a side edge: release the scroll command
};

// The resolution list of a page of `pageDpi` dots per inch: pageDpi / k for k = 1, 2, ...,
// at least six entries and more while the last one is above 50.
std::vector<int32_t> ScaleList(int32_t pageDpi);
// Index of the last entry within 2 of dpi, -1 when none is.
int32_t ScaleListSelection(const std::vector<int32_t>& dpis, int32_t dpi);

class Reader {
 public:
  // view, settings and history must outlive the Reader; historyPath is where the history is
  // rewritten after every change (null or "": not written). The display resolution and the
  // cache limit start from the settings.
  Reader(ReaderView& view, const Settings& settings, HistoryList& history, const char* historyPath);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Opens the document at path (shown as name) in place of the current one, at the place
  // its history record gives or at its first page. False, with no document, when it cannot
  // be opened; the view is updated and repainted either way.
  bool Open(const char* path, const char* name);

  // 1-based number of the page shown, 0 without one.
  int32_t PageNumber() const { return page_ != nullptr ? current_page_ + 1 : 0; }
  // Pages of the document, 0 without one.
  int32_t PageCount() const { return document_ ? document_->PageCount() : 0; }
  // 0-based page number.
  int32_t CurrentPage() const { return current_page_; }

  // Goes to page n (0-based) from the start of its view; ignored without a page or for n
  // outside the document. withHistory records it for PageBack.
  void GoToPage(int32_t n, bool withHistory);
  void NextPage();
  void PrevPage();
  // One screen on or back: the next page in page mode (the previous one from its bottom), the
  // next reflowed screen (or the next page's) in reflow mode. Nothing past either end. With
  // the "LinePaging" setting, page mode first moves the view within the page so that no
  // text line is cut (LineStepDown / LineStepUp on the ink rows of the columns in view).
  void PageDown();
  void PageUp();
  // Back to the page visited before, without recording it.
  void PageBack();
  // Fetches the current page again (after a change of resolution, mode or page area) and
  // lays out its reflowed screen from upMarker (-1 with downMarker -1: the first screen).
  void Reload(int32_t upMarker, int32_t downMarker, bool withHistory, bool repaint);

  // The page area changed size (a new screen size): the page is fetched again for it and
  // a reflowed screen is laid out again from the same first item (word).
  void ViewResized();

  // Display resolution in dots per inch (at least 1); a reflowed view keeps its first item.
  void SetDisplayResolution(int32_t dpi);
  // Render cache limit in pages, passed on to the document's cache.
  void SetCacheSize(int32_t pages);
  // Renders the next page into the cache unless it is there (idle time).
  void PrefetchNext();
  // Reflow mode on or off; turning it off shows the page where the reflowed screen started.
  void SetReflow(bool on);

  // Where the first item of the reflowed screen lies in the page view: its left column and
  // its top row counted from the page's top (0 without one).
  int32_t ReflowStartX() const;
  int32_t ReflowStartY() const;

  // Scrolling within the view: line steps of 4 pixels, jumps of one view (horizontally
  // within the jump band between the jump marks).
  ScrollOutcome ScrollStep(ScrollDirection direction);
  ScrollOutcome JumpStep(ScrollDirection direction);
  // Sets a jump mark at the page column under screen column tapX and scrolls the view to it.
  void SetJumpMark(JumpSide side, int32_t tapX);
  // Clears a jump mark and scrolls to that side's end.
  void ClearJumpMark(JumpSide side);
  // A jump mark in page pixels, -1 when not set.
  int32_t JumpMark(JumpSide side) const;

  // What the scroll bars are sized to, in pixels: the reflowed screen's used size in reflow
  // mode, the colour buffer's in colour mode when the page has one, else the page's; 0
  // without a page.
  int32_t ContentWidth() const;
  int32_t ContentHeight() const;

  // Ink rows of the page as the page view shows it, over the columns in view (PageInkRows);
  // empty without a page.
  std::vector<uint8_t> ViewInkRows() const;

  // Restores a place from the history: the display resolution (unless below 1), the page
  // (0 when outside the document), reflow mode (only when the page shown can be reflowed)
  // and the page's markers, set under markerStyle.
  void RestorePlace(int32_t displayDpi, int32_t page, bool reflow, int32_t upMarker,
                    int32_t downMarker, ReflowStyle markerStyle);

  // Marks a search hit: goes to its page (with page history) and shows the hit there, in
  // page mode scrolled into view, in reflow mode on the screen that holds its first word.
  // The mark stays until the reader pages, scrolls it out of view, goes to another page or
  // another hit is marked; a change of mode shows it in the other mode. `coveredRows` rows
  // at the bottom of the page area are hidden under a form: the hit is brought above them
  // when the rest of the view can hold it.
  void ShowHit(const SearchHit& hit, int32_t coveredRows = 0);
  // Takes the mark away (its area is painted again).
  void ClearMark();
  // The hit marked (page -1: none).
  const SearchHit& Mark() const { return mark_; }
  // Where the mark lies in the content shown (ContentWidth x ContentHeight): the hit's word
  // boxes in page mode, the placed words they hold in reflow mode; empty without a mark on
  // the page or screen shown.
  std::vector<ContentRect> MarkRects() const;

  bool IsReflow() const { return reflow_; }
  // Whether the page shown can be reflowed: it has a text layer, or the style is the book
  // style, which finds the words of a page without one in its ink.
  bool CanReflow() const;
  // The style reflowed screens are laid out in: the settings' style.
  ReflowStyle Style() const;
  int32_t DisplayResolution() const { return display_resolution_; }
  int32_t CacheSize() const { return cache_size_; }
  // Null texts without a document.
  const String& FileName() const { return file_name_; }
  const String& Path() const { return path_; }
  // The page shown (owned by the document's cache) or null.
  const PageImage* Page() const { return page_; }
  // The latest reflowed screen: ReflowStride() x ReflowRows() bytes, top row first (the page's
  // size in the plain style, the page area's in the book style); null when the page cannot be
  // reflowed. ReflowWidth/Height is the part it uses.
  const uint8_t* ReflowBuffer() const { return reflow_buffer_.get(); }
  int32_t ReflowStride() const { return reflow_stride_; }
  int32_t ReflowRows() const { return reflow_rows_; }
  int32_t ReflowWidth() const { return reflow_width_; }
  int32_t ReflowHeight() const { return reflow_height_; }
  int32_t PageWidth() const { return page_width_; }
  int32_t PageHeight() const { return page_height_; }
  const PageHistory& Visited() const { return visited_; }
  // The open document, or null.
  Document* GetDocument() { return document_.get(); }

 private:
  PageImage* Fetch(int32_t page, bool colour);
  // A line-keeping step of the page view; false when paging goes on as before.
  bool LineStep(bool down);
  // The two calls into the reflow layout, both in the reader's style.
  void LayOut();       // lays out the page's screen from its up marker, copies the page size
  void FitPrevious();  // moves the up marker to the start of the previous screen
  // The page's markers, indexing the items of markerStyle.
  void SetMarkers(int32_t upMarker, int32_t downMarker, ReflowStyle markerStyle);
  void Analyse();  // analyses the page shown in the reader's style
  void SaveToHistory();
  void ScrollToStart();
  void ScrollVerticalToEnd();
  void ScrollTo(ScrollAxis axis, int32_t position);
  int32_t ScrollEnd(ScrollAxis axis) const;
  int32_t UpMarker() const;
  int32_t DownMarker() const;
  int32_t ItemCount() const;
  // Whether item i of the page's reflow items is a word the marked hit covers.
  bool IsMarkedItem(int32_t i, const std::vector<SearchBox>& boxes) const;
  // The marked hit's boxes in the page's ink-buffer pixels.
  std::vector<SearchBox> MarkBoxes() const;
  // Lays out, from the page's first screen on, the screen that holds the first marked word.
  void LayOutMarkedScreen();
  // Scrolls so that the mark is in view with a small margin, above coveredRows rows at the
  // bottom of the view when it fits there; false when the view stays.
  bool ScrollMarkIntoView(int32_t coveredRows = 0);
  // Paints again what the mark covers.
  void RepaintMark();
  // Drops the mark once the view has moved so that none of it is in view.
  void DropMarkOutOfView();

  ReaderView& view_;
  const Settings& settings_;
  HistoryList& history_;
  String history_path_;

  std::unique_ptr<Document> document_;
  PageImage* page_ = nullptr;
  int32_t page_width_ = 0;
  int32_t page_height_ = 0;
  bool reflow_ = true;
  String file_name_;
  String path_;
  std::unique_ptr<uint8_t[]> reflow_buffer_;
  std::vector<PlacedItem> placed_;  // the items on the reflowed screen
  SearchHit mark_;
  int32_t reflow_width_ = 0;
  int32_t reflow_height_ = 0;
  int32_t reflow_stride_ = 0;
  int32_t reflow_rows_ = 0;
  int32_t display_resolution_ = 1;
  int32_t cache_size_ = 0;
  int32_t current_page_ = 0;
  PageHistory visited_;

  bool left_edge_ = false;
  bool right_edge_ = false;
  int32_t left_jump_mark_ = -1;
  int32_t right_jump_mark_ = -1;
};

}  // namespace quillet

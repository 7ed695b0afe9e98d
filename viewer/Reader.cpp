/*
 * Turns reading commands into a page image, a reflowed screen and scroll positions for the view.
 * The usual path is Fetch, which takes a page from the document's cache, then Analyse, then
 * LayOut, which builds the screen from the page's up marker; scroll bars are updated after that
 * because they are sized from the result. The markers live in the page rather than in the reader,
 * so a cached page keeps its place. A null page_ is a normal state, meaning no document or a page
 * that could not be decoded. Paging and reloading also save the place to the history.
 */
#include "viewer/Reader.h"

#include <algorithm>
#include <new>
#include <string>

#include "engine/InkRows.h"
#include "engine/ReflowAnalysis.h"
#include "engine/ReflowItem.h"
#include "engine/ReflowLayout.h"
#include "viewer/History.h"
#include "viewer/LinePaging.h"
#include "viewer/Settings.h"

namespace quillet {

std::vector<int32_t> ScaleList(int32_t pageDpi) {
  std::vector<int32_t> dpis;
  // For 300 the list is 300, 150, 100, 75, 60, 50: six entries, and the last is not above 50. For
  // 600 it runs on to k = 12, which gives 50. A pageDpi of 0 gives six zeros.
  for (int32_t k = 1; dpis.size() < 6 || dpis.back() > 50; ++k) dpis.push_back(pageDpi / k);
  return dpis;
}

int32_t ScaleListSelection(const std::vector<int32_t>& dpis, int32_t dpi) {
  int32_t selected = -1;
  for (size_t i = 0; i < dpis.size(); ++i) {
    // The subtraction is done in 64 bits so that extreme values cannot overflow. Later matches
    // replace earlier ones: six zeros and a dpi of 1 select index 5.
    const int64_t difference = static_cast<int64_t>(dpis[i]) - dpi;
    if (difference >= -2 && difference <= 2) selected = static_cast<int32_t>(i);
  }
  return selected;
}

Reader::Reader(ReaderView& view, const Settings& settings, HistoryList& history,
               const char* historyPath)
    : view_(view),
      settings_(settings),
      history_(history),
      history_path_(historyPath),
      display_resolution_(std::max(settings.preferred_dpi, 1)),
      cache_size_(settings.cache_size) {}

Reader::~Reader() {
  // The page belongs to the document's cache.
  page_ = nullptr;
  document_.reset();
}

bool Reader::Open(const char* path, const char* name) {
  // All state of the old document is dropped before the new one is tried, so a failed open leaves
  // the reader empty instead of on the old book. page_ is cleared before document_ because it
  // points into that document's cache.
  current_page_ = 0;
  visited_.Clear();
  mark_ = SearchHit{};
  reflow_buffer_.reset();
  reflow_width_ = reflow_height_ = 0;
  file_name_.ReleaseBuffer();
  path_.ReleaseBuffer();
  page_ = nullptr;
  page_width_ = page_height_ = 0;
  document_.reset();

  bool opened = false;
  if (path != nullptr) {
    // A failed allocation ends like a file that cannot be opened. document_ is set only after Open
    // has succeeded, so a half-opened document is not kept.
    std::unique_ptr<Document> document(new (std::nothrow) Document);
    if (document && document->Open(std::string("file://") + path)) {
      document_ = std::move(document);
      opened = true;
    }
  }
  if (opened) {
    file_name_ = name;
    path_ = path;
    cache_size_ = settings_.cache_size;
    document_->SetCacheLimit(cache_size_);
    display_resolution_ = std::max(settings_.preferred_dpi, 1);

    // The record is looked up before the fetch for its page and resolution, and applied
    // again afterwards for the mode and the markers of the page it fetched.
    const HistoryRecord* record = history_.FindRecord(*this);
    if (record != nullptr) HistoryList::ApplyRecord(*record, *this);
    page_ = Fetch(current_page_, false);
    // The page was just fetched without colour, so the view is put in the matching mode.
    view_.ForceGrayMode();

    // The first page shown decides for the whole document whether it can be reflowed. A
    // book with a text layer opens reflowed; a scan without one is shown as it is until
    // the reader asks for its reflow from the ink (a history record may say so).
    reflow_ = page_ != nullptr && page_->text != nullptr;
    view_.EnableReflowCommand(CanReflow());
    if (record != nullptr) {
      HistoryList::ApplyRecord(*record, *this);
    } else {
      SetMarkers(-1, -1, Style());
    }
    view_.ShowReflowPressed(reflow_);

    // Without a page the list is six zeros, so the view still gets a list of the usual minimum
    // length.
    const std::vector<int32_t> dpis = ScaleList(page_ != nullptr ? page_->pageResolution : 0);
    view_.ShowScaleList(dpis, ScaleListSelection(dpis, display_resolution_));

    // Runs after the record or the defaults have set the markers, since LayOut starts its screen
    // from them.
    Analyse();
    LayOut();
    visited_.Add(current_page_);
    SaveToHistory();
  }
  view_.UpdateScrollBars();
  view_.Repaint();
  return opened;
}

// Needs an open document; the callers check document_ first. The page returned stays owned by the
// document's cache, and display_resolution_ may be changed by the call.
PageImage* Reader::Fetch(int32_t page, bool colour) {
  PageImage* image = document_->GetPage(page, colour, display_resolution_, PageImage::WithReflow());
  // Rendering hands back the effective resolution; the next rendering divides by it.
  display_resolution_ = std::max(display_resolution_, 1);
  return image;
}

// The old screen is dropped before the new one is made. When there is no page or the layout gives
// no pixels, the reflow sizes stay 0, so ContentWidth and ContentHeight report an empty screen.
void Reader::LayOut() {
  reflow_buffer_.reset();
  reflow_width_ = reflow_height_ = reflow_stride_ = reflow_rows_ = 0;
  placed_.clear();
  if (page_ == nullptr) {
    page_width_ = page_height_ = 0;
    return;
  }
  ReflowScreen screen =
      LayoutReflowScreen(*page_, Style(), view_.PageAreaWidth(), view_.PageAreaHeight(), &placed_);
  reflow_buffer_ = std::move(screen.pixels);
  if (reflow_buffer_) {
    reflow_width_ = screen.usedWidth;
    reflow_height_ = screen.usedHeight;
    reflow_stride_ = screen.stride;
    reflow_rows_ = screen.rows;
  }
  page_width_ = page_->width;
  page_height_ = page_->height;
}

// Needs a page, which PageUp checks before the call. It only moves the up marker; LayOut has to
// follow to build the screen.
void Reader::FitPrevious() {
  FitPreviousScreen(*page_, Style(), view_.PageAreaWidth(), view_.PageAreaHeight());
}

ReflowStyle Reader::Style() const {
  return settings_.reflow_style;
}

bool Reader::CanReflow() const {
  // The book style reads a page without a text layer from its ink.
  return page_ != nullptr && (page_->text != nullptr || Style() == ReflowStyle::kBook);
}

void Reader::SetMarkers(int32_t upMarker, int32_t downMarker, ReflowStyle markerStyle) {
  // A page without reflow data has nowhere to keep markers, so the call is dropped and UpMarker
  // and DownMarker go on returning -1.
  if (page_ == nullptr || !page_->reflow) return;
  page_->reflow->upMarker = upMarker;
  page_->reflow->downMarker = downMarker;
  page_->reflow->markerStyle = markerStyle;
}

void Reader::Analyse() {
  if (page_ != nullptr) AnalysePage(*page_, Style());
}

void Reader::SaveToHistory() {
  history_.UpdateFromReader(*this);
  // With an empty history path the record is still updated in memory, just not written out.
  if (!history_path_.IsEmpty()) history_.WriteHistory(history_path_.Text(), true);
}

void Reader::Reload(int32_t upMarker, int32_t downMarker, bool withHistory, bool repaint) {
  if (document_) {
    // The markers come from the page shown so far and index the items of its style.
    const ReflowStyle markerStyle =
        page_ != nullptr && page_->reflow ? page_->reflow->markerStyle : Style();
    page_ = Fetch(current_page_, view_.IsColourMode());
    if (page_ != nullptr) {
      SetMarkers(upMarker, downMarker, markerStyle);
      Analyse();
      LayOut();
      // A page that could not be fetched does not enter the visited list.
      if (withHistory) visited_.Add(current_page_);
    } else {
      // With page_ null this only clears the old screen and the sizes.
      LayOut();
    }
  }
  SaveToHistory();
  if (repaint) {
    view_.UpdateScrollBars();
    view_.Repaint();
  }
}

void Reader::GoToPage(int32_t n, bool withHistory) {
  // A page that could not be decoded (null page) is still a place in the book: paging
  // goes on from it.
  if (!document_ || n < 0 || n >= PageCount()) return;
  mark_ = SearchHit{};  // the whole page area is painted again
  // The view goes to its start before the reload, so the new page does not appear at the old
  // page's offset.
  ScrollToStart();
  current_page_ = n;
  Reload(-1, -1, withHistory, true);
}

void Reader::NextPage() {
  // No check is needed here or in PrevPage: GoToPage ignores -1 and PageCount().
  GoToPage(current_page_ + 1, true);
}

void Reader::PrevPage() {
  GoToPage(current_page_ - 1, true);
}

void Reader::PageBack() {
  if (!document_) return;
  int32_t page = 0;
  // Not recorded, because Add would move the position forward again. After pages 3, 7, 9, going
  // back gives 7; recording it would overwrite 9 with 7, and the next step back would give 7 again
  // instead of 3.
  if (visited_.Back(page)) GoToPage(page, false);
}

std::vector<uint8_t> Reader::ViewInkRows() const {
  if (page_ == nullptr) return {};
  const bool colourView = view_.IsColourMode() && !page_->colour.empty();
  // The columns are counted in the buffer on show, ink or colour, which is why colourView is
  // passed along with them.
  const int32_t x0 = view_.ScrollBar(ScrollAxis::kHorizontal).position;
  return PageInkRows(*page_, colourView, x0, x0 + view_.PageAreaWidth());
}

bool Reader::LineStep(bool down) {
  if (!settings_.line_paging || page_ == nullptr) return false;
  const int32_t position = view_.ScrollBar(ScrollAxis::kVertical).position;
  const std::vector<uint8_t> rows = ViewInkRows();
  const int32_t height = view_.PageAreaHeight();
  const int32_t target =
      down ? LineStepDown(rows, position, height) : LineStepUp(rows, position, height);
  // No line step is left on this page, so the caller turns the page instead.
  if (target == kPageAsBefore) return false;
  ScrollTo(ScrollAxis::kVertical, target);
  view_.Repaint();
  return true;
}

void Reader::PageDown() {
  if (!document_) return;
  ClearMark();
  if (!reflow_) {
    if (!LineStep(true)) NextPage();
    return;
  }
  const int32_t count = ItemCount();
  // The down marker is the first item after the screen. With 120 items and a down marker of 45,
  // the next screen starts at item 45; a down marker of 120 means the page is used up and the next
  // page is fetched.
  if (page_ != nullptr && count > 0 && DownMarker() < count) {
    page_->reflow->upMarker = page_->reflow->downMarker;
  } else {
    // On the last page the screen stays as it is, and nothing is laid out or saved.
    if (current_page_ >= PageCount() - 1) return;
    ++current_page_;
    page_ = Fetch(current_page_, view_.IsColourMode());
    // The markers stay: a page found in the cache resumes at the screen it showed last.
    Analyse();
  }
  LayOut();
  SaveToHistory();
  view_.UpdateScrollBars();
  view_.Repaint();
  ScrollToStart();
}

void Reader::PageUp() {
  if (!document_) return;
  ClearMark();
  if (!reflow_) {
    if (LineStep(false)) return;
    if (current_page_ == 0) return;
    PrevPage();
    // Must come after PrevPage, which scrolls to the start and updates the bars to the new page;
    // the end is computed from those bars.
    ScrollVerticalToEnd();
    return;
  }
  if (page_ == nullptr || UpMarker() == 0 || ItemCount() == 0) {
    if (current_page_ == 0) return;
    --current_page_;
    page_ = Fetch(current_page_, view_.IsColourMode());
    if (page_ != nullptr) {
      Analyse();
      // An up marker one past the last item makes FitPrevious work back from the end of the page.
      // For 120 items it starts at 120 and finds where the last screen begins.
      if (page_->reflow) SetMarkers(page_->reflow->ItemCount(), -1, Style());
    }
  }
  if (page_ != nullptr) FitPrevious();
  LayOut();
  SaveToHistory();
  view_.UpdateScrollBars();
  view_.Repaint();
  ScrollVerticalToEnd();
}

void Reader::SetDisplayResolution(int32_t dpi) {
  display_resolution_ = std::max(dpi, 1);
  // The up marker is handed back so that the screen starts at the same item. The down marker is
  // reset because another resolution may fit a different number of items. Without a page the
  // resolution is only stored.
  if (document_ && page_ != nullptr) Reload(UpMarker(), -1, false, true);
}

void Reader::ViewResized() {
  if (document_ && page_ != nullptr) {
    Reload(UpMarker(), -1, false, true);
  } else {
    view_.UpdateScrollBars();
    view_.Repaint();
  }
}

void Reader::SetCacheSize(int32_t pages) {
  cache_size_ = pages;
  if (document_) document_->SetCacheLimit(pages);
}

void Reader::PrefetchNext() {
  if (!document_ || current_page_ >= PageCount() - 1) return;
  if (document_->Cache().Find(current_page_ + 1, display_resolution_) != nullptr) return;
  // The result is not kept: the call is made for its effect on the cache, and page_ stays on the
  // current page.
  Fetch(current_page_ + 1, view_.IsColourMode());
}

void Reader::SetReflow(bool on) {
  // A hit marked on the page is shown again in the other mode.
  const bool marked = page_ != nullptr && mark_.page == current_page_;
  if (on) {
    reflow_ = true;
    view_.UpdatePageArea();
    view_.ResetScrollBars();
    if (marked) {
      LayOutMarkedScreen();
      SaveToHistory();
    }
  } else {
    reflow_ = false;
    // The bars have to take the page's size before the scroll below, whose positions are in page
    // pixels and may lie outside the smaller reflowed screen.
    view_.UpdateScrollBars();
    ScrollTo(ScrollAxis::kHorizontal, ReflowStartX());
    ScrollTo(ScrollAxis::kVertical, ReflowStartY());
  }
  view_.UpdateScrollBars();
  // Comes last so that showing the mark wins over the position set above.
  if (marked) ScrollMarkIntoView();
  view_.Repaint();
}

// --- The marked search hit ------------------------------------------------------------------

namespace {

// Room kept between a mark scrolled into view and the edge of the view, in pixels.
constexpr int32_t kMarkMargin = 8;

// The position of a bar that brings [from, to) into its view with the margin, or the
// position it has when that part is already in view. A part larger than the view shows
// its start.
int32_t PositionShowing(const ScrollBarState& bar, int32_t from, int32_t to) {
  const int32_t view = bar.page;
  if (from >= bar.position && to <= bar.position + view) return bar.position;
  // A part above or left of the view gets the margin before it: [100, 120) seen from position 200
  // gives 92. The result may be negative near the start, for example -5 for a part starting at 3.
  if (to - from + 2 * kMarkMargin > view || from < bar.position) return from - kMarkMargin;
  // The part lies past the far edge, so it is placed just inside it. With a view of 320 at
  // position 0, [400, 420) gives 420 + 8 - 320 = 108.
  return to + kMarkMargin - view;
}

}  // namespace

std::vector<SearchBox> Reader::MarkBoxes() const {
  std::vector<SearchBox> boxes;
  if (page_ == nullptr || mark_.page != current_page_) return boxes;
  const int32_t lastColumn = page_->width - 1;
  const int32_t lastRow = page_->height - 1;
  for (const SearchBox& box : mark_.boxes) {
    // The corners are sorted again after the conversion, so a box whose ends come out swapped
    // still counts. Boxes wholly outside the page are dropped, and the others are cut to it.
    SearchBox b = ToRendering(box, *page_);
    // Inclusive columns and rows inside the ink buffer, as the reflow items are.
    const int32_t x0 = std::min(b.x_min, b.x_max);
    const int32_t x1 = std::max(b.x_min, b.x_max);
    const int32_t y0 = std::min(b.y_min, b.y_max);
    const int32_t y1 = std::max(b.y_min, b.y_max);
    if (x1 < 0 || y1 < 0 || x0 > lastColumn || y0 > lastRow) continue;
    b.x_min = std::max(x0, 0);
    b.x_max = std::min(x1, lastColumn);
    b.y_min = std::max(y0, 0);
    b.y_max = std::min(y1, lastRow);
    boxes.push_back(b);
  }
  return boxes;
}

bool Reader::IsMarkedItem(int32_t i, const std::vector<SearchBox>& boxes) const {
  if (page_ == nullptr || !page_->reflow || i < 0 || i >= ItemCount()) return false;
  const ReflowItem& item = page_->reflow->items[static_cast<size_t>(i)];
  if (item.kind != kReflowWord && item.kind != kReflowInkWord) return false;
  // A word cut at its ink lies inside its box; a neighbour only touches it.
  const int32_t cx = item.x0 + (item.x1 - item.x0) / 2;
  const int32_t cy = item.y0 + (item.y1 - item.y0) / 2;
  for (const SearchBox& b : boxes)
    if (cx >= b.x_min && cx <= b.x_max && cy >= b.y_min && cy <= b.y_max) return true;
  return false;
}

std::vector<ContentRect> Reader::MarkRects() const {
  std::vector<ContentRect> rects;
  const std::vector<SearchBox> boxes = MarkBoxes();
  if (boxes.empty()) return rects;
  if (reflow_) {
    // Without a reflowed screen placed_ has nothing on show to mark.
    if (!reflow_buffer_) return rects;
    for (const PlacedItem& p : placed_)
      if (IsMarkedItem(p.item, boxes)) rects.push_back({p.x, p.y, p.width, p.height});
    return rects;
  }
  // The colour buffer may have another size than the ink buffer the boxes are in.
  const bool colour =
      view_.IsColourMode() && !page_->colour.empty() && page_->width > 0 && page_->height > 0;
  for (const SearchBox& b : boxes) {
    // Ink rows count from the bottom and content rows from the top. On a page 1000 high, rows 900
    // to 919 become y = 1000 - 1 - 919 = 80 with height 20.
    ContentRect r{b.x_min, page_->height - 1 - b.y_max, b.x_max - b.x_min + 1,
                  b.y_max - b.y_min + 1};
    if (colour) {
      // Starts round down and ends round up, so the scaled rectangle covers the whole word. From
      // width 600 to 200, x 10 with width 20 gives 3 to 10, a width of 7. The products are 64-bit
      // because pixel counts multiplied together can exceed 32 bits.
      const int64_t x0 = static_cast<int64_t>(r.x) * page_->colourWidth / page_->width;
      const int64_t y0 = static_cast<int64_t>(r.y) * page_->colourHeight / page_->height;
      const int64_t x1 =
          (static_cast<int64_t>(r.x + r.width) * page_->colourWidth + page_->width - 1) /
          page_->width;
      const int64_t y1 =
          (static_cast<int64_t>(r.y + r.height) * page_->colourHeight + page_->height - 1) /
          page_->height;
      r = ContentRect{static_cast<int32_t>(x0), static_cast<int32_t>(y0),
                      static_cast<int32_t>(x1 - x0), static_cast<int32_t>(y1 - y0)};
    }
    rects.push_back(r);
  }
  return rects;
}

void Reader::LayOutMarkedScreen() {
  if (page_ == nullptr || !page_->reflow) return;
  const std::vector<SearchBox> boxes = MarkBoxes();
  int32_t target = -1;
  // Stops at the first marked word, so a hit that runs over two screens is shown where it begins.
  for (int32_t i = 0; i < ItemCount() && target < 0; ++i)
    if (IsMarkedItem(i, boxes)) target = i;
  // No word of the hit among the items: the screen shown stays.
  if (target < 0) return;
  // The screens as paging forward from the page's first item makes them; every screen
  // places at least one item, so this ends.
  SetMarkers(-1, -1, Style());
  LayOut();
  // With the target at item 70 and a first screen ending at 45, the next starts at 45; if that one
  // ends at 90 it holds the target and the loop stops. The last condition ends the loop if a
  // layout makes no progress.
  while (reflow_buffer_ && DownMarker() <= target && DownMarker() < ItemCount() &&
         DownMarker() > UpMarker()) {
    page_->reflow->upMarker = page_->reflow->downMarker;
    LayOut();
  }
}

bool Reader::ScrollMarkIntoView(int32_t coveredRows) {
  const std::vector<ContentRect> rects = MarkRects();
  if (rects.empty()) return false;
  // The rectangles are joined into one, so that a hit of several words is brought into view as a
  // whole.
  int32_t left = rects[0].x;
  int32_t top = rects[0].y;
  int32_t right = rects[0].x + rects[0].width;
  int32_t bottom = rects[0].y + rects[0].height;
  for (const ContentRect& r : rects) {
    left = std::min(left, r.x);
    top = std::min(top, r.y);
    right = std::max(right, r.x + r.width);
    bottom = std::max(bottom, r.y + r.height);
  }
  // A hit over two lines far apart shows its first word.
  const ContentRect& first = rects[0];
  if (bottom - top > view_.ScrollBar(ScrollAxis::kVertical).page) {
    top = first.y;
    bottom = first.y + first.height;
  }
  if (right - left > view_.ScrollBar(ScrollAxis::kHorizontal).page) {
    left = first.x;
    right = first.x + first.width;
  }
  bool moved = false;
  for (const ScrollAxis axis : {ScrollAxis::kHorizontal, ScrollAxis::kVertical}) {
    ScrollBarState bar = view_.ScrollBar(axis);
    const int32_t start = bar.position;
    const int32_t open = bar.page - std::max(coveredRows, 0);
    // bar is a copy, so shortening its page affects only this calculation. In a view of 320 with
    // 100 rows covered, 220 are open: a hit 30 high needs 46 and is kept above the form, while one
    // 210 high needs 226 and uses the full view.
    if (axis == ScrollAxis::kVertical && open >= bottom - top + 2 * kMarkMargin) bar.page = open;
    const int32_t position = axis == ScrollAxis::kHorizontal ? PositionShowing(bar, left, right)
                                                             : PositionShowing(bar, top, bottom);
    if (position == start) continue;
    ScrollTo(axis, position);
    // The position is read back because the view may not accept the one asked for, for example a
    // negative one; only a real change counts as a move.
    moved = moved || view_.ScrollBar(axis).position != start;
  }
  return moved;
}

void Reader::RepaintMark() {
  for (const ContentRect& r : MarkRects()) view_.RepaintContent(r.x, r.y, r.width, r.height);
}

void Reader::ClearMark() {
  if (mark_.page < 0) return;
  // Has to run before mark_ is cleared, since the area to paint is worked out from it.
  RepaintMark();
  mark_ = SearchHit{};
}

void Reader::DropMarkOutOfView() {
  const std::vector<ContentRect> rects = MarkRects();
  // Empty also when the mark is on no word of the current reflowed screen; it is kept in that
  // case.
  if (rects.empty()) return;
  const ScrollBarState h = view_.ScrollBar(ScrollAxis::kHorizontal);
  const ScrollBarState v = view_.ScrollBar(ScrollAxis::kVertical);
  for (const ContentRect& r : rects) {
    const bool inX = r.x < h.position + h.page && r.x + r.width > h.position;
    const bool inY = r.y < v.position + v.page && r.y + r.height > v.position;
    if (inX && inY) return;
  }
  mark_ = SearchHit{};  // nothing of it is in view: nothing to paint again
}

void Reader::ShowHit(const SearchHit& hit, int32_t coveredRows) {
  if (!document_ || hit.page < 0 || hit.page >= PageCount()) return;
  // The old mark is cleared while its own page is still shown, so the right area is painted again.
  ClearMark();
  bool moved = false;
  if (hit.page != current_page_) {
    GoToPage(hit.page, true);
    moved = true;
  }
  // Set after GoToPage, which clears mark_ itself.
  mark_ = hit;
  if (page_ == nullptr) return;
  if (reflow_) {
    // The up marker from before the layout tells whether another screen was chosen; only then are
    // the place saved, the bars updated and the view reset.
    const int32_t up = UpMarker();
    LayOutMarkedScreen();
    if (UpMarker() != up) {
      SaveToHistory();
      view_.UpdateScrollBars();
      ScrollToStart();
      moved = true;
    }
  }
  if (ScrollMarkIntoView(coveredRows)) moved = true;
  // The whole view is painted only when something moved; otherwise painting the hit's own
  // rectangles is enough.
  if (moved)
    view_.Repaint();
  else
    RepaintMark();
}

// Sets state only; fetching, analysing and laying out are left to the caller. While page_ is still
// null only the resolution and the page number take effect, because CanReflow is false and
// SetMarkers returns at once. Mode and markers need a second call after the fetch.
void Reader::RestorePlace(int32_t displayDpi, int32_t page, bool reflow, int32_t upMarker,
                          int32_t downMarker, ReflowStyle markerStyle) {
  if (displayDpi > 0) display_resolution_ = displayDpi;
  current_page_ = page >= 0 && page < PageCount() ? page : 0;
  // A page that cannot be reflowed has its "Reflow" command disabled: reflow mode taken
  // from a record there could never be left.
  if (CanReflow()) reflow_ = reflow;
  SetMarkers(upMarker, downMarker, markerStyle);
}

int32_t Reader::UpMarker() const {
  return page_ != nullptr && page_->reflow ? page_->reflow->upMarker : -1;
}

int32_t Reader::DownMarker() const {
  return page_ != nullptr && page_->reflow ? page_->reflow->downMarker : -1;
}

int32_t Reader::ItemCount() const {
  return page_ != nullptr && page_->reflow ? page_->reflow->ItemCount() : 0;
}

int32_t Reader::ReflowStartX() const {
  const int32_t up = UpMarker();
  // Covers the unset marker -1 and a marker one past the last item, neither of which has an item
  // to read.
  if (up < 0 || up >= ItemCount()) return 0;
  return page_->reflow->items[static_cast<size_t>(up)].x0;
}

int32_t Reader::ReflowStartY() const {
  const int32_t up = UpMarker();
  if (up < 0 || up >= ItemCount()) return 0;
  // Turns the item's top row, counted from the bottom, into one counted from the top: y1 = 919 on
  // a page 1000 high gives 80.
  return page_height_ - page_->reflow->items[static_cast<size_t>(up)].y1 - 1;
}

int32_t Reader::ContentWidth() const {
  if (page_ == nullptr) return 0;
  if (reflow_) return reflow_width_;
  if (view_.IsColourMode() && !page_->colour.empty()) return page_->colourWidth;
  return page_width_;
}

int32_t Reader::ContentHeight() const {
  if (page_ == nullptr) return 0;
  if (reflow_) return reflow_height_;
  if (view_.IsColourMode() && !page_->colour.empty()) return page_->colourHeight;
  return page_height_;
}

void Reader::ScrollTo(ScrollAxis axis, int32_t position) {
  view_.SetScrollPosition(axis, position);
}

int32_t Reader::ScrollEnd(ScrollAxis axis) const {
  const ScrollBarState bar = view_.ScrollBar(axis);
  // Content smaller than the view has its end at 0, so it counts as being at both edges at once.
  return std::max(bar.range - bar.page, 0);
}

void Reader::ScrollToStart() {
  ScrollTo(ScrollAxis::kHorizontal, 0);
  ScrollTo(ScrollAxis::kVertical, 0);
}

void Reader::ScrollVerticalToEnd() {
  ScrollTo(ScrollAxis::kVertical, ScrollEnd(ScrollAxis::kVertical));
}

ScrollOutcome Reader::ScrollStep(ScrollDirection direction) {
  const bool vertical = direction == ScrollDirection::kUp || direction == ScrollDirection::kDown;
  const ScrollAxis axis = vertical ? ScrollAxis::kVertical : ScrollAxis::kHorizontal;
  const int32_t position = view_.ScrollBar(axis).position;
  const int32_t end = ScrollEnd(axis);
  switch (direction) {
    case ScrollDirection::kUp:
      // At an edge the vertical steps move nothing and leave the page turn to the command that ran
      // them.
      if (position <= 0) return ScrollOutcome::kPressPageUp;
      ScrollTo(axis, position - kScrollLineStep);
      break;
    case ScrollDirection::kDown:
      if (position >= end) return ScrollOutcome::kPressPageDown;
      ScrollTo(axis, position + kScrollLineStep);
      break;
    case ScrollDirection::kLeft:
      if (position <= 0) {
        if (!left_edge_) {
          // The first push against the edge stops; the next one wraps to the other side.
          left_edge_ = true;
          return ScrollOutcome::kRelease;
        }
        // The flag stays set through the wrap; the next left step that starts away from the edge
        // clears it, and after that the edge stops the view again.
        ScrollTo(axis, end);
      } else {
        left_edge_ = false;
        ScrollTo(axis, position - kScrollLineStep);
      }
      break;
    case ScrollDirection::kRight:
      if (position >= end) {
        if (!right_edge_) {
          right_edge_ = true;
          return ScrollOutcome::kRelease;
        }
        ScrollTo(axis, 0);
      } else {
        right_edge_ = false;
        ScrollTo(axis, position + kScrollLineStep);
      }
      break;
  }
  DropMarkOutOfView();
  view_.Repaint();
  return ScrollOutcome::kMoved;
}

ScrollOutcome Reader::JumpStep(ScrollDirection direction) {
  const bool vertical = direction == ScrollDirection::kUp || direction == ScrollDirection::kDown;
  const ScrollAxis axis = vertical ? ScrollAxis::kVertical : ScrollAxis::kHorizontal;
  const ScrollBarState bar = view_.ScrollBar(axis);
  const int32_t position = bar.position;
  const int32_t end = ScrollEnd(axis);
  if (vertical) {
    const int32_t height = view_.PageAreaHeight();
    if (direction == ScrollDirection::kUp) {
      if (position <= 0) return ScrollOutcome::kPressPageUp;
      // The 3 pixels of slack avoid a tiny last jump: with a height of 320, position 322 goes
      // straight to 0 instead of stopping at 2.
      ScrollTo(axis, position < height + 3 ? 0 : position - height);
    } else {
      if (position >= end) return ScrollOutcome::kPressPageDown;
      ScrollTo(axis, position > bar.range - height - 3 ? end : position + height);
    }
    DropMarkOutOfView();
    view_.Repaint();
    return ScrollOutcome::kMoved;
  }

  // The jump band: the columns between the two marks, in steps a little shorter than the
  // view so that consecutive views overlap.
  const int32_t width = std::max(view_.PageAreaWidth(), 1);
  const int32_t a = left_jump_mark_ >= 0 ? left_jump_mark_ : 0;
  const int32_t b = right_jump_mark_ >= 0 ? right_jump_mark_ : bar.range;
  const int32_t band = b - a;
  // A band of 1000 with a width of 240 gives n = 4; 960 + 3 is below 1000, so n becomes 5 and the
  // step 201, an overlap of 39 columns. If the right mark lies left of the left one, the band is
  // negative and the limits keep n and the step at 1 or more.
  int32_t n = band / width;
  if (width * n + 3 < band) ++n;
  n = std::max(n, 1);
  const int32_t step = std::max(band / n + 1, 1);
  if (direction == ScrollDirection::kLeft) {
    // At the band's left end the jump wraps round to its right mark.
    if (position < a + 3)
      ScrollTo(axis, b);
    else
      ScrollTo(axis, position < step + 3 ? 0 : position - step);
  } else {
    // Goes on while at least 3 columns of the band lie beyond the view. With b = 1000 and a width
    // of 240, position 756 still steps on, while 760 wraps back to a.
    if (b - 3 >= position + width)
      ScrollTo(axis, position > bar.range - step - 3 ? end : position + step);
    else
      ScrollTo(axis, a);
  }
  DropMarkOutOfView();
  view_.Repaint();
  return ScrollOutcome::kMoved;
}

void Reader::SetJumpMark(JumpSide side, int32_t tapX) {
  // Marks are kept in content columns, so they hold when the view scrolls: a tap at 50 with the
  // view at 200 gives 250.
  const int32_t mark = tapX + view_.ScrollBar(ScrollAxis::kHorizontal).position;
  if (side == JumpSide::kLeft) {
    left_jump_mark_ = mark;
    ScrollTo(ScrollAxis::kHorizontal, mark);
  } else {
    right_jump_mark_ = mark;
    // Puts the right mark at the view's right edge, as the left mark is put at its left edge.
    ScrollTo(ScrollAxis::kHorizontal, mark - view_.PageAreaWidth());
  }
  DropMarkOutOfView();
  view_.Repaint();
}

void Reader::ClearJumpMark(JumpSide side) {
  if (side == JumpSide::kLeft) {
    // With -1, JumpStep uses the content's own edge on this side again.
    left_jump_mark_ = -1;
    ScrollTo(ScrollAxis::kHorizontal, 0);
  } else {
    right_jump_mark_ = -1;
    ScrollTo(ScrollAxis::kHorizontal, ScrollEnd(ScrollAxis::kHorizontal));
  }
  DropMarkOutOfView();
  view_.Repaint();
}

int32_t Reader::JumpMark(JumpSide side) const {
  return side == JumpSide::kLeft ? left_jump_mark_ : right_jump_mark_;
}

}  // namespace quillet

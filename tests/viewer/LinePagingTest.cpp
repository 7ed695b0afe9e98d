// Page-mode paging that keeps text lines whole: the steps on made-up pages of ink rows, the
// ink rows of a rendered page, and the Reader paging fixture books and corpus books with the
// setting on (no line is ever split between two views) and off (as before).
#include "viewer/LinePaging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/InkRows.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/DjvuFixture.h"
#include "tests/support/TempDir.h"
#include "tests/viewer/ViewerTestSupport.h"
#include "viewer/History.h"
#include "viewer/Reader.h"
#include "viewer/Settings.h"

namespace quillet {
namespace {

constexpr ScrollAxis kV = ScrollAxis::kVertical;

// Rows from a picture: '#' ink, '.' blank, one character a row, top first.
std::vector<uint8_t> Rows(const std::string& picture) {
  std::vector<uint8_t> rows;
  for (char c : picture) rows.push_back(c == '#' ? 1 : 0);
  return rows;
}

// Ink runs [top, bottom) of a page's rows: its lines.
std::vector<std::pair<int32_t, int32_t>> Lines(const std::vector<uint8_t>& rows) {
  std::vector<std::pair<int32_t, int32_t>> lines;
  for (int32_t r = 0; r < static_cast<int32_t>(rows.size());) {
    if (!rows[r]) {
      ++r;
      continue;
    }
    int32_t end = r;
    while (end < static_cast<int32_t>(rows.size()) && rows[end]) ++end;
    lines.emplace_back(r, end);
    r = end;
  }
  return lines;
}

TEST(LinePaging, StepsOnMadeUpPages) {
  // Lines of 3 rows with 2 blank rows between them: ink rows 1-3, 6-8, 11-13, ...
  const std::string lines = ".###..###..###..###..###..###..###..###.";
  struct Case {
    const char* name;
    std::string page;
    int32_t position, view;
    int32_t down, up;
  } cases[] = {
      // A 10-row view at the top ends inside the line 6-8 (row 9 blank... view rows 0-9: row 9
      // is blank): the farthest position in [5, 10] whose last row is blank and that does
      // not start below row 10 is 10 (rows 10-19, last row 19 blank).
      {"lines from the top", lines, 0, 10, 10, kPageAsBefore},
      // A view cutting line 11-13 at its lower edge (rows 4-12): the next view starts at the
      // line's top at the latest (11), its last row blank: 11 -> rows 11-20, row 20 blank.
      {"cut line starts the next view", lines, 4, 9, 11, 0},
      // Within one view of the end: the end (40 - 10 = 30). Up from 22 the line 21-23 cut
      // by the upper edge must be whole above: 15 (rows 15-24, row 24 blank).
      {"near the end", lines, 22, 10, 30, 15},
      // A view of 8 over lines 5 apart: no position in [4, 6] ends on a blank row; the line
      // 6-8 cut by the lower edge starts the next view.
      {"no blank row in reach", lines, 0, 8, 6, kPageAsBefore},
      {"at the end", lines, 30, 10, kPageAsBefore, 20},
      // One tall block with no gap at all: as before.
      {"no gap", std::string(30, '#'), 0, 10, kPageAsBefore, kPageAsBefore},
      {"blank page", std::string(30, '.'), 5, 10, kPageAsBefore, kPageAsBefore},
      // A picture of 20 rows after one line: from the top no blank last row lies in [5, 10]
      // (rows 14-19 are the picture); the picture starts the next view. From 7, inside the
      // picture that is taller than the view, one whole view on.
      {"tall picture", "###.." + std::string(20, '#') + ".###.###..", 0, 10, 5, kPageAsBefore},
      {"inside a tall picture", "###.." + std::string(20, '#') + ".###.###..", 7, 10, 17, 0},
      // Shorter than the view: nothing to scroll.
      {"short page", ".##..##.", 0, 10, kPageAsBefore, kPageAsBefore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> rows = Rows(c.page);
    EXPECT_EQ(LineStepDown(rows, c.position, c.view), c.down);
    EXPECT_EQ(LineStepUp(rows, c.position, c.view), c.up);
  }
}

// Whatever the view height and the start, stepping down through a page of lines never
// splits a line (each line lies whole inside some view), skips no row, and moves between
// half a view and one view (less only onto the end); stepping up back to the top does the
// same.
TEST(LinePaging, WalkingThroughPagesKeepsEveryLineWhole) {
  const std::string pages[] = {
      ".###..###..###..###..###..###..###..###..###..###.",
      "..#####...#####....##....######.....#####..#.#####...#####.....",
      "#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#",
  };
  for (const std::string& page : pages) {
    const std::vector<uint8_t> rows = Rows(page);
    const auto height = static_cast<int32_t>(rows.size());
    for (int32_t view = 8; view <= 16; ++view) {
      for (int direction = 0; direction < 2; ++direction) {
        SCOPED_TRACE(testing::Message() << page << " view " << view << " dir " << direction);
        const int32_t end = height - view;
        std::vector<int32_t> seen;
        int32_t p = direction == 0 ? 0 : end;
        // The first view comes from elsewhere; when it cuts a line the cut is its own.
        seen.push_back(p);
        for (int i = 0; i < 100; ++i) {
          const int32_t next =
              direction == 0 ? LineStepDown(rows, p, view) : LineStepUp(rows, p, view);
          if (next == kPageAsBefore) break;
          const int32_t moved = std::abs(next - p);
          EXPECT_LE(moved, view);
          const bool ends = next == 0 || next == end;
          if (!ends) {
            EXPECT_GE(moved, (view + 1) / 2);
          }
          p = next;
          seen.push_back(p);
        }
        EXPECT_EQ(p, direction == 0 ? end : 0);
        std::sort(seen.begin(), seen.end());
        for (size_t k = 1; k < seen.size(); ++k) EXPECT_LE(seen[k], seen[k - 1] + view);
        for (const auto& [top, bottom] : Lines(rows)) {
          // The first view (at a page edge) may cut a line; the view after it shows it whole.
          const bool whole = std::any_of(seen.begin(), seen.end(),
                                         [&](int32_t v) { return v <= top && bottom <= v + view; });
          EXPECT_TRUE(whole) << "line " << top << ".." << bottom;
        }
      }
    }
  }
}

// The ink rows of a page image, over the columns in view, in the ink view and in the colour
// view (where the trimmed ink buffer sits at the crop origin of the untrimmed page).
TEST(LinePaging, InkRowsOfAPageImage) {
  PageImage page;
  page.width = 4;
  page.height = 3;
  ASSERT_TRUE(page.ink.Allocate(12, true));
  // Bottom row first: ink at column 3 of the bottom row and column 0 of the top row.
  page.ink.data()[3] = 9;
  page.ink.data()[8] = 200;
  EXPECT_EQ(PageInkRows(page, false, 0, 4), (std::vector<uint8_t>{1, 0, 1}));
  EXPECT_EQ(PageInkRows(page, false, 1, 3), (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_EQ(PageInkRows(page, false, 3, 99), (std::vector<uint8_t>{0, 0, 1}));
  EXPECT_EQ(PageInkRows(page, true, 0, 4), std::vector<uint8_t>{});  // no colour buffer
  page.colourWidth = 8;
  page.colourHeight = 6;
  ASSERT_TRUE(page.colour.Allocate(8 * 6 * 3, true));
  page.cropX = 2;
  page.cropY = 1;
  // Colour rows from the top 0..5 are rows 5..0 from the bottom; ink rows sit at 1..3.
  EXPECT_EQ(PageInkRows(page, true, 0, 8), (std::vector<uint8_t>{0, 0, 1, 0, 1, 0}));
  EXPECT_EQ(PageInkRows(page, true, 5, 8), (std::vector<uint8_t>{0, 0, 0, 0, 1, 0}));
  PageImage none;
  EXPECT_TRUE(PageInkRows(none, false, 0, 10).empty());
}

// Ink rows of the Reader's page over its first `columns` columns, as the test reads them
// from the ink buffer itself (top row first).
std::vector<uint8_t> PageRows(const PageImage& page, int32_t columns) {
  std::vector<uint8_t> rows(static_cast<size_t>(page.height), 0);
  columns = std::min(columns, page.width);
  for (int32_t y = 0; y < page.height; ++y) {
    const uint8_t* row = page.ink.data() + static_cast<size_t>(page.height - 1 - y) * page.width;
    for (int32_t x = 0; x < columns; ++x) rows[y] = rows[y] || row[x] != 0;
  }
  return rows;
}

struct Session {
  Session(const std::filesystem::path& dir, bool linePaging, int32_t dpi)
      : view(240, 280), history_path(dir / "Quillet.ini") {
    settings.preferred_dpi = dpi;
    settings.line_paging = linePaging;
    reader = std::make_unique<Reader>(view, settings, history, history_path.c_str());
    view.Attach(reader.get());
  }
  test::RecordingView view;
  std::filesystem::path history_path;
  Settings settings;
  HistoryList history;
  std::unique_ptr<Reader> reader;
};

// Pages through `pages` pages of a book in page mode with line paging on and checks every
// page: each line of ink (a run of ink rows of the columns shown) lies whole in one of the
// views shown unless it is taller than half the view; every step moves down by at most one
// view, so no part of the page is skipped; the last view of a page shows its bottom.
void PageThrough(const std::filesystem::path& book, int32_t pages, int32_t dpi, int32_t* steps) {
  fixture::TempDir dir;
  Session s(dir.path(), true, dpi);
  ASSERT_TRUE(s.reader->Open(book.c_str(), book.filename().c_str()));
  // Leaving reflow shows the page at the reflowed screen's first word, which in the book
  // style need not be the page's top left corner: the walk starts there.
  s.reader->SetReflow(false);
  s.view.SetScrollPosition(ScrollAxis::kHorizontal, 0);
  s.view.SetScrollPosition(kV, 0);
  const int32_t view = s.view.PageAreaHeight();
  int32_t shown = 0;
  while (shown < pages && shown < s.reader->PageCount()) {
    SCOPED_TRACE(testing::Message() << "page " << s.reader->PageNumber());
    const PageImage* page = s.reader->Page();
    ASSERT_NE(page, nullptr);
    const int32_t number = s.reader->PageNumber();
    std::vector<int32_t> views{s.view.Position(kV)};
    for (int i = 0; i < 500; ++i) {
      s.reader->PageDown();
      ++*steps;
      if (s.reader->PageNumber() != number || s.view.Position(kV) == views.back()) break;
      views.push_back(s.view.Position(kV));
    }
    ++shown;
    if (page->ink.empty()) continue;
    // The view stays at the left edge: the lines are those of the columns it shows.
    const std::vector<uint8_t> rows = PageRows(*page, s.view.PageAreaWidth());
    const int32_t end = std::max<int32_t>(page->height - view, 0);
    EXPECT_EQ(views.back(), end);
    for (size_t k = 1; k < views.size(); ++k) {
      EXPECT_GT(views[k], views[k - 1]);
      EXPECT_LE(views[k], views[k - 1] + view);
    }
    for (const auto& [top, bottom] : Lines(rows)) {
      if (bottom - top > view / 2) continue;
      const bool whole = std::any_of(views.begin(), views.end(),
                                     [&](int32_t v) { return v <= top && bottom <= v + view; });
      EXPECT_TRUE(whole) << "line " << top << ".." << bottom << " of " << page->height;
    }
    if (s.reader->PageNumber() == number) break;  // the last page
  }
}

TEST(LinePaging, FixtureBookWithTheSettingOnAndOff) {
  fixture::TempDir dir;
  const std::filesystem::path book = dir.file("lines.djvu");
  // Lines of 24-pixel words 16 pixels apart on 600 x 800 pages at 300 dpi.
  std::vector<fixture::PageSpec> specs;
  for (int p = 0; p < 3; ++p) {
    fixture::PageSpec page;
    page.width = 600;
    page.height = 800;
    page.dpi = 300;
    for (int l = 0; l < 18; ++l) {
      const int top = 770 - 40 * l;
      page.ink.push_back(fixture::PageRect{30, top - 24, 570, top});
    }
    specs.push_back(page);
  }
  ASSERT_TRUE(fixture::writeBundled(book, specs));
  int32_t steps = 0;
  // At 300 dpi each page is taller than the view: several views a page.
  PageThrough(book, 3, 300, &steps);
  EXPECT_GT(steps, 6);

  // Off: PageDown is the next page from its top, PageUp the previous page's bottom.
  Session off(dir.path(), false, 300);
  ASSERT_TRUE(off.reader->Open(book.c_str(), "lines.djvu"));
  off.reader->SetReflow(false);
  off.reader->PageDown();
  EXPECT_EQ(off.reader->PageNumber(), 2);
  EXPECT_EQ(off.view.Position(kV), 0);
  off.reader->PageUp();
  EXPECT_EQ(off.reader->PageNumber(), 1);
  const ScrollBarState bar = off.view.ScrollBar(kV);
  EXPECT_EQ(bar.position, bar.range - bar.page);

  // On: PageDown stays on the page and moves by half a view to one view.
  Session on(dir.path(), true, 300);
  ASSERT_TRUE(on.reader->Open(book.c_str(), "lines.djvu"));
  on.reader->SetReflow(false);
  on.view.SetScrollPosition(kV, 0);  // the page's top (see PageThrough)
  on.reader->PageDown();
  EXPECT_EQ(on.reader->PageNumber(), 1);
  EXPECT_GE(on.view.Position(kV), 140);
  EXPECT_LE(on.view.Position(kV), 280);
  // PageUp from there goes back to the top, then to the previous page as before.
  on.reader->PageUp();
  EXPECT_EQ(on.view.Position(kV), 0);
  EXPECT_EQ(on.reader->PageNumber(), 1);
}

TEST(LinePaging, CorpusBooksPageThroughTenPagesWithoutSplittingALine) {
  struct Book {
    std::optional<std::filesystem::path> path;
    int32_t dpi;
  };
  const std::filesystem::path docs = "/usr/share/doc/libdjvulibre-dev";
  const auto doc = [&](const char* name) -> std::optional<std::filesystem::path> {
    if (!std::filesystem::exists(docs / name)) return std::nullopt;
    return docs / name;
  };
  const Book books[] = {
      {test::CorpusFile("DjVu3Spec_5-10.djvu"), 100},
      {doc("djvulibre-book-en.djvu"), 100},
      {doc("djvu2spec.djvu"), 100},
  };
  int32_t tested = 0;
  for (const Book& b : books) {
    if (!b.path) continue;
    SCOPED_TRACE(b.path->string());
    int32_t steps = 0;
    PageThrough(*b.path, 10, b.dpi, &steps);
    EXPECT_GT(steps, 10);
    ++tested;
  }
  if (tested == 0) GTEST_SKIP() << "no corpus books (QUILLET_CORPUS unset, no documentation)";
}

}  // namespace
}  // namespace quillet

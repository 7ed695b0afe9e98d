// Reflow layout on item lists built in memory: every item of the page carries its own ink
// level, so a screen tells which items it shows and how many of their pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "engine/ReflowLayout.h"

namespace quillet {
namespace {

struct Screen {
  std::unique_ptr<uint8_t[]> pixels;
  int32_t width = 0;  // row stride: the page width
  int32_t height = 0;
  int32_t usedWidth = 0;
  int32_t usedHeight = 0;

  uint8_t At(int32_t x, int32_t row) const { return pixels[static_cast<size_t>(row) * width + x]; }
  // Pixels per item: item n (1-based) is drawn with the level 255 - n.
  std::map<int, int> Items() const {
    std::map<int, int> counts;
    for (int32_t p = 0; p < width * height; ++p) {
      const int v = 255 - pixels[p];
      if (v >= 1 && v <= kMaxItems) ++counts[v];
    }
    return counts;
  }
  // Columns [first, last] of a row that are not white, as pairs.
  std::vector<std::pair<int, int>> Runs(int32_t row) const {
    std::vector<std::pair<int, int>> runs;
    for (int32_t x = 0; x < width; ++x) {
      if (At(x, row) == 255) continue;
      if (!runs.empty() && runs.back().second == x - 1)
        runs.back().second = x;
      else
        runs.push_back({x, x});
    }
    return runs;
  }
  static constexpr int kMaxItems = 100;
};

// A page whose items are solid rectangles of ink; item n has the ink level n.
struct LayoutPage {
  int32_t width;
  int32_t height;
  std::vector<uint8_t> ink;
  ReflowData reflow;

  LayoutPage(int32_t w, int32_t h) : width(w), height(h), ink(static_cast<size_t>(w) * h, 0) {}

  // Rows count from the bottom; y1 is the top row.
  void Item(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool lineBreak = false) {
    const int32_t level = reflow.ItemCount() + 1;
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) ink[static_cast<size_t>(y) * width + x] = level;
    reflow.items.push_back({kReflowWord, lineBreak ? 1 : 0, x0, y0, x1, y1});
  }
  int PixelCount(int item) const {
    const ReflowItem& it = reflow.items[item];
    return (it.x1 - it.x0 + 1) * (it.y1 - it.y0 + 1);
  }

  Screen Layout(int32_t viewWidth, int32_t viewHeight, std::vector<PlacedItem>* placed = nullptr) {
    Screen s;
    s.width = width;
    s.height = height;
    s.pixels =
        LayoutReflowItems(reflow, ink.data(), width, height, viewWidth, viewHeight, kReflowGapLimit,
                          kReflowLineSpacing, s.usedWidth, s.usedHeight, placed);
    return s;
  }
};

TEST(ReflowLayout, WordsKeepTheirSpacingAndWrapAtTheViewWidth) {
  using Runs = std::vector<std::pair<int, int>>;
  struct Case {
    int32_t viewWidth;
    Runs firstLine;
    Runs row14;  // below line one's 10 rows and 4 of spacing: the next line or the end rule
  };
  // The second word lands on columns 30..50: it fits a 51-wide view and wraps in a 50-wide
  // one, where its last column would fall outside the view.
  for (const Case& c :
       {Case{51, {{0, 20}, {30, 50}}, {{0, 199}}}, Case{50, {{0, 20}}, {{0, 20}}}}) {
    SCOPED_TRACE(c.viewWidth);
    LayoutPage page(200, 100);
    page.Item(10, 80, 30, 89);
    page.Item(40, 80, 60, 89);  // 9 columns of space before it
    const Screen s = page.Layout(c.viewWidth, 100);
    ASSERT_TRUE(s.pixels);
    EXPECT_EQ(s.Runs(0), c.firstLine);
    EXPECT_EQ(s.Runs(13), Runs{});
    EXPECT_EQ(s.Runs(14), c.row14);
    EXPECT_EQ(s.usedWidth, c.viewWidth);
    EXPECT_EQ(page.reflow.downMarker, 2);
  }
}

TEST(ReflowLayout, ALineIsAsHighAsItsTallestItem) {
  // A short word followed by a tall one: the wrapped line below starts under the tall one.
  LayoutPage page(300, 100);
  page.Item(10, 80, 20, 86);    // 7 rows
  page.Item(30, 70, 60, 86);    // 17 rows
  page.Item(200, 80, 280, 86);  // wraps in a 100-wide view
  const Screen s = page.Layout(100, 100);
  EXPECT_EQ(s.Runs(16), (std::vector<std::pair<int, int>>{{20, 50}}));
  EXPECT_TRUE(s.Runs(17).empty());
  EXPECT_TRUE(s.Runs(20).empty());
  EXPECT_EQ(s.Runs(21), (std::vector<std::pair<int, int>>{{0, 80}}));
  EXPECT_EQ(s.Items()[2], page.PixelCount(1));
}

TEST(ReflowLayout, AJumpBackToTheMarginBecomesTheGapLimit) {
  LayoutPage page(300, 100);
  page.Item(200, 80, 220, 89);
  page.Item(10, 60, 30, 69);  // next line of the page: starts 190 columns further left
  const Screen s = page.Layout(240, 100);
  EXPECT_EQ(s.Runs(0), (std::vector<std::pair<int, int>>{{0, 20}, {30, 50}}));
}

TEST(ReflowLayout, ALineBreakStartsTheNextLineTenRowsBelowTheLowestRow) {
  LayoutPage page(200, 100);
  page.Item(10, 80, 30, 89, true);
  page.Item(10, 60, 30, 69);
  const Screen s = page.Layout(200, 100);
  // Rows 0..9 hold the first line; its bottom is 14 and the next line starts at 19.
  EXPECT_FALSE(s.Runs(9).empty());
  for (int row = 10; row < 19; ++row) EXPECT_TRUE(s.Runs(row).empty()) << row;
  EXPECT_EQ(s.Runs(19), (std::vector<std::pair<int, int>>{{0, 20}}));
}

TEST(ReflowLayout, LastScreenEndsWithRuleGrayAndRule) {
  LayoutPage page(100, 200);
  page.Item(10, 180, 30, 189);
  const Screen s = page.Layout(100, 60);
  // Line bottom 14: rules on rows 14 and 15, gray to row 57, rules on rows 58 and 59.
  auto rowIs = [&](int row, uint8_t level) {
    for (int x = 0; x < 100; ++x)
      if (s.At(x, row) != level) return false;
    return true;
  };
  EXPECT_TRUE(rowIs(14, 0));
  EXPECT_TRUE(rowIs(15, 0));
  EXPECT_TRUE(rowIs(16, 128));
  EXPECT_TRUE(rowIs(57, 128));
  EXPECT_TRUE(rowIs(58, 0));
  EXPECT_TRUE(rowIs(59, 0));
  EXPECT_TRUE(rowIs(60, 255)) << "the fill ends with the view";
  EXPECT_EQ(page.reflow.downMarker, 1);
}

TEST(ReflowLayout, EmptyOrFinishedPagesAreAllFill) {
  struct Case {
    const char* name;
    int items;
    int32_t up;
  };
  for (const Case& c :
       {Case{"no items", 0, -1}, Case{"up at the end", 2, 2}, Case{"up beyond the end", 2, 7}}) {
    SCOPED_TRACE(c.name);
    LayoutPage page(50, 40);
    for (int i = 0; i < c.items; ++i) page.Item(5 + 10 * i, 20, 10 + 10 * i, 25);
    page.reflow.upMarker = c.up;
    const Screen s = page.Layout(50, 40);
    ASSERT_TRUE(s.pixels);
    EXPECT_EQ(s.At(0, 0), 0);
    EXPECT_EQ(s.At(0, 1), 0);
    EXPECT_EQ(s.At(0, 2), 128);
    EXPECT_EQ(s.At(0, 37), 128);
    EXPECT_EQ(s.At(0, 38), 0);
    EXPECT_EQ(page.reflow.downMarker, c.up < 0 ? 0 : c.up);
  }
}

TEST(ReflowLayout, AShortItemThatDoesNotFitEndsTheScreenWithoutFill) {
  LayoutPage page(100, 300);
  for (int i = 0; i < 6; ++i) page.Item(10, 280 - 20 * i, 60, 289 - 20 * i, true);
  const Screen s = page.Layout(100, 60);
  // Lines of 10 rows start at rows 0, 19, 38 and 57; the fourth line's bottom, 71, passes
  // the 60-row view.
  EXPECT_EQ(page.reflow.downMarker, 3);
  EXPECT_EQ(s.usedHeight, 60);
  for (int row = 52; row < 60; ++row) EXPECT_TRUE(s.Runs(row).empty()) << row;
}

TEST(ReflowLayout, TallItemsArePlacedAnywayAndGrowTheUsedHeight) {
  LayoutPage page(100, 300);
  page.Item(10, 280, 60, 289, true);
  page.Item(10, 100, 60, 269);  // 170 rows high, more than a third of the 120-row view
  page.Item(10, 50, 60, 59);
  const Screen s = page.Layout(100, 120);
  EXPECT_EQ(page.reflow.downMarker, 2);
  EXPECT_EQ(s.usedHeight, 19 + 169 + 5);
  EXPECT_EQ(s.Items()[2], page.PixelCount(1));
}

TEST(ReflowLayout, AnItemAsTallAsThePageStillMovesPagingOn) {
  // Scan borders make components that run almost the whole page height.
  LayoutPage page(100, 60);
  page.Item(2, 1, 4, 58);
  page.Item(10, 30, 40, 40);
  const Screen s = page.Layout(100, 320);
  EXPECT_EQ(page.reflow.downMarker, 1);
  EXPECT_EQ(s.Items()[1], page.PixelCount(0));
  page.reflow.upMarker = page.reflow.downMarker;
  const Screen next = page.Layout(100, 320);
  EXPECT_EQ(page.reflow.downMarker, 2);
  EXPECT_EQ(next.Items()[2], page.PixelCount(1));
}

TEST(ReflowLayout, APositionLeftOfTheFirstColumnIsHeldAtZero) {
  LayoutPage page(100, 60);
  page.Item(50, 40, 51, 49);  // two columns wide
  page.Item(44, 40, 60, 49);  // starts 7 columns left of its right edge: x would be -5
  const Screen s = page.Layout(100, 60);
  ASSERT_TRUE(s.pixels);
  auto items = s.Items();
  EXPECT_EQ(items[2], page.PixelCount(1)) << "the second item is drawn whole from column 0";
  EXPECT_EQ(s.Runs(0), (std::vector<std::pair<int, int>>{{0, 16}}));
}

TEST(ReflowLayout, AnItemOnOtherRowsStartingLeftOfTheEdgeTakesTheGapLimit) {
  // The second item starts 7 columns left of the first one's right edge but lies below it on
  // the page: it is not beside it, so it keeps the gap limit instead of overlapping it.
  LayoutPage page(100, 60);
  page.Item(50, 40, 51, 49);
  page.Item(44, 20, 60, 29);
  const Screen s = page.Layout(100, 60);
  EXPECT_EQ(s.Runs(0), (std::vector<std::pair<int, int>>{{0, 1}, {11, 27}}));
  EXPECT_EQ(s.Items()[1], page.PixelCount(0));
}

TEST(ReflowLayout, MarkersFromOutsideAreBroughtIntoRange) {
  LayoutPage page(100, 60);
  for (int i = 0; i < 3; ++i) page.Item(10 + 20 * i, 40, 20 + 20 * i, 49);
  // An up marker of -1 next to a set down marker (a hand-edited history) starts at item 0.
  page.reflow.upMarker = -1;
  page.reflow.downMarker = 2;
  EXPECT_TRUE(page.Layout(100, 60).pixels);
  EXPECT_EQ(page.reflow.upMarker, 0);
  EXPECT_EQ(page.reflow.downMarker, 3);
  // Paging back from beyond the end fits the screen before the end.
  page.reflow.upMarker = 99;
  FitPreviousReflowScreen(page.reflow, 100, 60, kReflowGapLimit, kReflowLineSpacing);
  EXPECT_EQ(page.reflow.downMarker, 3);
  EXPECT_EQ(page.reflow.upMarker, 0);
}

TEST(ReflowLayout, NoInkMeansNoScreen) {
  ReflowData reflow;
  int32_t w = -1, h = -1;
  EXPECT_EQ(LayoutReflowItems(reflow, nullptr, 10, 10, 240, 320, 10, 5, w, h), nullptr);
  EXPECT_EQ(reflow.downMarker, -1);
}

// A page of lines of words, some lines short, with pictures of every size between them.
LayoutPage MakeTextPage(unsigned seed, bool sameHeights) {
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  LayoutPage page(400, 1200);
  int32_t yTop = page.height - 2;
  while (page.reflow.ItemCount() < Screen::kMaxItems - 10) {
    if (pick(0, 9) == 0) {
      const int32_t h = pick(2, 400);
      const int32_t w = pick(2, 390);
      if (yTop - h < 1) break;
      page.Item(pick(1, 398 - w), yTop - h, 0, yTop);
      page.reflow.items.back().x1 = page.reflow.items.back().x0 + w;
      // Refill with the right width (Item filled an empty rectangle).
      ReflowItem& it = page.reflow.items.back();
      for (int32_t y = it.y0; y <= it.y1; ++y)
        for (int32_t x = it.x0; x <= it.x1; ++x)
          page.ink[static_cast<size_t>(y) * page.width + x] = page.reflow.ItemCount();
      yTop -= h + 4;
      continue;
    }
    const int32_t lineHeight = pick(6, 24);
    if (yTop - lineHeight < 1) break;
    int32_t x = pick(2, 30);
    const int32_t end = pick(0, 2) == 0 ? pick(100, 300) : 395;
    while (page.reflow.ItemCount() < Screen::kMaxItems - 10) {
      const int32_t w = pick(3, 70);
      if (x + w > end) break;
      const int32_t h = sameHeights ? lineHeight : pick(2, lineHeight);
      page.Item(x, yTop - h, x + w, yTop);
      x += w + pick(3, 12);
    }
    if (page.reflow.ItemCount() > 0) page.reflow.items.back().lineBreak = pick(0, 1);
    yTop -= lineHeight + 6;
  }
  return page;
}

// Screen after screen from the first item: the screens' item ranges cover the page's items
// once each, every placed item shows on its screen, and the placed records say where: each
// record's box holds all of its item's pixels.
void PageForward(LayoutPage& page, int32_t viewWidth, int32_t viewHeight) {
  page.reflow.upMarker = page.reflow.downMarker = -1;
  int32_t expectedStart = 0;
  for (int screen = 0; screen < 1000; ++screen) {
    std::vector<PlacedItem> placed;
    const Screen s = page.Layout(viewWidth, viewHeight, &placed);
    ASSERT_TRUE(s.pixels);
    const int32_t up = page.reflow.upMarker;
    const int32_t down = page.reflow.downMarker;
    ASSERT_EQ(up, expectedStart);
    ASSERT_TRUE(down > up || (up == page.reflow.ItemCount() && down == up))
        << "screen " << screen << " placed nothing";
    const auto shown = s.Items();
    for (const auto& [item, pixels] : shown) {
      EXPECT_TRUE(item - 1 >= up && item - 1 < down)
          << "item " << item - 1 << " shows on the screen of " << up << ".." << down;
    }
    for (int32_t i = up; i < down; ++i) {
      auto it = shown.find(i + 1);
      ASSERT_NE(it, shown.end()) << "item " << i << " placed but not shown";
      EXPECT_EQ(it->second, page.PixelCount(i)) << "item " << i;
    }
    ASSERT_EQ(placed.size(), static_cast<size_t>(down - up));
    for (size_t k = 0; k < placed.size(); ++k) {
      const PlacedItem& p = placed[k];
      ASSERT_EQ(p.item, up + static_cast<int32_t>(k));
      ASSERT_GE(p.x, 0);
      ASSERT_GE(p.y, 0);
      ASSERT_LE(p.x + p.width, s.width);
      ASSERT_LE(p.y + p.height, s.height);
      int inside = 0;
      for (int32_t row = p.y; row < p.y + p.height; ++row)
        for (int32_t x = p.x; x < p.x + p.width; ++x) inside += s.At(x, row) == 255 - (p.item + 1);
      EXPECT_EQ(inside, page.PixelCount(p.item)) << "item " << p.item;
      EXPECT_EQ(p.width * p.height, page.PixelCount(p.item)) << "item " << p.item;
    }
    expectedStart = down;
    if (down >= page.reflow.ItemCount()) return;
    page.reflow.upMarker = down;
  }
  FAIL() << "paging did not reach the end";
}

TEST(ReflowLayout, PagingForwardPlacesEveryItemOnceAndShowsIt) {
  struct View {
    int32_t width, height;
  };
  for (unsigned seed = 1; seed <= 12; ++seed) {
    for (View view :
         {View{240, 320}, View{320, 240}, View{100, 80}, View{400, 1200}, View{500, 1500}}) {
      SCOPED_TRACE(testing::Message()
                   << "seed " << seed << " view " << view.width << "x" << view.height);
      LayoutPage same = MakeTextPage(seed, true);
      PageForward(same, view.width, view.height);
      LayoutPage mixed = MakeTextPage(seed, false);
      PageForward(mixed, view.width, view.height);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(ReflowLayout, FitPreviousScreenStartsBeforeTheScreenShown) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    LayoutPage page = MakeTextPage(seed, seed % 2 == 0);
    page.reflow.upMarker = page.reflow.downMarker = -1;
    std::vector<int32_t> starts;
    while (true) {
      page.Layout(240, 320);
      starts.push_back(page.reflow.upMarker);
      if (page.reflow.downMarker >= page.reflow.ItemCount()) break;
      page.reflow.upMarker = page.reflow.downMarker;
    }
    for (int32_t start : starts) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " screen at " << start);
      page.reflow.upMarker = start;
      FitPreviousReflowScreen(page.reflow, 240, 320, kReflowGapLimit, kReflowLineSpacing);
      EXPECT_EQ(page.reflow.downMarker, start);
      if (start == 0)
        EXPECT_EQ(page.reflow.upMarker, 0);
      else
        EXPECT_LT(page.reflow.upMarker, start);
      EXPECT_GE(page.reflow.upMarker, 0);
      const Screen s = page.Layout(240, 320);
      EXPECT_LE(page.reflow.upMarker, start);
    }
    // From the end of the page (the previous page's entry point) back to its start.
    page.reflow.upMarker = -1;
    int32_t guard = 0;
    int32_t last = page.reflow.ItemCount() + 1;
    do {
      FitPreviousReflowScreen(page.reflow, 240, 320, kReflowGapLimit, kReflowLineSpacing);
      ASSERT_LT(page.reflow.upMarker, last) << "seed " << seed;
      last = page.reflow.upMarker;
    } while (last > 0 && ++guard < 1000);
  }
}

TEST(ReflowLayout, FitPreviousScreenFillsTheViewBackwards) {
  LayoutPage page(200, 400);
  for (int i = 0; i < 10; ++i) page.Item(10, 380 - 20 * i, 60, 389 - 20 * i, true);
  // Lines of 10 rows with breaks: bottoms at 14, 33 and 52; the fourth line back reaches 71,
  // past the 60-row view, and starts the previous screen.
  page.reflow.upMarker = 8;
  FitPreviousReflowScreen(page.reflow, 200, 60, kReflowGapLimit, kReflowLineSpacing);
  EXPECT_EQ(page.reflow.downMarker, 8);
  EXPECT_EQ(page.reflow.upMarker, 5);
  page.reflow.upMarker = -1;
  FitPreviousReflowScreen(page.reflow, 200, 60, kReflowGapLimit, kReflowLineSpacing);
  EXPECT_EQ(page.reflow.downMarker, 10);
  EXPECT_EQ(page.reflow.upMarker, 6);
}

TEST(ReflowLayout, FitPreviousScreenMovesBackPastATallFirstItem) {
  LayoutPage page(200, 400);
  page.Item(10, 380, 60, 389, true);
  page.Item(10, 370, 60, 379, true);
  page.Item(10, 10, 60, 300);  // taller than the view on its own
  page.reflow.upMarker = 2;
  FitPreviousReflowScreen(page.reflow, 200, 100, kReflowGapLimit, kReflowLineSpacing);
  EXPECT_EQ(page.reflow.upMarker, 0);
}

}  // namespace
}  // namespace quillet

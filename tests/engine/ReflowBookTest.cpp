// The book style of reflow: pages drawn in memory with known letters, words, lines and
// pictures, corpus pages, and `quillet-render reflow --boxes`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/BookAnalysis.h"
#include "engine/BookLayout.h"
#include "engine/Document.h"
#include "engine/InkWords.h"
#include "engine/PageImage.h"
#include "engine/ReflowAnalysis.h"
#include "engine/ReflowLayout.h"
#include "tests/support/Command.h"
#include "tests/support/DjvuFixture.h"

namespace quillet {
namespace {

constexpr int32_t kView = 240;
constexpr int32_t kViewRows = 320;
constexpr int32_t kXh = 10;  // x-height of the drawn text

// An ink buffer drawn in code: row 0 the bottom row, 255 ink.
struct Canvas {
  int32_t width;
  int32_t height;
  std::vector<uint8_t> ink;
  std::vector<TextWordBox> words;  // what a text layer would say

  Canvas(int32_t w, int32_t h) : width(w), height(h), ink(static_cast<size_t>(w) * h, 0) {}

  void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t level = 255) {
    for (int32_t y = std::max(y0, 0); y <= std::min(y1, height - 1); ++y)
      for (int32_t x = std::max(x0, 0); x <= std::min(x1, width - 1); ++x)
        ink[static_cast<size_t>(y) * width + x] = level;
  }
  // A word of `letters` letters 6 columns wide, 2 apart, standing on `baseline`; letters
  // whose bit is set in `tall` rise to 1.5 x-heights, those in `deep` hang 4 rows below.
  // Returns its ink box.
  TextWordBox Word(int32_t x, int32_t baseline, int32_t letters, uint32_t tall = 0,
                   uint32_t deep = 0, int32_t xh = kXh) {
    TextWordBox box{x, baseline, x, baseline + xh - 1, 1};
    for (int32_t i = 0; i < letters; ++i) {
      const int32_t top = baseline + ((tall >> i) & 1 ? xh * 3 / 2 : xh) - 1;
      const int32_t bottom = baseline - ((deep >> i) & 1 ? 4 : 0);
      Fill(x + 8 * i, bottom, x + 8 * i + 5, top);
      box.xMax = x + 8 * i + 5;
      box.yMin = std::min(box.yMin, bottom);
      box.yMax = std::max(box.yMax, top);
    }
    return box;
  }
  // A line of words with `gap` columns between them, each also given to the text layer.
  int32_t Line(int32_t x, int32_t baseline, const std::vector<int32_t>& letters, int32_t gap = 8) {
    for (int32_t n : letters) {
      words.push_back(Word(x, baseline, n));
      x = words.back().xMax + 1 + gap;
    }
    return x;
  }
};

struct Laid {
  ReflowData reflow;
  std::vector<std::vector<uint8_t>> screens;
  std::vector<std::vector<PlacedItem>> placed;
};

// Analyses `c` in the book style and pages forward through every screen.
void LayOut(const Canvas& c, Laid& out, bool fromInk = false, int32_t view = kView,
            int32_t rows = kViewRows) {
  const std::vector<TextWordBox> none;
  ASSERT_TRUE(AnalyseBook(out.reflow, c.ink.data(), c.width, c.height, fromInk ? none : c.words));
  for (int guard = 0; guard < 1000; ++guard) {
    std::vector<PlacedItem> placed;
    auto pixels = LayoutBookItems(out.reflow, c.ink.data(), c.width, c.height, view, rows, &placed);
    ASSERT_TRUE(pixels);
    out.screens.emplace_back(pixels.get(), pixels.get() + static_cast<size_t>(view) * rows);
    out.placed.push_back(placed);
    for (const PlacedItem& p : placed) {
      EXPECT_GE(p.x, 0);
      EXPECT_GE(p.y, 0);
      EXPECT_LE(p.x + p.width, view) << "item " << p.item;
      EXPECT_LE(p.y + p.height, rows) << "item " << p.item;
    }
    if (out.reflow.downMarker >= out.reflow.ItemCount()) return;
    out.reflow.upMarker = out.reflow.downMarker;
  }
  FAIL() << "paging did not end";
}

// Lowest screen row holding ink inside a placed item's box (-1 when none).
int32_t LowestInk(const std::vector<uint8_t>& screen, const PlacedItem& p, int32_t view = kView) {
  for (int32_t y = p.y + p.height - 1; y >= p.y; --y)
    for (int32_t x = p.x; x < p.x + p.width; ++x)
      if (screen[static_cast<size_t>(y) * view + x] < 255) return y;
  return -1;
}

// Every component of the page is in exactly one item or dropped as a speck.
void ExpectPartition(const ReflowData& reflow) {
  const BookPage& book = *reflow.book;
  std::vector<int> seen(book.ink.components.size(), 0);
  for (int32_t c : book.pieces) ++seen[c];
  int32_t missing = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_LE(seen[i], 1) << "component " << i << " placed twice";
    missing += seen[i] == 0;
  }
  EXPECT_EQ(missing, book.specks);
}

// The weighted percentile behind x-heights and baselines, against sorting everything and
// summing: short and long lists, few distinct values (ties whose weights straddle the target),
// values in a range short enough to be counted per value (up to 256 apart) or just too long,
// and many (long lists then narrowed by selection), every percentile from 0 to 100.
TEST(ReflowBook, WeightedPercentileIsThePassingValueInValueOrder) {
  std::mt19937 random(7);
  for (size_t n : {1u, 2u, 5u, 16u, 17u, 33u, 200u, 1000u}) {
    for (int32_t distinct : {2, 7, 256, 257, 1000}) {
      for (int32_t percent : {0, 1, 35, 50, 99, 100}) {
        std::vector<std::pair<int32_t, int32_t>> values(n);
        for (auto& v : values)
          v = {static_cast<int32_t>(random() % distinct) - distinct / 3,
               1 + static_cast<int32_t>(random() % 9)};
        std::vector<std::pair<int32_t, int32_t>> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        int64_t total = 0;
        for (const auto& v : sorted) total += v.second;
        int32_t expected = sorted.back().first;
        int64_t sum = 0;
        for (const auto& v : sorted) {
          sum += v.second;
          if (sum > total * percent / 100) {
            expected = v.first;
            break;
          }
        }
        EXPECT_EQ(book::WeightedPercentile(values, percent), expected)
            << n << " values, " << distinct << " distinct, " << percent << " %";
      }
    }
  }
  std::vector<std::pair<int32_t, int32_t>> none;
  EXPECT_EQ(book::WeightedPercentile(none, 50), 0);
}

TEST(ReflowBook, LineWideBoxesAreSplitIntoTheirWords) {
  Canvas c(600, 200);
  c.Line(20, 150, {3, 5, 2, 4});
  // The text layer gives all four words the line's rectangle.
  TextWordBox line{20, 150, c.words.back().xMax, 159, 4};
  c.words = {line};
  Laid laid;
  LayOut(c, laid);
  ASSERT_EQ(laid.reflow.ItemCount(), 4);
  const int32_t widths[] = {3 * 8 - 2, 5 * 8 - 2, 2 * 8 - 2, 4 * 8 - 2};
  for (int i = 0; i < 4; ++i) {
    const ReflowItem& item = laid.reflow.items[i];
    EXPECT_EQ(item.kind, kReflowWord);
    EXPECT_EQ(item.x1 - item.x0 + 1, widths[i]) << "word " << i;
  }
  ExpectPartition(laid.reflow);
}

TEST(ReflowBook, AWordGrowsToTheInkItsBoxCutsAndShrinksToIt) {
  Canvas c(400, 200);
  c.Line(20, 100, {4, 3});
  // The box of the first word ends in the middle of its last letter, starts well left of
  // its ink and reaches far above it.
  c.words[0].xMax -= 3;
  c.words[0].xMin -= 10;
  c.words[0].yMax += 20;
  Laid laid;
  LayOut(c, laid);
  ASSERT_EQ(laid.reflow.ItemCount(), 2);
  const ReflowItem& first = laid.reflow.items[0];
  EXPECT_EQ(first.x0, 20);
  EXPECT_EQ(first.x1, 20 + 4 * 8 - 3);
  EXPECT_EQ(first.y1, 100 + kXh - 1);
}

TEST(ReflowBook, WordsOfMixedHeightsShareTheBaselineAndOneSpace) {
  Canvas c(600, 200);
  // Short words between tall ones and one with a descender, all on one page line.
  int32_t x = 20;
  const uint32_t tall[] = {0b101, 0, 0b1, 0, 0b11};
  const uint32_t deep[] = {0, 0, 0, 0b10, 0};
  const int32_t letters[] = {3, 2, 4, 2, 5};
  for (int i = 0; i < 5; ++i) {
    c.words.push_back(c.Word(x, 120, letters[i], tall[i], deep[i]));
    x = c.words.back().xMax + 1 + 9 + i * 3;  // uneven gaps on the page
  }
  Laid laid;
  LayOut(c, laid);
  ASSERT_EQ(laid.screens.size(), 1u);
  const std::vector<PlacedItem>& placed = laid.placed[0];
  ASSERT_EQ(placed.size(), 5u);
  std::set<int32_t> gaps;
  for (size_t i = 0; i < placed.size(); ++i) {
    EXPECT_EQ(placed[i].baseline, placed[0].baseline);
    if (i != 3) {  // the word with a descender reaches below
      EXPECT_EQ(LowestInk(laid.screens[0], placed[i]), placed[i].baseline) << "word " << i;
    }
    if (i > 0) gaps.insert(placed[i].x - (placed[i - 1].x + placed[i - 1].width));
  }
  EXPECT_EQ(gaps.size(), 1u) << "one word space on the screen line";
  EXPECT_EQ(LowestInk(laid.screens[0], placed[3]), placed[3].baseline + 4);
}

TEST(ReflowBook, SpecksAwayFromWordsAreDroppedAndMarksNearThemKept) {
  Canvas c(600, 300);
  c.Line(20, 200, {3, 4});
  const int32_t end = c.words.back().xMax;
  c.Fill(end + 2, 200, end + 3, 201);  // a full stop just after the last word
  c.Fill(300, 60, 301, 61);            // dust far below the text
  c.Fill(500, 250, 502, 251);          // dust far right of it
  c.Fill(100, 40, 160, 90);            // a picture: stays
  Laid laid;
  LayOut(c, laid);
  const BookPage& book = *laid.reflow.book;
  EXPECT_EQ(book.specks, 2);
  ExpectPartition(laid.reflow);
  ASSERT_EQ(laid.reflow.ItemCount(), 3);
  EXPECT_EQ(laid.reflow.items[1].x1, end + 3) << "the full stop belongs to the word";
  EXPECT_EQ(laid.reflow.items[2].kind, kReflowPicture);
  EXPECT_NE(book.items[2].flags & kBookBlock, 0u);
}

TEST(ReflowBook, LettersTouchingARuleStayWithTheirWords) {
  // Two words underlined by a rule that touches every letter's foot, and a table line that
  // runs through the descender of a third word.
  Canvas c(600, 300);
  c.Line(20, 200, {4, 5});
  c.Fill(15, 199, 300, 199);
  c.words.push_back(c.Word(40, 120, 4, 0, 0b10));
  c.Fill(10, 117, 400, 117);
  Laid laid;
  LayOut(c, laid);
  ExpectPartition(laid.reflow);
  std::vector<ReflowItem> words, pictures;
  for (const ReflowItem& item : laid.reflow.items)
    (item.kind == kReflowWord ? words : pictures).push_back(item);
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(pictures.size(), 2u);
  for (size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(words[i].x0, c.words[i].xMin) << "word " << i;
    EXPECT_EQ(words[i].x1, c.words[i].xMax) << "word " << i;
    EXPECT_EQ(words[i].y0, c.words[i].yMin) << "word " << i;
  }
}

TEST(ReflowBook, AWordCutIntoSeveralTextBoxesIsOneWord) {
  // "ab necessarily": the text layer cuts the second word into three boxes that meet end to
  // start. Its last two letters before the "y" touch (one component, owned by the first box),
  // so the middle box holds only the dot of an "i"; the last letter hangs below the line.
  Canvas c(500, 200);
  c.words.push_back(c.Word(20, 150, 2));
  const TextWordBox word = c.Word(50, 150, 10, 1u << 7, 1u << 9);  // an "l" before the "i"
  c.Fill(50 + 8 * 7 + 6, 150, 50 + 8 * 8 - 1, 152);  // the last two letters before y touch
  c.Fill(50 + 8 * 8 + 2, 150 + kXh + 2, 50 + 8 * 8 + 3, 150 + kXh + 3);  // the dot
  const int32_t cut1 = 50 + 8 * 8 + 1;
  const int32_t cut2 = 50 + 8 * 9 - 1;
  c.words.push_back({word.xMin, word.yMin, cut1, word.yMax, 1});
  c.words.push_back({cut1 + 1, word.yMin, cut2, word.yMax + 4, 1});
  c.words.push_back({cut2 + 1, word.yMin, word.xMax, word.yMax, 1});
  c.Line(20, 120, {3, 4});
  Laid laid;
  LayOut(c, laid);
  ExpectPartition(laid.reflow);
  ASSERT_EQ(laid.reflow.ItemCount(), 4);
  const ReflowItem& joined = laid.reflow.items[1];
  EXPECT_EQ(joined.x0, word.xMin);
  EXPECT_EQ(joined.x1, word.xMax);
  EXPECT_EQ(laid.reflow.book->items[1].flags & kBookLineStart, 0u) << "it continues its line";
}

TEST(ReflowBook, ATableIsReadRowByRowAfterItsRules) {
  // Three rows of two cells inside rules; the right cells stand a row higher than the left
  // ones by a pixel, which must not put them first.
  Canvas c(500, 300);
  for (int32_t y : {250, 220, 190, 160}) c.Fill(20, y, 420, y);
  for (int32_t x : {20, 120, 420}) c.Fill(x, 160, x, 250);
  for (int32_t row = 0; row < 3; ++row) {
    const int32_t baseline = 228 - 30 * row;
    c.words.push_back(c.Word(30, baseline, 4));
    c.words.push_back(c.Word(130, baseline + 1, 6));
  }
  Laid laid;
  LayOut(c, laid);
  std::vector<int32_t> lefts;
  for (const ReflowItem& item : laid.reflow.items)
    if (item.kind == kReflowWord) lefts.push_back(item.x0);
  EXPECT_EQ(lefts, (std::vector<int32_t>{30, 130, 30, 130, 30, 130}));
  ASSERT_FALSE(laid.reflow.items.empty());
  EXPECT_EQ(laid.reflow.items[0].kind, kReflowPicture) << "the rules come first";
}

TEST(ReflowBook, ParagraphsComeFromIndentsAndShortLines) {
  Canvas c(600, 400);
  // Column 20..~400. Line 2 ends short (its next line's first word would have fitted), line
  // 4 is indented; lines 1 and 3 run to the column's right edge.
  const std::vector<int32_t> full = {6, 5, 7, 4, 6, 5, 6, 5, 4};
  const int32_t right = c.Line(20, 350, full);
  c.Line(20, 330, {6, 5, 3});
  c.Line(20, 310, full);
  c.Line(40, 290, {6, 5, 7, 4, 6, 5, 6, 5});
  (void)right;
  Laid laid;
  LayOut(c, laid);
  const BookPage& book = *laid.reflow.book;
  std::vector<int32_t> starts;
  for (int32_t i = 0; i < laid.reflow.ItemCount(); ++i)
    if (book.items[i].flags & kBookParagraphStart) starts.push_back(i);
  const int32_t n = static_cast<int32_t>(full.size());
  EXPECT_EQ(starts, (std::vector<int32_t>{0, n + 3, 2 * n + 3}));
  // A paragraph's first line is indented on the screen; its other lines are not.
  int32_t margin = kView;
  std::map<int32_t, int32_t> x;
  for (const PlacedItem& p : laid.placed[0]) {
    margin = std::min(margin, p.x);
    x[p.item] = p.x;
  }
  ASSERT_TRUE(x.count(n + 3));
  EXPECT_GT(x[0], margin);
  EXPECT_GT(x[n + 3], margin);
}

TEST(ReflowBook, AHyphenAtALineEndJoinsTheNextWordWhenBothFit) {
  Canvas c(400, 200);
  c.Line(20, 150, {4, 5});
  const int32_t end = c.words.back().xMax;
  c.Fill(end + 2, 153, end + 5, 154);  // the hyphen, at half the x-height
  c.words.back().xMax = end + 5;
  c.Line(20, 130, {3, 4});
  Laid laid;
  LayOut(c, laid);
  const BookPage& book = *laid.reflow.book;
  ASSERT_EQ(laid.reflow.ItemCount(), 4);
  EXPECT_GE(book.items[1].hyphen, 0);
  const std::vector<PlacedItem>& placed = laid.placed[0];
  ASSERT_EQ(placed.size(), 4u);
  EXPECT_TRUE(placed[1].hyphenDropped);
  EXPECT_EQ(placed[1].width, 5 * 8 - 2) << "the hyphen is not drawn";
  EXPECT_EQ(placed[2].baseline, placed[1].baseline);
  EXPECT_LE(placed[2].x - (placed[1].x + placed[1].width), 2) << "the halves meet";
  // On a view too narrow for both halves the hyphen stays and the next word wraps.
  Laid narrow;
  LayOut(c, narrow, false, 110, kViewRows);
  bool kept = false;
  for (const PlacedItem& p : narrow.placed[0]) {
    if (p.item == 1) kept = !p.hyphenDropped && p.width == 5 * 8 + 3;
    if (p.item == 2) {
      EXPECT_GT(p.baseline, narrow.placed[0][0].baseline);
    }
  }
  EXPECT_TRUE(kept);
}

TEST(ReflowBook, AnItemWiderThanTheViewIsScaledWholeByAreaAveraging) {
  Canvas c(900, 300);
  c.Line(20, 250, {3, 3});
  // A comb 600 x 60 of 2-pixel teeth on a 2-row back: about half its pixels are ink.
  for (int32_t x = 100; x < 700; x += 4) c.Fill(x, 100, x + 1, 159);
  c.Fill(100, 100, 699, 101);
  Laid laid;
  LayOut(c, laid);
  ASSERT_EQ(laid.reflow.ItemCount(), 3);
  const PlacedItem* picture = nullptr;
  for (const PlacedItem& p : laid.placed[0])
    if (p.item == 2) picture = &p;
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(picture->scaled);
  EXPECT_LE(picture->width, kView);
  EXPECT_NEAR(picture->height * 600.0 / picture->width, 60, 2) << "aspect kept";
  // The mean darkness is kept: stripes average to mid-gray, not to black or white.
  double sum = 0;
  for (int32_t y = picture->y + 1; y < picture->y + picture->height - 1; ++y)
    for (int32_t x = picture->x + 1; x < picture->x + picture->width - 1; ++x)
      sum += 255 - laid.screens[0][static_cast<size_t>(y) * kView + x];
  const double mean =
      sum / ((picture->height - 2) * static_cast<double>(picture->width - 2)) / 255.0;
  EXPECT_NEAR(mean, 0.5, 0.06);
}

// A shrunk picture: every screen pixel is the mean of the page area it covers (computed here
// pixel by pixel in floating point), for shrink factors just above one, between two whole
// numbers and large, set by the width or by the height, on ink of every level; also pictures
// of two parts with blank rows between them (screen rows without ink inside the picture) and
// one as wide as the page at its top (its runs end where the next page row or the page ends);
// frames whose rows have ink in a few bands of columns only, some a few columns apart, with
// wide blank stretches between them; with and without the processor's wide vectors.
TEST(ReflowBook, AShrunkItemShowsTheMeanOfThePageAreaUnderEachPixel) {
  struct Case {
    int32_t width;
    int32_t height;
    int32_t gap = 0;       // blank rows across the middle
    int32_t left = 20;     // page columns left of the picture; 0: it fills the page's width and
                           // reaches its top edge (the picture's last byte ends the buffer)
    int32_t period = 0;    // when set, a frame: between its top and bottom two rows, ink only in
                           // columns x with x % period < 6 or 11 <= x % period < 14
    int32_t view = kView;  // screen columns
  };
  const Case cases[] = {{241, 40},
                        {600, 60},
                        {500, 23},
                        {1300, 90},
                        {120, 700},
                        {997, 997},
                        {600, 61, 7},
                        {997, 997, 8},
                        {300, 120, 7},
                        {601, 50, 0, 0},
                        {350, 560, 0, 20, 90},
                        {260, 100, 0, 20, 47},
                        {700, 80, 0, 20, 61},
                        {2500, 60, 0, 20, 400},
                        {1500, 300, 0, 20, 97, 1200}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.width) + " x " + std::to_string(k.height) + ", gap " +
                 std::to_string(k.gap) + ", left " + std::to_string(k.left) + ", period " +
                 std::to_string(k.period) + ", view " + std::to_string(k.view));
    Canvas c(k.left == 0 ? k.width : std::max(k.width + 2 * k.left, 200), k.height + 120);
    const int32_t bottom = k.left == 0 ? c.height - k.height : 20;  // the picture's lowest row
    c.Line(20, k.left == 0 ? 40 : k.height + 70, {3, 3});
    // Levels 1..255 in a pattern that changes along both axes: one component.
    const int32_t gapFrom = (k.height - k.gap) / 2;
    for (int32_t y = 0; y < k.height; ++y) {
      if (y >= gapFrom && y < gapFrom + k.gap) continue;
      const bool edge = y < 2 || y >= k.height - 2;
      for (int32_t x = 0; x < k.width; ++x) {
        const int32_t band = k.period > 0 ? x % k.period : 0;
        if (!edge && band >= 6 && (band < 11 || band >= 14)) continue;
        c.ink[static_cast<size_t>(y + bottom) * c.width + x + k.left] =
            static_cast<uint8_t>(1 + (x * 37 + y * 11 + (x / 7) * (y / 5)) % 255);
      }
    }
    Laid laid;
    LayOut(c, laid, false, k.view);
    // The plain path draws exactly what the 256-bit one does where the processor has it.
    AllowWideVectors(false);
    Laid plain;
    LayOut(c, plain, false, k.view);
    AllowWideVectors(true);
    EXPECT_TRUE(plain.screens == laid.screens) << "plain and vector paths differ";
    const PlacedItem* picture = nullptr;
    for (const PlacedItem& p : laid.placed[0])
      if (laid.reflow.items[p.item].x1 - laid.reflow.items[p.item].x0 + 1 == k.width) picture = &p;
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(picture->scaled);
    const ReflowItem& item = laid.reflow.items[picture->item];
    const double fx = static_cast<double>(k.width) / picture->width;
    const double fy = static_cast<double>(k.height) / picture->height;
    int32_t worst = 0;
    int32_t off = 0;
    for (int32_t dy = 0; dy < picture->height; ++dy) {
      for (int32_t dx = 0; dx < picture->width; ++dx) {
        double sum = 0;
        for (int32_t j = static_cast<int32_t>(dy * fy); j < k.height && j < (dy + 1) * fy; ++j) {
          const double hj = std::min<double>(j + 1, (dy + 1) * fy) - std::max<double>(j, dy * fy);
          for (int32_t i = static_cast<int32_t>(dx * fx); i < k.width && i < (dx + 1) * fx; ++i) {
            const double wi = std::min<double>(i + 1, (dx + 1) * fx) - std::max<double>(i, dx * fx);
            sum += hj * wi * c.ink[static_cast<size_t>(item.y1 - j) * c.width + item.x0 + i];
          }
        }
        const int32_t expected = 255 - static_cast<int32_t>(std::lround(sum / (fx * fy)));
        const int32_t shown =
            laid.screens[0][static_cast<size_t>(picture->y + dy) * k.view + picture->x + dx];
        worst = std::max(worst, std::abs(shown - expected));
        if (shown != expected) ++off;
      }
    }
    EXPECT_LE(worst, 1);
    // Off by one only where the mean lies within float error of a half: levels are rounded.
    EXPECT_LE(off * 50, picture->width * picture->height) << off << " pixels off";
  }
}

// A table wider than the view: its rules are one shrunk picture whose box holds the words of
// its cells, items of their own whose ink lies between the rules' on the same rows (one cell
// is a single letter wide, so a letter sits a few columns from the rules on either side). The
// picture shows the rules alone, exactly as on the same page without the words.
TEST(ReflowBook, AShrunkItemDrawsOnlyItsOwnInk) {
  auto table = [](bool words) {
    Canvas c(500, 300);
    for (int32_t y : {250, 220, 190, 160}) c.Fill(20, y, 420, y);
    for (int32_t x : {20, 120, 300, 310, 420}) c.Fill(x, 160, x, 250);
    if (words) {
      for (int32_t row = 0; row < 3; ++row) {
        const int32_t baseline = 228 - 30 * row;
        c.words.push_back(c.Word(30, baseline, 4));
        c.words.push_back(c.Word(130, baseline, 6));
        c.words.push_back(c.Word(302, baseline, 1));
        c.words.push_back(c.Word(322, baseline, 5));
      }
    }
    return c;
  };
  const Canvas withWords = table(true);
  const Canvas rulesOnly = table(false);
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "wide vectors allowed" : "plain path");
    AllowWideVectors(wide);
    Laid with;
    LayOut(withWords, with);
    Laid without;
    LayOut(rulesOnly, without);
    AllowWideVectors(true);
    auto picture = [](const Laid& laid) -> const PlacedItem* {
      for (const PlacedItem& p : laid.placed[0])
        if (laid.reflow.items[p.item].kind == kReflowPicture) return &p;
      return nullptr;
    };
    const PlacedItem* a = picture(with);
    const PlacedItem* b = picture(without);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(a->scaled);
    ASSERT_EQ(std::tie(a->x, a->y, a->width, a->height), std::tie(b->x, b->y, b->width, b->height));
    int32_t differ = 0;
    int32_t inked = 0;
    for (int32_t y = a->y; y < a->y + a->height; ++y) {
      for (int32_t x = a->x; x < a->x + a->width; ++x) {
        const size_t at = static_cast<size_t>(y) * kView + x;
        differ += with.screens[0][at] != without.screens[0][at];
        inked += with.screens[0][at] < 255;
      }
    }
    EXPECT_EQ(differ, 0) << "pixels of the picture that show other items' ink";
    EXPECT_GT(inked, a->width) << "the rules are drawn";
  }
}

// Enough text for several screens: every screen is filled, every word once, baselines shared.
TEST(ReflowBook, PagingFillsScreensAndPlacesEveryWordOnce) {
  Canvas c(600, 900);
  for (int32_t line = 0; line < 40; ++line) {
    std::vector<int32_t> letters;
    for (int32_t k = 0; k < 9; ++k) letters.push_back(2 + (line * 7 + k * 3) % 6);
    c.Line(line % 5 == 0 ? 40 : 20, 860 - line * 20, letters);
  }
  Laid laid;
  LayOut(c, laid);
  ExpectPartition(laid.reflow);
  std::map<int32_t, int> shown;
  for (size_t s = 0; s < laid.placed.size(); ++s) {
    int32_t lowest = 0;
    std::map<int32_t, std::set<int32_t>> lowestByBaseline;
    for (const PlacedItem& p : laid.placed[s]) {
      ++shown[p.item];
      lowest = std::max(lowest, p.y + p.height);
      lowestByBaseline[p.baseline].insert(LowestInk(laid.screens[s], p));
    }
    for (const auto& [baseline, rows] : lowestByBaseline) {
      EXPECT_LE(*rows.rbegin() - *rows.begin(), 1) << "screen " << s << " line at " << baseline;
    }
    if (s + 1 < laid.placed.size()) {
      EXPECT_GE(lowest * 100, kViewRows * 85) << "screen " << s << " uses too little";
    }
  }
  EXPECT_EQ(static_cast<int32_t>(shown.size()), laid.reflow.ItemCount());
  for (const auto& [item, times] : shown) EXPECT_EQ(times, 1) << "item " << item;

  // Back from every screen start: the screen before it, the first at 0.
  std::vector<int32_t> starts;
  for (const auto& placed : laid.placed) starts.push_back(placed.front().item);
  for (size_t s = 0; s < starts.size(); ++s) {
    laid.reflow.upMarker = starts[s];
    FitPreviousBookScreen(laid.reflow, kView, kViewRows);
    EXPECT_EQ(laid.reflow.upMarker, starts[s == 0 ? 0 : s - 1]);
    EXPECT_EQ(laid.reflow.downMarker, starts[s]);
  }
  laid.reflow.upMarker = laid.reflow.ItemCount();  // coming back from the next page
  FitPreviousBookScreen(laid.reflow, kView, kViewRows);
  EXPECT_EQ(laid.reflow.upMarker, starts.back());
}

// Words drawn at their own size show their ink and nothing else: screen rows of the lines
// hold exactly the placed words' ink, also where the next word on the page lies only a few
// columns past a word's last letter (its ink must not come along).
TEST(ReflowBook, WordsAtTheirOwnSizeShowTheirInkAndNothingElse) {
  Canvas c(400, 300);
  const int32_t gaps[] = {2, 3, 4, 5, 7, 9, 12, 15};
  for (int32_t line = 0; line < 8; ++line) {
    int32_t x = 20;
    for (int32_t k = 0; k < 5; ++k) {
      const int32_t letters = 1 + (line + k) % 4;
      c.words.push_back(c.Word(x, 270 - 30 * line, letters, (line * 5 + k) % 3, (k + 1) % 2));
      x = c.words.back().xMax + 1 + gaps[(line + k) % 8];
    }
  }
  Laid laid;
  LayOut(c, laid);
  const BookPage& book = *laid.reflow.book;
  for (size_t s = 0; s < laid.screens.size(); ++s) {
    std::vector<uint8_t> expected(static_cast<size_t>(kView) * kViewRows, 255);
    int32_t top = kViewRows;
    int32_t bottom = 0;
    for (const PlacedItem& p : laid.placed[s]) {
      ASSERT_FALSE(p.scaled);
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y + p.height);
      const ReflowItem& item = laid.reflow.items[p.item];
      const BookItem& b = book.items[p.item];
      for (int32_t q = 0; q < b.pieceCount; ++q) {
        const int32_t comp = book.pieces[b.firstPiece + q];
        if (p.hyphenDropped && comp == b.hyphen) continue;
        ForEachRunOf(book.ink, comp, [&](const InkRun& run) {
          for (int32_t x = run.x0; x <= run.x1; ++x) {
            const size_t at =
                static_cast<size_t>(p.y + item.y1 - run.y) * kView + p.x + x - item.x0;
            expected[at] = std::min<uint8_t>(expected[at],
                                             255 - c.ink[static_cast<size_t>(run.y) * c.width + x]);
          }
        });
      }
    }
    // Rows below the last line may hold the page's end mark.
    int32_t differ = 0;
    for (size_t at = static_cast<size_t>(top) * kView; at < static_cast<size_t>(bottom) * kView;
         ++at)
      differ += laid.screens[s][at] != expected[at];
    EXPECT_EQ(differ, 0) << "screen " << s;
  }
}

TEST(ReflowBook, MarkersOfTheOtherStyleStartThePageAtItsFirstItem) {
  Canvas c(600, 900);
  for (int32_t line = 0; line < 40; ++line) c.Line(20, 860 - line * 20, {5, 4, 6, 3, 5, 4, 6});
  ReflowData reflow;
  ASSERT_TRUE(AnalyseBook(reflow, c.ink.data(), c.width, c.height, c.words));
  // A history saved under the plain style points into the plain style's items.
  reflow.upMarker = 37;
  reflow.downMarker = 45;
  reflow.markerStyle = ReflowStyle::kPlain;
  auto pixels = LayoutBookItems(reflow, c.ink.data(), c.width, c.height, kView, kViewRows);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(reflow.upMarker, 0);
  EXPECT_EQ(reflow.markerStyle, ReflowStyle::kBook);
  // Under its own style the marker stands.
  reflow.upMarker = 37;
  pixels = LayoutBookItems(reflow, c.ink.data(), c.width, c.height, kView, kViewRows);
  EXPECT_EQ(reflow.upMarker, 37);
}

TEST(ReflowBook, EmptyAndBrokenInputGiveEmptyScreens) {
  Canvas blank(300, 300);
  ReflowData reflow;
  ASSERT_TRUE(AnalyseBook(reflow, blank.ink.data(), blank.width, blank.height, {}));
  EXPECT_EQ(reflow.ItemCount(), 0);
  auto pixels = LayoutBookItems(reflow, blank.ink.data(), 300, 300, kView, kViewRows);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(reflow.downMarker, 0);
  EXPECT_EQ(LayoutBookItems(reflow, blank.ink.data(), 300, 300, 0, kViewRows), nullptr);
  // Word boxes outside the page, upside down or empty of ink.
  Canvas c(300, 300);
  c.Line(20, 200, {3, 3});
  c.words.push_back({-50, -40, -10, -5, 1});
  c.words.push_back({250, 280, 200, 260, 3});
  c.words.push_back({5000, 5000, 6000, 6000, 2});
  Laid laid;
  LayOut(c, laid);
  EXPECT_EQ(laid.reflow.ItemCount(), 2);
  // A page analysed for the plain style is not laid out as a book page.
  ReflowData plain;
  EXPECT_EQ(LayoutBookItems(plain, c.ink.data(), 300, 300, kView, kViewRows), nullptr);
}

// Outside input: ink of any shape (noise, solid blocks, rules, a page edge full of ink) and
// text-layer boxes of any shape. Analysis and layout stay inside their buffers (the sanitizer
// build checks that), every item is placed exactly once, and paging back always moves back.
TEST(ReflowBook, AnyInkAndAnyBoxesAreLaidOutSafely) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    const int32_t w = 1 + static_cast<int32_t>(rng() % 700);
    const int32_t h = 1 + static_cast<int32_t>(rng() % 700);
    Canvas c(w, h);
    const int shapes = static_cast<int>(rng() % 60);
    for (int k = 0; k < shapes; ++k) {
      const int32_t x = static_cast<int32_t>(rng() % (w + 20)) - 10;
      const int32_t y = static_cast<int32_t>(rng() % (h + 20)) - 10;
      const int32_t sw = 1 + static_cast<int32_t>(rng() % (k % 7 == 0 ? w + 1 : 20));
      const int32_t sh = 1 + static_cast<int32_t>(rng() % (k % 5 == 0 ? h + 1 : 20));
      c.Fill(x, y, x + sw - 1, y + sh - 1, static_cast<uint8_t>(1 + rng() % 255));
    }
    const int noise = static_cast<int>(rng() % 2000);
    for (int k = 0; k < noise; ++k) c.ink[rng() % c.ink.size()] = static_cast<uint8_t>(rng() % 256);
    if (round % 2 == 0) {
      for (int k = static_cast<int>(rng() % 30); k > 0; --k) {
        const int32_t x0 = static_cast<int32_t>(rng() % (w + 200)) - 100;
        const int32_t y0 = static_cast<int32_t>(rng() % (h + 200)) - 100;
        c.words.push_back({x0, y0, x0 + static_cast<int32_t>(rng() % 300) - 50,
                           y0 + static_cast<int32_t>(rng() % 100) - 20,
                           static_cast<int32_t>(rng() % 5) - 1});
      }
    }
    const int32_t view = 1 + static_cast<int32_t>(rng() % 300);
    const int32_t rows = 1 + static_cast<int32_t>(rng() % 400);
    Laid laid;
    LayOut(c, laid, round % 2 == 1, view, rows);
    ExpectPartition(laid.reflow);
    std::map<int32_t, int> shown;
    for (const auto& placed : laid.placed)
      for (const PlacedItem& p : placed) ++shown[p.item];
    EXPECT_EQ(static_cast<int32_t>(shown.size()), laid.reflow.ItemCount());
    for (const auto& [item, times] : shown) EXPECT_EQ(times, 1) << "item " << item;
    for (int32_t start : {laid.reflow.ItemCount(), laid.reflow.ItemCount() / 2, 0}) {
      laid.reflow.upMarker = start;
      FitPreviousBookScreen(laid.reflow, view, rows);
      EXPECT_TRUE(laid.reflow.upMarker < start || start == 0);
    }
  }
}

// Corpus pages with text layers: screens exactly the view, every component once, baselines of
// a screen line within a pixel, screens before the last well filled.
TEST(ReflowBookCorpus, ScreensAreTheViewAndHoldEveryWordOnce) {
  const char* corpus = std::getenv("QUILLET_CORPUS");
  if (corpus == nullptr) GTEST_SKIP() << "QUILLET_CORPUS is not set";
  struct Case {
    const char* file;
    int32_t pages;
    int32_t dpi;
  };
  for (const Case& k :
       {Case{"DjVu3Spec_5-10.djvu", 6, 100}, Case{"DjVu3Spec_5-10.djvu", 2, 150},
        Case{"ccitt_2.djvu", 1, 100}, Case{"czech_1-3.djvu", 3, 100}, Case{"carte.djvu", 1, 50}}) {
    const std::filesystem::path path = std::filesystem::path(corpus) / k.file;
    if (!std::filesystem::exists(path)) continue;
    Document doc;
    ASSERT_TRUE(doc.Open("file://" + path.string()));
    for (int32_t p = 0; p < k.pages && p < doc.PageCount(); ++p) {
      SCOPED_TRACE(testing::Message() << k.file << " page " << p + 1 << " at " << k.dpi);
      int32_t resolution = k.dpi;
      PageImage* page = doc.GetPage(p, false, resolution, PageImage::WithReflow());
      ASSERT_NE(page, nullptr);
      if (page->ink.empty()) continue;
      ASSERT_TRUE(AnalysePage(*page, ReflowStyle::kBook));
      ReflowData& reflow = *page->reflow;
      ExpectPartition(reflow);
      std::vector<int32_t> placedTimes(reflow.items.size(), 0);
      std::vector<int32_t> starts;
      for (int guard = 0; guard < 500; ++guard) {
        std::vector<PlacedItem> placed;
        const ReflowScreen screen =
            LayoutReflowScreen(*page, ReflowStyle::kBook, kView, kViewRows, &placed);
        ASSERT_TRUE(screen.pixels);
        EXPECT_EQ(screen.stride, kView);
        EXPECT_EQ(screen.rows, kViewRows);
        starts.push_back(reflow.upMarker);
        std::vector<uint8_t> pixels(screen.pixels.get(),
                                    screen.pixels.get() + static_cast<size_t>(kView) * kViewRows);
        int32_t lowest = 0;
        std::map<int32_t, std::vector<const PlacedItem*>> lines;
        for (const PlacedItem& pl : placed) {
          ++placedTimes[pl.item];
          EXPECT_LE(pl.x + pl.width, kView);
          EXPECT_LE(pl.y + pl.height, kViewRows);
          lowest = std::max(lowest, pl.y + pl.height);
          lines[pl.baseline].push_back(&pl);
          // Unscaled items show every ink pixel of their components where they were put.
          if (pl.scaled) continue;
          const ReflowItem& item = reflow.items[pl.item];
          const BookItem& bi = reflow.book->items[pl.item];
          for (int32_t q = 0; q < bi.pieceCount; ++q) {
            const int32_t comp = reflow.book->pieces[bi.firstPiece + q];
            if (pl.hyphenDropped && comp == bi.hyphen) continue;
            ForEachRunOf(reflow.book->ink, comp, [&](const InkRun& run) {
              for (int32_t x = run.x0; x <= run.x1; ++x) {
                const uint8_t v = page->ink.data()[static_cast<size_t>(run.y) * page->width + x];
                const int32_t sy = pl.y + (item.y1 - run.y);
                const int32_t sx = pl.x + (x - item.x0);
                ASSERT_LE(pixels[static_cast<size_t>(sy) * kView + sx], 255 - v)
                    << "item " << pl.item;
              }
            });
          }
        }
        // Within a screen line, the words' baselines (drawn from the page's) agree.
        for (const auto& [row, members] : lines) {
          for (const PlacedItem* m : members) {
            const BookItem& bi = reflow.book->items[m->item];
            const ReflowItem& item = reflow.items[m->item];
            if (m->scaled || (bi.flags & kBookBlock)) continue;
            EXPECT_EQ(m->y + (item.y1 - bi.baseline), row);
          }
        }
        if (reflow.downMarker >= reflow.ItemCount()) break;
        // A screen followed by another one is well filled unless a block waits that did not fit.
        // ... unless what comes next is a block or a line taller than the rest of the view.
        const ReflowItem& next = reflow.items[reflow.downMarker];
        const bool blockNext = (reflow.book->items[reflow.downMarker].flags & kBookBlock) != 0;
        const bool tallNext = (next.y1 - next.y0 + 1) * 100 > kViewRows * 15;
        if (!blockNext && !tallNext) {
          EXPECT_GE(lowest * 100, kViewRows * 85) << "screen at " << starts.back();
        }
        reflow.upMarker = reflow.downMarker;
      }
      for (size_t i = 0; i < placedTimes.size(); ++i) EXPECT_EQ(placedTimes[i], 1) << "item " << i;
      doc.Cache().Clear();
    }
  }
}

// The plain style is what it was, also after a book-style analysis of the same page.
TEST(ReflowBook, ThePlainStyleIsUnchangedBesideTheBookStyle) {
  const char* corpus = std::getenv("QUILLET_CORPUS");
  if (corpus == nullptr) GTEST_SKIP() << "QUILLET_CORPUS is not set";
  const std::filesystem::path path = std::filesystem::path(corpus) / "DjVu3Spec_5-10.djvu";
  if (!std::filesystem::exists(path)) GTEST_SKIP();
  Document doc;
  ASSERT_TRUE(doc.Open("file://" + path.string()));
  int32_t resolution = 100;
  PageImage* page = doc.GetPage(3, false, resolution, PageImage::WithReflow());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(AnalysePage(*page));
  const std::vector<ReflowItem> plainItems = page->reflow->items;
  const ReflowScreen first = LayoutReflowScreen(*page, ReflowStyle::kPlain, kView, kViewRows);
  ASSERT_TRUE(first.pixels);
  const std::vector<uint8_t> plainPixels(first.pixels.get(),
                                         first.pixels.get() + size_t(first.stride) * first.rows);
  const int32_t plainDown = page->reflow->downMarker;

  const ReflowScreen book = LayoutReflowScreen(*page, ReflowStyle::kBook, kView, kViewRows);
  ASSERT_TRUE(book.pixels);
  EXPECT_EQ(page->reflow->style, ReflowStyle::kBook);
  EXPECT_EQ(page->reflow->upMarker, 0);

  // The plain item list rebuilt over a book-style analysis: the book style analyses again.
  ASSERT_TRUE(CollectItems(*page));
  EXPECT_TRUE(LayoutReflowScreen(*page, ReflowStyle::kBook, kView, kViewRows).pixels);

  page->reflow->upMarker = 0;
  const ReflowScreen again = LayoutReflowScreen(*page, ReflowStyle::kPlain, kView, kViewRows);
  ASSERT_TRUE(again.pixels);
  ASSERT_EQ(page->reflow->items.size(), plainItems.size());
  for (size_t i = 0; i < plainItems.size(); ++i) {
    EXPECT_EQ(page->reflow->items[i].x0, plainItems[i].x0);
    EXPECT_EQ(page->reflow->items[i].y1, plainItems[i].y1);
    EXPECT_EQ(page->reflow->items[i].kind, plainItems[i].kind);
  }
  EXPECT_EQ(page->reflow->downMarker, plainDown);
  EXPECT_TRUE(std::equal(plainPixels.begin(), plainPixels.end(), again.pixels.get()));
}

// Width and height from a PNG file's header.
bool PngSize(const std::filesystem::path& path, uint32_t& w, uint32_t& h) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24];
  if (!in.read(reinterpret_cast<char*>(header), 24)) return false;
  w = (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
  h = (header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23];
  return true;
}

TEST(ReflowBookExport, BoxesListEveryPlacedItemOnScreensOfTheViewSize) {
  const char* bin = std::getenv("QUILLET_BIN");
  if (bin == nullptr) GTEST_SKIP() << "QUILLET_BIN is not set";
  const std::string tool = (std::filesystem::path(bin) / "quillet-render").string();
  fixture::TempDir dir;
  ASSERT_TRUE(dir.valid());
  // Two text lines with word zones, a wide picture, and a second page without a text layer.
  fixture::PageSpec spec;
  spec.width = 600;
  spec.height = 400;
  spec.dpi = 100;
  std::vector<fixture::ZoneSpec> words;
  std::vector<fixture::PageRect> ink;
  for (int line = 0; line < 2; ++line) {
    for (int w = 0; w < 5; ++w) {
      const int x = 40 + w * 90;
      const int y = 330 - line * 30;
      for (int l = 0; l < 5; ++l) ink.push_back({x + l * 14, y, x + l * 14 + 10, y + 14});
      words.push_back(
          fixture::ZoneSpec::leaf(fixture::ZoneKind::Word, {x, y, x + 66, y + 14}, "w"));
    }
  }
  ink.push_back({20, 50, 580, 200});
  spec.ink = ink;
  spec.text = fixture::ZoneSpec::make(fixture::ZoneKind::Page, {}, std::move(words));
  fixture::PageSpec bare = spec;
  bare.text.reset();
  const std::filesystem::path file = dir.file("book.djvu");
  ASSERT_TRUE(fixture::writeBundled(file, {spec, bare}));
  const std::filesystem::path out = dir.file("screens");
  const std::vector<std::string> argv = {tool,      "reflow", file.string(), "-p",
                                         "1-2",     "-d",     "100",         "--screen",
                                         "200x150", "-o",     out.string(),  "--boxes"};
  const fixture::CommandResult r = fixture::runCommand(argv);
  ASSERT_TRUE(r.ok()) << r.describe(argv);
  std::istringstream lines(r.out);
  std::string line;
  std::map<std::string, int> kinds;
  int screens = 0;
  while (std::getline(lines, line)) {
    std::istringstream f(line);
    std::string tag;
    f >> tag;
    if (tag != "box") continue;
    int screen, item, x0, y0, x1, y1, x, y, w, h, baseline;
    f >> screen >> item >> x0 >> y0 >> x1 >> y1 >> x >> y >> w >> h >> baseline;
    std::string kind;
    std::getline(f, kind);
    kinds[kind.substr(1, kind.find(" scaled") - 1)]++;
    screens = std::max(screens, screen);
    EXPECT_LE(x + w, 200) << line;
    EXPECT_LE(y + h, 150) << line;
    EXPECT_GE(x1, x0);
  }
  EXPECT_EQ(kinds["word"], 10);
  EXPECT_EQ(kinds["picture"], 2);  // one on each page
  EXPECT_EQ(kinds["ink word"], 10) << r.out;
  ASSERT_GT(screens, 1);
  for (int s = 1; s <= screens; ++s) {
    char name[32];
    std::snprintf(name, sizeof name, "screen-%04d.png", s);
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(PngSize(out / name, w, h)) << name;
    EXPECT_EQ(w, 200u);
    EXPECT_EQ(h, 150u);
  }
  const std::vector<std::string> bad = {tool,         "reflow",   file.string(), "-p",
                                        "1",          "--screen", "200x150",     "-o",
                                        out.string(), "--style",  "fancy"};
  EXPECT_EQ(fixture::runCommand(bad).exitCode, 2);
}

}  // namespace
}  // namespace quillet

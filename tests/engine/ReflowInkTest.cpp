// Reflow of pages without a text layer: lines and words found in the ink, on pages drawn in
// memory with known words and on corpus pages whose text layer is taken away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/BookAnalysis.h"
#include "engine/BookLayout.h"
#include "engine/Document.h"
#include "engine/InkWords.h"
#include "engine/PageImage.h"
#include "engine/ReflowAnalysis.h"
#include "engine/ReflowLayout.h"
#include "tests/support/Command.h"
#include "tests/support/TempDir.h"

namespace quillet {
namespace {

constexpr int32_t kXh = 10;

// An ink buffer drawn in code (row 0 the bottom row) and the boxes of the words drawn, in the
// order a reader reads them.
struct InkPage {
  int32_t width;
  int32_t height;
  std::vector<uint8_t> ink;
  std::vector<ReflowItem> expected;  // kind and box of every item, in reading order

  InkPage(int32_t w, int32_t h) : width(w), height(h), ink(static_cast<size_t>(w) * h, 0) {}

  void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    for (int32_t y = std::max(y0, 0); y <= std::min(y1, height - 1); ++y)
      for (int32_t x = std::max(x0, 0); x <= std::min(x1, width - 1); ++x)
        ink[static_cast<size_t>(y) * width + x] = 255;
  }
  // Words of 2 to 7 letters (6 wide, 2 apart; every third letter an ascender, some with a dot
  // above like an i) from x, 7 columns between words.
  void Line(int32_t x, int32_t baseline, const std::vector<int32_t>& letters) {
    for (int32_t n : letters) {
      ReflowItem word{kReflowInkWord, 0, x, baseline, x, baseline};
      for (int32_t i = 0; i < n; ++i) {
        const int32_t left = x + 8 * i;
        const int32_t top = baseline + (i % 3 == 1 ? kXh * 3 / 2 : kXh) - 1;
        Fill(left, baseline, left + 5, top);
        if (i % 3 == 2) Fill(left + 2, top + 3, left + 3, top + 4);  // the dot of an i
        word.x1 = left + 5;
        word.y1 = std::max(word.y1, i % 3 == 2 ? top + 4 : top);
      }
      expected.push_back(word);
      x = word.x1 + 1 + 7;
    }
  }
  void Picture(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Fill(x0, y0, x1, y0 + 1);  // a frame with a diagonal inside
    Fill(x0, y1 - 1, x1, y1);
    Fill(x0, y0, x0 + 1, y1);
    Fill(x1 - 1, y0, x1, y1);
    for (int32_t k = 0; k < std::min(x1 - x0, y1 - y0); ++k) Fill(x0 + k, y0 + k, x0 + k, y0 + k);
    expected.push_back({kReflowPicture, 0, x0, y0, x1, y1});
  }
};

std::string Describe(const std::vector<ReflowItem>& items) {
  std::string s;
  for (const ReflowItem& i : items) {
    s += (i.kind == kReflowPicture ? "P(" : "W(") + std::to_string(i.x0) + "," +
         std::to_string(i.y0) + " " + std::to_string(i.x1) + "," + std::to_string(i.y1) + ") ";
  }
  return s;
}

void ExpectKnownItems(const InkPage& page) {
  ReflowData reflow;
  ASSERT_TRUE(AnalyseBook(reflow, page.ink.data(), page.width, page.height, {}));
  ASSERT_TRUE(reflow.book->fromInk);
  const std::vector<ReflowItem>& got = reflow.items;
  ASSERT_EQ(got.size(), page.expected.size())
      << "got " << Describe(got) << "\nwant " << Describe(page.expected);
  for (size_t i = 0; i < got.size(); ++i) {
    const ReflowItem& a = got[i];
    const ReflowItem& e = page.expected[i];
    EXPECT_TRUE(a.kind == e.kind && a.x0 == e.x0 && a.y0 == e.y0 && a.x1 == e.x1 && a.y1 == e.y1)
        << "item " << i << ": got " << Describe({a}) << " want " << Describe({e});
  }
  // Every screen of the page is laid out within the view, and every item is shown once.
  std::map<int32_t, int> shown;
  for (int guard = 0; guard < 100; ++guard) {
    std::vector<PlacedItem> placed;
    ASSERT_TRUE(
        LayoutBookItems(reflow, page.ink.data(), page.width, page.height, 240, 320, &placed));
    for (const PlacedItem& p : placed) {
      ++shown[p.item];
      EXPECT_LE(p.x + p.width, 240);
      EXPECT_LE(p.y + p.height, 320);
    }
    if (reflow.downMarker >= reflow.ItemCount()) break;
    reflow.upMarker = reflow.downMarker;
  }
  EXPECT_EQ(shown.size(), got.size());
}

// A line is followed by the rows of its last member at least half as tall as its tallest: it
// may drift up or down a few rows at a time, a comma does not steer it, and a gap wider than
// the allowed one starts a new line.
TEST(ReflowInk, LinesFollowTheirLastFullHeightMember) {
  using book::Box;
  struct Case {
    const char* name;
    std::vector<Box> units;  // left to right
    std::vector<std::vector<int32_t>> lines;
  };
  const std::vector<Case> cases = {
      {"drifting up", {{0, 0, 7, 9}, {10, 4, 17, 13}, {20, 8, 27, 17}}, {{0, 1, 2}}},
      {"drifting down", {{0, 8, 7, 17}, {10, 4, 17, 13}, {20, 0, 27, 9}}, {{0, 1, 2}}},
      {"a comma between letters", {{0, 10, 7, 20}, {10, 8, 12, 12}, {15, 13, 22, 23}}, {{0, 1, 2}}},
      {"a gap wider than allowed", {{0, 0, 7, 9}, {14, 0, 21, 9}}, {{0}, {1}}},
      {"two lines apart",
       {{0, 0, 7, 9}, {0, 20, 7, 29}, {10, 20, 17, 29}, {10, 0, 17, 9}},
       {{0, 3}, {1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(book::ChainIntoLines(c.units, 5), c.lines);
  }
}

// The chaining rule applied one open line at a time: each unit (by left edge) joins the open
// line whose rows it shares the largest part of, the earliest started on a tie; lines left
// more than the gap behind close.
std::vector<std::vector<int32_t>> ChainOneByOne(const std::vector<book::Box>& units,
                                                int32_t maxGap) {
  std::vector<int32_t> order(units.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](int32_t a, int32_t b) { return units[a].x0 < units[b].x0; });
  struct Open {
    int32_t line, y0, y1, tallest, reach;
  };
  std::vector<Open> open;
  std::vector<std::vector<int32_t>> lines;
  for (int32_t u : order) {
    const book::Box& b = units[u];
    std::vector<Open> kept;
    int32_t best = -1;
    size_t bestAt = 0;
    double bestScore = 0;
    for (const Open& o : open) {
      if (o.reach < b.x0 - maxGap) continue;
      kept.push_back(o);
      const int32_t ov = std::min(b.y1, o.y1) - std::max(b.y0, o.y0) + 1;
      const int32_t height = o.y1 - o.y0 + 1;
      if (ov <= 0 || ov * 2 < std::min(b.Height(), height)) continue;
      const double score = static_cast<double>(ov) / std::max(b.Height(), height);
      if (score > bestScore) {
        bestScore = score;
        best = o.line;
        bestAt = kept.size() - 1;
      }
    }
    open = kept;
    if (best < 0) {
      best = static_cast<int32_t>(lines.size());
      lines.emplace_back();
      bestAt = open.size();
      open.push_back({best, b.y0, b.y1, b.Height(), b.x1});
    }
    lines[best].push_back(u);
    Open& o = open[bestAt];
    o.reach = std::max(o.reach, b.x1);
    o.tallest = std::max(o.tallest, b.Height());
    if (b.Height() * 2 >= o.tallest) {
      o.y0 = b.y0;
      o.y1 = b.y1;
    }
  }
  return lines;
}

// Pages of many lines open at once (several groups of the lines compared together, the last
// one partial), with words that leave some lines behind, commas, and tall marks that span two
// lines equally (a tie goes to the line started first).
TEST(ReflowInk, ManyOpenLinesChainAsOneByOne) {
  struct Case {
    int32_t lines;
    int32_t words;    // per line, at most
    int32_t farGaps;  // per cent of gaps wider than the allowed one
  };
  const Case cases[] = {{1, 12, 0}, {3, 20, 10}, {4, 9, 30}, {5, 15, 5}, {17, 12, 20}, {60, 8, 15}};
  std::mt19937 random(11);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines << " lines");
    std::vector<book::Box> units;
    for (int32_t l = 0; l < c.lines; ++l) {
      const int32_t bottom = l * 14 + static_cast<int32_t>(random() % 3);
      int32_t x = static_cast<int32_t>(random() % 20);
      const int32_t words = 1 + static_cast<int32_t>(random() % c.words);
      for (int32_t w = 0; w < words; ++w) {
        const int32_t width = 3 + static_cast<int32_t>(random() % 30);
        switch (random() % 6) {
          case 0:  // a comma below the line
            units.push_back({x, bottom - 2, x + 1, bottom + 2});
            break;
          case 1:  // a tall mark reaching over this line and the next, as much of each
            units.push_back({x, bottom, x + 1, bottom + 23});
            break;
          default:
            units.push_back(
                {x, bottom, x + width, bottom + 9 + static_cast<int32_t>(random() % 3)});
            break;
        }
        x += width + 2 + static_cast<int32_t>(random() % 5);
        if (static_cast<int32_t>(random() % 100) < c.farGaps) x += 20;
      }
    }
    std::shuffle(units.begin(), units.end(), random);
    EXPECT_EQ(book::ChainIntoLines(units, 10), ChainOneByOne(units, 10));
  }
}

TEST(ReflowInk, OneColumnGivesItsWordsLineByLine) {
  InkPage page(500, 300);
  page.Line(20, 250, {4, 2, 6, 3, 5});
  page.Line(20, 228, {3, 7, 2, 4});
  page.Line(20, 206, {5, 3});
  ExpectKnownItems(page);
}

TEST(ReflowInk, TwoColumnsAreReadOneAfterTheOther) {
  InkPage page(600, 300);
  // Left column lines at x 20, right column at x 320, on the same rows; the left column is
  // read to its end first.
  InkPage right(600, 300);
  for (int32_t line = 0; line < 4; ++line) page.Line(20, 250 - 22 * line, {4, 5, 3, 6});
  for (int32_t line = 0; line < 4; ++line) right.Line(320, 250 - 22 * line, {5, 3, 4, 6});
  for (size_t i = 0; i < page.ink.size(); ++i) page.ink[i] |= right.ink[i];
  page.expected.insert(page.expected.end(), right.expected.begin(), right.expected.end());
  ExpectKnownItems(page);
}

TEST(ReflowInk, APictureBetweenParagraphsKeepsItsPlace) {
  InkPage page(500, 400);
  page.Line(20, 350, {4, 5, 3, 6});
  page.Line(20, 328, {2, 5});
  page.Picture(60, 180, 300, 300);
  page.Line(20, 150, {5, 3, 4});
  ExpectKnownItems(page);
}

TEST(ReflowInk, APageOfOnlyAPictureIsOnePicture) {
  InkPage page(400, 500);
  page.Picture(30, 40, 370, 460);
  ExpectKnownItems(page);
}

TEST(ReflowInk, NoiseSpecksAreDroppedAndTheWordsStay) {
  InkPage page(500, 300);
  page.Line(20, 250, {4, 2, 6});
  page.Line(20, 228, {3, 5});
  // Dust: one- to three-pixel specks well away from the text.
  const int32_t specks[][2] = {{400, 100}, {50, 40}, {300, 20}, {460, 280}, {10, 150}};
  int32_t n = 0;
  for (const auto& s : specks) {
    page.Fill(s[0], s[1], s[0] + n % 3, s[1] + (n + 1) % 2);
    ++n;
  }
  ExpectKnownItems(page);
  ReflowData reflow;
  ASSERT_TRUE(AnalyseBook(reflow, page.ink.data(), page.width, page.height, {}));
  EXPECT_EQ(reflow.book->specks, 5);
}

TEST(ReflowInk, ThePlainStyleHasNoItemsWithoutAText) {
  // A page image with ink but no text tree: the plain analysis finds nothing, the book style
  // reads the ink.
  InkPage drawn(300, 200);
  drawn.Line(20, 150, {4, 3});
  PageImage page;
  page.reflow = std::make_unique<ReflowData>();
  page.width = drawn.width;
  page.height = drawn.height;
  ASSERT_TRUE(page.ink.Allocate(drawn.ink.size()));
  std::copy(drawn.ink.begin(), drawn.ink.end(), page.ink.data());
  ASSERT_TRUE(AnalysePage(page, ReflowStyle::kPlain));
  EXPECT_EQ(page.reflow->ItemCount(), 0);
  EXPECT_FALSE(LayoutReflowScreen(page, ReflowStyle::kPlain, 240, 320).pixels);
  const ReflowScreen book = LayoutReflowScreen(page, ReflowStyle::kBook, 240, 320);
  ASSERT_TRUE(book.pixels);
  EXPECT_EQ(page.reflow->ItemCount(), 2);
  EXPECT_EQ(page.reflow->items[0].kind, kReflowInkWord);
}

// A corpus page read from its ink against the same page's text layer: the words found cover
// the text layer's word boxes, in the order the text gives.
TEST(ReflowInkCorpus, FoundWordsCoverTheTextLayerInOrder) {
  const char* corpus = std::getenv("QUILLET_CORPUS");
  if (corpus == nullptr) GTEST_SKIP() << "QUILLET_CORPUS is not set";
  const std::filesystem::path original = std::filesystem::path(corpus) / "DjVu3Spec_5-10.djvu";
  if (!std::filesystem::exists(original)) GTEST_SKIP();
  fixture::TempDir dir;
  ASSERT_TRUE(dir.valid());
  const std::filesystem::path bare = dir.file("bare.djvu");
  std::filesystem::copy_file(original, bare);
  const fixture::CommandResult r =
      fixture::runCommand({"djvused", bare.string(), "-e", "select; remove-txt", "-s"});
  ASSERT_TRUE(r.ok()) << r.err;

  Document withText, without;
  ASSERT_TRUE(withText.Open("file://" + original.string()));
  ASSERT_TRUE(without.Open("file://" + bare.string()));
  for (int32_t p = 0; p < withText.PageCount(); ++p) {
    SCOPED_TRACE(testing::Message() << "page " << p + 1);
    int32_t r1 = 100, r2 = 100;
    PageImage* text = withText.GetPage(p, false, r1, PageImage::WithReflow());
    PageImage* ink = without.GetPage(p, false, r2, PageImage::WithReflow());
    ASSERT_TRUE(text && ink && text->text);
    ASSERT_EQ(ink->text, nullptr);
    ASSERT_EQ(text->width, ink->width);
    ASSERT_TRUE(AnalysePage(*text, ReflowStyle::kBook));
    ASSERT_TRUE(AnalysePage(*ink, ReflowStyle::kBook));
    const ReflowData& fromText = *text->reflow;
    const ReflowData& fromInk = *ink->reflow;
    ASSERT_TRUE(fromInk.book->fromInk);

    // Both analyses number the same components; which ink item holds each?
    std::vector<int32_t> inkItem(fromInk.book->ink.components.size(), -1);
    std::vector<int32_t> inkKind(inkItem.size(), -1);
    for (int32_t i = 0; i < fromInk.ItemCount(); ++i) {
      const BookItem& b = fromInk.book->items[i];
      for (int32_t q = 0; q < b.pieceCount; ++q) {
        inkItem[fromInk.book->pieces[b.firstPiece + q]] = i;
        inkKind[fromInk.book->pieces[b.firstPiece + q]] = fromInk.items[i].kind;
      }
    }
    // Every component is placed once or dropped as a speck.
    int32_t unplaced = 0;
    for (int32_t i : inkItem) unplaced += i < 0;
    EXPECT_EQ(unplaced, fromInk.book->specks);

    // A text word is covered when most of its ink lies in words found in the ink.
    int64_t words = 0, covered = 0, pairs = 0, inOrder = 0;
    int32_t previous = -1;
    for (int32_t i = 0; i < fromText.ItemCount(); ++i) {
      if (fromText.items[i].kind != kReflowWord) continue;
      const BookItem& b = fromText.book->items[i];
      int64_t all = 0, found = 0;
      std::map<int32_t, int64_t> where;
      for (int32_t q = 0; q < b.pieceCount; ++q) {
        const int32_t c = fromText.book->pieces[b.firstPiece + q];
        const int32_t pixels = fromText.book->ink.components[c].pixels;
        all += pixels;
        if (inkKind[c] == kReflowInkWord) found += pixels;
        if (inkItem[c] >= 0) where[inkItem[c]] += pixels;
      }
      ++words;
      covered += found * 10 >= all * 9;
      if (where.empty()) continue;
      const int32_t at = std::max_element(where.begin(), where.end(), [](auto& a, auto& b) {
                           return a.second < b.second;
                         })->first;
      if (previous >= 0) {
        ++pairs;
        inOrder += at >= previous;
      }
      previous = at;
    }
    RecordProperty("page" + std::to_string(p + 1) + "_coverage",
                   std::to_string(covered * 1000 / std::max<int64_t>(words, 1)));
    RecordProperty("page" + std::to_string(p + 1) + "_order",
                   std::to_string(inOrder * 1000 / std::max<int64_t>(pairs, 1)));
    EXPECT_GE(covered * 100, words * 95) << covered << " of " << words << " words covered";
    EXPECT_GE(inOrder * 100, pairs * 95) << inOrder << " of " << pairs << " pairs in order";
    withText.Cache().Clear();
    without.Cache().Clear();
  }
}

}  // namespace
}  // namespace quillet

// Reflow analysis on ink buffers built in memory: components, their order, and the merge of
// picture blocks between the words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/LayoutAnalysis.h"
#include "engine/ReflowAnalysis.h"

namespace quillet {
namespace {

// An ink buffer with rows counted from the bottom, as the engine stores it.
struct InkPage {
  int32_t width;
  int32_t height;
  std::vector<uint8_t> ink;
  std::vector<WordBox> words;

  InkPage(int32_t w, int32_t h) : width(w), height(h), ink(static_cast<size_t>(w) * h, 0) {}

  void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t v = 255) {
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) ink[static_cast<size_t>(y) * width + x] = v;
  }
  void Dot(int32_t x, int32_t y, uint8_t v = 255) { Fill(x, y, x, y, v); }
  // A word whose zone covers its inked rectangle.
  void Word(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool endsLine = false) {
    Fill(x0, y0, x1, y1, 200);
    words.push_back({x0, y0, x1, y1, endsLine});
  }
};

std::string Describe(const ReflowItem& item) {
  return std::string(item.kind == kReflowWord ? "W" : "P") + (item.lineBreak ? "|" : "") + "(" +
         std::to_string(item.x0) + "," + std::to_string(item.y0) + "," + std::to_string(item.x1) +
         "," + std::to_string(item.y1) + ")";
}

std::vector<std::string> Describe(const ReflowData& reflow) {
  std::vector<std::string> out;
  for (const ReflowItem& item : reflow.items) out.push_back(Describe(item));
  return out;
}

std::vector<std::string> Pictures(const ReflowData& reflow) {
  std::vector<std::string> out;
  for (const ReflowItem& item : reflow.items)
    if (item.kind == kReflowPicture) out.push_back(Describe(item));
  return out;
}

ReflowData Analyse(const InkPage& page) {
  ReflowData reflow;
  EXPECT_TRUE(AnalyseInk(reflow, page.ink.data(), page.width, page.height, page.words));
  return reflow;
}

// One word at the top keeps the page's items going: components below the last word are left
// out by design, so every test puts its ink above a word or beside one.
constexpr int32_t kW = 100;
constexpr int32_t kH = 80;

TEST(ReflowAnalysis, SpecksOfOnePixelAreDroppedLargerOnesKept) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> pixels;
    uint8_t value;
    std::vector<std::string> pictures;
  };
  const std::vector<Case> cases = {
      {"single", {{40, 40}}, 255, {}},
      {"two across", {{40, 40}, {41, 40}}, 255, {"P(40,40,41,40)"}},
      {"two up", {{40, 40}, {40, 41}}, 255, {"P(40,40,40,41)"}},
      {"diagonal pair is two singles", {{40, 40}, {41, 41}}, 255, {}},
      {"faint pixels are ink", {{40, 40}, {41, 40}}, 1, {"P(40,40,41,40)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InkPage page(kW, kH);
    for (auto [x, y] : c.pixels) page.Dot(x, y, c.value);
    page.Word(10, 10, 30, 20, true);
    EXPECT_EQ(Pictures(Analyse(page)), c.pictures);
  }
}

TEST(ReflowAnalysis, InkOnTheOutermostRowsAndColumnsNeverFormsAComponent) {
  InkPage page(kW, kH);
  page.Fill(0, 0, kW - 1, 0);            // bottom row
  page.Fill(0, kH - 1, kW - 1, kH - 1);  // top row
  page.Fill(0, 0, 0, kH - 1);            // left column
  page.Fill(kW - 1, 0, kW - 1, kH - 1);  // right column
  page.Fill(50, kH - 3, 51, kH - 1);     // joins the top row: keeps only its inner part
  page.Word(10, 40, 30, 50, true);
  EXPECT_EQ(Pictures(Analyse(page)), std::vector<std::string>{"P(50,77,51,78)"});
}

TEST(ReflowAnalysis, FloodFillFollowsWindingShapesAndLargeAreas) {
  InkPage page(400, 400);
  // A spiral-like snake: one component whose rows and columns double back.
  page.Fill(20, 20, 120, 21);
  page.Fill(119, 20, 120, 120);
  page.Fill(20, 119, 120, 120);
  page.Fill(20, 40, 21, 120);
  page.Fill(20, 40, 100, 41);
  // A solid block of 250 x 200 pixels: its pending list outgrows the first capacity.
  page.Fill(140, 150, 389, 349);
  page.Word(10, 380, 200, 390, true);
  const ReflowData reflow = Analyse(page);
  EXPECT_EQ(Describe(reflow), (std::vector<std::string>{"W|(10,380,200,390)"}))
      << "components below the last word stay out of the items";
  ASSERT_NE(reflow.analysis, nullptr);
  ASSERT_EQ(reflow.analysis->ComponentCount(), 2);
  const Component& block = reflow.analysis->components[1];
  const Component& snake = reflow.analysis->components[0];
  EXPECT_EQ(block.xMin, 140);
  EXPECT_EQ(block.yMax, 349);
  EXPECT_EQ(block.width, 250);
  EXPECT_EQ(block.height, 200);
  EXPECT_EQ(snake.xMin, 20);
  EXPECT_EQ(snake.yMin, 20);
  EXPECT_EQ(snake.xMax, 120);
  EXPECT_EQ(snake.yMax, 120);
}

// Components against a plain labelling (pixel by pixel, breadth first, seeds in row order)
// on maps that wind: random ink at densities on both sides of where it starts to join up
// across the map, a comb whose teeth meet only at one end, and a spiral.
TEST(ReflowAnalysis, ComponentsMatchAPlainLabelling) {
  const auto reference = [](const std::vector<uint8_t>& ink, int32_t w, int32_t h) {
    std::vector<uint8_t> set(ink.size());
    for (size_t i = 0; i < ink.size(); ++i) set[i] = ink[i] > 128 ? 1 : 0;
    std::vector<Component> found;
    for (int32_t y = 1; y < h - 1; ++y) {
      for (int32_t x = 1; x < w - 1; ++x) {
        if (!set[static_cast<size_t>(y) * w + x]) continue;
        Component c{};
        int32_t x0 = x, x1 = x, y0 = y, y1 = y;
        std::vector<std::pair<int32_t, int32_t>> queue{{x, y}};
        set[static_cast<size_t>(y) * w + x] = 0;
        for (size_t i = 0; i < queue.size(); ++i) {
          const auto [px, py] = queue[i];
          x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py),
          y1 = std::max(y1, py);
          const std::pair<int32_t, int32_t> next[] = {
              {px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
          for (const auto& [nx, ny] : next) {
            if (nx < 1 || ny < 1 || nx > w - 2 || ny > h - 2) continue;
            uint8_t& n = set[static_cast<size_t>(ny) * w + nx];
            if (n) queue.push_back({nx, ny}), n = 0;
          }
        }
        c.xMin = static_cast<int16_t>(x0), c.xMax = static_cast<int16_t>(x1);
        c.yMin = static_cast<int16_t>(y0), c.yMax = static_cast<int16_t>(y1);
        c.width = static_cast<int16_t>(x1 - x0 + 1), c.height = static_cast<int16_t>(y1 - y0 + 1);
        if (c.width > 1 || c.height > 1) found.push_back(c);
      }
    }
    RemoveNestedComponents(found);
    OrderComponentBands(found);
    std::vector<std::string> out;
    for (const Component& c : found) {
      out.push_back(std::to_string(c.xMin) + "," + std::to_string(c.yMin) + "," +
                    std::to_string(c.xMax) + "," + std::to_string(c.yMax));
    }
    return out;
  };
  struct Case {
    std::string name;
    InkPage page;
  };
  std::vector<Case> cases;
  std::mt19937 random(7);
  for (const int percent : {10, 35, 55, 62, 75}) {
    InkPage page(97, 61);
    std::uniform_int_distribution<int> roll(0, 99);
    for (uint8_t& v : page.ink) v = roll(random) < percent ? 255 : 0;
    cases.push_back({"random " + std::to_string(percent) + " %", page});
  }
  InkPage comb(120, 90);
  comb.Fill(5, 5, 114, 6);
  for (int32_t x = 5; x < 115; x += 4) comb.Fill(x, 5, x + 1, 84);
  cases.push_back({"comb", comb});
  InkPage spiral(101, 101);
  for (int32_t i = 0; 4 * i + 6 < 50; ++i) {
    const int32_t lo = 2 + 4 * i, hi = 98 - 4 * i;
    spiral.Fill(lo, lo, hi, lo + 1);
    spiral.Fill(hi - 1, lo, hi, hi);
    spiral.Fill(lo + 4, hi - 1, hi, hi);
    spiral.Fill(lo + 4, lo + 4, lo + 5, hi);
  }
  cases.push_back({"spiral", spiral});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutAnalysis analysis;
    analysis.data = c.page.ink.data();
    analysis.width = c.page.width;
    analysis.height = c.page.height;
    analysis.threshold = 128;
    ASSERT_TRUE(analysis.FindComponents());
    std::vector<std::string> got;
    for (const Component& k : analysis.components) {
      got.push_back(std::to_string(k.xMin) + "," + std::to_string(k.yMin) + "," +
                    std::to_string(k.xMax) + "," + std::to_string(k.yMax));
      EXPECT_EQ(k.width, k.xMax - k.xMin + 1);
      EXPECT_EQ(k.height, k.yMax - k.yMin + 1);
    }
    EXPECT_EQ(got, reference(c.page.ink, c.page.width, c.page.height));
  }
}

TEST(ReflowAnalysis, WordsThatCoverAllInkLeaveNoPictureBlocks) {
  InkPage page(200, 60);
  page.Word(10, 40, 50, 50);
  page.Word(60, 40, 90, 50, true);  // ends before 80 % of the width: a short line
  page.Word(10, 20, 70, 30);
  page.Word(80, 20, 170, 30, true);  // reaches 85 %: no break
  page.Word(10, 5, 40, 15, true);
  const ReflowData reflow = Analyse(page);
  EXPECT_EQ(Describe(reflow),
            (std::vector<std::string>{"W(10,40,50,50)", "W|(60,40,90,50)", "W(10,20,70,30)",
                                      "W(80,20,170,30)", "W|(10,5,40,15)"}));
  ASSERT_NE(reflow.analysis, nullptr);
  EXPECT_EQ(reflow.analysis->ComponentCount(), 0);
  EXPECT_EQ(reflow.bufferSize, 200 * 60);
}

TEST(ReflowAnalysis, LineBreakUsesEightyPercentOfTheWidth) {
  // x max * 10 < width * 8: with width 100, x max 79 breaks and 80 does not.
  for (int32_t xMax : {79, 80}) {
    InkPage page(100, 30);
    page.Word(10, 10, xMax, 20, true);
    const ReflowData reflow = Analyse(page);
    ASSERT_EQ(reflow.ItemCount(), 1);
    EXPECT_EQ(reflow.items[0].lineBreak != 0, xMax == 79) << "x max " << xMax;
  }
}

TEST(ReflowAnalysis, PicturesMergeBetweenWordsInReadingOrder) {
  InkPage page(200, 120);
  page.Fill(60, 95, 120, 110);  // picture above the first line
  page.Word(10, 70, 40, 80);
  page.Fill(50, 72, 60, 78);  // beside the line, right of the first word
  page.Word(70, 70, 100, 80, true);
  page.Fill(150, 70, 180, 80);  // right of the last word of that line: joins the next line
  page.Word(10, 40, 40, 50, true);
  page.Fill(10, 10, 20, 20);  // below the last word: never added
  const ReflowData reflow = Analyse(page);
  EXPECT_EQ(Describe(reflow),
            (std::vector<std::string>{"P(60,95,120,110)", "W(10,70,40,80)", "P(50,72,60,78)",
                                      "W|(70,70,100,80)", "P(150,70,180,80)", "W|(10,40,40,50)"}));
}

TEST(ReflowAnalysis, PicturesOfOneBandComeLeftToRight) {
  InkPage page(200, 100);
  // Three blocks whose rows overlap, found bottom first: the left one is lowest.
  page.Fill(20, 60, 40, 80);
  page.Fill(90, 62, 110, 85);
  page.Fill(150, 65, 170, 90);
  page.Fill(60, 92, 80, 96);  // a band above them
  page.Word(10, 20, 60, 30, true);
  EXPECT_EQ(Pictures(Analyse(page)),
            (std::vector<std::string>{"P(60,92,80,96)", "P(20,60,40,80)", "P(90,62,110,85)",
                                      "P(150,65,170,90)"}));
}

TEST(ReflowAnalysis, NestedComponentsAreRemovedAndNothingElse) {
  InkPage page(300, 200);
  // An L-shaped picture with two marks inside its rectangle, one in its corner.
  page.Fill(50, 50, 150, 51);
  page.Fill(50, 50, 51, 150);
  page.Fill(90, 90, 100, 100);
  page.Fill(53, 53, 55, 55);
  // Reaching out of the picture's rectangle on the right: not nested.
  page.Fill(140, 140, 155, 145);
  // Beside the frame, wholly inside its rows: not nested.
  page.Fill(200, 60, 220, 140);
  page.Word(10, 170, 100, 180, true);
  page.Word(10, 20, 100, 30, true);
  EXPECT_EQ(
      Pictures(Analyse(page)),
      (std::vector<std::string>{"P(50,50,150,150)", "P(140,140,155,145)", "P(200,60,220,140)"}));
}

TEST(ReflowAnalysis, NestedRemovalLooksBothWaysAndKeepsOrder) {
  auto comp = [](int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    return Component{
        x0, y0, x1, y1, static_cast<int16_t>(x1 - x0 + 1), static_cast<int16_t>(y1 - y0 + 1)};
  };
  std::vector<Component> list = {
      comp(5, 0, 8, 3),      // far below the big one: kept
      comp(30, 40, 35, 45),  // inside and starting at the big one's lowest row, found earlier
      comp(20, 40, 90, 90),  // the big one
      comp(0, 41, 10, 50),   // beside: kept
      comp(40, 60, 50, 70),  // inside: removed
      comp(40, 95, 50, 99),  // above: kept
      comp(45, 96, 46, 97),  // inside the one above: removed
  };
  RemoveNestedComponents(list);
  std::vector<int> xs;
  for (const Component& c : list) xs.push_back(c.xMin * 1000 + c.yMin);
  EXPECT_EQ(xs, (std::vector<int>{5000, 20040, 41, 40095}));
}

TEST(ReflowAnalysis, WordsOnTheSameRectangleAsTheWordBeforeAreOneItem) {
  // A text layer that gives every word its line's box: the line is shown once.
  InkPage page(200, 60);
  page.Fill(10, 30, 150, 40);
  for (int i = 0; i < 4; ++i) page.words.push_back({10, 30, 150, 40, i == 3});
  page.Word(10, 10, 40, 20);
  page.Word(10, 10, 40, 20, true);
  page.words.push_back({10, 30, 150, 40, true});  // not next to its twin: kept
  EXPECT_EQ(Describe(Analyse(page)),
            (std::vector<std::string>{"W|(10,30,150,40)", "W|(10,10,40,20)", "W|(10,30,150,40)"}));
}

TEST(ReflowAnalysis, PagesWithoutWordsHaveNoItems) {
  InkPage page(kW, kH);
  page.Fill(20, 20, 60, 60);
  const ReflowData reflow = Analyse(page);
  EXPECT_EQ(reflow.ItemCount(), 0);
}

TEST(ReflowAnalysis, RectanglesOutsideTheBufferAreClampedAndCornersOrdered) {
  InkPage page(kW, kH);
  page.Fill(40, 30, 60, 40);
  page.words.push_back({-5, -3, 30, 20, false});
  page.words.push_back({95, 70, 120, 90, true});  // partly outside on the right and the top
  page.words.push_back({60, 20, 45, 10, true});   // corners given the other way round
  page.Fill(45, 10, 60, 20);
  const ReflowData reflow = Analyse(page);
  EXPECT_EQ(Describe(reflow), (std::vector<std::string>{"P(40,30,60,40)", "W(0,0,30,20)",
                                                        "W(95,70,99,79)", "W|(45,10,60,20)"}));
}

TEST(ReflowAnalysis, ComponentsOnlySeeInkThatNoWordCovers) {
  InkPage page(kW, kH);
  // A word zone that cuts a blot in two halves, only the top part left bare.
  page.Fill(30, 30, 70, 60);
  page.words.push_back({20, 20, 80, 50, true});
  page.words.insert(page.words.begin(), {5, 70, 15, 75, false});
  page.Fill(5, 70, 15, 75);
  EXPECT_EQ(Pictures(Analyse(page)), std::vector<std::string>{"P(30,51,70,60)"});
}

}  // namespace
}  // namespace quillet

// Connected ink components from bit rows, against a pixel-by-pixel flood fill on drawn and
// random buffers.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/InkComponents.h"

namespace quillet {
namespace {

// The components of `ink` found one pixel at a time: numbered in the order their first pixel
// comes (bottom row first, left to right), and the maximal runs row by row with their owners.
InkComponents FloodFill(const std::vector<uint8_t>& ink, int32_t width, int32_t height) {
  std::vector<int32_t> label(ink.size(), -1);
  InkComponents out;
  std::vector<int32_t> stack;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const size_t at = static_cast<size_t>(y) * width + x;
      if (ink[at] == 0 || label[at] >= 0) continue;
      const int32_t n = static_cast<int32_t>(out.components.size());
      InkComponent c{x, y, x, y, 0, 0};
      label[at] = n;
      stack.push_back(static_cast<int32_t>(at));
      while (!stack.empty()) {
        const int32_t p = stack.back();
        stack.pop_back();
        const int32_t px = p % width;
        const int32_t py = p / width;
        c.xMin = std::min(c.xMin, px);
        c.xMax = std::max(c.xMax, px);
        c.yMin = std::min(c.yMin, py);
        c.yMax = std::max(c.yMax, py);
        ++c.pixels;
        for (int32_t dy = -1; dy <= 1; ++dy) {
          for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t nx = px + dx;
            const int32_t ny = py + dy;
            if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
            const size_t q = static_cast<size_t>(ny) * width + nx;
            if (ink[q] == 0 || label[q] >= 0) continue;
            label[q] = n;
            stack.push_back(static_cast<int32_t>(q));
          }
        }
      }
      out.components.push_back(c);
    }
  }
  out.rowStart.assign(static_cast<size_t>(height) + 1, 0);
  for (int32_t y = 0; y < height; ++y) {
    out.rowStart[y] = static_cast<int32_t>(out.runs.size());
    for (int32_t x = 0; x < width;) {
      const size_t at = static_cast<size_t>(y) * width + x;
      if (ink[at] == 0) {
        ++x;
        continue;
      }
      int32_t end = x;
      while (end + 1 < width && ink[at + (end + 1 - x)] != 0) ++end;
      out.runs.push_back(
          {static_cast<int16_t>(y), static_cast<int16_t>(x), static_cast<int16_t>(end)});
      out.owner.push_back(label[at]);
      ++out.components[label[at]].runCount;
      x = end + 1;
    }
  }
  out.rowStart[height] = static_cast<int32_t>(out.runs.size());
  return out;
}

void ExpectSameComponents(const std::vector<uint8_t>& ink, int32_t width, int32_t height) {
  InkComponents found;
  ASSERT_TRUE(FindInkComponents(ink.data(), width, height, found));
  const InkComponents expected = FloodFill(ink, width, height);
  ASSERT_EQ(found.components.size(), expected.components.size());
  for (size_t n = 0; n < expected.components.size(); ++n) {
    const InkComponent& a = found.components[n];
    const InkComponent& b = expected.components[n];
    EXPECT_EQ(a.xMin, b.xMin) << "component " << n;
    EXPECT_EQ(a.yMin, b.yMin) << "component " << n;
    EXPECT_EQ(a.xMax, b.xMax) << "component " << n;
    EXPECT_EQ(a.yMax, b.yMax) << "component " << n;
    EXPECT_EQ(a.pixels, b.pixels) << "component " << n;
    EXPECT_EQ(a.runCount, b.runCount) << "component " << n;
  }
  EXPECT_EQ(found.rowStart, expected.rowStart);
  ASSERT_EQ(found.runs.size(), expected.runs.size());
  ASSERT_EQ(found.owner.size(), expected.owner.size());
  for (size_t r = 0; r < expected.runs.size(); ++r) {
    EXPECT_EQ(found.runs[r].y, expected.runs[r].y) << "run " << r;
    EXPECT_EQ(found.runs[r].x0, expected.runs[r].x0) << "run " << r;
    EXPECT_EQ(found.runs[r].x1, expected.runs[r].x1) << "run " << r;
    EXPECT_EQ(found.owner[r], expected.owner[r]) << "run " << r;
  }
  // Each component's runs, looked up in its box, are exactly the runs it owns, in row order.
  for (size_t n = 0; n < expected.components.size(); ++n) {
    std::vector<size_t> owned;
    for (size_t r = 0; r < expected.runs.size(); ++r)
      if (expected.owner[r] == static_cast<int32_t>(n)) owned.push_back(r);
    std::vector<size_t> listed;
    ForEachRunOf(found, static_cast<int32_t>(n), [&](const InkRun& run) {
      listed.push_back(static_cast<size_t>(&run - found.runs.data()));
    });
    EXPECT_EQ(listed, owned) << "component " << n;
  }
}

// Widths around the 64-pixel words and 16-byte pieces the rows are read in (a piece shorter
// than 16 bytes at a row's end is read together with the bytes before it), at densities from
// dust to nearly solid ink (long runs across word edges, many labels that meet late).
TEST(ReflowComponents, RandomInkMatchesAFloodFill) {
  struct Case {
    int32_t width;
    int32_t height;
    int32_t percent;  // chance of ink per pixel
  };
  const Case cases[] = {{1, 40, 50},   {7, 9, 30},    {16, 12, 50},  {17, 12, 50},  {63, 20, 45},
                        {64, 20, 45},  {65, 20, 45},  {128, 12, 60}, {129, 12, 90}, {200, 50, 5},
                        {200, 50, 40}, {333, 31, 55}, {64, 8, 100},  {191, 17, 97}};
  std::mt19937 random(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.percent << "%");
    std::vector<uint8_t> ink(static_cast<size_t>(c.width) * c.height);
    for (uint8_t& v : ink)
      v = static_cast<int32_t>(random() % 100) < c.percent
              ? static_cast<uint8_t>(1 + random() % 255)
              : 0;
    ExpectSameComponents(ink, c.width, c.height);
  }
}

// Shapes whose parts meet only late (a U, a W, an inverted staircase joined at its top), at
// a corner, or not at all.
TEST(ReflowComponents, DrawnShapesMatchAFloodFill) {
  struct Case {
    const char* name;
    std::vector<const char*> rows;  // top row first; '#' is ink
  };
  const Case cases[] = {
      {"U joined at the bottom", {"#...#", "#...#", "#####"}},
      {"arch joined at the top", {"#####", "#...#", "#...#"}},
      {"W", {"#.#.#.#", "#.#.#.#", ".#...#.", "..###.."}},
      {"corners touch", {"#...", ".#..", "..#.", "...#"}},
      {"one column apart", {"#.#", "#.#"}},
      {"staircase into a bar",
       {"##########", "#.#.#.#.#.", "#.#.#.#...", "#.#.#.....", "#.#......."}},
      {"blank", {"....", "...."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t height = static_cast<int32_t>(c.rows.size());
    const int32_t width = static_cast<int32_t>(std::char_traits<char>::length(c.rows[0]));
    std::vector<uint8_t> ink(static_cast<size_t>(width) * height);
    for (int32_t r = 0; r < height; ++r)
      for (int32_t x = 0; x < width; ++x)
        ink[static_cast<size_t>(height - 1 - r) * width + x] = c.rows[r][x] == '#' ? 255 : 0;
    ExpectSameComponents(ink, width, height);
  }
}

// Letters standing on an underline are cut off it: every run then belongs to exactly one
// component, and each component's runs are found in its box and add up to its bounds and
// pixels. Two underlines side by side share their rows (their runs are then gathered in one
// pass over the page rather than looked up in their boxes); a blot in those rows, which is no
// underline, must stay out of theirs.
TEST(ReflowComponents, LettersCutOffAnUnderlineOwnTheirRuns) {
  // x-height 4; a rule is 40 wide (more than 8 x-heights), its runs longer than 3.
  const std::vector<const char*> group = {
      // top row first: an upright, an o and an x standing on the rule
      "..#..........###..........#.#...........", "..#.........#...#.........#.#...........",
      "..#.........#...#..........#............", "..#..........###..........#.#...........",
      "########################################",
  };
  struct Case {
    const char* name;
    int32_t groups;
    bool blot;  // a 2 x 2 blot right of the groups, on rows 1 and 2
  };
  for (const Case& c :
       {Case{"one underline", 1, false}, Case{"two underlines in the same rows", 2, false},
        Case{"two underlines and a blot in their rows", 2, true}}) {
    SCOPED_TRACE(c.name);
    const int32_t height = static_cast<int32_t>(group.size());
    const int32_t groupWidth = static_cast<int32_t>(std::char_traits<char>::length(group[0]));
    const int32_t width = c.groups * (groupWidth + 2) + (c.blot ? 3 : 0);
    std::vector<uint8_t> ink(static_cast<size_t>(width) * height, 0);
    for (int32_t g = 0; g < c.groups; ++g)
      for (int32_t r = 0; r < height; ++r)
        for (int32_t x = 0; x < groupWidth; ++x)
          ink[static_cast<size_t>(height - 1 - r) * width + g * (groupWidth + 2) + x] =
              group[r][x] == '#' ? 255 : 0;
    if (c.blot)
      for (int32_t y = 1; y <= 2; ++y)
        for (int32_t x = width - 2; x < width; ++x) ink[static_cast<size_t>(y) * width + x] = 255;
    const size_t blots = c.blot ? 1 : 0;
    InkComponents found;
    ASSERT_TRUE(FindInkComponents(ink.data(), width, height, found));
    ASSERT_EQ(found.components.size(), c.groups + blots);
    ASSERT_TRUE(SplitRules(found, 4));
    // Each rule keeps its number and its one row, the blot stays whole; the upright, the o and
    // the x of each group follow.
    ASSERT_EQ(found.components.size(), 4 * c.groups + blots);
    for (int32_t g = 0; g < c.groups; ++g) {
      EXPECT_EQ(found.components[g].Height(), 1);
      EXPECT_EQ(found.components[g].Width(), groupWidth);
    }
    if (c.blot) {
      EXPECT_EQ(found.components[c.groups].pixels, 4);
      EXPECT_EQ(found.components[c.groups].xMin, width - 2);
    }
    std::vector<int32_t> seen(found.runs.size(), 0);
    for (size_t n = 0; n < found.components.size(); ++n) {
      const InkComponent& k = found.components[n];
      int32_t runs = 0;
      int32_t pixels = 0;
      ForEachRunOf(found, static_cast<int32_t>(n), [&](const InkRun& run) {
        ++seen[&run - found.runs.data()];
        ++runs;
        pixels += run.x1 - run.x0 + 1;
        EXPECT_TRUE(run.y >= k.yMin && run.y <= k.yMax && run.x0 >= k.xMin && run.x1 <= k.xMax)
            << "component " << n;
      });
      EXPECT_EQ(runs, k.runCount) << "component " << n;
      EXPECT_EQ(pixels, k.pixels) << "component " << n;
    }
    for (size_t r = 0; r < seen.size(); ++r) EXPECT_EQ(seen[r], 1) << "run " << r;
  }
}

// A shape on a rule whose pieces grow large only where two of them meet (a tall thin stroke and
// a short wide one joined by one pixel above both) makes the rule a drawing, which stays whole;
// one row shorter, the shape is 4 x-heights tall and is cut off the rule.
TEST(ReflowComponents, ARuleUnderALargeShapeStaysWhole) {
  struct Case {
    int32_t strokeRows;  // rows of the thin stroke above the rule
    bool whole;
  };
  for (const Case& c : {Case{16, true}, Case{15, false}}) {
    SCOPED_TRACE(c.strokeRows);
    // x-height 4; rows count from the bottom: the rule on row 0, the stroke in column 10 on rows
    // 1..strokeRows, the wide stroke on its top row in columns 12..16, the joining pixel above.
    const int32_t width = 40;
    const int32_t height = c.strokeRows + 2;
    std::vector<uint8_t> ink(static_cast<size_t>(width) * height, 0);
    auto set = [&](int32_t x, int32_t y) { ink[static_cast<size_t>(y) * width + x] = 255; };
    for (int32_t x = 0; x < width; ++x) set(x, 0);
    for (int32_t y = 1; y <= c.strokeRows; ++y) set(10, y);
    for (int32_t x = 12; x <= 16; ++x) set(x, c.strokeRows);
    set(11, c.strokeRows + 1);
    InkComponents found;
    ASSERT_TRUE(FindInkComponents(ink.data(), width, height, found));
    ASSERT_EQ(found.components.size(), 1u);
    const InkComponent before = found.components[0];
    ASSERT_TRUE(SplitRules(found, 4));
    if (c.whole) {
      ASSERT_EQ(found.components.size(), 1u);
      EXPECT_EQ(found.components[0].runCount, before.runCount);
      EXPECT_EQ(found.components[0].Height(), height);
      continue;
    }
    ASSERT_EQ(found.components.size(), 2u);
    const InkComponent& rule = found.components[0];
    const InkComponent& shape = found.components[1];
    EXPECT_EQ(rule.Width(), width);
    EXPECT_EQ(rule.Height(), 1);
    EXPECT_EQ(shape.xMin, 10);
    EXPECT_EQ(shape.xMax, 16);
    EXPECT_EQ(shape.yMin, 1);
    EXPECT_EQ(shape.yMax, c.strokeRows + 1);
    EXPECT_EQ(shape.pixels, c.strokeRows + 5 + 1);
  }
}

TEST(ReflowComponents, SizesOutsideTheRunRangeAreRefused) {
  const std::vector<uint8_t> ink(kMaxInkSide + 1, 255);
  InkComponents out;
  out.components.push_back({});
  EXPECT_FALSE(FindInkComponents(ink.data(), kMaxInkSide + 1, 1, out));
  EXPECT_TRUE(out.components.empty());
  EXPECT_FALSE(FindInkComponents(ink.data(), 1, kMaxInkSide + 1, out));
  EXPECT_FALSE(FindInkComponents(ink.data(), 0, 1, out));
  EXPECT_FALSE(FindInkComponents(nullptr, 4, 4, out));
  // The largest side still works: one run the whole width.
  ASSERT_TRUE(FindInkComponents(ink.data(), kMaxInkSide, 1, out));
  ASSERT_EQ(out.runs.size(), 1u);
  EXPECT_EQ(out.runs[0].x1, kMaxInkSide - 1);
  EXPECT_EQ(out.components[0].pixels, kMaxInkSide);
}

}  // namespace
}  // namespace quillet

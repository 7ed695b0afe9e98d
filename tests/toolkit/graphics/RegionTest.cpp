/*
 * Exercises a set of non-overlapping rectangles through adding, subtracting, intersecting,
 * sorting, copying and removal. The early tests use small cases worked out by hand that fix piece
 * order, counts and areas. The last one applies random operations to a Region and to a pixel board
 * side by side, then paints the region's rectangles onto a second board and compares the two after
 * each step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "toolkit/graphics/Region.h"

namespace quillet {
namespace {

// Pixel coverage of a region on a small board, counting how often each pixel
// is covered (more than once breaks the no-overlap invariant).
class Board {
 public:
  static constexpr int kSize = 40;
  // Right() and Bottom() are the last column and row inside the rectangle, hence the <= in the
  // loops. The bounds test is needed because x = 40 would otherwise land in column 0 of the next
  // row. Adding rather than assigning makes an overlap show up as 2.
  void Paint(const Rect& r, int delta) {
    for (int y = r.Top(); y <= r.Bottom(); ++y)
      for (int x = r.Left(); x <= r.Right(); ++x)
        if (x >= 0 && y >= 0 && x < kSize && y < kSize) cells_[y * kSize + x] += delta;
  }
  // Overwrites instead of adding, so the expected board stays at 0 and 1 however often a pixel is
  // added.
  void Set(const Rect& r, int value) {
    for (int y = r.Top(); y <= r.Bottom(); ++y)
      for (int x = r.Left(); x <= r.Right(); ++x)
        if (x >= 0 && y >= 0 && x < kSize && y < kSize) cells_[y * kSize + x] = value;
  }
  void KeepInside(const Rect& r) {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (!r.ContainsPoint(Point(x, y))) cells_[y * kSize + x] = 0;
  }
  static Board Of(const Region& region) {
    Board b;
    for (uint16_t i = 0; i < region.Count(); ++i) b.Paint(*region.Item(i), 1);
    return b;
  }
  bool operator==(const Board& o) const { return cells_ == o.cells_; }
  int Max() const { return *std::max_element(cells_.begin(), cells_.end()); }
  int Covered() const {
    int n = 0;
    for (int c : cells_) n += c > 0;
    return n;
  }

 private:
  std::vector<int> cells_ = std::vector<int>(kSize * kSize, 0);
};

TEST(RegionTest, AddingACoveredRectangleChangesNothing) {
  Region region(Rect(0, 0, 10, 10));
  region.Add(Rect(2, 2, 3, 3));
  region.Add(Rect(0, 0, 10, 10));
  ASSERT_EQ(region.Count(), 1);
  EXPECT_EQ(*region.Item(0), Rect(0, 0, 10, 10));
}

TEST(RegionTest, AddingACoveringRectangleReplacesAllItCovers) {
  Region region;
  region.Add(Rect(0, 0, 2, 2));
  region.Add(Rect(5, 5, 3, 3));
  region.Add(Rect(1, 8, 4, 1));
  ASSERT_EQ(region.Count(), 3);
  region.Add(Rect(0, 0, 10, 10));
  ASSERT_EQ(region.Count(), 1);
  EXPECT_EQ(*region.Item(0), Rect(0, 0, 10, 10));
  EXPECT_EQ(region.TotalArea(), 100);
}

TEST(RegionTest, SubtractingFromTheMiddleLeavesFourPiecesInOrder) {
  Region region(Rect(0, 0, 10, 10));
  // The hole spans columns 3 to 4 and rows 4 to 6. The bands above and below keep the full width
  // (40 and 30 pixels), the side pieces take only the hole's rows (9 and 15), which gives 94.
  region.Subtract(Rect(3, 4, 2, 3));
  ASSERT_EQ(region.Count(), 4);
  EXPECT_EQ(*region.Item(0), Rect(0, 0, 10, 4));  // top band
  EXPECT_EQ(*region.Item(1), Rect(0, 4, 3, 3));   // left
  EXPECT_EQ(*region.Item(2), Rect(5, 4, 5, 3));   // right
  EXPECT_EQ(*region.Item(3), Rect(0, 7, 10, 3));  // bottom band
  EXPECT_EQ(region.TotalArea(), 100 - 6);
}

TEST(RegionTest, EdgeContactIsNotOverlap) {
  Region region(Rect(10, 0, 5, 5));
  region.Subtract(Rect(5, 0, 5, 5));  // right column 9 touches column 10
  ASSERT_EQ(region.Count(), 1);
  EXPECT_EQ(*region.Item(0), Rect(10, 0, 5, 5));
  region.Subtract(Rect(10, 5, 5, 5));  // starts on the row after the bottom
  EXPECT_EQ(region.Count(), 1);
}

TEST(RegionTest, IntersectWithKeepsOnlyTheInside) {
  Region region;
  region.Add(Rect(0, 0, 10, 10));
  region.Add(Rect(20, 20, 5, 5));
  // The window spans columns 5 to 24 and rows 5 to 6. The second rectangle shares columns with it
  // but starts at row 20, so it disappears.
  region.IntersectWith(Rect(5, 5, 20, 2));
  ASSERT_EQ(region.Count(), 1);
  EXPECT_EQ(*region.Item(0), Rect(5, 5, 5, 2));
  region.IntersectWith(Rect(30, 30, 4, 4));
  EXPECT_EQ(region.Count(), 0);
  EXPECT_EQ(region.TotalArea(), 0);
}

TEST(RegionTest, SortByAreaPutsLargerFirst) {
  Region empty;
  empty.SortByArea();
  EXPECT_EQ(empty.Count(), 0);

  Region region;
  region.Add(Rect(0, 0, 2, 2));
  region.Add(Rect(10, 0, 5, 5));
  region.Add(Rect(0, 10, 3, 1));
  region.Add(Rect(20, 20, 4, 4));
  region.SortByArea();
  ASSERT_EQ(region.Count(), 4);
  EXPECT_EQ(region.Item(0)->Area(), 25);
  EXPECT_EQ(region.Item(1)->Area(), 16);
  EXPECT_EQ(region.Item(2)->Area(), 4);
  EXPECT_EQ(region.Item(3)->Area(), 3);
}

TEST(RegionTest, CopiesUnionDifferenceAndRemoval) {
  Region a(Rect(0, 0, 4, 4));
  Region b(Rect(2, 2, 4, 4));
  // The squares share columns 2 to 3 and rows 2 to 3, so 4 pixels must be counted once.
  Region u = Region::Union(a, b);
  EXPECT_EQ(u.TotalArea(), 16 + 16 - 4);
  EXPECT_EQ(Board::Of(u).Max(), 1);
  Region d = Region::Difference(a, b);
  EXPECT_EQ(d.TotalArea(), 12);
  EXPECT_EQ(a.TotalArea(), 16);  // operands untouched

  Region copy(u);
  EXPECT_EQ(Board::Of(copy), Board::Of(u));
  copy.Assign(d);
  EXPECT_EQ(Board::Of(copy), Board::Of(d));
  // Here and in u.Add(u) the argument is the region being changed, so its list is read and
  // modified in one call.
  copy.Subtract(copy);
  EXPECT_EQ(copy.Count(), 0);
  u.Add(u);
  EXPECT_EQ(u.TotalArea(), 28);

  uint16_t before = d.Count();
  d.RemoveAt(0);
  EXPECT_EQ(d.Count(), before - 1);
  d.RemoveAt(100);
  EXPECT_EQ(d.Count(), before - 1);
  EXPECT_EQ(d.Item(100), nullptr);
}

TEST(RegionTest, GrowsCapacityInStepsOfTenWithoutLosingRectangles) {
  Region region;
  // One empty column separates neighbours, so no rectangle covers another and all 25 must be
  // stored.
  for (int i = 0; i < 25; ++i) region.Add(Rect(i * 2, 0, 1, 1));
  EXPECT_EQ(region.Count(), 25);
  EXPECT_EQ(region.TotalArea(), 25);
}

TEST(RegionTest, RandomOperationsKeepTheInvariantAndTheCoverage) {
  // The fixed seed makes a failure repeat on each run of the same build.
  std::mt19937 random(12345);
  // Both bounds are inclusive: rectangles may start 5 pixels before the board or at 40, just past
  // it.
  std::uniform_int_distribution<int> pos(-5, Board::kSize);
  std::uniform_int_distribution<int> len(1, 15);
  std::uniform_int_distribution<int> op(0, 9);
  for (int round = 0; round < 40; ++round) {
    Region region;
    Board expected;
    for (int step = 0; step < 30; ++step) {
      Rect r(pos(random), pos(random), len(random), len(random));
      int which = op(random);
      if (which < 6) {
        region.Add(r);
        expected.Set(r, 1);
      } else if (which < 9) {
        region.Subtract(r);
        expected.Set(r, 0);
      } else {
        region.IntersectWith(r);
        expected.KeepInside(r);
      }
      Board actual = Board::Of(region);
      // Checked before the coverage, since a doubled pixel would also fail the comparison and hide
      // the real cause.
      ASSERT_LE(actual.Max(), 1) << "overlap after step " << step;
      ASSERT_TRUE(actual == expected) << "coverage differs after step " << step;
    }
  }
}

}  // namespace
}  // namespace quillet

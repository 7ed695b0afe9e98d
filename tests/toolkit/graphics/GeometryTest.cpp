/*
 * Checks the integer arithmetic of points, sizes, rectangles and margins, then their byte form on
 * a stream. Coordinates are 16-bit, and a rectangle's right and bottom edges are the last pixels
 * inside it, so most expected numbers follow from edge = start + extent - 1. Cases keep to exact
 * values, including negative, empty and disjoint shapes, because those results are part of the
 * behaviour callers see. The stream tests write a value, rewind and read it back, so they depend
 * on that order of calls.
 */
#include <gtest/gtest.h>

#include "tests/toolkit/graphics/ByteStream.h"
#include "toolkit/graphics/Margins.h"
#include "toolkit/graphics/Point.h"
#include "toolkit/graphics/Rect.h"
#include "toolkit/graphics/Size.h"

namespace quillet {
namespace {

using testing::ByteStream;

TEST(PointTest, ArithmeticTruncatesAndWrapsTo16Bits) {
  // Division drops the fraction towards zero rather than rounding down: -7 / 2 gives -3, not -4.
  EXPECT_EQ(Point(7, -7) / 2, Point(3, -3));
  EXPECT_EQ(Point(-9, 9) / 4, Point(-2, 2));
  EXPECT_EQ(Point(3, 4) * -2, Point(-6, -8));
  // A zero divisor leaves the point as it was instead of trapping.
  EXPECT_EQ(Point(3, 4) / 0, Point(3, 4));
  // 32767 + 1 wraps to -32768, and -32768 - 1 wraps to 32767.
  EXPECT_EQ(Point(32767, -32768) + Point(1, -1), Point(-32768, 32767));
  EXPECT_EQ(Point(10, 20) + Size(1, 2), Point(11, 22));
  EXPECT_EQ(Point(10, 20) - Size(1, 2), Point(9, 18));
  EXPECT_EQ(-Point(5, -6), Point(-5, 6));
  Point p(1, 1);
  p += Point(2, 3);
  // Traced: (1, 1) + (2, 3) = (3, 4), less (1, 1) = (2, 3), times 3 = (6, 9).
  p -= Size(1, 1);
  p *= 3;
  EXPECT_EQ(p, Point(6, 9));
  EXPECT_NE(p, Point(6, 8));
}

TEST(PointTest, SquaredDistanceDoesNotOverflowSignedRange) {
  EXPECT_EQ(Point(0, 0).SquaredDistance(Point(3, 4)), 25u);
  EXPECT_EQ(Point(3, 4).SquaredDistance(Point(0, 0)), 25u);
  // 40000^2 = 1.6e9 and the sum 3.2e9 exceed a signed 32-bit int.
  EXPECT_EQ(Point(-20000, -20000).SquaredDistance(Point(20000, 20000)), 3200000000u);
}

TEST(SizeTest, AreaEmptinessAndContainment) {
  struct Case {
    Size size;
    bool empty;
    // Two negative sides would multiply to a positive 12 for -3x-4, so the area has to be forced
    // to 0 for an empty size.
    int32_t area;
  } cases[] = {
      {Size(0, 0), true, 0},          {Size(3, 4), false, 12}, {Size(-3, 4), true, 0},
      {Size(3, -4), true, 0},         {Size(-3, -4), true, 0}, {Size(1, 0), true, 0},
      {Size(200, 300), false, 60000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size.width << "x" << c.size.height);
    EXPECT_EQ(c.size.IsEmpty(), c.empty);
    EXPECT_EQ(c.size.Area(), c.area);
  }
  Size s(-2, 5);
  s.ClampToZero();
  EXPECT_EQ(s, Size(0, 5));
  EXPECT_EQ(Size(7, -5).Half(), Size(3, -2));
  EXPECT_TRUE(Size(3, 2).ContainsPoint(Point(2, 1)));
  // The width itself is already outside: with width 3 the valid x values are 0 to 2.
  EXPECT_FALSE(Size(3, 2).ContainsPoint(Point(3, 1)));
  EXPECT_FALSE(Size(3, 2).ContainsPoint(Point(-1, 0)));
}

TEST(RectTest, EdgesCornersAndCentre) {
  Rect r(10, 20, 5, 7);
  // Inclusive edge: 10 + 5 - 1 = 14, so x = 14 is inside and 15 is not.
  EXPECT_EQ(r.Right(), 14);
  EXPECT_EQ(r.Bottom(), 26);
  EXPECT_EQ(r.TopRight(), Point(14, 20));
  EXPECT_EQ(r.BottomLeft(), Point(10, 26));
  EXPECT_EQ(r.BottomRight(), Point(14, 26));
  // Half the extent is truncated before it is added: 10 + 5 / 2 = 12 and 20 + 7 / 2 = 23.
  EXPECT_EQ(r.Center(), Point(12, 23));
  EXPECT_TRUE(r.ContainsPoint(Point(14, 26)));
  EXPECT_FALSE(r.ContainsPoint(Point(15, 26)));
  EXPECT_FALSE(r.ContainsPoint(Point(14, 27)));
}

TEST(RectTest, ContainmentAndOverlap) {
  Rect r(0, 0, 10, 10);
  struct Case {
    Rect other;
    bool contains;
    bool intersects;
    // Shared area in pixels. Rect(5, 5, 10, 10) shares x and y from 5 to 9, so 25; Rect(-3, -3, 4,
    // 4) ends at (0, 0) and shares that one pixel; Rect(10, 0, 5, 5) starts just past the last
    // column, 9, and shares none.
    int32_t overlap;
  } cases[] = {
      {Rect(0, 0, 10, 10), true, true, 100}, {Rect(2, 2, 3, 3), true, true, 9},
      {Rect(5, 5, 10, 10), false, true, 25}, {Rect(10, 0, 5, 5), false, false, 0},
      {Rect(0, 10, 5, 5), false, false, 0},  {Rect(-3, -3, 4, 4), false, true, 1},
      {Rect(20, 20, 1, 1), false, false, 0}, {Rect(9, 9, 2, 1), false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.other.Left() << "," << c.other.Top() << " "
                                      << c.other.Width() << "x" << c.other.Height());
    EXPECT_EQ(r.ContainsRect(c.other), c.contains);
    EXPECT_EQ(r.Intersects(c.other), c.intersects);
    EXPECT_EQ(r.OverlapArea(c.other), c.overlap);
  }
}

TEST(RectTest, IntersectOfDisjointRectanglesIsFalseAndKeepsNegativeSize) {
  Rect r(0, 0, 10, 10);
  EXPECT_FALSE(r.Intersect(Rect(15, 2, 5, 5)));
  // The left edge becomes max(0, 15) = 15 and the right min(9, 19) = 9, so the width is 9 - 15 + 1
  // = -5. A caller that ignores the false result is left with this negative width.
  EXPECT_EQ(r, Rect(15, 2, -5, 5));
  Rect s(0, 0, 10, 10);
  EXPECT_TRUE(s.Intersect(Rect(4, -2, 20, 5)));
  EXPECT_EQ(s, Rect(4, 0, 6, 3));
}

TEST(RectTest, UniteIncludesEmptyRectangles) {
  Rect r(10, 10, 5, 5);
  r.Unite(Rect(0, 0, 0, 0));
  // The empty rectangle still counts as a position: it pulls the corner to (0, 0) while the far
  // edge stays at 14, giving 15x15.
  EXPECT_EQ(r, Rect(0, 0, 15, 15));
  Rect s(0, 0, 2, 2);
  s.Unite(Rect(10, 20, 3, 4));
  EXPECT_EQ(s, Rect(0, 0, 13, 24));
}

TEST(RectTest, DeflateInflateAndCentring) {
  Rect r(10, 10, 20, 30);
  r.Deflate(2);
  EXPECT_EQ(r, Rect(12, 12, 16, 26));
  r.Inflate(2);
  EXPECT_EQ(r, Rect(10, 10, 20, 30));
  r.Deflate(Margins(1, 2, 3, 4));
  // The margins apply as left, top, right, bottom: x is 10 + 1, y is 10 + 2, the width 20 - 1 - 3
  // = 16 and the height 30 - 2 - 4 = 24.
  EXPECT_EQ(r, Rect(11, 12, 16, 24));
  r.Inflate(Margins(1, 2, 3, 4));
  EXPECT_EQ(r, Rect(10, 10, 20, 30));
  r.CenterOn(Point(100, 100));
  EXPECT_EQ(r, Rect(90, 85, 20, 30));
  // Odd extents truncate as well: 50 - 11 / 2 = 45 and 50 - 5 / 2 = 48.
  EXPECT_EQ(Rect::Centered(Point(50, 50), Size(11, 5)), Rect(45, 48, 11, 5));
  EXPECT_EQ(Rect(1, 2, 3, 4) + Point(10, 10), Rect(11, 12, 3, 4));
  EXPECT_EQ(Rect(1, 2, 3, 4) - Point(1, 2), Rect(0, 0, 3, 4));
}

TEST(MarginsTest, Totals) {
  Margins m(1, 2, 3, 4);
  EXPECT_EQ(m.Total(), Size(4, 6));
  EXPECT_EQ(m.HorizontalTotal(), 4);
  EXPECT_EQ(m.VerticalTotal(), 6);
  EXPECT_EQ(Margins(5), Margins(5, 5, 5, 5));
}

TEST(GeometryStreamTest, RectIsWrittenAsPointThenSizeLittleEndian) {
  ByteStream stream;
  ASSERT_TRUE(stream.WriteObject(Rect(1, -2, 0x1234, 300)));
  // Two bytes per field, low byte first: -2 is FE FF, and 300 = 0x012C is 2C 01.
  std::vector<uint8_t> expected = {0x01, 0x00, 0xFE, 0xFF, 0x34, 0x12, 0x2C, 0x01};
  EXPECT_EQ(stream.Bytes(), expected);
  stream.Rewind();
  Rect back;
  ASSERT_TRUE(stream.ReadObject(back));
  EXPECT_EQ(back, Rect(1, -2, 0x1234, 300));
}

TEST(GeometryStreamTest, MarginsRoundTripAndShortReadFails) {
  ByteStream stream;
  ASSERT_TRUE(stream.WriteObject(Margins(1, 2, 3, 4)));
  EXPECT_EQ(stream.Bytes().size(), 8u);
  stream.Rewind();
  Margins back;
  ASSERT_TRUE(stream.ReadObject(back));
  EXPECT_EQ(back, Margins(1, 2, 3, 4));

  // Three bytes hold all of x but only half of y. The read fails, yet x has already been stored,
  // so a failed read does not leave the target untouched.
  ByteStream shortStream({0x05, 0x00, 0x06});
  Point p;
  EXPECT_FALSE(shortStream.ReadObject(p));
  EXPECT_EQ(p.x, 5);
}

}  // namespace
}  // namespace quillet

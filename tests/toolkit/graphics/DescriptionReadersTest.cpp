/*
 * Checks how points, sizes, rectangles, margins and colours fill themselves from the arguments of
 * a parsed entry, above all when the number of arguments varies. Each case parses one line of
 * text, confirms that it gave exactly one entry, and then reads it into a target preset to a
 * marker value. The preset tells a reader that resets its target to zero from one that leaves it
 * alone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "toolkit/graphics/Color.h"
#include "toolkit/graphics/Margins.h"
#include "toolkit/graphics/Point.h"
#include "toolkit/graphics/Rect.h"
#include "toolkit/graphics/Size.h"
#include "toolkit/runtime/DescriptionFile.h"
#include "toolkit/runtime/DescriptionNode.h"

namespace quillet {
namespace {

// The first entry of a one-line description, e.g. "Bounds(1, 2)".
class Entry {
 public:
  explicit Entry(const char* text) : file_(DescriptionFile::FromText(text)) {}
  // Call only after Valid() has returned true; neither the file nor the child is checked here.
  const DescriptionNode& operator*() const { return *file_->Root().Child(0); }
  bool Valid() const { return file_ && file_->Root().ChildCount() == 1; }

 private:
  std::unique_ptr<DescriptionFile> file_;
};

TEST(DescriptionReadersTest, PointSizeAndRect) {
  // A missing second value is 0 for Point, but Size repeats a single value for both sides and
  // turns to zero for three or more. Rect needs four values to set its first two members; with
  // fewer, the first two arguments land in the third and fourth. Text that is no number reads as
  // 0, and "12abc" as 12.
  struct Case {
    const char* text;
    Point point;
    Size size;
    Rect rect;
  } cases[] = {
      {"V(7)", Point(7, 0), Size(7, 7), Rect(0, 0, 7, 0)},
      {"V(3,-4)", Point(3, -4), Size(3, -4), Rect(0, 0, 3, -4)},
      {"V(1,2,3)", Point(1, 2), Size(0, 0), Rect(0, 0, 1, 2)},
      {"V(1,2,3,4)", Point(1, 2), Size(0, 0), Rect(1, 2, 3, 4)},
      {"V(1,2,3,4,5)", Point(1, 2), Size(0, 0), Rect(1, 2, 3, 4)},
      {"V;", Point(0, 0), Size(0, 0), Rect(0, 0, 0, 0)},
      {"V(x,12abc)", Point(0, 12), Size(0, 12), Rect(0, 0, 0, 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Entry entry(c.text);
    ASSERT_TRUE(entry.Valid());
    Point p(99, 99);
    p.SetFromEntry(*entry);
    EXPECT_EQ(p, c.point);
    Size s(99, 99);
    s.SetFromEntry(*entry);
    EXPECT_EQ(s, c.size);
    Rect r(9, 9, 9, 9);
    r.SetFromEntry(*entry);
    EXPECT_EQ(r, c.rect);
  }
}

TEST(DescriptionReadersTest, MarginsKeepTheirValueForOtherCounts) {
  // One value goes to all four sides, a pair is repeated, and four are taken in order.
  struct Case {
    const char* text;
    Margins expected;
  } cases[] = {
      {"M(3)", Margins(3, 3, 3, 3)},         {"M(1,2)", Margins(1, 2, 1, 2)},
      {"M(1,2,3,4)", Margins(1, 2, 3, 4)},   {"M(1,2,3)", Margins(9, 8, 7, 6)},
      {"M(1,2,3,4,5)", Margins(9, 8, 7, 6)}, {"M;", Margins(9, 8, 7, 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Entry entry(c.text);
    ASSERT_TRUE(entry.Valid());
    Margins m(9, 8, 7, 6);
    m.SetFromEntry(*entry);
    EXPECT_EQ(m, c.expected);
  }
}

TEST(DescriptionReadersTest, ColourEntries) {
  // A count other than one or three gives black, whereas an unknown name keeps the old colour.
  // Cutting to 8 bits turns 256 into 0, -1 into 255 and 300 into 44.
  struct Case {
    const char* text;
    Color expected;
  } cases[] = {
      {"C(clGray)", Color(128, 128, 128)},
      {"C(clWhite)", Color(255, 255, 255)},
      {"C(clRed)", Color(10, 20, 30)},  // unknown name: unchanged
      {"C(255,0,0)", Color(255, 0, 0)},
      {"C(256,-1,300)", Color(0, 255, 44)},  // each cut to 8 bits
      {"C(255,0)", Color(0, 0, 0)},
      {"C(1,2,3,4)", Color(0, 0, 0)},
      {"C;", Color(0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Entry entry(c.text);
    ASSERT_TRUE(entry.Valid());
    Color color(10, 20, 30);
    color.SetFromEntry(*entry);
    EXPECT_EQ(color, c.expected);
    // The packed pixel has to follow the components.
    EXPECT_EQ(color.Pixel(), c.expected.Pixel());
  }
  Entry gray("C(clGray)");
  Color c;
  c.SetFromEntry(*gray);
  EXPECT_EQ(c.Pixel(), 0x8410);
  Entry red("C(255, 0, 0)");
  c.SetFromEntry(*red);
  EXPECT_EQ(c.Pixel(), 0xF800);
}

}  // namespace
}  // namespace quillet

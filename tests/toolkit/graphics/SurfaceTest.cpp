/*
 * Pins down the pixel results of lines, fills, copies and moves on memory surfaces, and the
 * storage rules of surfaces backed by a BlockStore. Tests draw on a small black surface and then
 * either collect the pixels that are no longer 0 or compare a full snapshot with a reference
 * computed pixel by pixel. The references restate the clipping rules independently of the drawing
 * code, so a change to those rules has to be made in both places.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "toolkit/graphics/BlockSurface.h"
#include "toolkit/graphics/GlassFilter.h"
#include "toolkit/graphics/InverseFilter.h"
#include "toolkit/graphics/MemorySurface.h"
#include "toolkit/runtime/BlockStore.h"

namespace quillet {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// Drawn only notices pixels that differ from 0, so the test colour must not be black.
constexpr Pixel565 kInk = 0xFFFF;

// Coordinates of every pixel that is not 0 (the surfaces start black).
Pixels Drawn(Surface& s) {
  Pixels drawn;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      if (*s.PixelAddress(x, y) != 0) drawn.insert({x, y});
  return drawn;
}

// Every pixel gets a distinct value so that copies can be traced back.
void FillPattern(Surface& s, int salt = 0) {
  // Values are distinct for widths up to 64; (3,2) gives 131. With salt 0 the pixel (0,0) is 0,
  // like an untouched one, while salt 1 adds 4096 and makes it recognisable.
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      *s.PixelAddress(x, y) = static_cast<Pixel565>((y * 64 + x + salt * 4096) & 0xFFFF);
}

std::vector<Pixel565> Snapshot(Surface& s) {
  std::vector<Pixel565> all;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) all.push_back(*s.PixelAddress(x, y));
  return all;
}

class SurfaceTest : public ::testing::Test {
 protected:
  // Each test gets a new 12 x 8 surface, so clip, origin and filter settings do not carry over.
  SurfaceTest() : surface_(Size(12, 8)) { surface_.SetPenColor(Color(kInk)); }
  MemorySurface surface_;
};

TEST(SurfaceDefaultsTest, NewSurfaceHasNoStorageAndOpaqueBlackColours) {
  MemorySurface s;
  EXPECT_EQ(s.Pixels(), nullptr);
  EXPECT_EQ(s.Pitch(), 0);
  EXPECT_EQ(s.Origin(), Point(0, 0));
  EXPECT_EQ(s.GetSize(), Size(0, 0));
  EXPECT_TRUE(s.Clip().IsEmpty());
  EXPECT_EQ(s.PenColor(), Color());
  EXPECT_EQ(s.FillColor(), Color());
  EXPECT_EQ(s.TextColor(), Color());
  EXPECT_EQ(s.GetFilter(), nullptr);
  EXPECT_EQ(s.Opacity(), 255);
  // Drawing without storage is ignored rather than crashing.
  s.FillRect(Rect(0, 0, 10, 10));
  s.HLine(0, 0, 5);
  EXPECT_EQ(s.GetPixel(0, 0), Color());
}

TEST(SurfaceDefaultsTest, ResizeGivesBlackStorageWithPitchWidthAndFullClip) {
  MemorySurface s(Size(5, 3));
  ASSERT_NE(s.Pixels(), nullptr);
  EXPECT_EQ(s.Pitch(), 5);
  EXPECT_EQ(s.Clip(), Rect(0, 0, 5, 3));
  EXPECT_EQ(Drawn(s), Pixels());
  // A resize also resets the clip to the whole new area and the pitch to the new width, so
  // addresses taken before it must not be reused.
  s.Resize(Size(7, 2));
  EXPECT_EQ(s.Pitch(), 7);
  EXPECT_EQ(s.Clip(), Rect(0, 0, 7, 2));
  s.Release();
  EXPECT_EQ(s.Pixels(), nullptr);
  EXPECT_EQ(s.GetSize(), Size(0, 0));
}

TEST(SurfaceDefaultsTest, CurrentSurfaceIsClearedWhenDestroyed) {
  {
    // The inner scope runs the destructor before the last check, which shows that the global
    // pointer does not outlive its surface.
    MemorySurface s(Size(2, 2));
    s.MakeCurrent();
    EXPECT_EQ(Surface::Current(), &s);
  }
  EXPECT_EQ(Surface::Current(), nullptr);
}

TEST_F(SurfaceTest, LineDrawsMajorDeltaPixelsWithoutTheEndPoint) {
  // A line has as many pixels as the larger of its two distances, including the start but not the
  // end, so joined lines do not draw the shared point twice. Halves round in the direction of
  // travel: from (0,0) to (4,2) y is 0.5 at x = 1 and becomes 1, while the reverse line reaches
  // the same 0.5 and takes 0. The two directions therefore differ at x = 1 and x = 3.
  struct Case {
    int x1, y1, x2, y2;
    Pixels expected;
  } cases[] = {
      {3, 3, 3, 3, {}},
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
      {4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}}},
      {1, 0, 3, 5, {{1, 0}, {1, 1}, {2, 2}, {2, 3}, {3, 4}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
      {5, 1, 2, 1, {{5, 1}, {4, 1}, {3, 1}}},
      {-2, 0, 2, 0, {{0, 0}, {1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
    // A new surface per case keeps earlier lines out of the comparison.
    MemorySurface s(Size(12, 8));
    s.SetPenColor(Color(kInk));
    s.Line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Drawn(s), c.expected);
  }
}

TEST_F(SurfaceTest, RunsAreCutAtTheClipAndShiftedByTheOrigin) {
  struct Case {
    const char* what;
    bool vertical;
    int x, y, length;
    Pixels expected;
  } cases[] = {
      {"length 0", false, 3, 3, 0, {}},
      {"negative length", false, 3, 3, -4, {}},
      {"cut at the clip's left edge", false, 0, 3, 4, {{2, 3}, {3, 3}}},
      {"cut at the clip's right edge", false, 6, 3, 10, {{6, 3}, {7, 3}}},
      {"row outside the clip", false, 2, 1, 5, {}},
      {"vertical cut at both ends", true, 4, 0, 20, {{4, 2}, {4, 3}, {4, 4}, {4, 5}}},
      {"column outside the clip", true, 9, 2, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemorySurface s(Size(12, 8));
    s.SetPenColor(Color(kInk));
    // Leaves columns 2 to 7 and rows 2 to 5. The run from x = 0 with length 4 covers 0 to 3 and
    // keeps 2 and 3; lengths of zero or less draw nothing.
    s.SetClip(Rect(2, 2, 6, 4));
    if (c.vertical)
      s.VLine(c.x, c.y, c.length);
    else
      s.HLine(c.x, c.y, c.length);
    EXPECT_EQ(Drawn(s), c.expected);
  }
  // The origin is added to the coordinates: x from -1 to 1 becomes 4 to 6 on row 1, and (0,5)
  // becomes (5,6).
  surface_.SetOrigin(Point(5, 1));
  surface_.HLine(-1, 0, 3);
  surface_.PutPixel(0, 5);
  EXPECT_EQ(Drawn(surface_), (Pixels{{4, 1}, {5, 1}, {6, 1}, {5, 6}}));
}

TEST_F(SurfaceTest, SetClipStaysInsideTheSurface) {
  // The request covers rows 6 to 105, of which the surface has 6 and 7. The later fill can thus
  // reach only 12 x 2 = 24 pixels.
  surface_.SetClip(Rect(-5, 6, 100, 100));
  EXPECT_EQ(surface_.Clip(), Rect(0, 6, 12, 2));
  surface_.SetFillColor(Color(kInk));
  surface_.FillRect(Rect(-50, -50, 200, 200));
  EXPECT_EQ(static_cast<int>(Drawn(surface_).size()), 24);
  surface_.ResetClip();
  EXPECT_EQ(surface_.Clip(), Rect(0, 0, 12, 8));
}

TEST_F(SurfaceTest, FrameRectAndFrameBorder) {
  surface_.FrameRect(Rect(1, 1, 4, 3));
  EXPECT_EQ(
      Drawn(surface_),
      (Pixels{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {4, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}));
  MemorySurface s(Size(12, 8));
  s.SetPenColor(Color(kInk));
  // The first margin is the left thickness, 2, and the third the right, 0, so the right side stays
  // open between the one-pixel top and bottom bars.
  s.FrameBorder(Rect(0, 0, 6, 5), Margins(2, 1, 0, 1));
  Pixels expected;
  for (int x = 0; x < 6; ++x) expected.insert({x, 0}), expected.insert({x, 4});
  // Rows 0 and 4 are already complete from the bars, so the sides add only rows 1 to 3.
  for (int y = 1; y < 4; ++y) expected.insert({0, y}), expected.insert({1, y});
  EXPECT_EQ(Drawn(s), expected);
}

TEST_F(SurfaceTest, FillRectAppliesOpacityAndFilter) {
  surface_.SetFillColor(Color(255, 255, 255));
  surface_.SetOpacity(0);
  surface_.FillRect(Rect(0, 0, 12, 8));
  EXPECT_EQ(Drawn(surface_), Pixels());

  surface_.SetOpacity(128);
  surface_.FillRect(Rect(1, 1, 2, 2));
  // White at 128 over black gives half of 31, 63 and 31, rounded down to 15, 31 and 15, which
  // packs to 0x7BEF.
  EXPECT_EQ(*surface_.PixelAddress(1, 1), 0x7BEF);
  EXPECT_EQ(*surface_.PixelAddress(3, 1), 0x0000);

  InverseFilter inverse;
  surface_.SetOpacity(255);
  surface_.SetFilter(&inverse);
  // At full opacity the filter transforms the pixels already there and the white fill colour is
  // not written. One pixel comes from the blended square and the other is still black, hence two
  // different results.
  surface_.FillRect(Rect(2, 2, 2, 1));
  EXPECT_EQ(*surface_.PixelAddress(2, 2), 0x8410);  // ~0x7BEF
  EXPECT_EQ(*surface_.PixelAddress(3, 2), 0xFFFF);  // ~0x0000

  // With a filter and partial opacity the blend is used and the filter is not.
  surface_.SetOpacity(128);
  surface_.FillRect(Rect(5, 5, 1, 1));
  EXPECT_EQ(*surface_.PixelAddress(5, 5), 0x7BEF);
}

TEST_F(SurfaceTest, FillRectTranslatesByOriginAndClips) {
  surface_.SetFillColor(Color(kInk));
  surface_.SetOrigin(Point(10, 6));
  // The shifted rectangle starts at (10,6) and would reach (14,10), but the surface ends at
  // (11,7), leaving 2 x 2 pixels.
  surface_.FillRect(Rect(0, 0, 5, 5));
  EXPECT_EQ(Drawn(surface_), (Pixels{{10, 6}, {11, 6}, {10, 7}, {11, 7}}));
}

TEST(SurfaceCopyTest, CopyFromClipsToSourceAndDestinationClip) {
  struct Case {
    const char* what;
    Rect clip;
    Rect r;
    Point p;
  } cases[] = {
      {"whole", Rect(0, 0, 10, 8), Rect(0, 0, 6, 5), Point(2, 1)},
      {"source rect partly outside the source", Rect(0, 0, 10, 8), Rect(-2, -1, 4, 4), Point(3, 3)},
      {"source rect past the right edge", Rect(0, 0, 10, 8), Rect(4, 2, 9, 2), Point(0, 0)},
      {"destination clip cuts", Rect(3, 2, 3, 3), Rect(0, 0, 6, 5), Point(1, 1)},
      {"destination beyond the clip", Rect(0, 0, 2, 2), Rect(0, 0, 3, 3), Point(5, 5)},
      {"empty request", Rect(0, 0, 10, 8), Rect(1, 1, 0, 3), Point(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemorySurface source(Size(6, 5));
    // The salt keeps source pixel (0,0) from being 0, so a copied corner differs from an untouched
    // destination.
    FillPattern(source, 1);
    MemorySurface dest(Size(10, 8));
    dest.SetClip(c.clip);
    dest.CopyFrom(source, c.r, c.p);
    // A destination pixel receives source pixel (r.origin + (d - p)) exactly
    // when that pixel exists in the source, lies in r and d lies in the clip.
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 10; ++x) {
        // For the source rectangle (-2,-1,4,4) copied to (3,3), destination (5,4) maps to source
        // (0,0). Cutting off the missing source columns must not pull the rest back to (3,3).
        Point s(c.r.origin.x + x - c.p.x, c.r.origin.y + y - c.p.y);
        bool copied = c.clip.ContainsPoint(Point(x, y)) && c.r.ContainsPoint(s) &&
                      Rect(0, 0, 6, 5).ContainsPoint(s);
        // The source is read only when the point lies inside it, as other coordinates have no
        // valid address.
        Pixel565 expected = copied ? *source.PixelAddress(s.x, s.y) : 0;
        ASSERT_EQ(*dest.PixelAddress(x, y), expected) << x << "," << y;
      }
    }
  }
}

TEST(SurfaceCopyTest, CopyFromMapsPixelsThroughTheFilterAndIgnoresOrigins) {
  MemorySurface source(Size(4, 4));
  FillPattern(source);
  MemorySurface dest(Size(4, 4));
  InverseFilter inverse;
  dest.SetFilter(&inverse);
  // Both origins are set away from zero to show that a copy uses plain surface coordinates; if
  // either counted, the pixels would arrive shifted.
  dest.SetOrigin(Point(2, 2));
  source.SetOrigin(Point(1, 1));
  dest.CopyFrom(source, Rect(0, 0, 4, 4), Point(0, 0));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(*dest.PixelAddress(x, y), static_cast<Pixel565>(~*source.PixelAddress(x, y)));
}

// Reference result of a move computed on a copy of the surface.
std::vector<Pixel565> ExpectedMove(Surface& s, const Rect& r, const Point& p) {
  // Reads come from the untouched copy and writes go to the other one, so overlap cannot affect
  // the reference.
  std::vector<Pixel565> before = Snapshot(s);
  std::vector<Pixel565> after = before;
  int w = s.Width();
  for (int y = 0; y < s.Height(); ++y) {
    for (int x = 0; x < w; ++x) {
      Point src(r.origin.x + x - p.x, r.origin.y + y - p.y);
      if (s.Clip().ContainsPoint(Point(x, y)) && r.ContainsPoint(src) &&
          Rect(s.GetSize()).ContainsPoint(src))
        after[y * w + x] = before[src.y * w + src.x];
    }
  }
  return after;
}

TEST(SurfaceMoveTest, OverlappingMovesDoNotSmear) {
  // The directions call for different copying orders. Moving rows 1 to 5 down by one from the top
  // would overwrite row 2 before it is read, and moving right within the same rows has the same
  // problem between columns. The last case also loses pixels at the left and bottom of the source
  // and at the right of the destination.
  struct Case {
    const char* what;
    Rect r;
    Point p;
  } cases[] = {
      {"down by one", Rect(1, 1, 6, 5), Point(1, 2)},
      {"up by two", Rect(1, 2, 6, 5), Point(1, 0)},
      {"right by one, same rows", Rect(0, 1, 7, 3), Point(1, 1)},
      {"left by three, same rows", Rect(3, 0, 7, 4), Point(0, 0)},
      {"down and left", Rect(2, 0, 6, 6), Point(0, 1)},
      {"partly off the surface", Rect(-2, 4, 8, 6), Point(3, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemorySurface s(Size(10, 8));
    FillPattern(s);
    // Must be computed before the move, because it takes a snapshot of the surface as it is now.
    std::vector<Pixel565> expected = ExpectedMove(s, c.r, c.p);
    s.MoveArea(c.r, c.p);
    EXPECT_EQ(Snapshot(s), expected);
  }
}

TEST(SurfaceMoveTest, MoveOntoItselfOrWithAFilterChangesNothing) {
  MemorySurface s(Size(10, 8));
  FillPattern(s);
  std::vector<Pixel565> before = Snapshot(s);
  s.MoveArea(Rect(1, 1, 5, 5), Point(1, 1));
  EXPECT_EQ(Snapshot(s), before);
  GlassFilter glass;
  s.SetFilter(&glass);
  // An active filter turns a move into no operation at all, not into a filtered copy.
  s.MoveArea(Rect(1, 1, 5, 5), Point(3, 2));
  EXPECT_EQ(Snapshot(s), before);
  // CopyFrom onto the same surface is a move, so the filter blocks it as well.
  s.CopyFrom(s, Rect(1, 1, 5, 5), Point(3, 2));
  EXPECT_EQ(Snapshot(s), before);
  // The same call works once the filter is gone, so it was the filter that blocked it and not the
  // shared surface.
  s.SetFilter(nullptr);
  std::vector<Pixel565> expected = ExpectedMove(s, Rect(1, 1, 5, 5), Point(3, 2));
  s.CopyFrom(s, Rect(1, 1, 5, 5), Point(3, 2));
  EXPECT_EQ(Snapshot(s), expected);
}

TEST(SurfaceMoveTest, MoveHonoursTheClip) {
  MemorySurface s(Size(10, 8));
  FillPattern(s);
  // Of the area shifted by (2,2), only columns 2 to 4 and rows 2 to 3 lie in the clip, so 6 pixels
  // change.
  s.SetClip(Rect(0, 0, 5, 4));
  std::vector<Pixel565> expected = ExpectedMove(s, Rect(0, 0, 10, 8), Point(2, 2));
  s.MoveArea(Rect(0, 0, 10, 8), Point(2, 2));
  EXPECT_EQ(Snapshot(s), expected);
}

TEST(SurfaceReadTest, GetPixelUnpacksAndIgnoresOriginAndClip) {
  MemorySurface s(Size(3, 3));
  *s.PixelAddress(2, 1) = 0xF800;
  s.SetOrigin(Point(1, 1));
  s.SetClip(Rect(0, 0, 1, 1));
  // The five red bits, 31, are shifted up to 248 rather than stretched to 255. The point is read
  // although it lies outside the clip and the origin is not zero.
  EXPECT_EQ(s.GetPixel(2, 1), Color(248, 0, 0));
  // Column 3 is one past the width; points off the surface give the default colour.
  EXPECT_EQ(s.GetPixel(3, 1), Color());
  EXPECT_EQ(s.GetPixel(-1, 0), Color());
}

TEST(BlockSurfaceTest, StorageIsABlockOfTheStoreAndLocksNest) {
  BlockStore store;
  {
    // Declared in a scope inside the store's, so the surface gives its block back while the store
    // still exists.
    BlockSurface s(Size(4, 3));
    ASSERT_NE(s.Block(), nullptr);
    EXPECT_EQ(store.Count(), 1);
    // 4 x 3 pixels of 2 bytes each.
    EXPECT_EQ(s.Block()->Size(), 24u);
    EXPECT_EQ(s.Pitch(), 4);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(s.Pixels()), s.Block()->Data());
    s.Lock();
    s.Lock();
    EXPECT_EQ(s.Block()->LockCount(), 2);
    s.Unlock();
    s.Unlock();
    EXPECT_EQ(s.Block()->LockCount(), 0);

    s.SetFillColor(Color(255, 255, 255));
    s.FillRect(Rect(0, 0, 4, 3));
    // The old block is replaced, not added to, so the count stays at 1, and the white fill does
    // not survive: the new 200 bytes are black.
    s.Resize(Size(10, 10));
    EXPECT_EQ(store.Count(), 1);
    EXPECT_EQ(s.Block()->Size(), 200u);
    EXPECT_EQ(Drawn(s), Pixels());
    // One zero dimension is enough to drop the storage and its block.
    s.Resize(Size(0, 5));
    EXPECT_EQ(s.Block(), nullptr);
    EXPECT_EQ(s.Pixels(), nullptr);
    EXPECT_EQ(store.Count(), 0);
    // Allocates again so that the destructor has a block to release before the final count.
    s.Resize(Size(2, 2));
  }
  EXPECT_EQ(store.Count(), 0);
}

TEST(BlockSurfaceTest, WithoutAStoreThereIsNoStorage) {
  // No BlockStore is alive here, so the surface stays without pixels and the fill below must
  // simply do nothing.
  BlockSurface s(Size(4, 3));
  EXPECT_EQ(s.Pixels(), nullptr);
  s.FillRect(Rect(0, 0, 4, 3));
}

}  // namespace
}  // namespace quillet

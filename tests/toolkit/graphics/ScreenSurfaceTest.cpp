/*
 * Checks a screen surface whose logical picture may be turned against its frame buffer. TestScreen
 * supplies the memory and the size for each orientation, so a test can turn frame-buffer offsets
 * back into device points and compare them with ScreenToLogical. Copying and drawing are checked
 * by running the same calls on a MemorySurface and comparing both in logical coordinates, which
 * leaves the memory layout out of the result. The screen and its listener are registered globally,
 * so their lifetimes and the order of registration matter to the tests.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "toolkit/graphics/InverseFilter.h"
#include "toolkit/graphics/MemorySurface.h"
#include "toolkit/graphics/ScreenListener.h"
#include "toolkit/graphics/ScreenSurface.h"

namespace quillet {
namespace {

// A screen over a frame buffer of its own, sized like the handheld's display:
// 240 x 320 logical pixels in portrait, 320 x 240 turned.
class TestScreen : public ScreenSurface {
 public:
  // keepSize: behave like a driver whose ApplyOrientationSize does nothing.
  explicit TestScreen(int native, Size portrait = Size(240, 320), bool keepSize = false)
      : ScreenSurface(native),
        portrait_(portrait),
        keepSize_(keepSize),
        frame_(static_cast<size_t>(portrait.width) * portrait.height, 0) {
    // The members exist by now, so the buffer address is valid. SetSize also reports to a
    // registered listener, which therefore sees one size before any turn.
    SetSize(portrait);
    SetFrameBuffer(frame_.data());
  }
  // SetOrientation relies on this to choose the logical size. It depends on the orientation alone:
  // native 1 with orientation 0 is still 240 x 320, although its frame buffer is 320 wide.
  void ApplyOrientationSize() override {
    if (keepSize_) return;
    SetSize(Orientation() == 1 ? Size(portrait_.height, portrait_.width) : portrait_);
  }
  // Offset of a frame-buffer address from the start of the buffer, in pixels.
  ptrdiff_t Offset(const Pixel565* p) const { return p - frame_.data(); }
  std::vector<Pixel565>& Frame() { return frame_; }

 private:
  Size portrait_;
  bool keepSize_;
  // The surface keeps using the address of this storage, so the vector must not be resized. Both
  // layouts fit, as 240 x 320 and 320 x 240 are each 76800 pixels.
  std::vector<Pixel565> frame_;
};

class RecordingListener : public ScreenListener {
 public:
  void ScreenSizeChanged(const Size& size) override { sizes.push_back(size); }
  void ScreenOrientationChanged() override { ++turns; }
  std::vector<Size> sizes;
  int turns = 0;
};

// Reads row by row in logical coordinates, so two surfaces with different memory layouts compare
// equal when they show the same picture.
std::vector<Pixel565> LogicalView(Surface& s) {
  std::vector<Pixel565> all;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) all.push_back(*s.PixelAddress(x, y));
  return all;
}

// Values step by 331 per row and 7 per column, so swapped axes show: (1,0) holds 8 but (0,1) holds
// 332.
void FillPattern(Surface& s) {
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      *s.PixelAddress(x, y) = static_cast<Pixel565>((y * 331 + x * 7 + 1) & 0xFFFF);
}

class ScreenSurfaceTest : public ::testing::Test {
 protected:
  // The listener is a local of the test body and is gone by now; clearing the pointer keeps the
  // next test's screen from calling it.
  void TearDown() override { ScreenSurface::SetListener(nullptr); }
};

struct Turn {
  int native;
  int orientation;
};

TEST_F(ScreenSurfaceTest, PixelAddressAndScreenToLogicalAreExactInversesOnEveryPixel) {
  for (Turn t : {Turn{0, 0}, Turn{0, 1}, Turn{1, 0}, Turn{1, 1}}) {
    SCOPED_TRACE(::testing::Message() << "native " << t.native << " orientation " << t.orientation);
    TestScreen screen(t.native);
    screen.SetOrientation(t.orientation);
    ASSERT_EQ(screen.Orientation(), t.orientation);
    Size expectedSize = t.orientation == 1 ? Size(320, 240) : Size(240, 320);
    ASSERT_EQ(screen.GetSize(), expectedSize);
    // The frame buffer is portrait for native 0 and landscape for native 1.
    int frameWidth = t.native == 1 ? 320 : 240;
    ASSERT_EQ(screen.Pitch(), frameWidth);
    // 76800 logical pixels that all land in range without a repeat must use each frame-buffer
    // pixel exactly once. The range checks come first because the offset indexes this vector.
    std::vector<bool> seen(240 * 320, false);
    for (int y = 0; y < screen.Height(); ++y) {
      for (int x = 0; x < screen.Width(); ++x) {
        ptrdiff_t offset = screen.Offset(screen.PixelAddress(x, y));
        ASSERT_GE(offset, 0);
        ASSERT_LT(offset, 240 * 320);
        ASSERT_FALSE(seen[offset]) << x << "," << y;
        seen[offset] = true;
        // Splits the offset into device column and row. With a width of 240, offset 76560 gives
        // (0,319), which native 0 with orientation 1 maps back to logical (0,0).
        Point device(static_cast<int>(offset % frameWidth), static_cast<int>(offset / frameWidth));
        ASSERT_EQ(screen.ScreenToLogical(device), Point(x, y)) << x << "," << y;
      }
    }
  }
}

TEST_F(ScreenSurfaceTest, TurnedPortraitDeviceMapsATap) {
  TestScreen screen(0);
  EXPECT_EQ(screen.ScreenToLogical(Point(10, 20)), Point(10, 20));
  screen.SetOrientation(1);
  // The logical x runs up the device's rows, 319 - 20 = 299, and the logical y is the device
  // column, 10.
  EXPECT_EQ(screen.ScreenToLogical(Point(10, 20)), Point(299, 10));
  // Logical (0,0) of the turned screen is the frame buffer's bottom-left pixel.
  EXPECT_EQ(screen.Offset(screen.PixelAddress(0, 0)), 319 * 240);
}

TEST_F(ScreenSurfaceTest, ScreenToLogicalRectCoversTheMappedPixels) {
  for (Turn t : {Turn{0, 1}, Turn{1, 0}, Turn{0, 0}}) {
    SCOPED_TRACE(::testing::Message() << "native " << t.native << " orientation " << t.orientation);
    TestScreen screen(t.native);
    screen.SetOrientation(t.orientation);
    for (Rect device :
         {Rect(0, 0, 1, 1), Rect(10, 20, 30, 5), Rect(0, 0, 240, 320), Rect(7, 3, 1, 9)}) {
      // The rectangles are written for a 240 x 320 device. A landscape frame buffer needs the axes
      // swapped, so (10,20,30,5) becomes (20,10,5,30) and the full-screen case still fits.
      if (t.native == 1)
        device = Rect(device.origin.y, device.origin.x, device.size.height, device.size.width);
      Rect logical = screen.ScreenToLogical(device);
      // Equal area together with containment of each mapped pixel means the result is the exact
      // image, with no extra row or column.
      EXPECT_EQ(logical.Area(), device.Area());
      for (int y = device.Top(); y <= device.Bottom(); ++y)
        for (int x = device.Left(); x <= device.Right(); ++x)
          ASSERT_TRUE(logical.ContainsPoint(screen.ScreenToLogical(Point(x, y))));
    }
  }
}

TEST_F(ScreenSurfaceTest, RotatingCopyPutsEverySourcePixelAtItsLogicalPlace) {
  for (Turn t : {Turn{0, 1}, Turn{1, 0}, Turn{0, 0}}) {
    SCOPED_TRACE(::testing::Message() << "native " << t.native << " orientation " << t.orientation);
    TestScreen screen(t.native);
    screen.SetOrientation(t.orientation);
    // Created after the turn, because its size must match the logical size the screen has now.
    MemorySurface back(screen.GetSize());
    FillPattern(back);
    screen.CopyFrom(back, Rect(screen.GetSize()), Point(0, 0));
    EXPECT_EQ(LogicalView(screen), LogicalView(back));
  }
}

TEST_F(ScreenSurfaceTest, RotatingCopyClipsAndFiltersLikeTheBaseCopy) {
  for (Turn t : {Turn{0, 1}, Turn{1, 0}}) {
    SCOPED_TRACE(::testing::Message() << "native " << t.native << " orientation " << t.orientation);
    TestScreen screen(t.native);
    screen.SetOrientation(t.orientation);
    MemorySurface reference(screen.GetSize());
    MemorySurface back(Size(50, 40));
    FillPattern(back);
    InverseFilter inverse;
    for (Surface* target : {static_cast<Surface*>(&screen), static_cast<Surface*>(&reference)}) {
      // The first copy starts 3 columns left of the source, so source column 0 lands at x = 203,
      // and the clip's last row, 36, leaves 17 of its 30 rows. The second copy repeats the
      // clipping without a filter.
      target->SetClip(Rect(5, 7, 300, 30));
      target->SetFilter(&inverse);
      target->CopyFrom(back, Rect(-3, 2, 60, 30), Point(200, 20));
      target->SetFilter(nullptr);
      target->CopyFrom(back, Rect(10, 10, 20, 20), Point(0, 0));
      target->ResetClip();
      // Sizes that leave partial 8 x 8 blocks in both directions.
      target->CopyFrom(back, Rect(1, 3, 45, 37), Point(17, 41));
      target->CopyFrom(back, Rect(0, 0, 50, 40), Point(-20, 150));
    }
    EXPECT_EQ(LogicalView(screen), LogicalView(reference));
  }
}

TEST_F(ScreenSurfaceTest, DrawingOnATurnedScreenMatchesAnOffscreenSurface) {
  for (Turn t : {Turn{0, 1}, Turn{1, 0}}) {
    SCOPED_TRACE(::testing::Message() << "native " << t.native << " orientation " << t.orientation);
    TestScreen screen(t.native);
    screen.SetOrientation(t.orientation);
    MemorySurface reference(screen.GetSize());
    for (Surface* s : {static_cast<Surface*>(&screen), static_cast<Surface*>(&reference)}) {
      // A patterned background gives the blend and the moves something to read and makes a missed
      // pixel visible.
      FillPattern(*s);
      s->SetPenColor(Color(255, 0, 0));
      s->SetFillColor(Color(0, 0, 255));
      s->SetOrigin(Point(3, 4));
      // With the origin at (3,4) this run goes from x = -7 to 392, past both edges in either
      // orientation.
      s->HLine(-10, 5, 400);
      s->VLine(17, -20, 500);
      s->Line(0, 0, 90, 37);
      s->FrameRect(Rect(20, 20, 50, 30));
      s->FillRect(Rect(100, 100, 80, 60));
      s->SetOpacity(100);
      s->FillRect(Rect(150, 10, 40, 40));
      s->SetOpacity(255);
      // Each destination overlaps its source, down and right first, then left by 5 and by 10. A
      // logical row is a frame-buffer column on a turned screen, so the copying order matters
      // there too.
      s->MoveArea(Rect(0, 0, 120, 90), Point(10, 12));
      s->MoveArea(Rect(30, 30, 120, 90), Point(25, 30));
      s->MoveArea(Rect(30, 30, 120, 90), Point(20, 30));
    }
    EXPECT_EQ(LogicalView(screen), LogicalView(reference));
    // The point lies in the blue rectangle, which starts at (103,104) after the origin shift, and
    // checks GetPixel rather than PixelAddress.
    EXPECT_EQ(screen.GetPixel(107, 108), reference.GetPixel(107, 108));
  }
}

TEST_F(ScreenSurfaceTest, OrientationAndSizeChangesReachTheListener) {
  RecordingListener listener;
  // Must come before the screen is built, or the size set in its constructor would go unrecorded.
  ScreenSurface::SetListener(&listener);
  TestScreen screen(0);
  ASSERT_EQ(listener.sizes.size(), 1u);
  EXPECT_EQ(listener.sizes[0], Size(240, 320));
  EXPECT_TRUE(screen.CanRotate());

  screen.SetOrientation(1);
  EXPECT_EQ(screen.Orientation(), 1);
  EXPECT_EQ(screen.GetSize(), Size(320, 240));
  EXPECT_EQ(screen.Clip(), Rect(0, 0, 320, 240));
  EXPECT_EQ(listener.turns, 1);
  ASSERT_EQ(listener.sizes.size(), 2u);
  EXPECT_EQ(listener.sizes[1], Size(320, 240));

  // Repeating the current orientation and passing 2 are both ignored, so no further turn is
  // reported.
  screen.SetOrientation(1);
  screen.SetOrientation(2);
  EXPECT_EQ(listener.turns, 1);
  screen.SetOrientation(0);
  EXPECT_EQ(listener.turns, 2);
  EXPECT_EQ(screen.GetSize(), Size(240, 320));
}

TEST_F(ScreenSurfaceTest, ASquareScreenDoesNotTurn) {
  RecordingListener listener;
  ScreenSurface::SetListener(&listener);
  // With equal sides CanRotate is false and SetOrientation leaves orientation and listener alone.
  TestScreen screen(0, Size(200, 200));
  EXPECT_FALSE(screen.CanRotate());
  screen.SetOrientation(1);
  EXPECT_EQ(screen.Orientation(), 0);
  EXPECT_EQ(listener.turns, 0);
}

TEST_F(ScreenSurfaceTest, ADriverThatKeepsTheSizeStillGetsAddressesInsideTheFrameBuffer) {
  // The base ApplyOrientationSize keeps the size: the layout must follow the
  // orientation all the same.
  TestScreen screen(0, Size(240, 320), true);
  screen.SetOrientation(1);
  EXPECT_EQ(screen.GetSize(), Size(240, 320));
  // On a turned screen a frame-buffer row holds one logical column, so the pitch is the logical
  // height, 320. With a pitch of 240, y from 240 up would run into the next row and repeat
  // offsets.
  EXPECT_EQ(screen.Pitch(), 320);
  std::vector<bool> seen(240 * 320, false);
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x) {
      ptrdiff_t offset = screen.Offset(screen.PixelAddress(x, y));
      ASSERT_GE(offset, 0);
      ASSERT_LT(offset, 240 * 320);
      ASSERT_FALSE(seen[offset]);
      seen[offset] = true;
    }
  screen.SetFillColor(Color(255, 255, 255));
  screen.FillRect(Rect(0, 0, 240, 320));
  // Reads the raw buffer, so a pixel that no logical coordinate reaches would show up as 0.
  for (Pixel565 p : screen.Frame()) ASSERT_EQ(p, 0xFFFF);
}

TEST_F(ScreenSurfaceTest, RegistersItselfAndTracksSuspension) {
  // Holds only if screens of earlier tests unregistered on destruction; the inner scope below
  // checks the same for this one.
  EXPECT_EQ(ScreenSurface::Screen(), nullptr);
  {
    TestScreen screen(1);
    EXPECT_EQ(ScreenSurface::Screen(), &screen);
    EXPECT_EQ(screen.NativeOrientation(), 1);
    EXPECT_FALSE(screen.IsSuspended());
    screen.Suspend();
    EXPECT_TRUE(screen.IsSuspended());
    screen.Resume();
    EXPECT_FALSE(screen.IsSuspended());
  }
  EXPECT_EQ(ScreenSurface::Screen(), nullptr);
}

TEST_F(ScreenSurfaceTest, PresentCopiesAnOffscreenSurfaceToTheScreen) {
  TestScreen screen(0);
  screen.SetOrientation(1);
  MemorySurface back(Size(320, 240));
  FillPattern(back);
  // Present names no target: it goes to the registered screen. The 5 x 5 block fills x 100 to 104
  // and y 50 to 54, so (105,54) keeps its initial 0.
  back.Present(Rect(10, 10, 5, 5), Point(100, 50));
  EXPECT_EQ(*screen.PixelAddress(100, 50), *back.PixelAddress(10, 10));
  EXPECT_EQ(*screen.PixelAddress(104, 54), *back.PixelAddress(14, 14));
  EXPECT_EQ(*screen.PixelAddress(105, 54), 0);
}

}  // namespace
}  // namespace quillet

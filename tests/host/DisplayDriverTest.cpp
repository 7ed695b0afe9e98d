/*
 * Checks the display driver against a fake frame buffer that counts the calls it gets and
 * remembers the last turn setting. Every test declares the buffer before the driver, so the driver
 * is destroyed while the buffer it was given still exists. The cases go from screen size and
 * stylus mapping through lock nesting and buffer offsets to teardown, then to color depths that
 * are refused.
 */
#include "host/DisplayDriver.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/FrameBufferSurface.h"
#include "host/HostApplication.h"
#include "host/headless/HeadlessBackend.h"

namespace quillet {
namespace {

// A frame buffer with chosen properties that counts what is asked of it.
class FakeFrameBuffer : public FrameBuffer {
 public:
  DisplayProperties properties;
  int scale = 1;
  // The 640 spare pixels lie in front of the pointer BeginDraw returns. They leave room for the
  // largest backward move tested, -640, which lands exactly on element 0.
  std::vector<std::uint16_t> pixels = std::vector<std::uint16_t>(320 * 240 + 640, 0);
  int begins = 0, ends = 0, suspends = 0, resumes = 0;
  bool turned = false;

  FakeFrameBuffer() {
    properties.width = 240;
    properties.height = 320;
    properties.x_pitch = 2;
    properties.y_pitch = 480;
    properties.bits_per_pixel = 16;
  }
  DisplayProperties Properties() const override { return properties; }
  int Scale() const override { return scale; }
  std::uint16_t* BeginDraw() override {
    ++begins;
    return pixels.data() + 640;
  }
  void EndDraw() override { ++ends; }
  void Suspend() override { ++suspends; }
  void Resume() override { ++resumes; }
  void SetTurned(bool t) override { turned = t; }
};

TEST(DisplayDriver, ScreenSizesFollowOrientation) {
  FakeFrameBuffer fb;
  DisplayDriver driver(&fb);
  ASSERT_TRUE(driver.Ok());
  EXPECT_EQ(DisplayDriver::Instance(), &driver);
  FrameBufferSurface* s = driver.Surface();
  EXPECT_EQ(ScreenSurface::Screen(), s);
  EXPECT_EQ(s->Width(), 240);
  EXPECT_EQ(s->Height(), 320);
  s->SetOrientation(1);
  EXPECT_EQ(s->Width(), 320);
  EXPECT_EQ(s->Height(), 240);
  EXPECT_TRUE(fb.turned);
  s->SetOrientation(0);
  EXPECT_EQ(s->Width(), 240);
  EXPECT_EQ(s->Height(), 320);
  EXPECT_FALSE(fb.turned);
}

TEST(DisplayDriver, StylusMappingOnPlainAndDoubleScreens) {
  // Stylus points are divided by the scale first, dropping the remainder, so (21, 41) at scale 2
  // gives (10, 20). Orientation 1 then gives (319 - y, x): (30, 60) at scale 3 becomes (10, 20)
  // and ends as (299, 10).
  struct Case {
    int scale, orientation, x, y, lx, ly;
  } cases[] = {
      {1, 0, 10, 20, 10, 20},  {1, 1, 10, 20, 299, 10}, {2, 0, 20, 40, 10, 20},
      {2, 1, 20, 40, 299, 10}, {2, 0, 21, 41, 10, 20},  {3, 1, 30, 60, 299, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scale << "/" << c.orientation);
    FakeFrameBuffer fb;
    fb.scale = c.scale;
    DisplayDriver driver(&fb);
    // Scale 3 must answer false here: the flag means exactly double size, not just any enlarged
    // screen.
    EXPECT_EQ(driver.VgaScreen(), c.scale == 2);
    driver.Surface()->SetOrientation(c.orientation);
    EXPECT_EQ(driver.Surface()->ScreenToLogical(Point(c.x, c.y)), Point(c.lx, c.ly));
  }
}

TEST(DisplayDriver, LockNestingReachesTheFrameBufferOnlyAtTheOutermostPair) {
  FakeFrameBuffer fb;
  DisplayDriver driver(&fb);
  FrameBufferSurface* s = driver.Surface();
  s->Lock();
  s->Lock();
  s->Lock();
  EXPECT_EQ(fb.begins, 1);
  s->Unlock();
  s->Unlock();
  EXPECT_EQ(fb.ends, 0);
  s->Unlock();
  EXPECT_EQ(fb.ends, 1);
  EXPECT_EQ(s->Pixels(), nullptr);
  s->Suspend();
  s->Resume();
  EXPECT_EQ(fb.suspends, 1);
  EXPECT_EQ(fb.resumes, 1);
}

TEST(DisplayDriver, LandscapeBufferWithNegativeRowStepMovesThePointerBack) {
  // The offset is in pixels, not bytes. A row step of -2 moves the start back by 320 times the
  // scale, and a positive step leaves it at 0.
  struct Case {
    int scale;
    std::int32_t y_pitch;
    int offset;
  } cases[] = {{1, -2, -320}, {2, -2, -640}, {1, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    FakeFrameBuffer fb;
    fb.scale = c.scale;
    fb.properties.width = 320;
    fb.properties.height = 240;
    fb.properties.format = DisplayProperties::kLandscape;
    fb.properties.y_pitch = c.y_pitch;
    DisplayDriver driver(&fb);
    ASSERT_TRUE(driver.Ok());
    EXPECT_EQ(driver.Surface()->NativeOrientation(), 1);
    EXPECT_EQ(driver.Surface()->BufferOffset(), c.offset);
    driver.Surface()->Lock();
    EXPECT_EQ(driver.Surface()->Pixels(), fb.pixels.data() + 640 + c.offset);
    driver.Surface()->Unlock();
  }
}

TEST(DisplayDriver, DestroyingTheSurfaceSuspendsTheDisplay) {
  FakeFrameBuffer fb;
  { DisplayDriver driver(&fb); }
  // Suspend was not called directly, so this one count comes from the driver's destruction at the
  // end of the scope.
  EXPECT_EQ(fb.suspends, 1);
  EXPECT_EQ(DisplayDriver::Instance(), nullptr);
  EXPECT_EQ(ScreenSurface::Screen(), nullptr);
}

// A headless backend whose display has the wrong depth.
class DeepBackend : public HeadlessBackend {
 public:
  DeepBackend() : HeadlessBackend(HeadlessScript()) {}
  DisplayProperties Properties() const override {
    DisplayProperties p = HeadlessBackend::Properties();
    p.bits_per_pixel = 24;
    return p;
  }
};

TEST(DisplayDriver, OtherDepthsEndTheProgramInOrder) {
  FakeFrameBuffer fb;
  fb.properties.bits_per_pixel = 32;
  DisplayDriver driver(&fb);
  EXPECT_FALSE(driver.Ok());
  EXPECT_EQ(driver.Surface(), nullptr);

  HostApplication host("Quillet", std::make_unique<DeepBackend>(), "/tmp");
  EXPECT_FALSE(host.IsRunning());
  EXPECT_EQ(host.ExitStatus(), 1);
  // A host that failed to start still answers Quit, so a loop that only waits for events ends by
  // itself.
  EXPECT_EQ(host.WaitEvent(), InputEvent::Quit());
}

}  // namespace
}  // namespace quillet

// Screens of any size: the --screen option, the headless panel at other sizes, and resizes
// arriving from the window (script "resize" lines) through the screen surface to its listener.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/DisplayDriver.h"
#include "host/FrameBufferSurface.h"
#include "host/HostOptions.h"
#include "host/ScreenshotPng.h"
#include "tests/host/HostTestSupport.h"
#include "toolkit/graphics/ScreenListener.h"

namespace quillet {
namespace {

// Looks the surface up afresh on each call through the display driver's single instance. The tests
// call it only after building their HeadlessHost.
FrameBufferSurface* Screen() {
  return DisplayDriver::Instance()->Surface();
}

// Records what the screen tells the window system.
class RecordingListener : public ScreenListener {
 public:
  // There is one static listener slot, and the destructor empties it without restoring an earlier
  // listener. Tests declare the listener after the host, so it is unregistered before the host
  // goes away.
  RecordingListener() { ScreenSurface::SetListener(this); }
  ~RecordingListener() override { ScreenSurface::SetListener(nullptr); }
  void ScreenSizeChanged(const Size& size) override { sizes.push_back(size); }
  void ScreenOrientationChanged() override {}
  std::vector<Size> sizes;
};

TEST(ScreenSize, ScreenOptionTakesTwoSidesWithinTheLimits) {
  // Both limits are inclusive: 240 and 2048 pass, 239 and 2049 fail. The separator must be a
  // lower-case x with nothing around it, while leading zeros are read as decimal, so 0600x0800
  // gives 600 by 800.
  struct Case {
    const char* text;
    bool ok;
    int w, h;
  } cases[] = {
      {"240x320", true, 240, 320},   {"600x800", true, 600, 800}, {"2048x2048", true, 2048, 2048},
      {"240x240", true, 240, 240},   {"239x320", false, 0, 0},    {"240x2049", false, 0, 0},
      {"600X800", false, 0, 0},      {"600x", false, 0, 0},       {"x800", false, 0, 0},
      {"600x800x2", false, 0, 0},    {"-600x800", false, 0, 0},   {"600 x 800", false, 0, 0},
      {"0600x0800", true, 600, 800}, {"99999x800", false, 0, 0},  {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HostOptions options;
    std::string error;
    const char* argv[] = {"quillet", "--screen", c.text};
    EXPECT_EQ(ParseHostOptions(3, argv, &options, &error), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(options.screen_width, c.w);
      EXPECT_EQ(options.screen_height, c.h);
    } else {
      EXPECT_NE(error.find("--screen"), std::string::npos) << error;
      // A rejected value leaves the default size whole; a valid first side, as in 240x2049, is not
      // stored alone.
      EXPECT_EQ(options.screen_width, 240);
      EXPECT_EQ(options.screen_height, 320);
    }
  }
  HostOptions options;
  std::string error;
  // The option stands last with no value, so the parser must fail and not read past the two
  // arguments.
  const char* missing[] = {"quillet", "--screen"};
  EXPECT_FALSE(ParseHostOptions(2, missing, &options, &error));
}

TEST(ScreenSize, HeadlessPanelOfAnotherSizeIsDrawnAndShotWhole) {
  HeadlessHost h("quit\n", 600, 800);
  ASSERT_TRUE(h.host->IsRunning());
  FrameBufferSurface* s = Screen();
  EXPECT_EQ(s->Width(), 600);
  EXPECT_EQ(s->Height(), 800);
  // Turning exchanges the logical sides only; the panel memory stays 600 wide and 800 high.
  s->SetOrientation(1);
  EXPECT_EQ(s->Width(), 800);
  EXPECT_EQ(s->Height(), 600);
  // The far corner of the turned screen is panel column 599, row 0.
  s->Lock();
  s->SetFillColor(Color(255, 0, 0));
  s->FillRect(Rect(799, 599, 1, 1));
  s->Unlock();
  // Logical y 599 becomes the panel column and 800 - 1 - 799 = 0 the row, so the index is 0 * 600
  // + 599.
  EXPECT_EQ(h.backend->Panel()[599], PackPixel(255, 0, 0));
  const std::string path = testing::TempDir() + "screen_size_shot.png";
  ASSERT_TRUE(h.backend->WriteScreenshot(path));
  std::vector<std::uint16_t> shot;
  int w = 0, hgt = 0;
  ASSERT_TRUE(ReadScreenshotPng(path, &shot, &w, &hgt));
  EXPECT_EQ(w, 800);
  EXPECT_EQ(hgt, 600);
  // The screenshot is stored as the user sees it, 800 pixels a row, so the same pixel is now the
  // very last one in the file.
  EXPECT_EQ(shot[599 * 800 + 799], PackPixel(255, 0, 0));
}

TEST(ScreenSize, ResizeReachesTheListenerAndRepaintsTheWholeScreen) {
  HeadlessHost h(
      "resize 600 800\nstylus down 590 790\nresize 240 320\nstylus down 590 790\nquit\n");
  RecordingListener listener;
  // The resize is applied by the time WaitEvent returns the repaint, so the surface, panel and
  // listener can be checked at once.
  EXPECT_EQ(h.host->WaitEvent(), InputEvent::Repaint(0, 0, 600, 800));
  EXPECT_EQ(Screen()->Width(), 600);
  EXPECT_EQ(Screen()->Height(), 800);
  EXPECT_EQ(h.backend->Panel().size(), 600u * 800u);
  // A row is 600 pixels of two bytes each.
  EXPECT_EQ(h.backend->Properties().y_pitch, 1200);
  ASSERT_EQ(listener.sizes.size(), 1u);
  EXPECT_EQ(listener.sizes[0], Size(600, 800));
  // The whole new panel can be drawn on.
  Screen()->Lock();
  Screen()->SetFillColor(Color(0, 255, 0));
  Screen()->FillRect(Rect(0, 0, 600, 800));
  Screen()->Unlock();
  // ASSERT stops at the first wrong pixel, where EXPECT could report up to 480000 failures.
  for (Pixel565 p : h.backend->Panel()) ASSERT_EQ(p, PackPixel(0, 255, 0));
  EXPECT_EQ(h.NextInput(), InputEvent::StylusDown(590, 790));

  EXPECT_EQ(h.host->WaitEvent(), InputEvent::Repaint(0, 0, 240, 320));
  EXPECT_EQ(Screen()->Width(), 240);
  EXPECT_EQ(h.backend->Panel().size(), 240u * 320u);
  ASSERT_EQ(listener.sizes.size(), 2u);
  // A point the script gave for the larger panel lands on the edge of this one.
  EXPECT_EQ(h.NextInput(), InputEvent::StylusDown(239, 319));
}

TEST(ScreenSize, ResizeOfATurnedScreenKeepsItTurned) {
  HeadlessHost h("resize 800 600\nstylus down 10 20\nquit\n");
  // The screen is turned before the first WaitEvent, so the scripted 800 by 600 is taken as the
  // size of the turned screen and not of the panel.
  Screen()->SetOrientation(1);
  EXPECT_EQ(h.host->WaitEvent(), InputEvent::Repaint(0, 0, 800, 600));
  EXPECT_EQ(Screen()->Width(), 800);
  EXPECT_EQ(Screen()->Height(), 600);
  EXPECT_EQ(Screen()->Orientation(), 1);
  // The panel keeps portrait axes: 600 wide, 800 high.
  EXPECT_EQ(h.backend->Properties().width, 600u);
  EXPECT_EQ(h.backend->Properties().height, 800u);
  // Panel (10, 20) of a turned 800-wide screen is logical (800 - 1 - 20, 10).
  EXPECT_EQ(h.NextInput(), InputEvent::StylusDown(779, 10));
  // Turning back shows the resized panel upright, 600 by 800, and not the 240 by 320 the host
  // began with.
  Screen()->SetOrientation(0);
  EXPECT_EQ(Screen()->Width(), 600);
  EXPECT_EQ(Screen()->Height(), 800);
}

TEST(ScreenSize, ResizeWaitsWhileTheScreenIsPainted) {
  HeadlessHost h("wait 100\nquit\n");
  RecordingListener listener;
  // While the lock is held a painter may be using the pixel pointer and the old width, so the
  // request must change neither, nor tell the listener. It takes effect once the lock is released
  // and events are handled.
  Screen()->Lock();
  std::uint16_t* before = h.backend->Panel().empty() ? nullptr : Screen()->Pixels();
  h.host->RequestScreenSize(500, 500);
  EXPECT_EQ(Screen()->Width(), 240);
  EXPECT_EQ(Screen()->Pixels(), before);
  EXPECT_TRUE(listener.sizes.empty());
  Screen()->Unlock();
  EXPECT_EQ(h.host->WaitEvent(), InputEvent::Repaint(0, 0, 500, 500));
  EXPECT_EQ(Screen()->Width(), 500);
  EXPECT_EQ(Screen()->Height(), 500);
  ASSERT_EQ(listener.sizes.size(), 1u);
}

TEST(ScreenSize, SizesOutsideTheLimitsAreClampedAndTheSameSizeDoesNothing) {
  HeadlessHost h("wait 100\nquit\n");
  RecordingListener listener;
  h.host->RequestScreenSize(240, 320);
  EXPECT_TRUE(listener.sizes.empty());
  // Each side is clamped on its own: 100 rises to 240 and 5000 drops to 2048. With no lock held,
  // the new size can be read before the next WaitEvent.
  h.host->RequestScreenSize(100, 5000);
  EXPECT_EQ(Screen()->Width(), 240);
  EXPECT_EQ(Screen()->Height(), 2048);
  EXPECT_EQ(h.host->WaitEvent(), InputEvent::Repaint(0, 0, 240, 2048));
}

TEST(ScreenSize, DelayKeepsAResizeForTheNextEvent) {
  HeadlessHost h("resize 300 400\nchar 65\nwait 200\nquit\n");
  // The scripted resize comes due during the delay, yet the caller of Delay must not find the
  // screen changed under it. The next WaitEvent makes the change and returns its repaint.
  h.host->Delay(30);
  EXPECT_EQ(Screen()->Width(), 240);
  EXPECT_EQ(h.host->WaitEvent(), InputEvent::Repaint(0, 0, 300, 400));
  EXPECT_EQ(Screen()->Width(), 300);
}

TEST(ScreenSize, ScriptResizeLinesAndStylusLimits) {
  // Parse gets no panel size here, so 240 by 320 applies. A resize line anywhere in the script,
  // even after the stylus line, widens the stylus limits, and then either coordinate may reach the
  // longer side: 799 passes, 800 does not.
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"resize 600 800\n", true},
      {"resize 2048 240\n", true},
      {"resize 239 320\n", false},
      {"resize 600 2049\n", false},
      {"resize 600\n", false},
      {"resize 600 800 1\n", false},
      {"stylus down 599 0\nresize 600 800\n", true},
      {"resize 600 800\nstylus down 799 799\n", true},  // the window may be turned
      {"resize 600 800\nstylus down 800 0\n", false},
      {"stylus down 2048 0\n", false},
      {"stylus down 240 0\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HeadlessScript script;
    HeadlessScript::Error error;
    EXPECT_EQ(HeadlessScript::Parse(c.text, &script, &error), c.ok) << error.message;
  }
  HeadlessScript script;
  HeadlessScript::Error error;
  // With the panel size passed in and no resize line, each axis keeps its own limit: x may reach
  // 599, and 600 fails although it is below the height.
  EXPECT_TRUE(HeadlessScript::Parse("stylus down 599 799\n", &script, &error, 600, 800));
  EXPECT_FALSE(HeadlessScript::Parse("stylus down 600 0\n", &script, &error, 600, 800));
}

}  // namespace
}  // namespace quillet

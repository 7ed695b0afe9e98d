/*
 * Runs the host application on a headless backend driven by short scripts, and checks the events,
 * screen state, pictures and exit status that follow. Script lines take effect as the test asks
 * for events or calls Delay, so a test can turn the screen or draw between two of them. Time moves
 * with the script's waits and not with a real clock. The display, sound and storage instances are
 * gone once the host is destroyed.
 */
#include "host/HostApplication.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/DisplayDriver.h"
#include "host/FrameBufferSurface.h"
#include "host/ScreenshotPng.h"
#include "tests/host/HostTestSupport.h"
#include "toolkit/runtime/BlockStore.h"
#include "toolkit/runtime/HostVolume.h"
#include "toolkit/runtime/VfsFolder.h"
#include "toolkit/sound/SoundSystem.h"

namespace quillet {
namespace {

// Needs a living host: the driver instance is null once the host is destroyed, and the surface is
// reached through it.
FrameBufferSurface* Screen() {
  return DisplayDriver::Instance()->Surface();
}

TEST(HostApplication, TurnsEveryScriptCommandIntoItsEvent) {
  HeadlessHost h(
      "key down 65\nkey up 65\nchar 200\n"
      "stylus down 5 6\nstylus move 7 8\nstylus up 9 10\n"
      "wait 30\nquit\n");
  ASSERT_TRUE(h.host->IsRunning());
  // A wait is cut into ticks of 10, so 30 gives three. The first number of a tick is the time
  // since the one before, the second the step.
  const std::vector<InputEvent> expected = {
      InputEvent::KeyDown(65),      InputEvent::KeyUp(65),        InputEvent::KeyChar(200),
      InputEvent::StylusDown(5, 6), InputEvent::StylusMove(7, 8), InputEvent::StylusUp(9, 10),
      InputEvent::Tick(10, 10),     InputEvent::Tick(10, 10),     InputEvent::Tick(10, 10),
      InputEvent::Quit(),
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const InputEvent e = h.host->WaitEvent();
    EXPECT_STREQ(InputEventKindName(e.kind), InputEventKindName(expected[i].kind));
    EXPECT_EQ(e, expected[i]);
  }
  EXPECT_EQ(h.host->TickCount(), 30u);
}

TEST(HostApplication, HeldKeyGivesOneKeyDownUntilReleased) {
  // The second and third key down find key 40 still held and give no event. The release clears
  // that, so the last one is reported again.
  HeadlessHost h("key down 40\nkey down 40\nkey down 40\nkey up 40\nkey down 40\nquit\n");
  EXPECT_EQ(h.NextInput(), InputEvent::KeyDown(40));
  EXPECT_EQ(h.NextInput(), InputEvent::KeyUp(40));
  EXPECT_EQ(h.NextInput(), InputEvent::KeyDown(40));
  EXPECT_EQ(h.NextInput(), InputEvent::Quit());
}

TEST(HostApplication, EndOfScriptKeepsAnsweringQuit) {
  HeadlessHost h("char 1\n");
  EXPECT_EQ(h.NextInput(), InputEvent::KeyChar(1));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(h.host->WaitEvent(), InputEvent::Quit());
}

TEST(HostApplication, StylusArrivesInLogicalCoordinatesInBothOrientations) {
  // Orientation 1 gives (319 - y, x), so (10, 20) arrives as (299, 10). The corner rows would show
  // an error of one: (239, 319) has to become exactly (0, 239).
  struct Case {
    int orientation, x, y, lx, ly;
  } cases[] = {
      {0, 10, 20, 10, 20}, {1, 10, 20, 299, 10},  {0, 239, 319, 239, 319},
      {1, 0, 0, 319, 0},   {1, 239, 319, 0, 239},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.orientation << " " << c.x << "," << c.y);
    HeadlessHost h("stylus down " + std::to_string(c.x) + " " + std::to_string(c.y) +
                   "\nstylus up " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n");
    Screen()->SetOrientation(c.orientation);
    EXPECT_EQ(h.NextInput(), InputEvent::StylusDown(c.lx, c.ly));
    EXPECT_EQ(h.NextInput(), InputEvent::StylusUp(c.lx, c.ly));
  }
}

TEST(HostApplication, TurnedScreenTurnsArrowKeys) {
  HeadlessHost h("key down 37\nkey up 37\nkey down 38\nkey down 39\nkey down 40\nkey down 65\n");
  Screen()->SetOrientation(1);
  // On the turned screen the codes 37 to 39 move up by one and 40 wraps to 37. Releases are
  // changed like presses, so the two still match; 65 passes unchanged.
  EXPECT_EQ(h.NextInput(), InputEvent::KeyDown(38));
  EXPECT_EQ(h.NextInput(), InputEvent::KeyUp(38));
  EXPECT_EQ(h.NextInput(), InputEvent::KeyDown(39));
  EXPECT_EQ(h.NextInput(), InputEvent::KeyDown(40));
  EXPECT_EQ(h.NextInput(), InputEvent::KeyDown(37));
  EXPECT_EQ(h.NextInput(), InputEvent::KeyDown(65));
}

TEST(HostApplication, TickCarriesTheTimeSpentInDelay) {
  HeadlessHost h("wait 10\nwait 100\n");
  EXPECT_EQ(h.host->WaitEvent(), InputEvent::Tick(10, 10));
  // The delay uses up 50 of the second wait without giving a tick. The next tick reports that time
  // plus its own step, 50 + 10 = 60, and the one after is back to 10.
  h.host->Delay(50);
  EXPECT_EQ(h.host->WaitEvent(), InputEvent::Tick(60, 10));
  EXPECT_EQ(h.host->WaitEvent(), InputEvent::Tick(10, 10));
}

TEST(HostApplication, DelayDropsInputButKeepsRepaints) {
  HeadlessHost h("char 65\nchar 66\nwait 200\nchar 67\nquit\n");
  // The delay has to pass both characters to reach the wait that supplies its 20 units of time, so
  // 65 and 66 are read and dropped. NextInput then passes over the ticks left in that wait.
  h.host->Delay(20);
  EXPECT_EQ(h.NextInput(), InputEvent::KeyChar(67));

  HeadlessHost g("wait 100\nchar 68\n");
  g.backend->InvalidateAll();
  g.host->Delay(30);
  EXPECT_EQ(g.host->WaitEvent(), InputEvent::Repaint(0, 0, 240, 320));
  EXPECT_EQ(g.NextInput(), InputEvent::KeyChar(68));
}

TEST(HostApplication, SwitchingAwaySuspendsAndComingBackRepaintsAll) {
  for (int orientation : {0, 1}) {
    SCOPED_TRACE(orientation);
    HeadlessHost h("wait 10\nwait 10\n");
    Screen()->SetOrientation(orientation);
    h.backend->Deactivate();
    EXPECT_EQ(h.host->WaitEvent(), InputEvent::Tick(10, 10));
    EXPECT_TRUE(Screen()->IsSuspended());
    EXPECT_TRUE(h.backend->Suspended());
    EXPECT_FALSE(h.backend->IsForeground());

    h.backend->Restore();
    // The whole-screen repaint comes before the second wait, and its size is logical: 320 by 240
    // when turned.
    const InputEvent e = h.host->WaitEvent();
    EXPECT_EQ(
        e, orientation ? InputEvent::Repaint(0, 0, 320, 240) : InputEvent::Repaint(0, 0, 240, 320));
    EXPECT_FALSE(Screen()->IsSuspended());
    EXPECT_FALSE(h.backend->Suspended());
  }
}

TEST(HostApplication, MinimizeSuspendsTheDisplay) {
  HeadlessHost h("quit\n");
  h.host->Minimize();
  EXPECT_TRUE(Screen()->IsSuspended());
  EXPECT_FALSE(h.backend->IsForeground());
}

TEST(HostApplication, NestedLocksOpenTheFrameBufferOnce) {
  HeadlessHost h("quit\n");
  FrameBufferSurface* s = Screen();
  s->Lock();
  s->Lock();
  EXPECT_EQ(h.backend->DrawCount(), 1);
  EXPECT_TRUE(h.backend->Drawing());
  EXPECT_NE(s->Pixels(), nullptr);
  s->Unlock();
  EXPECT_TRUE(h.backend->Drawing());
  EXPECT_NE(s->Pixels(), nullptr);
  s->Unlock();
  EXPECT_FALSE(h.backend->Drawing());
  EXPECT_EQ(s->Pixels(), nullptr);
  s->Unlock();  // unbalanced: ignored
  // The count stops at 0 instead of going negative, so the next Lock is again an outermost one and
  // opens the buffer a second time.
  EXPECT_EQ(s->LockNesting(), 0);
  s->Lock();
  EXPECT_EQ(h.backend->DrawCount(), 2);
  s->Unlock();
}

TEST(HostApplication, DrawingReachesFrameBufferAndScreenshot) {
  const Pixel565 red = PackPixel(255, 0, 0);
  for (int orientation : {0, 1}) {
    SCOPED_TRACE(orientation);
    HeadlessHost h("quit\n");
    FrameBufferSurface* s = Screen();
    s->SetOrientation(orientation);
    s->Lock();
    s->SetFillColor(Color(255, 0, 0));
    // The rectangle is position and size: x 2 to 5 and y 3 to 7, which makes 4 * 5 = 20 pixels.
    s->FillRect(Rect(2, 3, 4, 5));
    s->Unlock();

    // Panel position of logical (x, y), worked out independently of the surface.
    auto panel = [&](int x, int y) {
      // When turned, logical (2, 3) gives px 3 and py 320 - 1 - 2 = 317, so index 317 * 240 + 3 =
      // 76083. The panel keeps its rows of 240 in both orientations.
      const int px = orientation ? y : x;
      const int py = orientation ? 320 - 1 - x : y;
      return h.backend->Panel()[py * 240 + px];
    };
    EXPECT_EQ(panel(2, 3), red);
    EXPECT_EQ(panel(5, 7), red);
    EXPECT_EQ(panel(6, 3), 0);
    EXPECT_EQ(panel(2, 8), 0);
    int red_count = 0;
    for (Pixel565 p : h.backend->Panel()) red_count += p == red;
    EXPECT_EQ(red_count, 20);

    const std::string path = testing::TempDir() + "host_shot.png";
    ASSERT_TRUE(h.backend->WriteScreenshot(path));
    std::vector<std::uint16_t> shot;
    int w = 0, hgt = 0;
    ASSERT_TRUE(ReadScreenshotPng(path, &shot, &w, &hgt));
    // The picture is saved in the logical orientation, so its pixels are compared without turning
    // the coordinates.
    EXPECT_EQ(w, orientation ? 320 : 240);
    EXPECT_EQ(hgt, orientation ? 240 : 320);
    for (int y = 0; y < hgt; ++y) {
      for (int x = 0; x < w; ++x) {
        const bool inside = x >= 2 && x < 6 && y >= 3 && y < 8;
        ASSERT_EQ(shot[y * w + x], inside ? red : 0) << x << "," << y;
      }
    }
  }
}

TEST(HostApplication, ScriptScreenshotWritesThePictureAtThatPoint) {
  const std::string path = testing::TempDir() + "script_shot.png";
  // A file left by an earlier run could otherwise make the read below succeed.
  std::remove(path.c_str());
  HeadlessHost h("char 1\nscreenshot " + path + "\nchar 2\n");
  EXPECT_EQ(h.NextInput(), InputEvent::KeyChar(1));
  // The script has stopped after the first character, so the pixel is drawn before the next call
  // reaches the screenshot line.
  Screen()->Lock();
  Screen()->SetPenColor(Color(255, 255, 255));
  Screen()->PutPixel(0, 0);
  Screen()->Unlock();
  EXPECT_EQ(h.NextInput(), InputEvent::KeyChar(2));
  std::vector<std::uint16_t> shot;
  int w = 0, hgt = 0;
  ASSERT_TRUE(ReadScreenshotPng(path, &shot, &w, &hgt));
  EXPECT_EQ(shot[0], 0xFFFF);
  EXPECT_EQ(h.host->ExitStatus(), 0);

  HeadlessHost bad("screenshot /nonexistent/dir/x.png\nchar 3\n");
  // A failed screenshot doesn't stop the script; it shows in the exit status.
  EXPECT_EQ(bad.NextInput(), InputEvent::KeyChar(3));
  EXPECT_EQ(bad.host->ExitStatus(), 1);
}

TEST(HostApplication, SmallServices) {
  HeadlessHost h("wait 40\n");
  char text[24];
  h.host->DecimalText(-42, text);
  EXPECT_STREQ(text, "-42");
  // The smallest value has no positive counterpart in 32 bits, so negating it first would
  // overflow. Its 11 characters and terminator fit the buffer of 24.
  h.host->DecimalText(INT32_MIN, text);
  EXPECT_STREQ(text, "-2147483648");
  h.host->HexText(255, text);
  EXPECT_STREQ(text, "ff");
  h.host->HexText(-1, text);
  EXPECT_STREQ(text, "ffffffff");
  EXPECT_EQ(h.host->TicksPerSecond(), 1000u);
  EXPECT_EQ(h.host->HostFolder(1), nullptr);
  EXPECT_EQ(h.host->ProgramFolder(), "/tmp/quillet-home");
  h.host->KeepAwake();
  EXPECT_EQ(h.backend->KeepAwakeCalls(), 1);
  EXPECT_EQ(HostApplication::Instance(), h.host.get());
  h.host->SeedRandom(7);
  const int first = std::rand();
  h.host->SeedRandom(7);
  EXPECT_EQ(std::rand(), first);
}

TEST(HostApplication, HostFolderZeroIsTheProgramFolder) {
  const std::string home = testing::TempDir() + "host_home";
  std::filesystem::create_directories(home + "/skins");
  std::ofstream(home + "/skins/a.wad") << "x";
  HeadlessScript script;
  // The folder is passed with a trailing slash and has to be reported without it.
  HostApplication host("Quillet", std::make_unique<HeadlessBackend>(script), home + "/");
  EXPECT_EQ(host.ProgramFolder(), home);
  std::unique_ptr<HostVolume> volume(host.HostFolder(0));
  ASSERT_NE(volume, nullptr);
  EXPECT_NE(volume->Root()->FindFile("skins/a.wad"), nullptr);
  EXPECT_EQ(host.HostFolder(1), nullptr);
  EXPECT_EQ(host.HostFolder(-1), nullptr);
}

TEST(HostApplication, InstancePointerFollowsLifetime) {
  { HeadlessHost h("quit\n"); }
  EXPECT_EQ(HostApplication::Instance(), nullptr);
  EXPECT_EQ(DisplayDriver::Instance(), nullptr);
  EXPECT_EQ(ScreenSurface::Screen(), nullptr);
  EXPECT_EQ(SoundSystem::Instance(), nullptr);
  EXPECT_EQ(BlockStore::Current(), nullptr);
  EXPECT_EQ(GraphicsRegistry::Current(), nullptr);
}

}  // namespace
}  // namespace quillet

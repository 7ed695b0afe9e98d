// The desktop's loop on the SDL host for real (run by xvfb-test.sh): mouse
// input arrives as stylus calls with the tap timing, and the loop ends on
// "ShutDown".
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "host/HostApplication.h"
#include "host/sdl/SdlBackend.h"
#include "tests/toolkit/windows/WindowsTestSupport.h"
#include "toolkit/windows/EventSource.h"
#include "toolkit/windows/Timer.h"

namespace quillet::test {
namespace {

// The cast is valid only because the Timer below is given a Desktop pointer as its owner argument.
void ShutDownDesktop(void* owner, Timer&) {
  static_cast<Desktop*>(owner)->ShutDown();
}

TEST(SdlDesktop, MouseClickBecomesATapAndShutDownEndsTheLoop) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display could be started";
  SdlOptions options;
  options.scale = 2;
  options.single_instance = false;
  auto owned = std::make_unique<SdlBackend>(options);
  // The host takes ownership of the backend below, so this plain pointer is kept for the window ID
  // and must not be used after host is gone.
  SdlBackend* backend = owned.get();
  HostApplication host("Quillet", std::move(owned), "/tmp");
  ASSERT_TRUE(host.IsRunning());
  EventSourceOf<HostApplication> source(host);
  {
    // The inner block destroys the form and then the desktop while source and host still exist.
    // The log is declared before the form, so it also outlives the pad that writes to it.
    Desktop desktop(&source);
    Log log;
    LogForm form(FormKind::kMain, alClient);
    auto* pad = Make<LogWindow>(&form, 10, 10, 100, 100);
    pad->log = &log;
    form.Loaded();
    form.Open();

    for (Uint32 type : {Uint32{SDL_MOUSEBUTTONDOWN}, Uint32{SDL_MOUSEBUTTONUP}}) {
      SDL_Event e;
      SDL_zero(e);
      e.type = type;
      e.button.windowID = SDL_GetWindowID(backend->Window());
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = 60;  // logical (30, 40) at scale 2
      e.button.y = 80;
      SDL_PushEvent(&e);
    }
    // Run returns only after ShutDown, so the delay of 600 must leave room for the Tap to arrive
    // first.
    Timer* stop = new Timer(600, true, &ShutDownDesktop, &desktop);
    desktop.Run();
    stop->Destroy();
    EXPECT_TRUE(desktop.Quit());
    // Equality also rules out extra entries such as DoubleTap or StylusMove. The pad starts at 10,
    // 10, yet 30 40 is logged rather than 20 30, so positions are not relative to the pad.
    EXPECT_EQ(log, (Log{"StylusDown 30 40", "StylusUp 30 40", "Tap 30 40", "StylusCancel"}));
    form.Close();
  }
}

}  // namespace
}  // namespace quillet::test

// Starts the SDL host for real on an X server (run by xvfb-test.sh) and
// checks the window, the picture the X server shows, and input.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/DisplayDriver.h"
#include "host/FrameBufferSurface.h"
#include "host/HostApplication.h"
#include "host/sdl/SdlBackend.h"
#include "toolkit/runtime/HostVolume.h"
#include "toolkit/runtime/VfsFolder.h"
#include "toolkit/sound/SoundSystem.h"
#include "toolkit/sound/WaveSound.h"

namespace quillet {
namespace {

struct Rgb {
  int r, g, b;
};

// A capture of the X root window through xwd.
class Capture {
 public:
  bool Take(const std::string& path) {
    const std::string command = "xwd -root -silent -out '" + path + "'";
    if (std::system(command.c_str()) != 0) return false;
    std::ifstream in(path, std::ios::binary);
    data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (data_.size() < 100) return false;
    header_ = Field(0);
    width_ = Field(4);
    height_ = Field(5);
    lsb_first_ = Field(7) == 0;
    bpp_ = Field(11);
    bytes_per_line_ = Field(12);
    masks_[0] = Field(14);
    masks_[1] = Field(15);
    masks_[2] = Field(16);
    offset_ = header_ + Field(19) * 12;
    // Packed 24-bit pixels or 32-bit ones, rows padded to bytes_per_line.
    pixel_bytes_ = bpp_ / 8;
    return (pixel_bytes_ == 3 || pixel_bytes_ == 4) && bytes_per_line_ >= width_ * pixel_bytes_ &&
           offset_ + static_cast<std::size_t>(bytes_per_line_) * height_ <= data_.size();
  }

  Rgb At(int x, int y) const {
    const std::size_t at =
        offset_ + static_cast<std::size_t>(y) * bytes_per_line_ + x * pixel_bytes_;
    std::uint32_t v = 0;
    const int n = static_cast<int>(pixel_bytes_);
    for (int i = 0; i < n; ++i) {
      const std::uint32_t byte = static_cast<unsigned char>(data_[at + i]);
      v |= lsb_first_ ? byte << (8 * i) : byte << (8 * (n - 1 - i));
    }
    int c[3];
    for (int k = 0; k < 3; ++k) {
      std::uint32_t m = masks_[k];
      int shift = 0;
      while (m && !(m & 1)) {
        m >>= 1;
        ++shift;
      }
      c[k] = static_cast<int>((v >> shift) & m);
    }
    return {c[0], c[1], c[2]};
  }

  int width() const { return static_cast<int>(width_); }
  int height() const { return static_cast<int>(height_); }

 private:
  std::uint32_t Field(int index) const {
    const auto* p = reinterpret_cast<const unsigned char*>(data_.data()) + index * 4;
    return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
  }
  std::string data_;
  std::uint32_t header_ = 0, width_ = 0, height_ = 0, bpp_ = 0, bytes_per_line_ = 0;
  std::uint32_t pixel_bytes_ = 0;
  std::uint32_t masks_[3] = {};
  std::size_t offset_ = 0;
  bool lsb_first_ = true;
};

::testing::AssertionResult Looks(const Rgb& c, int r, int g, int b) {
  auto near = [](int have, int want) { return want ? have > 200 : have < 40; };
  if (near(c.r, r) && near(c.g, g) && near(c.b, b)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "colour (" << c.r << ", " << c.g << ", " << c.b
                                       << "), want (" << r << ", " << g << ", " << b << ")";
}

class SdlHost : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) {
      GTEST_SKIP() << "no X display could be started (xvfb-run missing or failing); "
                      "the SDL host is not tested here";
    }
    SdlOptions options;
    options.scale = 2;
    options.single_instance = false;
    auto owned = std::make_unique<SdlBackend>(options);
    backend_ = owned.get();
    host_ = std::make_unique<HostApplication>("Quillet", std::move(owned), "/tmp");
    ASSERT_TRUE(host_->IsRunning());
    // The window must be on the X server the captures are taken from.
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    screen_ = DisplayDriver::Instance()->Surface();
  }

  // Lets the window system catch up: handles events for about `ms`.
  void Pump(int ms) {
    const std::uint32_t end = host_->TickCount() + ms;
    while (static_cast<std::int32_t>(host_->TickCount() - end) < 0) host_->WaitEvent();
  }

  // The next event that is neither a tick nor a repaint.
  InputEvent NextInput() {
    for (int i = 0; i < 1000; ++i) {
      InputEvent e = host_->WaitEvent();
      if (e.kind != InputEventKind::kTick && e.kind != InputEventKind::kRepaint) return e;
    }
    ADD_FAILURE() << "no input event";
    return InputEvent::Quit();
  }

  void Fill(int x, int y, int w, int h, const Color& c) {
    screen_->SetFillColor(c);
    screen_->FillRect(Rect(x, y, w, h));
  }

  // Colour shown at logical (x, y): the window shows each logical pixel as a
  // scale x scale block.
  Rgb Shown(const Capture& capture, int x, int y) {
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(backend_->Window(), &wx, &wy);
    return capture.At(wx + x * 2 + 1, wy + y * 2 + 1);
  }

  void PushKey(Uint32 type, SDL_Keycode key, int repeat) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.key.windowID = SDL_GetWindowID(backend_->Window());
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = static_cast<Uint8>(repeat);
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }

  void PushButton(Uint32 type, int x, int y) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.button.windowID = SDL_GetWindowID(backend_->Window());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }

  std::string CapturePath() { return testing::TempDir() + "sdl_capture.xwd"; }

  // Draws with draw, shows it and takes the capture. The X server's own repaint of a
  // window that has just changed size comes and goes first; on a loaded machine it can
  // come after the frame, so the frame is drawn and shown again until the window holds
  // it at (x, y) (a few tries at most). False when the capture cannot be taken.
  template <typename Draw>
  bool ShowUntilHeld(Capture& capture, Draw draw, int x, int y, int r, int g, int b) {
    for (int attempt = 0; attempt < 10; ++attempt) {
      screen_->Lock();
      draw();
      screen_->Unlock();
      Pump(200);
      if (!capture.Take(CapturePath())) return false;
      if (Looks(Shown(capture, x, y), r, g, b)) break;
    }
    return true;
  }

  SdlBackend* backend_ = nullptr;
  std::unique_ptr<HostApplication> host_;
  FrameBufferSurface* screen_ = nullptr;
};

// With no display to reach, SDL would fall back to drawing off screen: the
// host refuses to start rather than run in a window nobody sees.
TEST(SdlHostWithoutDisplay, RefusesToStartOffScreen) {
  struct Env {
    const char* name;
    std::string old;
    bool had;
  } env[] = {{"DISPLAY", "", false}, {"WAYLAND_DISPLAY", "", false}, {"SDL_VIDEODRIVER", "", false}};
  for (Env& e : env) {
    if (const char* v = std::getenv(e.name)) {
      e.old = v;
      e.had = true;
    }
  }
  setenv("DISPLAY", ":4093", 1);  // no server there
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  {
    SdlOptions options;
    options.single_instance = false;
    HostApplication host("Quillet", std::make_unique<SdlBackend>(options), "/tmp");
    EXPECT_FALSE(host.IsRunning());
    EXPECT_EQ(host.ExitStatus(), 1);
  }
  for (const Env& e : env) {
    if (e.had) {
      setenv(e.name, e.old.c_str(), 1);
    } else {
      unsetenv(e.name);
    }
  }
}

TEST_F(SdlHost, WindowShowsWhatIsDrawnThroughTheScreenSurface) {
  int w = 0, h = 0;
  SDL_GetWindowSize(backend_->Window(), &w, &h);
  EXPECT_EQ(w, 480);
  EXPECT_EQ(h, 640);
  EXPECT_STREQ(SDL_GetWindowTitle(backend_->Window()), "Quillet");

  Pump(200);
  screen_->Lock();
  Fill(0, 0, 120, 320, Color(255, 0, 0));
  Fill(120, 0, 120, 320, Color(0, 0, 255));
  Fill(0, 0, 10, 10, Color(255, 255, 255));
  screen_->Unlock();
  Pump(200);

  Capture capture;
  ASSERT_TRUE(capture.Take(CapturePath()));
  EXPECT_TRUE(Looks(Shown(capture, 5, 5), 255, 255, 255));
  EXPECT_TRUE(Looks(Shown(capture, 12, 5), 255, 0, 0));
  EXPECT_TRUE(Looks(Shown(capture, 60, 300), 255, 0, 0));
  EXPECT_TRUE(Looks(Shown(capture, 200, 10), 0, 0, 255));
  EXPECT_TRUE(Looks(Shown(capture, 239, 319), 0, 0, 255));

  // A later paint of one small area leaves the rest of the picture alone.
  screen_->Lock();
  Fill(100, 100, 40, 40, Color(0, 255, 0));
  screen_->Unlock();
  Pump(200);
  ASSERT_TRUE(capture.Take(CapturePath()));
  EXPECT_TRUE(Looks(Shown(capture, 120, 120), 0, 255, 0));
  EXPECT_TRUE(Looks(Shown(capture, 60, 300), 255, 0, 0));
  EXPECT_TRUE(Looks(Shown(capture, 200, 10), 0, 0, 255));
  EXPECT_TRUE(Looks(Shown(capture, 5, 5), 255, 255, 255));
}

TEST_F(SdlHost, KeysAndMouseArriveAsInputEvents) {
  PushKey(SDL_KEYDOWN, SDLK_DOWN, 0);
  PushKey(SDL_KEYDOWN, SDLK_DOWN, 1);  // auto-repeat
  PushKey(SDL_KEYUP, SDLK_DOWN, 0);
  PushKey(SDL_KEYDOWN, SDLK_q, 0);
  PushKey(SDL_KEYDOWN, SDLK_RETURN, 0);
  PushButton(SDL_MOUSEBUTTONDOWN, 20, 40);
  PushButton(SDL_MOUSEBUTTONUP, 21, 41);
  EXPECT_EQ(NextInput(), InputEvent::KeyDown(40));
  EXPECT_EQ(NextInput(), InputEvent::KeyUp(40));
  EXPECT_EQ(NextInput(), InputEvent::KeyDown('Q'));
  EXPECT_EQ(NextInput(), InputEvent::KeyDown(13));
  EXPECT_EQ(NextInput(), InputEvent::KeyChar(13));
  EXPECT_EQ(NextInput(), InputEvent::StylusDown(10, 20));
  EXPECT_EQ(NextInput(), InputEvent::StylusUp(10, 20));

  SDL_Event text;
  SDL_zero(text);
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof(text.text.text), "a\xC3\xA9\xE2\x82\xAC");
  SDL_PushEvent(&text);
  EXPECT_EQ(NextInput(), InputEvent::KeyChar('a'));
  EXPECT_EQ(NextInput(), InputEvent::KeyChar(0xE9));
  EXPECT_EQ(NextInput(), InputEvent::KeyChar('?'));

  SDL_Event quit;
  SDL_zero(quit);
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_EQ(NextInput(), InputEvent::Quit());
}

TEST_F(SdlHost, TurnedScreenTurnsTheWindowAndShowsItUpright) {
  // In the corner, so that all of the turned window lies on the virtual screen.
  SDL_SetWindowPosition(backend_->Window(), 0, 0);
  Pump(100);
  screen_->SetOrientation(1);
  Pump(200);
  int w = 0, h = 0;
  SDL_GetWindowSize(backend_->Window(), &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(screen_->Width(), 320);
  EXPECT_EQ(screen_->Height(), 240);

  Capture capture;
  ASSERT_TRUE(ShowUntilHeld(
      capture,
      [&] {
        Fill(0, 0, 320, 240, Color(0, 0, 0));
        Fill(0, 0, 320, 20, Color(255, 0, 0));    // top band
        Fill(0, 220, 160, 20, Color(0, 0, 255));  // bottom-left band
        Fill(310, 230, 10, 10, Color(255, 255, 255));
      },
      2, 2, 255, 0, 0));
  EXPECT_TRUE(Looks(Shown(capture, 2, 2), 255, 0, 0));
  EXPECT_TRUE(Looks(Shown(capture, 317, 17), 255, 0, 0));
  EXPECT_TRUE(Looks(Shown(capture, 150, 100), 0, 0, 0));
  EXPECT_TRUE(Looks(Shown(capture, 2, 237), 0, 0, 255));
  EXPECT_TRUE(Looks(Shown(capture, 200, 237), 0, 0, 0));
  EXPECT_TRUE(Looks(Shown(capture, 315, 235), 255, 255, 255));

  PushButton(SDL_MOUSEBUTTONDOWN, 598, 20);
  EXPECT_EQ(NextInput(), InputEvent::StylusDown(299, 10));
  PushKey(SDL_KEYDOWN, SDLK_LEFT, 0);
  EXPECT_EQ(NextInput(), InputEvent::KeyDown(38));

  screen_->SetOrientation(0);
  Pump(100);
  SDL_GetWindowSize(backend_->Window(), &w, &h);
  EXPECT_EQ(w, 480);
  EXPECT_EQ(h, 640);
}

TEST_F(SdlHost, ResizedWindowGivesTheScreenItsSizeDividedByTheScale) {
  Pump(100);
  // The user drags the window to 801 x 601 pixels: the logical screen is 400 x 300 (whole
  // pixels), the frame buffer follows, and the window shows the new screen. The window is
  // moved to the corner first so that all of it lies on the virtual screen.
  SDL_SetWindowPosition(backend_->Window(), 0, 0);
  SDL_SetWindowSize(backend_->Window(), 801, 601);
  InputEvent repaint;
  for (int i = 0; i < 500 && screen_->Width() != 400; ++i) repaint = host_->WaitEvent();
  ASSERT_EQ(screen_->Width(), 400);
  EXPECT_EQ(screen_->Height(), 300);
  EXPECT_EQ(repaint, InputEvent::Repaint(0, 0, 400, 300));
  EXPECT_EQ(backend_->Properties().width, 400u);
  EXPECT_EQ(backend_->Properties().height, 300u);
  Pump(400);

  Capture capture;
  ASSERT_TRUE(ShowUntilHeld(
      capture,
      [&] {
        Fill(0, 0, 400, 300, Color(0, 0, 255));
        Fill(390, 290, 10, 10, Color(255, 255, 255));
      },
      5, 5, 0, 0, 255));
  EXPECT_TRUE(Looks(Shown(capture, 5, 5), 0, 0, 255));
  EXPECT_TRUE(Looks(Shown(capture, 395, 295), 255, 255, 255));
  EXPECT_TRUE(Looks(Shown(capture, 385, 295), 0, 0, 255));
  PushButton(SDL_MOUSEBUTTONDOWN, 790, 590);
  EXPECT_EQ(NextInput(), InputEvent::StylusDown(395, 295));

  // Turning keeps the new size, sides exchanged; the window turns with it.
  screen_->SetOrientation(1);
  Pump(200);
  EXPECT_EQ(screen_->Width(), 300);
  EXPECT_EQ(screen_->Height(), 400);
  int w = 0, h = 0;
  SDL_GetWindowSize(backend_->Window(), &w, &h);
  EXPECT_EQ(w, 600);
  EXPECT_EQ(h, 800);
  screen_->SetOrientation(0);
  Pump(100);
}

TEST_F(SdlHost, MinimisingSuspendsAndRestoringRepaintsEverything) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(backend_->Window());
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;
  SDL_PushEvent(&e);
  Pump(50);
  EXPECT_TRUE(screen_->IsSuspended());
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
  e.window.event = SDL_WINDOWEVENT_RESTORED;
  SDL_PushEvent(&e);
  InputEvent r;
  for (int i = 0; i < 100; ++i) {
    r = host_->WaitEvent();
    if (r.kind == InputEventKind::kRepaint) break;
  }
  EXPECT_EQ(r, InputEvent::Repaint(0, 0, 240, 320));
  EXPECT_FALSE(screen_->IsSuspended());
}

TEST_F(SdlHost, SoundPlaysThroughSdlAudioAndItsBuffersComeBack) {
  // 0.3 s of 16-bit mono at 22050 Hz: two 200 ms buffers.
  const std::string dir = testing::TempDir() + "sdl_sound";
  std::system(("mkdir -p '" + dir + "'").c_str());
  std::vector<char> wav(44 + 13230, 0);
  auto put = [&](std::size_t at, std::uint32_t x, int n) {
    for (int i = 0; i < n; ++i) wav[at + i] = static_cast<char>((x >> (8 * i)) & 0xFF);
  };
  put(22, 1, 2);
  put(24, 22050, 4);
  put(34, 16, 2);
  put(40, 13230, 4);
  std::ofstream(dir + "/beep.wav", std::ios::binary).write(wav.data(), wav.size());
  HostVolume volume(dir.c_str());
  auto* set = new SoundSet("S");
  set->Add(new WaveSound("Beep", volume.Root()->FindFile("beep.wav")));
  SoundSystem* system = SoundSystem::Instance();
  system->AddSet(set);
  system->Play(system->FindSound("Beep"), false);
  if (system->ActiveCount() == 0) GTEST_SKIP() << "SDL audio could not open an output here";
  EXPECT_EQ(system->Active(0)->Queued(), 2);
  const std::uint32_t end = host_->TickCount() + 3000;
  while (system->ActiveCount() > 0 && static_cast<std::int32_t>(host_->TickCount() - end) < 0) {
    host_->WaitEvent();
  }
  EXPECT_EQ(system->ActiveCount(), 0);
  EXPECT_EQ(system->FindSound("Beep")->LockCount(), 0);
}

}  // namespace
}  // namespace quillet

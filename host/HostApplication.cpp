/*
 * Connects the toolkit to the platform: opens a backend, builds the storage, sound and display
 * services, and turns backend messages into input events. WaitEvent feeds messages to
 * MessageToEvent until the single pending slot holds an event, then hands it out and empties the
 * slot. Resizes pass through a second slot, because they can be applied only while the screen is
 * unlocked. Delay takes messages as well, but lets only paints, sound notices and resizes through;
 * a repaint or size it leaves behind is picked up by the next WaitEvent.
 */
#include "host/HostApplication.h"

#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "host/DisplayDriver.h"
#include "host/FrameBufferSurface.h"
#include "toolkit/runtime/BlockStore.h"
#include "toolkit/runtime/HostVolume.h"
#include "toolkit/sound/SoundSystem.h"

namespace quillet {

namespace {
// Set by the constructor; the destructor clears it only if it still names the host being
// destroyed, so a newer host stays reachable.
HostApplication* gHost = nullptr;
}

std::string ExecutableFolder() {
  char path[4096];
  // readlink writes no terminating zero, so the string below is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n <= 0) return ".";
  std::string folder(path, static_cast<std::size_t>(n));
  const std::size_t slash = folder.rfind('/');
  if (slash == std::string::npos) return ".";
  // A program directly under the root keeps the slash: "/app" gives "/", while "/opt/app" gives
  // "/opt".
  folder.erase(slash == 0 ? 1 : slash);
  return folder;
}

HostApplication::HostApplication(const char* title, std::unique_ptr<HostBackend> backend,
                                 std::string program_folder)
    : title_(title), backend_(std::move(backend)), program_folder_(std::move(program_folder)) {
  gHost = this;
  if (program_folder_.empty()) program_folder_ = ExecutableFolder();
  while (program_folder_.size() > 1 && program_folder_.back() == '/') program_folder_.pop_back();
  // On this return the service pointers stay null and running_ stays false, which the destructor
  // and WaitEvent both cope with.
  if (!backend_ || !backend_->Open(title_)) return;

  // Starting point for the first tick event, whose elapsed time is measured from here.
  last_tick_ = backend_->TickCount();
  backend_->StartTimer(kTickPeriod);
  block_store_ = new BlockStore();
  sound_system_ = new SoundSystem(backend_->Sound());
  display_driver_ = new DisplayDriver(backend_->Display());
  // Without a 16-bit screen the program cannot show anything: it ends in
  // order instead of running blind.
  if (!display_driver_ || !display_driver_->Ok() || !block_store_ || !sound_system_) {
    display_failed_ = true;
    std::fprintf(stderr, "quillet: the display cannot be opened\n");
    return;
  }
  running_ = true;
}

HostApplication::~HostApplication() {
  // Deleted through the registry it also is.
  delete static_cast<GraphicsRegistry*>(display_driver_);
  delete sound_system_;
  delete block_store_;
  display_driver_ = nullptr;
  sound_system_ = nullptr;
  block_store_ = nullptr;
  // The backend goes last, since the sound system and display driver deleted above were built on
  // devices it owns.
  if (backend_) {
    backend_->StopTimer();
    backend_->Close();
  }
  if (gHost == this) gHost = nullptr;
}

HostApplication* HostApplication::Instance() {
  return gHost;
}

int HostApplication::ExitStatus() const {
  // A nonzero backend status wins over the display failure; a host without a backend reports 1.
  const int status = backend_ ? backend_->ExitStatus() : 1;
  if (status != 0) return status;
  return display_failed_ ? 1 : 0;
}

bool HostApplication::MessageToEvent(const HostMessage& m) {
  using Kind = HostMessage::Kind;
  FrameBufferSurface* screen = display_driver_ ? display_driver_->Surface() : nullptr;
  // Paints, sound notices and resizes come before the test for a pending event, so Delay can still
  // handle them while an earlier repaint waits.
  if (m.kind == Kind::kPaint) {
    if (backend_->IsForeground()) {
      if (m.width <= 0 || m.height <= 0) return true;
      Rect r(m.x, m.y, m.width, m.height);
      if (screen) r = screen->ScreenToLogical(r);
      pending_ = InputEvent::Repaint(r.origin.x, r.origin.y, r.size.width, r.size.height);
    }
  } else if (m.kind == Kind::kSoundDone) {
    if (sound_system_) sound_system_->BufferDone(m.sound_player, m.sound_buffer);
    return true;
  } else if (m.kind == Kind::kResize) {
    RequestScreenSize(m.width, m.height);
    return true;
  }
  // The slot holds one event, so a message that would make another is turned away and the waiting
  // one kept.
  if (pending_) return false;

  const bool turned = screen && screen->Orientation() == 1;
  switch (m.kind) {
    case Kind::kActivate:
      if (screen) screen->Resume();
      // The restored window gets its picture back through the paint message this asks for.
      backend_->InvalidateAll();
      return true;
    case Kind::kDeactivate:
      if (screen) screen->Suspend();
      backend_->Minimize();
      return true;
    case Kind::kClose:
      pending_ = InputEvent::Quit();
      return true;
    case Kind::kKeyDown:
      if (m.repeat) return false;
      pending_ = InputEvent::KeyDown(m.code, turned);
      return true;
    case Kind::kKeyUp:
      pending_ = InputEvent::KeyUp(m.code, turned);
      return true;
    case Kind::kChar:
      pending_ = InputEvent::KeyChar(m.code);
      return true;
    case Kind::kTimer: {
      const std::uint32_t t = TickCount();
      // Reports the time really elapsed beside the nominal period: with last_tick_ at 1000 and the
      // clock at 1035 the event carries 35. Unsigned subtraction stays right when the clock wraps.
      pending_ = InputEvent::Tick(t - last_tick_, kTickPeriod);
      last_tick_ = t;
      return true;
    }
    case Kind::kStylusDown:
    case Kind::kStylusMove:
    case Kind::kStylusUp: {
      Point p(static_cast<std::int16_t>(m.x), static_cast<std::int16_t>(m.y));
      if (screen) p = screen->ScreenToLogical(p);
      pending_ = m.kind == Kind::kStylusDown   ? InputEvent::StylusDown(p.x, p.y)
                 : m.kind == Kind::kStylusMove ? InputEvent::StylusMove(p.x, p.y)
                                               : InputEvent::StylusUp(p.x, p.y);
      return true;
    }
    default:
      return false;
  }
}

namespace {
Size ScreenSizeWithin(int width, int height) {
  // Clamping comes before the narrowing to 16 bits, so large values cannot wrap: 100 x 5000
  // becomes 240 x 2048.
  return Size(static_cast<std::int16_t>(std::clamp(width, kMinPanelSide, kMaxPanelSide)),
              static_cast<std::int16_t>(std::clamp(height, kMinPanelSide, kMaxPanelSide)));
}
}  // namespace

void HostApplication::RequestScreenSize(int width, int height) {
  // Only the newest request is kept; it replaces a size still waiting.
  pending_size_ = ScreenSizeWithin(width, height);
  ApplyPendingSize();
}

bool HostApplication::ApplyPendingSize() {
  FrameBufferSurface* screen = display_driver_ ? display_driver_->Surface() : nullptr;
  if (!pending_size_ || !screen) return false;
  // The size stays stored here, so a later call can try again once the screen is unlocked.
  if (screen->LockNesting() > 0) return false;
  const Size size = *pending_size_;
  // Emptied before the attempt, so a size that is already in force or refused by the surface is
  // dropped instead of being retried at each wait.
  pending_size_.reset();
  if (size == Size(static_cast<std::int16_t>(screen->Width()),
                   static_cast<std::int16_t>(screen->Height()))) {
    return false;
  }
  if (!screen->ResizeScreen(size)) return false;
  // The new frame buffer is black: every form is copied to it again.
  pending_ = InputEvent::Repaint(0, 0, screen->Width(), screen->Height());
  return true;
}

InputEvent HostApplication::WaitEvent() {
  // A repaint made while Delay ran is still owed to the desktop; it comes
  // first instead of being dropped. So is a resize that met a locked screen.
  if (!pending_) ApplyPendingSize();
  while (!pending_) {
    HostMessage m;
    // A host that failed to start answers with a quit event here, instead of blocking on a backend
    // that is not open.
    if (!backend_ || !running_) return InputEvent::Quit();
    backend_->NextMessage(&m, true);
    // The result is ignored because the loop tests the slot itself: a message handled without
    // making an event just leads to another round.
    MessageToEvent(m);
  }
  InputEvent e = *pending_;
  pending_.reset();
  return e;
}

void HostApplication::Minimize() {
  if (display_driver_ && display_driver_->Surface()) display_driver_->Surface()->Suspend();
  if (backend_) backend_->Minimize();
}

std::uint32_t HostApplication::TickCount() {
  return backend_ ? backend_->TickCount() : 0;
}

int HostApplication::BatteryPercent() {
  return backend_ ? backend_->BatteryPercent() : 255;
}

void HostApplication::KeepAwake() {
  if (backend_) backend_->KeepAwake();
}

void HostApplication::Delay(std::uint32_t ms) {
  if (!backend_) return;
  // The wait is rounded up to whole steps: 25 ms takes three steps, 30 ms in all, and 0 returns at
  // once.
  for (std::uint32_t waited = 0; waited < ms; waited += kTickPeriod) {
    backend_->Sleep(kTickPeriod);
    HostMessage m;
    if (!backend_->NextMessage(&m, false)) continue;
    if (m.kind == HostMessage::Kind::kPaint || m.kind == HostMessage::Kind::kSoundDone) {
      MessageToEvent(m);
    } else if (m.kind == HostMessage::Kind::kResize) {
      // Kept for the next WaitEvent: the forms are not re-laid out under the
      // handler that is waiting.
      pending_size_ = ScreenSizeWithin(m.width, m.height);
    }
  }
}

void HostApplication::DecimalText(std::int32_t value, char* buffer) {
  // The longest result, "-2147483648", needs 12 bytes with its terminator.
  std::snprintf(buffer, 24, "%" PRId32, value);
}

void HostApplication::HexText(std::int32_t value, char* buffer) {
  // The cast shows negative values as their 32-bit pattern: -1 becomes "ffffffff".
  std::snprintf(buffer, 16, "%" PRIx32, static_cast<std::uint32_t>(value));
}

void HostApplication::SeedRandom(std::uint32_t seed) {
  std::srand(seed);
}

void HostApplication::SeedRandomFromClock() {
  SeedRandom(TickCount());
}

HostVolume* HostApplication::HostFolder(int index) {
  if (index != 0) return nullptr;
  return new HostVolume(program_folder_.c_str());
}

}  // namespace quillet

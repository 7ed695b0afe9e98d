#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/HostBackend.h"
#include "toolkit/windows/InputEvent.h"

namespace quillet {

class BlockStore;
class DisplayDriver;
class HostVolume;
class SoundSystem;

// The one place where the toolkit meets the operating system: owns the
// window (through a backend), turns platform messages into InputEvents,
// keeps the 10 ms timer, and creates the process-wide BlockStore,
// SoundSystem and DisplayDriver. One per process (Instance()).
class HostApplication {
 public:
 public:
  static constexpr std::uint32_t kTickPeriod = 10;  // ms

  // Opens the window titled `title` (not copied; must outlive the host)
  // through `backend` and starts the services. Afterwards IsRunning() tells
  // whether the program may run; when it is false nothing was created and
  // ExitStatus() is what the process should return.
  HostApplication(const char* title, std::unique_ptr<HostBackend> backend,
                  std::string program_folder = {});
  // Deletes the display driver, the sound system and the block store, stops
  // the timer, closes the window and clears Instance().
  virtual ~HostApplication();
  HostApplication(const HostApplication&) = delete;
  HostApplication& operator=(const HostApplication&) = delete;

  // Suspends the display and minimises the window.
  virtual void Minimize();
  virtual void Reserved1() {}
  // Takes platform messages until one makes an event and returns it.
  virtual InputEvent WaitEvent();
  // Milliseconds of the system clock (virtual on the headless host).
  virtual std::uint32_t TickCount();
  // 1000.
  virtual std::uint32_t TicksPerSecond() { return 1000; }
  // Main battery charge in percent; 255 when unknown.
  virtual int BatteryPercent();
  // Keeps the display from blanking.
  virtual void KeepAwake();
  // Waits about `ms` milliseconds in 10 ms steps; after each step takes at
  // most one message and handles it only if it is a paint or sound notice,
  // dropping any other (input during the wait is lost).
  virtual void Delay(std::uint32_t ms);
  // Writes `value` in base 10 into `buffer` (at least 24 bytes).
  virtual void DecimalText(std::int32_t value, char* buffer);
  // Writes `value` in base 16, lower case, into `buffer` (at least 16 bytes).
  virtual void HexText(std::int32_t value, char* buffer);
  // Seeds the C run-time random generator.
  virtual void SeedRandom(std::uint32_t seed);
  // Seeds it with TickCount().
  virtual void SeedRandomFromClock();
  virtual void Reserved2() {}
  // Index 0: a new volume over the program folder, read at once (the caller
  // owns it); null for any other index or when memory failed.
  virtual HostVolume* HostFolder(int index);
  virtual void Reserved3() {}

  // The host while it lives, else null.
  static HostApplication* Instance();

  // True while the window exists (the program may run).
  bool IsRunning() const { return running_; }
  // What the process should return: the backend's status (0, 1, or 2 after a
  // bad script), or 1 when the display could not be opened.
  int ExitStatus() const;
  // The program folder ('/'-separated, no trailing '/').
  const std::string& ProgramFolder() const { return program_folder_; }
  HostBackend* Backend() const { return backend_.get(); }
  // Turns one platform message into the pending event or handles it (the
  // window procedure). True when the message was handled.
  bool MessageToEvent(const HostMessage& message);
  // A new logical size for the screen (pixels as seen, turned or not), as a
  // resized window asks: applied at once unless the screen is being painted,
  // else before the next event is taken. The screen listener (the desktop)
  // re-lays out and a repaint of the whole screen follows. Sizes outside
  // kMinPanelSide .. kMaxPanelSide are clamped into it.
  void RequestScreenSize(int width, int height);

 private:
  // Applies pending_size_ when the screen is free; true when it was applied.
  bool ApplyPendingSize();

  const char* title_;
  std::unique_ptr<HostBackend> backend_;
  std::string program_folder_;
  bool running_ = false;
  bool display_failed_ = false;
  std::uint32_t last_tick_ = 0;
  std::optional<InputEvent> pending_;
  std::optional<Size> pending_size_;  // a resize waiting for the screen to be unlocked
  BlockStore* block_store_ = nullptr;
  SoundSystem* sound_system_ = nullptr;
  DisplayDriver* display_driver_ = nullptr;
};

// The folder holding the running program file, from /proc/self/exe; "." when
// it cannot be found.
std::string ExecutableFolder();

}  // namespace quillet

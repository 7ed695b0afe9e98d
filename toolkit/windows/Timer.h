// Periodic callbacks advanced by the desktop's tick.
#pragma once

#include <cstdint>

#include "toolkit/runtime/HeapObject.h"

namespace quillet {

class Timer;

// Called when a timer expires; owner is whatever the creator passed.
using TimerCallback = void (*)(void* owner, Timer& timer);

// Registers itself in the desktop's timer list while it lives (when a desktop
// exists). Reference counted: the desktop retains every timer for the length
// of its tick, so a callback may Destroy its own timer safely.
class Timer : public HeapObject {
 public:
  static constexpr uint8_t kCatchUpLimit = 5;

  // period in milliseconds; reference count 1.
  Timer(uint32_t period_ms, bool running, TimerCallback callback, void* owner);
  // Leaves the desktop's timer list. Owners call Release or Destroy instead,
  // so that a timer in the middle of its tick stays valid.
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Running, remaining := period.
  void Start();
  void Stop() { running_ = false; }
  // remaining := period.
  void Restart() { remaining_ = period_; }
  // period and remaining := ms.
  void SetPeriod(uint32_t ms);
  void Pause(bool paused) { paused_ = paused; }
  void Retain() { ++reference_count_; }
  // Destroys the timer at count 0.
  void Release();
  // Stop, then Release.
  void Destroy();
  // Lets elapsed ms pass (at most nominal x catch-up limit when the limit is
  // not 0) and calls the callback for every period that ran out.
  void Advance(uint32_t elapsed, uint32_t nominal);

  uint16_t ReferenceCount() const { return reference_count_; }
  uint8_t CatchUpLimit() const { return catch_up_limit_; }
  void SetCatchUpLimit(uint8_t limit) { catch_up_limit_ = limit; }
  uint32_t Period() const { return period_; }
  uint32_t Remaining() const { return remaining_; }
  bool IsRunning() const { return running_; }
  bool IsPaused() const { return paused_; }
  void* Owner() const { return owner_; }

 private:
  uint16_t reference_count_ = 1;
  uint8_t catch_up_limit_ = kCatchUpLimit;
  uint32_t period_;
  uint32_t remaining_;
  bool running_;
  bool paused_ = false;
  void* owner_;
  TimerCallback callback_;
};

}  // namespace quillet

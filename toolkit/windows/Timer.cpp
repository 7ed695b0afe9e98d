/*
 * Counts elapsed milliseconds down and calls back when a period runs out. A timer joins the
 * current desktop's list on construction and leaves it on destruction; its count starts at one for
 * the creator, and Release deletes it at zero.
 */
#include "toolkit/windows/Timer.h"

#include "toolkit/windows/Desktop.h"

namespace quillet {

Timer::Timer(uint32_t period_ms, bool running, TimerCallback callback, void* owner)
    : period_(period_ms),
      remaining_(period_ms),
      running_(running),
      owner_(owner),
      callback_(callback) {
  if (Desktop* desktop = Desktop::Current()) desktop->AddTimer(this);
}

Timer::~Timer() {
  if (Desktop* desktop = Desktop::Current()) desktop->RemoveTimer(this);
}

void Timer::Start() {
  running_ = true;
  remaining_ = period_;
}

void Timer::SetPeriod(uint32_t ms) {
  period_ = ms;
  remaining_ = ms;
}

void Timer::Release() {
  if (reference_count_ > 0 && --reference_count_ == 0) delete this;
}

void Timer::Destroy() {
  Stop();
  Release();
}

void Timer::Advance(uint32_t elapsed, uint32_t nominal) {
  uint32_t d = elapsed;
  if (catch_up_limit_ != 0) {
    // 64 bits keep the product from wrapping.
    const uint64_t cap = uint64_t{nominal} * catch_up_limit_;
    if (d > cap) d = static_cast<uint32_t>(cap);
  }
  // The callback may destroy this timer; it stays valid until the end.
  Retain();
  // With period 100, remaining 30 and d 250, the callback runs three times (d goes 220, 120, 20)
  // and remaining ends at 80.
  if (d >= remaining_) {
    while (running_ && !paused_) {
      const uint32_t e = remaining_;
      if (callback_) callback_(owner_, *this);
      remaining_ = period_;
      d -= e;
      // A period of 0 would fire for ever.
      if (d < period_ || period_ == 0) break;
    }
  }
  remaining_ = remaining_ > d ? remaining_ - d : 0;
  Release();
}

}  // namespace quillet

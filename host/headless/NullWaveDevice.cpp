/*
 * Keeps sound in step with a clock it reads but never advances, by working out when each queued
 * buffer would have finished. Outputs add themselves to the device's list, and NextDue and TakeDue
 * search that list for the earliest finish. TakeDue hands over one buffer a call, so it has to be
 * repeated until it returns false to collect everything due.
 */
#include "host/headless/NullWaveDevice.h"

#include <algorithm>
#include <new>

#include "host/HostApplication.h"

namespace quillet {

class NullWaveDevice::Output : public WaveOutput {
 public:
  Output(NullWaveDevice* device, const WaveFormat& format, std::uint32_t serial)
      : device_(device), format_(format), serial_(serial) {
    device_->outputs_.push_back(this);
  }
  ~Output() override {
    // Touches the device's list, so the device must outlive its outputs.
    auto& list = device_->outputs_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }

  bool Queue(WaveBuffer* buffer) override {
    const std::uint32_t now = *device_->clock_;
    // A buffer starts when the one before it ends, or now if that has passed. At 22050 bytes a
    // second, 1000 bytes queued at time 500 take 46 ms (45.35 rounded up) and are due at 546; the
    // same again is due at 592.
    const std::uint32_t start = queue_.empty() ? now : std::max(now, queue_.back().due);
    // Round up so that a buffer never comes back before its last byte played.
    const std::uint64_t ms =
        (static_cast<std::uint64_t>(buffer->length) * 1000 + format_.bytes_per_second - 1) /
        format_.bytes_per_second;
    queue_.push_back({buffer, start + static_cast<std::uint32_t>(ms)});
    return true;
  }

  void Reset() override {
    const std::uint32_t now = *device_->clock_;
    // Entries stay queued, so TakeDue still returns each one to its player, in order.
    for (Entry& e : queue_) e.due = now;
  }

  struct Entry {
    WaveBuffer* buffer;
    std::uint32_t due;
  };
  std::deque<Entry> queue_;
  std::uint32_t serial() const { return serial_; }

 private:
  NullWaveDevice* device_;
  WaveFormat format_;
  std::uint32_t serial_;
};

NullWaveDevice::NullWaveDevice(const std::uint32_t* clock) : clock_(clock) {}

NullWaveDevice::~NullWaveDevice() = default;

WaveOutput* NullWaveDevice::Open(const WaveFormat& format, std::uint32_t player_serial) {
  // Queue divides by bytes_per_second, so zero must be refused here.
  if (format.channels == 0 || format.bytes_per_second == 0 ||
      (format.bits != 8 && format.bits != 16)) {
    return nullptr;
  }
  return new (std::nothrow) Output(this, format, player_serial);
}

void NullWaveDevice::Idle(std::uint32_t ms) {
  if (HostApplication* host = HostApplication::Instance()) host->Delay(ms);
}

bool NullWaveDevice::NextDue(std::uint32_t* due) const {
  bool any = false;
  for (const Output* o : outputs_) {
    if (o->queue_.empty()) continue;
    const std::uint32_t d = o->queue_.front().due;
    if (!any || d < *due) *due = d;
    any = true;
  }
  return any;
}

bool NullWaveDevice::TakeDue(std::uint32_t* player_serial, void** buffer) {
  const std::uint32_t now = *clock_;
  Output* best = nullptr;
  for (Output* o : outputs_) {
    if (o->queue_.empty() || o->queue_.front().due > now) continue;
    // On a tie the output opened first wins.
    if (!best || o->queue_.front().due < best->queue_.front().due) best = o;
  }
  if (!best) return false;
  *player_serial = best->serial();
  *buffer = best->queue_.front().buffer;
  best->queue_.pop_front();
  return true;
}

}  // namespace quillet

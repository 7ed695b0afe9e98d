#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "toolkit/sound/WaveDevice.h"

namespace quillet {

// A wave device that plays nothing: every queued buffer comes back after
// the time its bytes would take to play, measured on the headless host's
// virtual clock. Outputs play their buffers one after another.
class NullWaveDevice : public WaveDevice {
 public:
  // `clock` is read for the current virtual time in ms; not owned.
  explicit NullWaveDevice(const std::uint32_t* clock);
  ~NullWaveDevice() override;

  WaveOutput* Open(const WaveFormat& format, std::uint32_t player_serial) override;
  void Idle(std::uint32_t ms) override;

  // Virtual time in ms at which the next buffer comes back; false if none
  // is queued.
  bool NextDue(std::uint32_t* due) const;
  // Takes a buffer that is due at the current time: its player and buffer.
  bool TakeDue(std::uint32_t* player_serial, void** buffer);
  // Number of channels currently open (for tests).
  int OpenOutputs() const { return static_cast<int>(outputs_.size()); }

 private:
  class Output;
  friend class Output;

  const std::uint32_t* clock_;
  std::vector<Output*> outputs_;  // not owned: each output belongs to its player
};

}  // namespace quillet

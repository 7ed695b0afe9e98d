#pragma once

#include <SDL.h>

#include <cstdint>

#include "toolkit/sound/WaveDevice.h"

namespace quillet {

// Wave output through SDL audio: each output is one SDL audio device fed by
// SDL's audio thread from the queued buffers. A buffer that has played comes
// back as an SDL user event of `done_event` (code: player serial, data1: the
// buffer), which the SDL backend turns into a sound notice on the main thread.
class SdlWaveDevice : public WaveDevice {
 public:
  // `available`: the SDL audio subsystem started; otherwise every Open fails.
  SdlWaveDevice(std::uint32_t done_event, bool available);
  ~SdlWaveDevice() override;

  WaveOutput* Open(const WaveFormat& format, std::uint32_t player_serial) override;
  void Idle(std::uint32_t ms) override;

 private:
  std::uint32_t done_event_;
  bool available_;
};

}  // namespace quillet

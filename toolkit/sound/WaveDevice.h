#pragma once

#include <cstdint>

namespace quillet {

// PCM format of one output channel.
struct WaveFormat {
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;              // samples per second per channel
  std::uint16_t bits = 0;              // bits per sample: 8 (unsigned) or 16 (signed)
  std::uint16_t block_align = 0;       // bytes per sample frame: channels * bits / 8
  std::uint32_t bytes_per_second = 0;  // rate * block_align
};

// One buffer handed to a wave output (the platform's wave header): the
// player owns it and its data; the device only borrows it while queued.
struct WaveBuffer {
  std::uint8_t* data = nullptr;  // data area, capacity bytes
  std::uint32_t capacity = 0;    // bytes
  std::uint32_t length = 0;      // bytes to play
  bool prepared = false;         // prepared with the device
};

// One open output channel. Owned by its player; destroying it closes the
// channel and forgets every queued buffer without a notice.
class WaveOutput {
 public:
  virtual ~WaveOutput() = default;
  // Plays `buffer`'s length bytes after those queued before; when they have
  // played, a buffer-done notice for (this output's player, buffer) reaches
  // SoundSystem::BufferDone on the main thread. False: not queued, no notice.
  virtual bool Queue(WaveBuffer* buffer) = 0;
  // Stops playing; every queued buffer comes back through a done notice.
  virtual void Reset() = 0;
};

// The platform's wave output, implemented by the host. Not owned by the
// sound system.
class WaveDevice {
 public:
  virtual ~WaveDevice() = default;
  // Opens a channel for `format` whose notices carry `player_serial`; null
  // when the platform cannot play this format (the caller owns the result).
  virtual WaveOutput* Open(const WaveFormat& format, std::uint32_t player_serial) = 0;
  // Lets about `ms` milliseconds pass while the host keeps handling paint and
  // sound notices (the host application's Delay).
  virtual void Idle(std::uint32_t ms) = 0;
};

}  // namespace quillet

#pragma once

#include <cstdint>

#include "toolkit/sound/SoundSource.h"

namespace quillet {

class MemoryBlock;

// Plays the samples of a canonical PCM WAV held in a memory block: channels
// at byte 22, rate at 24, bits at 34, data length at 40, samples from 44.
// The length never reaches past the bytes the block holds, whatever the
// header claims.
class WaveSource : public SoundSource {
 public:
  static constexpr std::uint32_t kHeaderSize = 44;

  // True when `bytes` (size of them) hold a header this source can play.
  static bool HeaderUsable(const std::uint8_t* bytes, std::uint32_t size);

  // `data` (not owned) must pass HeaderUsable and outlive the source.
  WaveSource(SoundResource* sound, MemoryBlock* data);

  void Rewind() override { position_ = 0; }
  bool AtEnd() override { return position_ >= length_; }
  std::uint32_t Read(std::uint8_t* buffer, std::uint32_t n) override;

 private:
  const std::uint8_t* samples_;
};

}  // namespace quillet

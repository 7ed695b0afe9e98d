#pragma once

#include <cstdint>

#include "toolkit/runtime/HeapObject.h"

namespace quillet {

class SoundResource;

// One playback of a sound: PCM bytes read in order. Holds one lock of its
// sound, released when the source is deleted.
class SoundSource : public HeapObject {
 public:
  // `sound` is not owned; the source takes over one lock of it.
  explicit SoundSource(SoundResource* sound);
  // Unlocks the sound once.
  virtual ~SoundSource();
  SoundSource(const SoundSource&) = delete;
  SoundSource& operator=(const SoundSource&) = delete;

  // Back to the first sample.
  virtual void Rewind() = 0;
  // True when no byte is left.
  virtual bool AtEnd() = 0;
  // Copies up to n bytes of samples into buffer (the caller's, n bytes);
  // returns the bytes delivered, 0 at the end.
  virtual std::uint32_t Read(std::uint8_t* buffer, std::uint32_t n) = 0;

  SoundResource* Sound() const { return sound_; }
  std::uint32_t Length() const { return length_; }  // bytes
  std::uint32_t Rate() const { return rate_; }      // samples per second
  std::uint8_t Channels() const { return channels_; }
  std::uint8_t Bits() const { return bits_; }           // 8 or 16
  std::uint32_t Position() const { return position_; }  // bytes

 protected:
  SoundResource* sound_;
  std::uint32_t length_ = 0;
  std::uint32_t rate_ = 0;
  std::uint8_t channels_ = 0;
  std::uint8_t bits_ = 0;
  std::uint32_t position_ = 0;
};

}  // namespace quillet

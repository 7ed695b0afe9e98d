/*
 * Reads PCM samples straight from a sound's loaded block, after a fixed-size header. HeaderUsable
 * must have accepted the block before a source is constructed on it; Read then copies from
 * position_ up to length_.
 */
#include "toolkit/sound/WaveSource.h"

#include <algorithm>
#include <cstring>

#include "toolkit/runtime/MemoryBlock.h"

namespace quillet {

namespace {

std::uint16_t Le16(const std::uint8_t* p) {
  // Built byte by byte, so the host's byte order does not matter: 0x44, 0xAC gives 0xAC44, or
  // 44100.
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

bool WaveSource::HeaderUsable(const std::uint8_t* bytes, std::uint32_t size) {
  // The size test comes first because the fields below are read at fixed offsets.
  if (!bytes || size < kHeaderSize) return false;
  const std::uint16_t channels = Le16(bytes + 22);
  const std::uint32_t rate = Le32(bytes + 24);
  const std::uint16_t bits = Le16(bytes + 34);
  return channels >= 1 && channels <= 8 && rate >= 1 && rate <= 192000 && (bits == 8 || bits == 16);
}

WaveSource::WaveSource(SoundResource* sound, MemoryBlock* data)
    : SoundSource(sound), samples_(data->Data() + kHeaderSize) {
  const std::uint8_t* header = data->Data();
  channels_ = static_cast<std::uint8_t>(Le16(header + 22));
  rate_ = Le32(header + 24);
  bits_ = static_cast<std::uint8_t>(Le16(header + 34));
  // A header whose data length disagrees with the file (truncated download,
  // streaming writer's placeholder) plays what the file holds, never more.
  length_ = std::min(Le32(header + 40), data->Size() - kHeaderSize);
}

std::uint32_t WaveSource::Read(std::uint8_t* buffer, std::uint32_t n) {
  // Also keeps the subtraction below from wrapping. With length 1000 and position 900, a request
  // for 400 bytes delivers 100.
  if (position_ >= length_) return 0;
  const std::uint32_t count = std::min(n, length_ - position_);
  std::memcpy(buffer, samples_ + position_, count);
  position_ += count;
  return count;
}

}  // namespace quillet

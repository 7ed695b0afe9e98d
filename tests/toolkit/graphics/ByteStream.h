// A growable in-memory stream for round-trip tests of stream forms.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "toolkit/runtime/Stream.h"

namespace quillet::testing {

// Reads, writes and seeks share the single position pos_, so data just written must be rewound
// before it can be read back.
class ByteStream : public Stream {
 public:
  ByteStream() = default;
  explicit ByteStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  bool Seek(int32_t offset, int origin) override {
    int64_t base = origin == SeekFromStart ? 0 : origin == SeekFromCurrent ? pos_ : bytes_.size();
    int64_t target = base + offset;
    // Only positions before the start are refused. Past the end, a read returns 0 and a write
    // fills the gap with zeros.
    if (target < 0) return false;
    pos_ = static_cast<uint32_t>(target);
    return true;
  }
  uint32_t Length() override { return static_cast<uint32_t>(bytes_.size()); }
  uint32_t Tell() override { return pos_; }
  uint32_t ReadBytes(void* buffer, uint32_t n) override {
    // Must come before the subtraction below, which would wrap around for a position past the end.
    if (pos_ >= bytes_.size()) return 0;
    uint32_t count = std::min<uint32_t>(n, static_cast<uint32_t>(bytes_.size()) - pos_);
    std::memcpy(buffer, bytes_.data() + pos_, count);
    pos_ += count;
    return count;
  }
  uint32_t WriteBytes(const void* buffer, uint32_t n) override {
    // Overwrites within the existing bytes and grows only as needed: 5 bytes with pos_ 3 and n 4
    // become 7.
    if (bytes_.size() < pos_ + n) bytes_.resize(pos_ + n);
    std::memcpy(bytes_.data() + pos_, buffer, n);
    pos_ += n;
    return n;
  }

  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  uint32_t pos_ = 0;
};

}  // namespace quillet::testing

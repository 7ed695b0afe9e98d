// Test doubles for the runtime tests: a heap that fails on demand and a
// growable in-memory stream.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/runtime/Heap.h"
#include "toolkit/runtime/Stream.h"

namespace quillet::testing {

// A heap whose raw allocations fail while `failing` is set, or after
// `failAfter` more successful allocations when that is not negative.
class FailingHeap : public Heap {
 public:
  explicit FailingHeap(bool tracking = false) : Heap(tracking) {}

  bool failing = false;
  int failAfter = -1;
  int rawAllocations = 0;

 protected:
  void* RawAllocate(size_t size) override {
    if (ShouldFail()) return nullptr;
    ++rawAllocations;
    return Heap::RawAllocate(size);
  }
  void* RawReallocate(void* block, size_t size) override {
    if (ShouldFail()) return nullptr;
    return Heap::RawReallocate(block, size);
  }

 private:
  bool ShouldFail() {
    if (failing) return true;
    if (failAfter == 0) return true;
    if (failAfter > 0) --failAfter;
    return false;
  }
};

// Read/write stream over a byte vector; Seek anywhere in [0, size].
class MemoryStream : public Stream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<uint8_t> bytes) : bytes(std::move(bytes)) {}
  explicit MemoryStream(const std::string& text) : bytes(text.begin(), text.end()) {}

  std::vector<uint8_t> bytes;
  uint32_t position = 0;

  bool Seek(int32_t offset, int origin) override {
    int64_t base = origin == SeekFromStart     ? 0
                   : origin == SeekFromCurrent ? position
                                               : bytes.size();
    int64_t target = base + offset;
    if (target < 0 || target > static_cast<int64_t>(bytes.size())) return false;
    position = static_cast<uint32_t>(target);
    return true;
  }
  uint32_t Length() override { return static_cast<uint32_t>(bytes.size()); }
  uint32_t Tell() override { return position; }
  uint32_t ReadBytes(void* buffer, uint32_t n) override {
    uint32_t available =
        position < bytes.size() ? static_cast<uint32_t>(bytes.size()) - position : 0;
    if (n > available) n = available;
    if (n) std::memcpy(buffer, bytes.data() + position, n);
    position += n;
    return n;
  }
  uint32_t WriteBytes(const void* buffer, uint32_t n) override {
    if (position + n > bytes.size()) bytes.resize(position + n);
    if (n) std::memcpy(bytes.data() + position, buffer, n);
    position += n;
    return n;
  }
};

}  // namespace quillet::testing

// Read-only stream over a memory block.
#pragma once

#include <cstdint>

#include "toolkit/runtime/Stream.h"

namespace quillet {

class MemoryBlock;

// Reads the bytes of a MemoryBlock; writing is not supported (returns 0).
// The block is not owned and must outlive the stream.
class BlockStream : public Stream {
 public:
  // Position 0 over block (null: an empty stream).
  explicit BlockStream(MemoryBlock* block);

  // Sets the position (start: o; current: position + o; end: size + o).
  // Positions before 0 or past 4 GiB are refused (false, position kept);
  // positions past the end are allowed and read nothing.
  bool Seek(int32_t offset, int origin = SeekFromStart) override;
  // The block's size in bytes.
  uint32_t Length() override;
  uint32_t Tell() override;
  // min(n, size - position) bytes, 0 at or past the end.
  uint32_t ReadBytes(void* buffer, uint32_t n) override;
  // Writes nothing, returns 0.
  uint32_t WriteBytes(const void* buffer, uint32_t n) override;

 private:
  MemoryBlock* block_;
  uint32_t position_ = 0;
};

}  // namespace quillet

/*
 * Serves reads from a locked memory block at a position that moves on by the bytes copied. The
 * length is asked of the block on each call, and a null block counts as length 0, which ends a
 * read before the block is touched.
 */
#include "toolkit/runtime/BlockStream.h"

#include <cstring>
#include <limits>

#include "toolkit/runtime/MemoryBlock.h"

namespace quillet {

BlockStream::BlockStream(MemoryBlock* block) : block_(block) {}

bool BlockStream::Seek(int32_t offset, int origin) {
  int64_t base;
  switch (origin) {
    case SeekFromStart:
      base = 0;
      break;
    case SeekFromCurrent:
      base = position_;
      break;
    case SeekFromEnd:
      base = Length();
      break;
    default:
      return false;
  }
  // Summed in 64 bits, so the range test sees the true target: position 5 with offset -8 gives -3
  // and is refused instead of wrapping.
  int64_t target = base + offset;
  // A position before the block would make the next read copy foreign memory.
  if (target < 0 || target > std::numeric_limits<uint32_t>::max()) return false;
  position_ = static_cast<uint32_t>(target);
  return true;
}

uint32_t BlockStream::Length() {
  return block_ ? block_->Size() : 0;
}

uint32_t BlockStream::Tell() {
  return position_;
}

uint32_t BlockStream::ReadBytes(void* buffer, uint32_t n) {
  uint32_t size = Length();
  if (position_ >= size || n == 0 || !buffer) return 0;
  // Cannot wrap, since position_ < size was tested above: size 10, position 8, n 5 copies 2.
  if (n > size - position_) n = size - position_;
  const uint8_t* data = static_cast<const uint8_t*>(block_->LockData());
  std::memcpy(buffer, data + position_, n);
  block_->UnlockData();
  position_ += n;
  return n;
}

uint32_t BlockStream::WriteBytes(const void*, uint32_t) {
  return 0;
}

}  // namespace quillet

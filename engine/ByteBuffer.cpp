/*
 * Gives out byte blocks from the heap or by moving an offset through a fixed arena, with owned_
 * recording whether the buffer must free its block. Allocation and move assignment call Reset
 * before taking a new block.
 */
#include "engine/ByteBuffer.h"

#include <cstdlib>
#include <utility>

namespace quillet {

uint8_t* BufferArena::Take(size_t size) {
  // Rounds up to a multiple of 64: with used_ at 100 the block starts at 128.
  const size_t start = (used_ + 63) & ~size_t{63};
  // Testing start first keeps the subtraction from wrapping below zero.
  if (size == 0 || start > capacity_ || size > capacity_ - start) return nullptr;
  used_ = start + size;
  return base_ + start;
}

bool BufferArena::Holds(const uint8_t* data, size_t size, size_t& offset) const {
  const uintptr_t at = reinterpret_cast<uintptr_t>(data);
  const uintptr_t base = reinterpret_cast<uintptr_t>(base_);
  if (data == nullptr || at < base || at - base > capacity_ || size > capacity_ - (at - base)) {
    return false;
  }
  offset = at - base;
  return true;
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      owned_(std::exchange(other.owned_, true)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  if (this != &other) {
    Reset();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    owned_ = std::exchange(other.owned_, true);
  }
  return *this;
}

bool ByteBuffer::Allocate(size_t size, BufferArena* arena) {
  if (arena != nullptr) {
    Reset();
    if (uint8_t* p = arena->Take(size)) {
      data_ = p;
      size_ = size;
      owned_ = false;
      return true;
    }
  }
  // Reached without an arena or when it has no room; the heap block is then owned.
  return Allocate(size);
}

bool ByteBuffer::Allocate(size_t size, bool zero) {
  Reset();
  if (size == 0) return false;
  void* p = zero ? std::calloc(size, 1) : std::malloc(size);
  if (p == nullptr) return false;
  data_ = static_cast<uint8_t*>(p);
  size_ = size;
  return true;
}

bool ByteBuffer::Shrink(size_t size) {
  if (size == 0 || size > size_) return false;
  // An arena block must not reach realloc, so only its recorded size drops; the arena's used_
  // stays until Clear.
  if (size == size_ || !owned_) {
    size_ = size;
    return true;
  }
  // realloc may move the block or refuse; a refusal keeps the larger block, which is harmless.
  if (void* p = std::realloc(data_, size)) data_ = static_cast<uint8_t*>(p);
  size_ = size;
  return true;
}

void ByteBuffer::Reset() {
  if (owned_) std::free(data_);
  data_ = nullptr;
  size_ = 0;
  // The heap Allocate does not set owned_ itself and relies on this.
  owned_ = true;
}

}  // namespace quillet

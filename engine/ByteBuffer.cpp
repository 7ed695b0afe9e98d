#include "engine/ByteBuffer.h"

#include <cstdlib>
#include <utility>

namespace quillet {

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  if (this != &other) {
    Reset();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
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
  if (size == size_) return true;
  // realloc may move the block or refuse; a refusal keeps the larger block, which is harmless.
  if (void* p = std::realloc(data_, size)) data_ = static_cast<uint8_t*>(p);
  size_ = size;
  return true;
}

void ByteBuffer::Reset() {
  std::free(data_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace quillet

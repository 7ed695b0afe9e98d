#pragma once

#include <cstddef>
#include <cstdint>

namespace quillet {

// An owned block of bytes from the C allocator. Allocation never throws: a failed request
// leaves the buffer empty and returns false. Move-only.
class ByteBuffer {
 public:
  ByteBuffer() = default;
  ~ByteBuffer() { Reset(); }
  ByteBuffer(ByteBuffer&& other) noexcept;
  ByteBuffer& operator=(ByteBuffer&& other) noexcept;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  // Replaces the contents by `size` bytes of unspecified value (zero-filled when `zero`).
  // Returns false and leaves the buffer empty when size is 0 or the memory is not there.
  bool Allocate(size_t size, bool zero = false);
  // Keeps the first `size` bytes and gives the rest back; false (buffer unchanged) when
  // size is 0 or larger than the current size.
  bool Shrink(size_t size);
  // Frees the bytes; the buffer becomes empty.
  void Reset();

  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return data_ == nullptr; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace quillet

#pragma once

#include <cstddef>
#include <cstdint>

namespace quillet {

// A block of memory that buffers are carved from one after the other and given back all at
// once (Clear): the decoding worker's page buffers, in memory the engine reads directly.
class BufferArena {
 public:
  BufferArena(uint8_t* base, size_t capacity) : base_(base), capacity_(capacity) {}
  // `size` bytes at a multiple of 64 from the start; null when they do not fit.
  uint8_t* Take(size_t size);
  // Gives back everything taken: what was carved from it must not be used any more.
  void Clear() { used_ = 0; }
  // Where `data` starts in the arena, or false when it does not lie in it whole.
  bool Holds(const uint8_t* data, size_t size, size_t& offset) const;

 private:
  uint8_t* base_;
  size_t capacity_;
  size_t used_ = 0;
};

// An owned block of bytes from the C allocator, or a block carved from a BufferArena, which
// it leaves to the arena. Allocation never throws: a failed request leaves the buffer empty
// and returns false. Move-only.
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
  // Like Allocate, with the bytes carved from `arena` when there is one and they fit there.
  bool Allocate(size_t size, BufferArena* arena);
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
  bool owned_ = true;  // from the C allocator, freed by Reset
};

}  // namespace quillet

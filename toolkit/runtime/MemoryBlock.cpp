/*
 * Holds a byte buffer whose life follows a reference count and whose use is bracketed by a nested
 * lock count. Read, Write and WriteAt lock around their copy, so an override of Lock and Unlock
 * runs at the outermost level only. Dropping the last reference deletes the block, and the
 * destructor then detaches it from the current store.
 */
#include "toolkit/runtime/MemoryBlock.h"

#include <cstdlib>
#include <cstring>

#include "toolkit/runtime/BlockStore.h"
#include "toolkit/runtime/Stream.h"

namespace quillet {

MemoryBlock::MemoryBlock(uint32_t number, uint32_t size) : number_(number), size_(size) {
  if (size_ > 0) {
    data_ = static_cast<uint8_t*>(std::malloc(size_));
    if (!data_) size_ = 0;
  }
}

MemoryBlock::~MemoryBlock() {
  std::free(data_);
  if (BlockStore* store = BlockStore::Current()) store->Detach(this);
}

bool MemoryBlock::Read(Stream& stream) {
  if (size_ == 0) return true;
  uint8_t* data = static_cast<uint8_t*>(LockData());
  uint32_t got = stream.ReadBytes(data, size_);
  UnlockData();
  return got == size_;
}

bool MemoryBlock::Write(Stream& stream) const {
  if (size_ == 0) return true;
  // Locking only adjusts the nesting count; the bytes are not changed.
  auto* self = const_cast<MemoryBlock*>(this);
  const void* data = self->LockData();
  uint32_t put = stream.WriteBytes(data, size_);
  self->UnlockData();
  return put == size_;
}

bool MemoryBlock::Resize(uint32_t size) {
  if (size == size_) return true;
  if (size == 0) {
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
    return true;
  }
  // The result goes into its own variable because a failed realloc leaves the old buffer allocated
  // and data_ must still point to it.
  void* grown = std::realloc(data_, size);
  if (!grown) return false;
  data_ = static_cast<uint8_t*>(grown);
  size_ = size;
  return true;
}

uint32_t MemoryBlock::WriteAt(uint32_t offset, const void* bytes, uint32_t n) {
  if (offset >= size_ || !bytes) return 0;
  // The subtraction cannot wrap, since offset is below size_ here, whereas offset + n could. With
  // size 10, offset 8 and n 5, 2 bytes are copied.
  if (n > size_ - offset) n = size_ - offset;
  uint8_t* data = static_cast<uint8_t*>(LockData());
  std::memcpy(data + offset, bytes, n);
  UnlockData();
  return n;
}

void MemoryBlock::Lock() {}

void MemoryBlock::Unlock() {}

void* MemoryBlock::LockData() {
  if (lockCount_++ == 0) Lock();
  return data_;
}

void MemoryBlock::UnlockData() {
  if (lockCount_ == 0) return;
  if (--lockCount_ == 0) Unlock();
}

void MemoryBlock::ReleaseReference() {
  if (references_ > 0 && --references_ == 0) delete this;
}

}  // namespace quillet

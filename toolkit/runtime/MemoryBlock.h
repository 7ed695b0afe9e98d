// Numbered, reference-counted byte block of the BlockStore.
#pragma once

#include <cstdint>

#include "toolkit/runtime/HeapObject.h"
#include "toolkit/runtime/Streamable.h"

namespace quillet {

// size bytes of large loaded data (description texts, sounds, pixels) in a
// C run-time buffer. Created by BlockStore::CreateBlock with one reference;
// the last ReleaseReference deletes it, which removes it from the store.
class MemoryBlock : public Streamable, public HeapObject {
 public:
  // Block number (identity in the store) and size in bytes; the data is
  // uninitialised. When the buffer cannot be allocated Size() is 0.
  MemoryBlock(uint32_t number, uint32_t size);
  // Releases the data and detaches the block from the current BlockStore.
  ~MemoryBlock() override;

  MemoryBlock(const MemoryBlock&) = delete;
  MemoryBlock& operator=(const MemoryBlock&) = delete;

  // Fills the whole block from the stream (ReadBytes of Size() bytes); false
  // when the stream had fewer bytes.
  bool Read(Stream& stream) override;
  // Writes the whole block; false when the stream took fewer bytes.
  bool Write(Stream& stream) const override;
  // Reallocates the data to size bytes keeping the common prefix (0 releases
  // it). False when memory failed (block unchanged).
  virtual bool Resize(uint32_t size);
  // Copies n bytes from bytes into the block at offset, clipped to the size;
  // returns the number copied.
  virtual uint32_t WriteAt(uint32_t offset, const void* bytes, uint32_t n);
  // Hooks for block kinds that map their storage; no effect here.
  virtual void Lock();
  virtual void Unlock();

  // Nested lock: the first one calls Lock. Returns the data (null for size 0),
  // valid until the matching UnlockData.
  void* LockData();
  // Ends one LockData; the last calls Unlock. Ignored when not locked.
  void UnlockData();

  // One more holder.
  void AddReference() { ++references_; }
  // One holder less; deletes the block at 0 (the caller's pointer dies then).
  void ReleaseReference();

  uint32_t Number() const { return number_; }
  uint32_t Size() const { return size_; }
  uint32_t References() const { return references_; }
  uint8_t LockCount() const { return lockCount_; }
  // The bytes (Size() of them) or null; owned by the block.
  uint8_t* Data() { return data_; }
  const uint8_t* Data() const { return data_; }

 private:
  uint32_t number_;
  uint32_t size_;
  // Wider than a byte so that many holders cannot wrap it to 0.
  uint32_t references_ = 1;
  uint8_t lockCount_ = 0;
  uint8_t* data_ = nullptr;
};

}  // namespace quillet

// The process-wide store of numbered memory blocks.
#pragma once

#include <cstdint>

#include "toolkit/runtime/HeapObject.h"
#include "toolkit/runtime/MemoryBlock.h"
#include "toolkit/runtime/PtrArray.h"

namespace quillet {

// Owns every live MemoryBlock, sorted by block number. One per process: the
// constructor makes it current, the destructor (which deletes the blocks still
// in it) clears that.
class BlockStore : public HeapObject {
 public:
  BlockStore();
  virtual ~BlockStore();

  BlockStore(const BlockStore&) = delete;
  BlockStore& operator=(const BlockStore&) = delete;

  // The current store or null.
  static BlockStore* Current();

  // A new block of size bytes with the lowest free number, holding one
  // reference for the caller; null when memory failed or 65535 blocks exist.
  MemoryBlock* CreateBlock(uint32_t size);
  // Factory of the block kind: a C-run-time-backed MemoryBlock; null on failure.
  virtual MemoryBlock* NewBlock(uint32_t number, uint32_t size);
  // Takes block out of the store without deleting it (the block's destructor
  // calls this); false when it is not in the store.
  bool Detach(MemoryBlock* block);

  uint16_t Count() const { return blocks_.Count(); }
  // Block at sorted position index, null past the end. Owned by the store.
  MemoryBlock* Block(uint16_t index) const { return blocks_.Item(index); }
  // The block with number, or null.
  MemoryBlock* Find(uint32_t number) const;

 private:
  PtrArray<MemoryBlock> blocks_;
  BlockStore* previous_;
};

}  // namespace quillet

#include "toolkit/runtime/BlockStore.h"

namespace quillet {

namespace {

BlockStore* currentStore = nullptr;

}  // namespace

BlockStore::BlockStore() : blocks_(true), previous_(currentStore) {
  currentStore = this;
}

BlockStore::~BlockStore() {
  // Deleting a block makes it detach itself from the current store; the
  // owning array takes each one out before deleting it, so that finds nothing.
  blocks_.Clear();
  if (currentStore == this) currentStore = previous_;
}

BlockStore* BlockStore::Current() {
  return currentStore;
}

MemoryBlock* BlockStore::NewBlock(uint32_t number, uint32_t size) {
  return new MemoryBlock(number, size);
}

MemoryBlock* BlockStore::CreateBlock(uint32_t size) {
  uint16_t count = blocks_.Count();
  if (count == PtrArray<MemoryBlock>::kMaxCount) return nullptr;
  // Numbers are kept sorted and unique, so the first position whose number is
  // above its index is the lowest gap; without a gap the next number is count.
  uint16_t position = count;
  if (count > 0 && static_cast<uint16_t>(blocks_.Item(count - 1)->Number()) != count - 1) {
    for (uint16_t i = 0; i < count; ++i) {
      if (static_cast<uint16_t>(blocks_.Item(i)->Number()) > i) {
        position = i;
        break;
      }
    }
  }
  MemoryBlock* block = NewBlock(position, size);
  if (!block) return nullptr;
  if (block->Size() != size || !blocks_.InsertAt(position, block)) {
    delete block;
    return nullptr;
  }
  return block;
}

bool BlockStore::Detach(MemoryBlock* block) {
  return blocks_.Detach(block) != nullptr;
}

MemoryBlock* BlockStore::Find(uint32_t number) const {
  for (uint16_t i = 0; i < blocks_.Count(); ++i)
    if (static_cast<uint16_t>(blocks_.Item(i)->Number()) == static_cast<uint16_t>(number))
      return blocks_.Item(i);
  return nullptr;
}

}  // namespace quillet

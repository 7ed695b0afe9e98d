// An off-screen surface whose pixels live in a MemoryBlock of the BlockStore.
#pragma once

#include "toolkit/graphics/OffscreenSurface.h"

namespace quillet {

class MemoryBlock;

// Owns one block of width*height*2 bytes, taken from the current BlockStore.
class BlockSurface : public OffscreenSurface {
 public:
  // No storage.
  BlockSurface() = default;
  // Storage of s black pixels (null pixels when there is no store or memory failed).
  explicit BlockSurface(const Size& s);
  // Destroys the block.
  ~BlockSurface() override;

  // Forwards to the block's nested LockData; the pixels stay at the block's data.
  void Lock() override;
  // Forwards to the block's UnlockData.
  void Unlock() override;
  void Resize(const Size& s) override;

  // The block holding the pixels (owned by this surface), or null.
  MemoryBlock* Block() const { return block_; }

 private:
  void DropBlock();

  MemoryBlock* block_ = nullptr;
};

}  // namespace quillet

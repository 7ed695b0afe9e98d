#include "toolkit/graphics/BlockSurface.h"

#include <cstring>

#include "toolkit/runtime/BlockStore.h"
#include "toolkit/runtime/MemoryBlock.h"

namespace quillet {

BlockSurface::BlockSurface(const Size& s) {
  Resize(s);
}

BlockSurface::~BlockSurface() {
  DropBlock();
}

void BlockSurface::DropBlock() {
  if (block_) block_->ReleaseReference();
  block_ = nullptr;
}

void BlockSurface::Lock() {
  if (block_) pixels_ = static_cast<Pixel565*>(block_->LockData());
}

void BlockSurface::Unlock() {
  if (block_) block_->UnlockData();
}

void BlockSurface::Resize(const Size& s) {
  SetLogicalSize(s);
  if (s.IsEmpty()) {
    DropBlock();
    SetStorage(nullptr, 0);
    return;
  }
  uint32_t bytes = static_cast<uint32_t>(s.width) * static_cast<uint32_t>(s.height) * 2u;
  if (block_) {
    // A block left at its old size would be smaller than the new surface;
    // drawing into it would run past its end, so a failed resize drops it.
    if (!block_->Resize(bytes)) DropBlock();
  } else if (BlockStore* store = BlockStore::Current()) {
    block_ = store->CreateBlock(bytes);
  }
  if (block_ && block_->Size() < bytes) DropBlock();
  Pixel565* pixels = block_ ? reinterpret_cast<Pixel565*>(block_->Data()) : nullptr;
  if (pixels) std::memset(pixels, 0, bytes);
  SetStorage(pixels, s.width);
}

}  // namespace quillet

/*
 * Keeps a sound's file in memory while locks are held. Lock and Unlock count the users and call
 * the virtual Load and Unload for the first and last, so a derived class can add state of its own
 * around the block.
 */
#include "toolkit/sound/SoundResource.h"

#include "toolkit/runtime/BlockStore.h"
#include "toolkit/runtime/MemoryBlock.h"
#include "toolkit/runtime/Stream.h"
#include "toolkit/runtime/VfsFile.h"
#include "toolkit/runtime/Volume.h"

namespace quillet {

SoundResource::SoundResource(const char* name, VfsFile* file) : name_(name), file_(file) {}

SoundResource::~SoundResource() {
  if (data_) Unload();
}

bool SoundResource::Lock() {
  if (lock_count_ == UINT16_MAX) return data_ != nullptr;
  // The count rises even if Load fails, so further locks do not retry until the count has returned
  // to 0.
  if (lock_count_++ == 0) Load();
  return data_ != nullptr;
}

void SoundResource::Unlock() {
  if (lock_count_ == 0) return;
  if (--lock_count_ == 0 && data_) Unload();
}

bool SoundResource::Load() {
  BlockStore* store = BlockStore::Current();
  if (!store) return false;
  Stream* stream = OpenFile();
  if (!stream) return false;
  const std::uint32_t size = stream->Length();
  MemoryBlock* block = store->CreateBlock(size);
  bool ok = block && block->Size() == size;
  // A file that delivers fewer bytes than it claims is refused rather than
  // played with a tail of uninitialised memory.
  if (ok && size > 0) ok = block->Read(*stream);
  delete stream;
  if (!ok) {
    if (block) block->ReleaseReference();
    return false;
  }
  data_ = block;
  return true;
}

void SoundResource::Unload() {
  if (data_) data_->ReleaseReference();
  data_ = nullptr;
}

Stream* SoundResource::OpenFile() {
  return file_ ? file_->Open(OpenRead) : nullptr;
}

}  // namespace quillet

#pragma once

#include <cstdint>

#include "toolkit/runtime/HeapObject.h"

namespace quillet {

class MemoryBlock;
class SoundSource;
class Stream;
class VfsFile;

// A named sound of a sound set. Its file is read whole into a MemoryBlock
// of the BlockStore on the first Lock and released on the last Unlock.
class SoundResource : public HeapObject {
 public:
  // `name` is referenced, not copied (it lives in a loaded description);
  // `file` (not owned) is the sound's file, may be null (nothing loads).
  SoundResource(const char* name, VfsFile* file);
  // Unloads whatever is still loaded.
  virtual ~SoundResource();
  SoundResource(const SoundResource&) = delete;
  SoundResource& operator=(const SoundResource&) = delete;

  const char* Name() const { return name_; }
  VfsFile* File() const { return file_; }
  // Lock count + 1; the first lock loads. False when the sound is not
  // loaded afterwards (the lock still counts and needs its Unlock).
  bool Lock();
  // Lock count - 1; the last unlock unloads. Ignored when not locked.
  void Unlock();
  // A new playback source positioned at the start, or null when the sound is
  // not loaded or its data is unusable. The caller's lock passes to the
  // source: deleting the source unlocks the sound once.
  virtual SoundSource* CreateSource() = 0;

  std::uint16_t LockCount() const { return lock_count_; }
  // The loaded file (owned by the sound), or null.
  MemoryBlock* Data() const { return data_; }

 protected:
  // Reads the whole file into a new block; false (nothing kept) on failure.
  virtual bool Load();
  // Releases the block.
  virtual void Unload();
  // Opens the file for reading; null on failure; the caller owns the stream.
  virtual Stream* OpenFile();

 private:
  const char* name_;
  VfsFile* file_;
  MemoryBlock* data_ = nullptr;
  std::uint16_t lock_count_ = 0;
};

}  // namespace quillet

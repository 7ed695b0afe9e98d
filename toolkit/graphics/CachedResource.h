// A resource whose data the ResourceCache loads on first use and may unload.
#pragma once

#include <cstdint>

namespace quillet {

class ResourceCache;

// Loading state shared by pictures (and any other loaded-on-demand data):
// loaded flag, lock count and age in desktop ticks. Registers with the
// current ResourceCache (if any) at construction and leaves it at destruction.
class CachedResource {
 public:
  CachedResource();
  virtual ~CachedResource();
  CachedResource(const CachedResource&) = delete;
  CachedResource& operator=(const CachedResource&) = delete;

  // Loads the data when not loaded: on success marks loaded, age 0, and adds
  // LoadedBytes() to the cache's total. False when the data cannot be loaded
  // (the resource stays unloaded and is tried again on the next use).
  bool EnsureLoaded();
  // Releases the data when loaded and not locked; false otherwise.
  bool Unload();
  // Nested pinning: a locked resource is neither aged nor unloaded. The count
  // saturates at 255; Unlock at 0 does nothing.
  void Lock();
  void Unlock();

  bool IsLoaded() const { return loaded_ != 0; }
  uint8_t LockCount() const { return lockCount_; }
  uint32_t Age() const { return age_; }

 protected:
  // Fills the data; true when it is usable. Called only when not loaded.
  virtual bool LoadData() = 0;
  // Frees the data. Called only when loaded.
  virtual void ReleaseData() = 0;
  // Bytes the loaded data takes (counted against the cache's budget).
  virtual uint32_t LoadedBytes() const = 0;
  // Derived destructors call this while their data can still be released.
  void UnloadForDestruction();

 private:
  friend class ResourceCache;

  ResourceCache* cache_ = nullptr;
  uint8_t loaded_ = 0;
  uint8_t lockCount_ = 0;
  uint32_t age_ = 0;
  // Counted at load time so that unloading subtracts exactly what was added.
  uint32_t countedBytes_ = 0;
};

}  // namespace quillet

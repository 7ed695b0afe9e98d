/*
 * Loads data on first use and keeps the cache's byte total in step with it. EnsureLoaded adds the
 * size it records in countedBytes_, and both unloading paths subtract that same figure.
 */
#include "toolkit/graphics/CachedResource.h"

#include "toolkit/graphics/ResourceCache.h"

namespace quillet {

CachedResource::CachedResource() {
  if (ResourceCache* cache = ResourceCache::Current()) cache->Register(this);
}

CachedResource::~CachedResource() {
  if (cache_) cache_->Unregister(this);
}

// Ignores the lock count, unlike Unload. Derived destructors must call it because ReleaseData's
// override is gone once the base destructor runs.
void CachedResource::UnloadForDestruction() {
  if (!loaded_) return;
  if (cache_) cache_->loadedTotal_ -= countedBytes_;
  ReleaseData();
  loaded_ = 0;
  age_ = 0;
  countedBytes_ = 0;
}

bool CachedResource::EnsureLoaded() {
  if (loaded_) return true;
  if (!LoadData()) return false;
  loaded_ = 1;
  age_ = 0;
  countedBytes_ = LoadedBytes();
  if (cache_) cache_->loadedTotal_ += countedBytes_;
  return true;
}

bool CachedResource::Unload() {
  if (!loaded_ || lockCount_ != 0) return false;
  UnloadForDestruction();
  return true;
}

void CachedResource::Lock() {
  if (lockCount_ != 255) ++lockCount_;
}

void CachedResource::Unlock() {
  if (lockCount_ != 0) --lockCount_;
}

}  // namespace quillet

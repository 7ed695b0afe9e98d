#include "toolkit/graphics/ResourceCache.h"

#include "toolkit/graphics/CachedResource.h"

namespace quillet {

namespace {

ResourceCache* current = nullptr;

int OldestFirst(const CachedResource* a, const CachedResource* b) {
  if (a->Age() == b->Age()) return 0;
  return a->Age() > b->Age() ? -1 : 1;
}

}  // namespace

ResourceCache::ResourceCache(uint32_t budget)
    : resources_(false), budget_(budget), previous_(current) {
  current = this;
}

ResourceCache::~ResourceCache() {
  // Resources may outlive the cache (the graphics registry is destroyed after
  // the desktop); they must not reach back into it.
  for (uint16_t i = 0; i < resources_.Count(); ++i) resources_.Item(i)->cache_ = nullptr;
  resources_.Clear();
  if (current == this) current = previous_;
}

ResourceCache* ResourceCache::Current() {
  return current;
}

void ResourceCache::Register(CachedResource* resource) {
  if (resources_.Add(resource)) resource->cache_ = this;
}

void ResourceCache::Unregister(CachedResource* resource) {
  resources_.Detach(resource);
  resource->cache_ = nullptr;
}

void ResourceCache::Tick() {
  for (uint16_t i = 0; i < resources_.Count(); ++i) {
    CachedResource* r = resources_.Item(i);
    if (r->loaded_ && r->lockCount_ == 0) ++r->age_;
  }
  if (budget_ == 0 || loadedTotal_ <= budget_) return;
  // Sorting a copy keeps the registration order intact.
  PtrArray<CachedResource> byAge(resources_);
  byAge.Sort(&OldestFirst);
  for (uint16_t i = 0; i < byAge.Count() && loadedTotal_ > budget_; ++i) {
    CachedResource* r = byAge.Item(i);
    if (!r->loaded_) break;
    r->Unload();
  }
}

}  // namespace quillet

// The process-wide list of loaded-on-demand resources, aged every tick.
#pragma once

#include <cstdint>

#include "toolkit/runtime/HeapObject.h"
#include "toolkit/runtime/PtrArray.h"

namespace quillet {

class CachedResource;

// Keeps every CachedResource (not owned) and the bytes they hold loaded. One
// per process, created by the desktop: the constructor makes it current, the
// destructor detaches the resources still registered and clears that.
class ResourceCache : public HeapObject {
 public:
  // budget: bytes of loaded data above which Tick unloads the oldest; 0 = none.
  explicit ResourceCache(uint32_t budget = 0);
  virtual ~ResourceCache();
  ResourceCache(const ResourceCache&) = delete;
  ResourceCache& operator=(const ResourceCache&) = delete;

  // The current cache, or null.
  static ResourceCache* Current();

  // One desktop tick: every loaded, unlocked resource ages by 1; then, above
  // the budget, resources are unloaded oldest first (stopping at the first one
  // that is not loaded) until the total fits.
  void Tick();

  uint32_t Budget() const { return budget_; }
  void SetBudget(uint32_t bytes) { budget_ = bytes; }
  // Bytes of data loaded by registered resources.
  uint32_t LoadedTotal() const { return loadedTotal_; }
  uint16_t Count() const { return resources_.Count(); }

 private:
  friend class CachedResource;

  void Register(CachedResource* resource);
  void Unregister(CachedResource* resource);

  PtrArray<CachedResource> resources_;
  uint32_t budget_;
  uint32_t loadedTotal_ = 0;
  ResourceCache* previous_;
};

}  // namespace quillet

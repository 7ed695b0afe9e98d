// Loading on first use, ageing every tick and unloading the oldest above a budget.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/toolkit/graphics/PictureFixtures.h"
#include "toolkit/graphics/CachedResource.h"
#include "toolkit/graphics/ResourceCache.h"
#include "toolkit/graphics/Targa.h"
#include "toolkit/runtime/BlockStore.h"
#include "toolkit/runtime/MemoryBlock.h"

namespace quillet {
namespace {

// A resource of a fixed size that counts its loads and can refuse them.
class SizedResource : public CachedResource {
 public:
  explicit SizedResource(uint32_t bytes) : bytes_(bytes) {}
  ~SizedResource() override { UnloadForDestruction(); }
  int loads = 0;
  int releases = 0;
  bool refuse = false;

 protected:
  bool LoadData() override {
    if (refuse) return false;
    ++loads;
    return true;
  }
  void ReleaseData() override { ++releases; }
  uint32_t LoadedBytes() const override { return bytes_; }

 private:
  uint32_t bytes_;
};

TEST(ResourceCacheTest, LoadsOnceAndCountsBytes) {
  ResourceCache cache;
  SizedResource r(100);
  EXPECT_EQ(cache.Count(), 1);
  EXPECT_FALSE(r.IsLoaded());
  EXPECT_TRUE(r.EnsureLoaded());
  EXPECT_TRUE(r.EnsureLoaded());
  EXPECT_EQ(r.loads, 1);
  EXPECT_EQ(cache.LoadedTotal(), 100u);
  EXPECT_TRUE(r.Unload());
  EXPECT_EQ(r.releases, 1);
  EXPECT_EQ(cache.LoadedTotal(), 0u);
  EXPECT_FALSE(r.Unload());

  SizedResource refused(50);
  refused.refuse = true;
  EXPECT_FALSE(refused.EnsureLoaded());
  EXPECT_FALSE(refused.IsLoaded());
  EXPECT_EQ(cache.LoadedTotal(), 0u);
}

TEST(ResourceCacheTest, TicksAgeLoadedUnlockedResourcesOnly) {
  ResourceCache cache;
  SizedResource loaded(1), locked(1), unloaded(1);
  loaded.EnsureLoaded();
  locked.EnsureLoaded();
  locked.Lock();
  for (int i = 0; i < 3; ++i) cache.Tick();
  EXPECT_EQ(loaded.Age(), 3u);
  EXPECT_EQ(locked.Age(), 0u);
  EXPECT_EQ(unloaded.Age(), 0u);
  // Without a budget nothing is unloaded, however old.
  EXPECT_TRUE(loaded.IsLoaded());
  EXPECT_FALSE(locked.Unload());
  locked.Unlock();
  EXPECT_TRUE(locked.Unload());
}

TEST(ResourceCacheTest, OverBudgetUnloadsOldestFirstUntilItFits) {
  ResourceCache cache(250);
  SizedResource a(100), b(100), c(100);
  a.EnsureLoaded();
  cache.Tick();
  b.EnsureLoaded();
  cache.Tick();
  // a is 2 ticks old, b 1; loading c goes over the budget.
  c.EnsureLoaded();
  EXPECT_EQ(cache.LoadedTotal(), 300u);
  cache.Tick();
  EXPECT_FALSE(a.IsLoaded());
  EXPECT_TRUE(b.IsLoaded());
  EXPECT_TRUE(c.IsLoaded());
  EXPECT_EQ(cache.LoadedTotal(), 200u);
  EXPECT_EQ(a.Age(), 0u);
}

TEST(ResourceCacheTest, LockedResourcesSurviveTheSweep) {
  ResourceCache cache(50);
  SizedResource pinned(100), young(100), never(100);
  pinned.EnsureLoaded();
  pinned.Lock();
  young.EnsureLoaded();
  cache.Tick();
  // young goes; pinned cannot, so the total stays above the budget and the
  // sweep ends without touching the resource that was never loaded.
  EXPECT_TRUE(pinned.IsLoaded());
  EXPECT_FALSE(young.IsLoaded());
  EXPECT_EQ(never.loads, 0);
  EXPECT_EQ(never.releases, 0);
  EXPECT_EQ(cache.LoadedTotal(), 100u);
  cache.Tick();
  EXPECT_TRUE(pinned.IsLoaded());
}

TEST(ResourceCacheTest, ResourcesOutlivingTheCacheDetachFromIt) {
  auto cache = std::make_unique<ResourceCache>();
  auto r = std::make_unique<SizedResource>(10);
  r->EnsureLoaded();
  cache.reset();
  EXPECT_EQ(ResourceCache::Current(), nullptr);
  // Unloading and destroying must not touch the destroyed cache.
  EXPECT_TRUE(r->Unload());
  r.reset();
}

TEST(ResourceCacheTest, BitmapPixelsCountAgainstTheBudget) {
  BlockStore store;
  ResourceCache cache;
  std::vector<testing::Bytes> rows(2, testing::Bytes(4 * 3, 9));
  testing::BytesStream file(testing::MakeTga32(3, 2, rows));
  Targa tga("t", nullptr);
  ASSERT_TRUE(tga.LoadFromStream(file));
  EXPECT_EQ(cache.LoadedTotal(), 3u * 4 * 2);
  EXPECT_EQ(store.Count(), 1);
  EXPECT_TRUE(tga.Unload());
  EXPECT_EQ(tga.Pixels(), nullptr);
  EXPECT_EQ(store.Count(), 0);
  EXPECT_EQ(cache.LoadedTotal(), 0u);
  // The header stays: the picture keeps its size while unloaded.
  EXPECT_EQ(tga.Width(), 3);
}

}  // namespace
}  // namespace quillet

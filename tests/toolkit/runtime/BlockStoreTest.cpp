/*
 * Runs a store of numbered, reference-counted memory blocks through creation, lookup, release,
 * locking, resizing and streaming. A store creates blocks with their first reference already
 * taken, keeps them sorted by number and drops a block when its last reference is released. The
 * tests therefore hold raw pointers and must not touch a block after its last release. A store
 * becomes current when it is constructed, and a heap declared before it sees what is left once the
 * store is gone.
 */
#include "toolkit/runtime/BlockStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/toolkit/runtime/RuntimeTestHelpers.h"
#include "toolkit/runtime/BlockStream.h"

namespace quillet {
namespace {

using testing::FailingHeap;
using testing::MemoryStream;

// Reads the store in index order, so the result shows both which blocks exist and how the store
// sorts them.
std::vector<uint32_t> Numbers(const BlockStore& store) {
  std::vector<uint32_t> numbers;
  for (uint16_t i = 0; i < store.Count(); ++i) numbers.push_back(store.Block(i)->Number());
  return numbers;
}

TEST(BlockStoreTest, NewBlocksTakeTheLowestFreeNumber) {
  struct Case {
    int create;                      // blocks made first: 0 .. create-1
    std::vector<uint32_t> released;  // then these are released
    uint32_t next;                   // number of the next block
  };
  const Case cases[] = {
      {0, {}, 0},  {3, {}, 3},     {4, {2}, 2},       {4, {0}, 0},
      {4, {3}, 3}, {5, {1, 3}, 1}, {5, {0, 1, 2}, 0}, {4, {0, 1, 2, 3}, 0},
  };
  for (const auto& c : cases) {
    BlockStore store;
    std::vector<MemoryBlock*> blocks;
    for (int i = 0; i < c.create; ++i) blocks.push_back(store.CreateBlock(4));
    // In a fresh store the creation order equals the numbering, so a number can index the vector.
    // With five blocks and 1 and 3 released, the lowest gap is 1, and the next block takes it.
    for (uint32_t n : c.released) blocks[n]->ReleaseReference();
    MemoryBlock* next = store.CreateBlock(4);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Number(), c.next) << "create " << c.create;
    std::vector<uint32_t> numbers = Numbers(store);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    EXPECT_EQ(store.Find(c.next), next);
  }
}

TEST(BlockStoreTest, GapsFillInOrder) {
  BlockStore store;
  for (int i = 0; i < 4; ++i) store.CreateBlock(1);
  store.Find(1)->ReleaseReference();
  store.Find(3)->ReleaseReference();
  EXPECT_EQ(Numbers(store), (std::vector<uint32_t>{0, 2}));
  EXPECT_EQ(store.CreateBlock(1)->Number(), 1u);
  EXPECT_EQ(store.CreateBlock(1)->Number(), 3u);
  EXPECT_EQ(store.CreateBlock(1)->Number(), 4u);
  EXPECT_EQ(Numbers(store), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
}

TEST(BlockStoreTest, LastReferenceDeletesAndDetaches) {
  // Declared outside the inner scope so that it outlives the store and can count the blocks left
  // after the store's destructor.
  Heap heap;
  {
    BlockStore store;
    MemoryBlock* block = store.CreateBlock(100);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->References(), 1u);
    block->AddReference();
    block->ReleaseReference();
    EXPECT_EQ(store.Count(), 1);
    // The count drops from one to zero here: the block leaves the store and the pointer dangles
    // from now on.
    block->ReleaseReference();
    EXPECT_EQ(store.Count(), 0);

    // Blocks still held at the end go with the store.
    store.CreateBlock(10);
    store.CreateBlock(0);
    EXPECT_EQ(BlockStore::Current(), &store);
  }
  EXPECT_EQ(BlockStore::Current(), nullptr);
  EXPECT_EQ(heap.LiveBlocks(), 0u);
}

// A block kind that maps its storage in Lock/Unlock.
class CountingBlock : public MemoryBlock {
 public:
  using MemoryBlock::MemoryBlock;
  int locks = 0, unlocks = 0;
  void Lock() override { ++locks; }
  void Unlock() override { ++unlocks; }
};

class CountingStore : public BlockStore {
 public:
  // CreateBlock gets its blocks from this factory method, which is what makes the static_cast to
  // CountingBlock in the test below valid.
  MemoryBlock* NewBlock(uint32_t number, uint32_t size) override {
    return new CountingBlock(number, size);
  }
};

TEST(MemoryBlockTest, NestedLocksCallTheHooksOnce) {
  CountingStore store;
  auto* block = static_cast<CountingBlock*>(store.CreateBlock(8));
  void* data = block->LockData();
  EXPECT_EQ(data, block->Data());
  // A nested lock only raises the count. Lock runs on the step from 0 to 1 and Unlock on the step
  // from 1 to 0.
  block->LockData();
  EXPECT_EQ(block->LockCount(), 2);
  block->UnlockData();
  EXPECT_EQ(block->unlocks, 0);
  block->UnlockData();
  block->UnlockData();  // unbalanced: ignored
  EXPECT_EQ(block->locks, 1);
  EXPECT_EQ(block->unlocks, 1);
  EXPECT_EQ(block->LockCount(), 0);
}

TEST(MemoryBlockTest, WriteAtClipsAndResizeKeepsThePrefix) {
  BlockStore store;
  MemoryBlock* block = store.CreateBlock(6);
  std::memset(block->Data(), '.', 6);
  EXPECT_EQ(block->WriteAt(0, "ab", 2), 2u);
  // Offset 4 of a six-byte block leaves room for two bytes, so "xy" is stored, 'z' is dropped and
  // the result is 2.
  EXPECT_EQ(block->WriteAt(4, "xyz", 3), 2u);
  EXPECT_EQ(block->WriteAt(6, "q", 1), 0u);
  // An offset beyond the end must give 0 as well. An unsigned size minus offset would wrap to a
  // huge remainder here.
  EXPECT_EQ(block->WriteAt(100, "q", 1), 0u);
  EXPECT_EQ(std::memcmp(block->Data(), "ab..xy", 6), 0);

  ASSERT_TRUE(block->Resize(3));
  EXPECT_EQ(block->Size(), 3u);
  EXPECT_EQ(std::memcmp(block->Data(), "ab.", 3), 0);
  ASSERT_TRUE(block->Resize(0));
  EXPECT_EQ(block->Data(), nullptr);
  EXPECT_EQ(block->WriteAt(0, "a", 1), 0u);
}

TEST(MemoryBlockTest, StreamFormIsTheWholeBlock) {
  BlockStore store;
  MemoryBlock* source = store.CreateBlock(5);
  std::memcpy(source->Data(), "hello", 5);
  MemoryStream stream;
  ASSERT_TRUE(stream.WriteObject(*source));
  EXPECT_EQ(stream.bytes, (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}));

  stream.Rewind();
  MemoryBlock* target = store.CreateBlock(5);
  ASSERT_TRUE(stream.ReadObject(*target));
  EXPECT_EQ(std::memcmp(target->Data(), "hello", 5), 0);

  stream.Seek(3, SeekFromStart);
  // A short read fails but still stores what it got: "lo" replaces the first two bytes of "hello",
  // which gives "lollo". Callers can't count on the old contents after a failure.
  EXPECT_FALSE(target->Read(stream));  // only two bytes left
  EXPECT_EQ(std::memcmp(target->Data(), "lollo", 5), 0);
}

TEST(BlockStoreTest, AllocationFailureCreatesNothing) {
  FailingHeap heap;
  BlockStore store;
  store.CreateBlock(4);
  heap.failing = true;
  EXPECT_EQ(store.CreateBlock(4), nullptr);
  EXPECT_EQ(store.Count(), 1);
  heap.failing = false;
  // The failed attempt used up no number, so the next block gets 1 and not 2.
  EXPECT_EQ(store.CreateBlock(4)->Number(), 1u);
}

}  // namespace
}  // namespace quillet

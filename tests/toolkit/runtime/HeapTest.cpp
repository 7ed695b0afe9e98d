/*
 * Checks the toolkit heap: which heap is current, how it counts blocks and bytes, how it tracks
 * and reports leaks, and how objects are created through it. Constructing a heap makes it current
 * and destroying it brings back the one before, so heaps must end in reverse order, which local
 * variables ensure. The free functions and HeapObject's operators go to the current heap. The
 * count of break hook calls is shared by all heaps and keeps growing, so tests compare it with a
 * value read beforehand.
 */
#include "toolkit/runtime/Heap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "tests/toolkit/runtime/RuntimeTestHelpers.h"
#include "toolkit/runtime/HeapObject.h"

namespace quillet {
namespace {

using testing::FailingHeap;

TEST(HeapTest, NoHeapFallsThroughToTheRunTime) {
  // Holds only if no earlier test has left a heap behind. Without a current heap, the free
  // functions use the run time directly.
  ASSERT_EQ(Heap::Current(), nullptr);
  void* block = HeapAllocate(32);
  ASSERT_NE(block, nullptr);
  block = HeapReallocate(block, 64);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(HeapReallocate(block, 0), nullptr);  // released, not leaked (ASan checks)
  HeapRelease(nullptr);
}

TEST(HeapTest, ConstructionMakesItCurrentAndDestructionRestores) {
  {
    Heap outer;
    EXPECT_EQ(Heap::Current(), &outer);
    {
      SystemHeap inner(0x1000);
      EXPECT_EQ(Heap::Current(), &inner);
      void* block = HeapAllocate(10);
      EXPECT_EQ(inner.LiveBlocks(), 1u);
      EXPECT_EQ(outer.LiveBlocks(), 0u);
      HeapRelease(block);
    }
    EXPECT_EQ(Heap::Current(), &outer);
  }
  EXPECT_EQ(Heap::Current(), nullptr);
}

TEST(HeapTest, StatisticsFollowBlocksAndPeaksKeepTheMaximum) {
  Heap heap;
  const size_t sizes[] = {16, 100, 4000};
  void* blocks[3];
  size_t total = 0;
  for (int i = 0; i < 3; ++i) {
    blocks[i] = heap.Allocate(sizes[i]);
    ASSERT_NE(blocks[i], nullptr);
    // Bytes in use count what the allocator really gave, not the request.
    EXPECT_GE(heap.BlockSize(blocks[i]), sizes[i]);
    total += heap.BlockSize(blocks[i]);
    EXPECT_EQ(heap.LiveBlocks(), static_cast<uint32_t>(i + 1));
    EXPECT_EQ(heap.BytesInUse(), total);
  }
  EXPECT_EQ(heap.PeakBlocks(), 3u);
  EXPECT_EQ(heap.PeakBytes(), total);

  // The size has to be read before the release, as the block can't be asked for it afterwards.
  size_t middle = heap.BlockSize(blocks[1]);
  heap.Release(blocks[1]);
  EXPECT_EQ(heap.LiveBlocks(), 2u);
  EXPECT_EQ(heap.BytesInUse(), total - middle);
  EXPECT_EQ(heap.PeakBlocks(), 3u);
  EXPECT_EQ(heap.PeakBytes(), total);

  // Back to three live blocks, but smaller: block peak stays, byte peak stays.
  void* small = heap.Allocate(8);
  EXPECT_EQ(heap.LiveBlocks(), 3u);
  EXPECT_EQ(heap.PeakBlocks(), 3u);
  EXPECT_EQ(heap.PeakBytes(), total);
  // A fourth live block raises the block peak. The byte peak does not move, because the two small
  // blocks together take less than the released middle one did.
  void* extra = heap.Allocate(8);
  EXPECT_EQ(heap.PeakBlocks(), 4u);

  heap.Release(small);
  heap.Release(extra);
  heap.Release(blocks[0]);
  heap.Release(blocks[2]);
  heap.Release(nullptr);
  EXPECT_EQ(heap.LiveBlocks(), 0u);
  EXPECT_EQ(heap.BytesInUse(), 0u);
  EXPECT_EQ(heap.PeakBlocks(), 4u);
  EXPECT_EQ(heap.PeakBytes(), total);
}

TEST(HeapTest, ReallocateNullCountsANewBlockAndSizeZeroReleases) {
  Heap heap;
  void* block = heap.Reallocate(nullptr, 24);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(heap.LiveBlocks(), 1u);
  EXPECT_EQ(heap.BytesInUse(), heap.BlockSize(block));

  std::memcpy(block, "0123456789", 10);
  block = heap.Reallocate(block, 5000);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::memcmp(block, "0123456789", 10), 0);
  EXPECT_EQ(heap.LiveBlocks(), 1u);
  EXPECT_EQ(heap.BytesInUse(), heap.BlockSize(block));
  // The peak equals the size of the grown block alone, so the old and the new size are not added
  // together while the block is being resized.
  EXPECT_EQ(heap.PeakBytes(), heap.BlockSize(block));

  EXPECT_EQ(heap.Reallocate(block, 0), nullptr);
  EXPECT_EQ(heap.LiveBlocks(), 0u);
  EXPECT_EQ(heap.BytesInUse(), 0u);
}

TEST(HeapTest, FailedCallsLeaveBlocksAndStatisticsUnchanged) {
  FailingHeap heap;
  void* block = heap.Allocate(40);
  ASSERT_NE(block, nullptr);
  // Five bytes include the terminating NUL, which the string comparison below relies on.
  std::memcpy(block, "keep", 5);
  size_t bytes = heap.BytesInUse();

  heap.failing = true;
  EXPECT_EQ(heap.Allocate(10), nullptr);
  // When growing fails, the old block stays valid and still belongs to the caller. Assigning the
  // result straight to the pointer would lose it.
  EXPECT_EQ(heap.Reallocate(block, 100000), nullptr);
  EXPECT_EQ(heap.Reallocate(nullptr, 8), nullptr);
  EXPECT_EQ(heap.LiveBlocks(), 1u);
  EXPECT_EQ(heap.PeakBlocks(), 1u);
  EXPECT_EQ(heap.BytesInUse(), bytes);
  EXPECT_EQ(heap.PeakBytes(), bytes);
  EXPECT_STREQ(static_cast<char*>(block), "keep");

  heap.failing = false;
  heap.Release(block);
  EXPECT_EQ(heap.LiveBlocks(), 0u);
}

TEST(HeapTest, LimitsAndAvailableSpace) {
  SystemHeap heap(0x800000);
  EXPECT_EQ(heap.Limit(), 8388608);
  // The threshold is a fifth of the limit, rounded down: 8388608 / 5 = 1677721.6.
  EXPECT_EQ(heap.LowMemoryThreshold(), 1677721);
  EXPECT_EQ(heap.Available(), 8388608);
  void* block = heap.Allocate(1000);
  EXPECT_EQ(heap.Available(), 8388608 - static_cast<int64_t>(heap.BytesInUse()));
  EXPECT_EQ(heap.AvailableForGrowth(), heap.Available());
  heap.Release(block);

  Heap base;
  EXPECT_EQ(base.Limit(), 0);
  EXPECT_EQ(base.LowMemoryThreshold(), 0);
  block = base.Allocate(16);
  // Available space is the limit minus the bytes in use. The base heap has a limit of 0, so one
  // live block already makes the result negative, and it has to be read as a signed number.
  EXPECT_LT(base.Available(), 0);
  base.Release(block);
}

// Collects the leak lines instead of sending them to the trace output.
class RecordingHeap : public Heap {
 public:
  RecordingHeap() : Heap(true) {}
  std::vector<std::string> lines;
  void ReportLeak(const TrackingRecord& record) override {
    char line[128];
    FormatLeak(record, line, sizeof line);
    lines.emplace_back(line);
  }
};

TEST(HeapTest, TrackedLeaksAreReportedNewestFirstInBothFormats) {
  RecordingHeap heap;
  void* first = heap.Allocate(10, "alpha.cpp", 300);
  void* released = heap.Allocate(20, "beta.cpp", 12);
  // Without a file name, the report falls back to the second format, with address and size.
  void* anonymous = heap.Allocate(30);
  void* last = heap.Allocate(40, "gamma.cpp", 65535);
  heap.Release(released);
  // Tracking records are the heap's own and are not counted.
  EXPECT_EQ(heap.LiveBlocks(), 3u);

  // The walk starts at the newest record: gamma, then the block without a name, then alpha. The
  // record for beta went away with its release.
  heap.WalkTrackedBlocks();
  ASSERT_EQ(heap.lines.size(), 3u);
  EXPECT_EQ(heap.lines[0], "gamma.cpp(65535) : memory leak detected\n");
  EXPECT_EQ(heap.lines[1], "memory leak: address " +
                               std::to_string(reinterpret_cast<uintptr_t>(anonymous)) + " size " +
                               std::to_string(heap.BlockSize(anonymous)) + "\n");
  EXPECT_EQ(heap.lines[2], "alpha.cpp(300) : memory leak detected\n");

  heap.Release(first);
  heap.Release(anonymous);
  heap.Release(last);
  heap.lines.clear();
  heap.WalkTrackedBlocks();
  EXPECT_TRUE(heap.lines.empty());
}

TEST(HeapTest, LeakLineIsCutToTheBufferAndTerminated) {
  RecordingHeap heap;
  std::string longName(300, 'x');
  void* block = heap.Allocate(8, longName.c_str(), 7);
  heap.WalkTrackedBlocks();
  ASSERT_EQ(heap.lines.size(), 1u);
  // The buffer holds 128 characters, one of them the terminator. That leaves 127 characters of the
  // name, and the line number and message are cut off.
  EXPECT_EQ(heap.lines[0], std::string(127, 'x'));
  heap.Release(block);
}

TEST(HeapTest, ReallocateMovesTheTrackingRecord) {
  RecordingHeap heap;
  void* block = heap.Allocate(8, "moved.cpp", 5);
  uint64_t breaks = HeapBreakCount();
  // Growing from 8 bytes to 1 MiB makes a move likely but does not guarantee it. The checks hold
  // either way, because they compare with the address that was returned.
  void* moved = heap.Reallocate(block, 1 << 20);
  ASSERT_NE(moved, nullptr);
  ASSERT_NE(heap.TrackedBlocks(), nullptr);
  EXPECT_EQ(heap.TrackedBlocks()->block, moved);
  EXPECT_STREQ(heap.TrackedBlocks()->file, "moved.cpp");
  EXPECT_EQ(heap.TrackedBlocks()->line, 5);
  EXPECT_EQ(HeapBreakCount(), breaks);
  heap.Release(moved);
  EXPECT_EQ(heap.TrackedBlocks(), nullptr);
  // A release that finds no record calls the break hook. The unchanged count shows that the record
  // followed the block to its new address.
  EXPECT_EQ(HeapBreakCount(), breaks);
}

TEST(HeapTest, ReleasingAnUntrackedBlockHitsTheBreakHook) {
  RecordingHeap heap;
  void* tracked = heap.Allocate(8);
  // Comes straight from the run time, so the heap has no record of it.
  void* foreign = std::malloc(8);
  uint64_t breaks = HeapBreakCount();
  heap.Release(foreign);
  EXPECT_EQ(HeapBreakCount(), breaks + 1);
  EXPECT_EQ(heap.TrackedBlocks()->block, tracked);  // the list is untouched
  heap.Release(tracked);
}

// Hands out fixed slots so that the watch address can be hit on purpose.
class SlotHeap : public Heap {
 public:
  // Slots are handed out in order and never reused, so the address of each allocation is known in
  // advance. After four of them, allocation fails.
  alignas(16) unsigned char slots[4][64];
  int next = 0;
  // A constant size keeps the statistics balanced: a release subtracts exactly what the allocation
  // added.
  size_t BlockSize(void*) const override { return 64; }

 protected:
  void* RawAllocate(size_t) override { return next < 4 ? slots[next++] : nullptr; }
  void* RawReallocate(void* block, size_t) override { return block; }
  void RawRelease(void*) override {}
};

TEST(HeapTest, WatchAddressCallsTheBreakHook) {
  SlotHeap heap;
  // The first allocation gets slot 0 and stays silent, the second gets the watched slot 1.
  // Allocating, reallocating and releasing that slot each add one call.
  heap.SetWatchAddress(heap.slots[1]);
  uint64_t breaks = HeapBreakCount();
  void* a = heap.Allocate(10);
  EXPECT_EQ(HeapBreakCount(), breaks);
  void* b = heap.Allocate(10);
  EXPECT_EQ(b, heap.slots[1]);
  EXPECT_EQ(HeapBreakCount(), breaks + 1);
  EXPECT_EQ(heap.Reallocate(b, 20), b);
  EXPECT_EQ(HeapBreakCount(), breaks + 2);
  heap.Release(a);
  EXPECT_EQ(HeapBreakCount(), breaks + 2);
  heap.Release(b);
  EXPECT_EQ(HeapBreakCount(), breaks + 3);
  EXPECT_EQ(heap.BytesInUse(), 0u);
}

TEST(HeapTest, LeakReportGoesToStderrOnlyWhenAsked) {
  const char* old = std::getenv("QUILLET_LEAKS");
  // Copied at once, because changing the environment may invalidate the pointer that getenv
  // returned.
  std::string saved = old ? old : "";
  Heap heap(true);
  void* block = heap.Allocate(8, "shown.cpp", 42);

  unsetenv("QUILLET_LEAKS");
  ::testing::internal::CaptureStderr();
  heap.WalkTrackedBlocks();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  setenv("QUILLET_LEAKS", "1", 1);
  ::testing::internal::CaptureStderr();
  heap.WalkTrackedBlocks();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "shown.cpp(42) : memory leak detected\n");

  // The old pointer is only tested for null here, and the text comes from the copy. This tells a
  // variable that was unset from one that was set but empty.
  if (old)
    setenv("QUILLET_LEAKS", saved.c_str(), 1);
  else
    unsetenv("QUILLET_LEAKS");
  heap.Release(block);
}

struct Probe : HeapObject {
  // Shared by all probes for the whole run, so a test has to reset both counters before it counts.
  static inline int constructed = 0;
  static inline int destroyed = 0;
  Probe() { ++constructed; }
  ~Probe() { ++destroyed; }
  char payload[24] = {};
};

TEST(HeapObjectTest, CreationGoesThroughTheHeapAndFailsWithoutConstructing) {
  FailingHeap heap(true);
  Probe::constructed = Probe::destroyed = 0;

  Probe* probe = new Probe;
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(heap.LiveBlocks(), 1u);
  delete probe;
  EXPECT_EQ(heap.LiveBlocks(), 0u);
  EXPECT_EQ(Probe::destroyed, 1);

  // This form of new passes a file and line on to the tracking record, as a leak report needs
  // them.
  Probe* labelled = new (__FILE__, 4321) Probe;
  ASSERT_NE(labelled, nullptr);
  EXPECT_STREQ(heap.TrackedBlocks()->file, __FILE__);
  EXPECT_EQ(heap.TrackedBlocks()->line, 4321);
  delete labelled;

  Probe* array = new Probe[3];
  ASSERT_NE(array, nullptr);
  // One plain probe, one labelled and three in the array make five.
  EXPECT_EQ(Probe::constructed, 5);
  delete[] array;
  EXPECT_EQ(Probe::destroyed, 5);

  Probe* nothrow = new (std::nothrow) Probe;
  ASSERT_NE(nothrow, nullptr);
  delete nothrow;

  heap.failing = true;
  // The allocation operator reports failure with null instead of throwing, and for such an
  // operator the language skips the constructor. Callers must therefore check the result of a
  // plain new as well. The count below stays at 6 after four failed attempts.
  EXPECT_EQ(new Probe, nullptr);
  EXPECT_EQ(new (std::nothrow) Probe, nullptr);
  EXPECT_EQ(new (__FILE__, __LINE__) Probe, nullptr);
  EXPECT_EQ(new Probe[4], nullptr);
  EXPECT_EQ(Probe::constructed, 6);
  EXPECT_EQ(heap.LiveBlocks(), 0u);
}

TEST(HeapObjectTest, OtherThreadsNeverReachTheToolkitHeap) {
  Heap heap(true);
  // Decoder threads allocate with the global operators, which stay with the
  // C++ run time; the unlocked toolkit heap must not see them.
  std::thread worker([] {
    for (int i = 0; i < 1000; ++i) {
      auto values = std::make_unique<std::vector<int>>(100, i);
      std::string text(200, 'x');
      (void)values;
    }
  });
  // The statistics may be read only once the worker has ended, as the heap has no lock.
  worker.join();
  EXPECT_EQ(heap.LiveBlocks(), 0u);
  // The worker frees everything it allocates, so live blocks alone would prove little. The peak
  // would still show a block that had come and gone.
  EXPECT_EQ(heap.PeakBlocks(), 0u);
  EXPECT_EQ(heap.TrackedBlocks(), nullptr);
}

}  // namespace
}  // namespace quillet

#include "toolkit/runtime/Heap.h"

#include <malloc.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace quillet {

namespace {

// Only the application thread touches the heap, so a plain pointer suffices.
Heap* currentHeap = nullptr;
uint64_t breakCount = 0;

}  // namespace

void HeapBreak() {
  ++breakCount;
  // Keeps the call from being folded away so a breakpoint on it always hits.
  asm volatile("" ::: "memory");
}

uint64_t HeapBreakCount() {
  return breakCount;
}

void DebugTrace(const char* text) {
  if (text && std::getenv("QUILLET_LEAKS")) std::fputs(text, stderr);
}

Heap::Heap(bool tracking, void* watch)
    : tracking_(tracking), watch_(watch), previous_(currentHeap) {
  currentHeap = this;
}

Heap::~Heap() {
  // The records are the heap's own; the tracked blocks belong to their owners.
  while (head_) {
    TrackingRecord* next = head_->next;
    RawRelease(head_);
    head_ = next;
  }
  if (currentHeap == this) {
    currentHeap = previous_;
  } else {
    // Destroyed out of order: unlink from the chain of heaps made after it.
    for (Heap* heap = currentHeap; heap; heap = heap->previous_) {
      if (heap->previous_ == this) {
        heap->previous_ = previous_;
        break;
      }
    }
  }
}

Heap* Heap::Current() {
  return currentHeap;
}

int64_t Heap::Limit() const {
  return 0;
}

int64_t Heap::Available() const {
  return Limit() - static_cast<int64_t>(bytesInUse_);
}

int64_t Heap::AvailableForGrowth() const {
  return Available();
}

int64_t Heap::LowMemoryThreshold() const {
  return Limit() / 5;
}

size_t Heap::BlockSize(void* block) const {
  return block ? malloc_usable_size(block) : 0;
}

void* Heap::RawAllocate(size_t size) {
  return std::malloc(size);
}

void* Heap::RawReallocate(void* block, size_t size) {
  return std::realloc(block, size);
}

void Heap::RawRelease(void* block) {
  std::free(block);
}

size_t Heap::FormatLeak(const TrackingRecord& record, char* buffer, size_t size) const {
  if (!buffer || size == 0) return 0;
  int written;
  if (record.file) {
    written = std::snprintf(buffer, size, "%s(%d) : memory leak detected\n", record.file,
                            static_cast<int>(record.line));
  } else {
    // Addresses are 64-bit here, so they are printed unsigned at full width.
    written = std::snprintf(buffer, size, "memory leak: address %" PRIuPTR " size %zu\n",
                            reinterpret_cast<uintptr_t>(record.block), BlockSize(record.block));
  }
  if (written < 0) {
    buffer[0] = '\0';
    return 0;
  }
  return static_cast<size_t>(written) < size ? static_cast<size_t>(written) : size - 1;
}

void Heap::ReportLeak(const TrackingRecord& record) {
  char line[128];
  FormatLeak(record, line, sizeof line);
  DebugTrace(line);
}

void Heap::CountIn(void* block) {
  bytesInUse_ += BlockSize(block);
  if (bytesInUse_ > peakBytes_) peakBytes_ = bytesInUse_;
}

void Heap::CountOut(size_t size) {
  // A block from another allocator must not drive the figure below zero.
  bytesInUse_ = size <= bytesInUse_ ? bytesInUse_ - size : 0;
}

void* Heap::Allocate(size_t size, const char* file, uint16_t line) {
  void* block = RawAllocate(size);
  if (!block) return nullptr;
  if (block == watch_) HeapBreak();
  CountIn(block);
  if (liveBlocks_ == peakBlocks_) ++peakBlocks_;
  ++liveBlocks_;
  if (tracking_) {
    // A record that cannot be had leaves the block untracked; Release then
    // reaches the break hook, which is the debugging signal for it.
    auto* record = static_cast<TrackingRecord*>(RawAllocate(sizeof(TrackingRecord)));
    if (record) {
      *record = TrackingRecord{block, file, line, head_};
      head_ = record;
    }
  }
  return block;
}

void* Heap::Reallocate(void* block, size_t size) {
  if (!block) return Allocate(size);
  if (size == 0) {
    Release(block);
    return nullptr;
  }
  size_t oldSize = BlockSize(block);
  void* result = RawReallocate(block, size);
  if (result && result == watch_) HeapBreak();
  if (!result) return nullptr;
  CountOut(oldSize);
  CountIn(result);
  if (tracking_) {
    TrackingRecord* record = head_;
    while (record && record->block != block) record = record->next;
    if (record)
      record->block = result;
    else
      HeapBreak();
  }
  return result;
}

void Heap::Release(void* block) {
  if (!block) return;
  if (liveBlocks_ > 0) --liveBlocks_;
  CountOut(BlockSize(block));
  if (block == watch_) HeapBreak();
  RawRelease(block);
  if (tracking_) {
    TrackingRecord** link = &head_;
    while (*link && (*link)->block != block) link = &(*link)->next;
    if (*link) {
      TrackingRecord* record = *link;
      *link = record->next;
      RawRelease(record);
    } else {
      HeapBreak();
    }
  }
}

void Heap::WalkTrackedBlocks() {
  for (TrackingRecord* record = head_; record; record = record->next) ReportLeak(*record);
}

SystemHeap::SystemHeap(uint32_t limit) : Heap(false, nullptr), limit_(limit) {}

int64_t SystemHeap::Limit() const {
  return limit_;
}

void* HeapAllocate(size_t size, const char* file, uint16_t line) {
  if (Heap* heap = Heap::Current()) return heap->Allocate(size, file, line);
  return std::malloc(size);
}

void* HeapReallocate(void* block, size_t size) {
  if (Heap* heap = Heap::Current()) return heap->Reallocate(block, size);
  if (size == 0) {
    // realloc(p, 0) is implementation-defined; the heap's rule is release.
    std::free(block);
    return nullptr;
  }
  return std::realloc(block, size);
}

void HeapRelease(void* block) {
  if (Heap* heap = Heap::Current()) {
    heap->Release(block);
    return;
  }
  std::free(block);
}

}  // namespace quillet

// The toolkit's allocator: statistics, optional leak tracking, a watch address.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillet {

// One tracked allocation; records form a list, most recent allocation first.
struct TrackingRecord {
  void* block;           // the tracked block (owned by whoever allocated it)
  const char* file;      // source file of the allocation site (static text) or null
  uint16_t line;         // source line of the allocation site, 0 when unknown
  TrackingRecord* next;  // the record allocated before this one, or null
};

// The process-wide allocator behind every toolkit object. Not thread-safe: only
// the application thread may use it. Decoder threads never reach it because the
// global new/delete stay with the C++ run time; only toolkit types (HeapObject)
// and toolkit buffers are routed here.
class Heap {
 public:
  // Makes this heap the current one (the previous current heap comes back when
  // this one is destroyed). tracking: record every allocation; watch: a block
  // address that calls HeapBreak() whenever it is allocated, moved or released.
  explicit Heap(bool tracking = false, void* watch = nullptr);
  // Frees the tracking records (not the tracked blocks) and stops being current.
  virtual ~Heap();

  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;

  // Size budget in bytes; 0 for the unbounded base heap.
  virtual int64_t Limit() const;
  // Limit minus bytes in use, in bytes; negative for the base heap.
  virtual int64_t Available() const;
  // Free space as seen by callers that may ask the system for more; equals Available().
  virtual int64_t AvailableForGrowth() const;
  // Limit / 5 in bytes: below this much free space callers should save memory.
  virtual int64_t LowMemoryThreshold() const;
  // Usable size in bytes of a live block of this heap (>= the requested size).
  virtual size_t BlockSize(void* block) const;
  // Prints one leak line for a record to the debug trace (see DebugTrace).
  virtual void ReportLeak(const TrackingRecord& record);

  // Block of at least size bytes, owned by the caller until Release; null on
  // exhaustion (statistics unchanged). file/line label the block for tracking.
  void* Allocate(size_t size, const char* file = nullptr, uint16_t line = 0);
  // Moves/resizes a block: null block allocates, size 0 releases and returns
  // null; on failure returns null and the old block stays valid and counted.
  void* Reallocate(void* block, size_t size);
  // Gives a block back; null is ignored.
  void Release(void* block);
  // Calls ReportLeak for every tracked (still live) block, newest first.
  void WalkTrackedBlocks();

  uint32_t LiveBlocks() const { return liveBlocks_; }
  uint32_t PeakBlocks() const { return peakBlocks_; }
  size_t BytesInUse() const { return bytesInUse_; }
  size_t PeakBytes() const { return peakBytes_; }
  bool IsTracking() const { return tracking_; }
  void* WatchAddress() const { return watch_; }
  void SetWatchAddress(void* watch) { watch_ = watch; }
  // Most recent tracking record or null; records stay owned by the heap.
  const TrackingRecord* TrackedBlocks() const { return head_; }

  // The current heap, or null while none exists.
  static Heap* Current();

  // Formats the leak line of a record into buffer (cut to size, always
  // terminated): "FILE(LINE) : memory leak detected\n" with a source file,
  // else "memory leak: address ADDR size SIZE\n" (decimal). Returns the length.
  size_t FormatLeak(const TrackingRecord& record, char* buffer, size_t size) const;

 protected:
  // The only entry points to the underlying allocator (malloc family here);
  // they keep no statistics. Null on failure.
  virtual void* RawAllocate(size_t size);
  virtual void* RawReallocate(void* block, size_t size);
  virtual void RawRelease(void* block);

 private:
  void CountIn(void* block);
  void CountOut(size_t size);

  bool tracking_;
  void* watch_;
  TrackingRecord* head_ = nullptr;
  uint32_t liveBlocks_ = 0;
  uint32_t peakBlocks_ = 0;
  size_t bytesInUse_ = 0;
  size_t peakBytes_ = 0;
  Heap* previous_;
};

// The application's heap with a size budget. On this platform the private
// system heap is the malloc family, so it allocates like the base heap; it
// differs by its Limit (8 MiB for the viewer).
class SystemHeap : public Heap {
 public:
  // limit: budget in bytes reported by Limit(); allocations are not capped by it.
  explicit SystemHeap(uint32_t limit);
  int64_t Limit() const override;

 private:
  uint32_t limit_;
};

// Allocation through the current heap, or straight through malloc/realloc/free
// (no bookkeeping) while no heap exists. Same results as the Heap members.
// A block must go back through the same allocator it came from.
void* HeapAllocate(size_t size, const char* file = nullptr, uint16_t line = 0);
void* HeapReallocate(void* block, size_t size);
void HeapRelease(void* block);

// Does nothing; called when the watch address is touched or the tracking list
// is inconsistent. Set a debugger breakpoint on it. Also counts its calls.
void HeapBreak();
// Number of HeapBreak calls since the start of the process.
uint64_t HeapBreakCount();

// Debug trace output: writes text to stderr when the environment variable
// QUILLET_LEAKS is set, else discards it.
void DebugTrace(const char* text);

}  // namespace quillet

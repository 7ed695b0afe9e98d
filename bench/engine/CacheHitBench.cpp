// GetPage of a page that is already in the cache (target: under 50 microseconds), and the
// time to open and close a document with its decoding worker and in process (target: the
// worker adds at most 20 ms). The document comes from QUILLET_CORPUS (DjVu3Spec_5-10.djvu) or,
// failing that, from QUILLET_BENCH_DOCUMENT; without either the benchmark reports an error and
// skips.
#include <benchmark/benchmark.h>

#include <time.h>
#include <algorithm>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Document.h"
#include "engine/PageImage.h"

namespace quillet {
namespace {

std::string BenchDocument() {
  if (const char* doc = std::getenv("QUILLET_BENCH_DOCUMENT")) return doc;
  if (const char* corpus = std::getenv("QUILLET_CORPUS")) {
    return std::string(corpus) + "/DjVu3Spec_5-10.djvu";
  }
  return {};
}

void CacheHit(benchmark::State& state, bool colour) {
  const std::string path = BenchDocument();
  Document doc;
  if (path.empty() || !doc.Open("file://" + path)) {
    state.SkipWithError("no document: set QUILLET_CORPUS or QUILLET_BENCH_DOCUMENT");
    return;
  }
  // Fill the cache with several pages so that a hit has to search and move its entry.
  const int32_t pages = std::min<int32_t>(doc.PageCount(), 6);
  for (int32_t p = 0; p < pages; ++p) {
    int32_t dpi = 100;
    if (doc.GetPage(p, colour, dpi, PageImage::WithReflow()) == nullptr) {
      state.SkipWithError("page cannot be rendered");
      return;
    }
  }
  int32_t page = 0;
  for (auto _ : state) {
    int32_t dpi = 100;
    // The viewer always passes a fresh spare; a hit deletes it, so it is part of the cost.
    PageImage* image = doc.GetPage(page, colour, dpi, PageImage::WithReflow());
    benchmark::DoNotOptimize(image);
    page = (page + 1) % pages;
  }
}

void BM_CacheHitGray(benchmark::State& state) {
  CacheHit(state, false);
}
void BM_CacheHitColour(benchmark::State& state) {
  CacheHit(state, true);
}
BENCHMARK(BM_CacheHitGray)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CacheHitColour)->Unit(benchmark::kMicrosecond);

// Open (start the worker, open the document in it) and Close (stop the worker) in wall time:
// the reader waits for both.
void Open(benchmark::State& state, DecodeMode mode) {
  const std::string path = BenchDocument();
  if (path.empty()) {
    state.SkipWithError("no document: set QUILLET_CORPUS or QUILLET_BENCH_DOCUMENT");
    return;
  }
  for (auto _ : state) {
    Document doc(mode);
    if (!doc.Open("file://" + path)) {
      state.SkipWithError("document cannot be opened");
      return;
    }
    benchmark::DoNotOptimize(doc.PageCount());
  }
}

void BM_OpenWorker(benchmark::State& state) {
  Open(state, DecodeMode::Worker);
}
void BM_OpenInProcess(benchmark::State& state) {
  Open(state, DecodeMode::InProcess);
}
BENCHMARK(BM_OpenWorker)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// Processor time of this process plus that of the worker (when one runs), in seconds.
double ProcessorSeconds(int worker) {
  double total = 0;
  timespec t{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) == 0) total += t.tv_sec + t.tv_nsec * 1e-9;
  clockid_t clock;
  if (worker > 0 && clock_getcpuclockid(worker, &clock) == 0 && clock_gettime(clock, &t) == 0) {
    total += t.tv_sec + t.tv_nsec * 1e-9;
  }
  return total;
}

// A page rendered again with the document open (decoded pages stay with the library, the
// cache is emptied first): what the reader pays per page once a book is open. Pages 1 to 6
// of the document, in turn; processor time of this process and the worker.
void Render(benchmark::State& state, DecodeMode mode, bool colour) {
  const std::string path = BenchDocument();
  Document doc(mode);
  if (path.empty() || !doc.Open("file://" + path)) {
    state.SkipWithError("no document: set QUILLET_CORPUS or QUILLET_BENCH_DOCUMENT");
    return;
  }
  const int32_t pages = std::min<int32_t>(doc.PageCount(), 6);
  int32_t page = 0;
  for (auto _ : state) {
    doc.Cache().Clear();
    const int worker = doc.WorkerId();
    const double start = ProcessorSeconds(worker);
    int32_t dpi = 100;
    PageImage* image = doc.GetPage(page, colour, dpi, PageImage::WithReflow());
    benchmark::DoNotOptimize(image);
    state.SetIterationTime(ProcessorSeconds(worker) - start);
    if (image == nullptr || image->ink.empty()) {
      state.SkipWithError("page cannot be rendered");
      return;
    }
    page = (page + 1) % pages;
  }
}

void BM_RenderGrayWorker(benchmark::State& state) {
  Render(state, DecodeMode::Worker, false);
}
void BM_RenderGrayInProcess(benchmark::State& state) {
  Render(state, DecodeMode::InProcess, false);
}
void BM_RenderColourWorker(benchmark::State& state) {
  Render(state, DecodeMode::Worker, true);
}
void BM_RenderColourInProcess(benchmark::State& state) {
  Render(state, DecodeMode::InProcess, true);
}
BENCHMARK(BM_RenderGrayWorker)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);
BENCHMARK(BM_RenderGrayInProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);
BENCHMARK(BM_RenderColourWorker)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);
BENCHMARK(BM_RenderColourInProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

}  // namespace
}  // namespace quillet

BENCHMARK_MAIN();

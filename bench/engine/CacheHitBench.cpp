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
#include <utility>
#include <vector>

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
// cache is emptied first): what the reader pays per page once a book is open. The same page
// is rendered through the worker and in process, one after the other and in alternating
// order, so that a change in the machine's load falls on both alike. The pages are those of
// the command-line comparison: pages 1 to 6 of the document and, when the corpus is there,
// page 1 of problem_page.djvu, in turn. Processor time of this process and, for the worker,
// of the worker too. Each page's time is the median of its renderings in the round, so that
// a rendering the machine held up on one side does not tip the ratio. Counters: worker_ms
// and in_process_ms, the page's median a page; ratio, the worker's sum of them over the
// in-process sum.
void RenderSideBySide(benchmark::State& state, bool colour) {
  struct Pair {
    std::unique_ptr<Document> worker, inProcess;
  };
  std::vector<std::string> paths{BenchDocument()};
  if (const char* corpus = std::getenv("QUILLET_CORPUS")) {
    paths.push_back(std::string(corpus) + "/problem_page.djvu");
  }
  std::vector<Pair> docs;
  std::vector<std::pair<size_t, int32_t>> cases;  // document, page
  for (const std::string& path : paths) {
    Pair pair{std::make_unique<Document>(DecodeMode::Worker),
              std::make_unique<Document>(DecodeMode::InProcess)};
    if (path.empty() || !pair.worker->Open("file://" + path) ||
        !pair.inProcess->Open("file://" + path)) {
      state.SkipWithError(
          "document cannot be opened: set QUILLET_CORPUS or QUILLET_BENCH_DOCUMENT");
      return;
    }
    const int32_t pages = docs.empty() ? std::min<int32_t>(pair.worker->PageCount(), 6) : 1;
    for (int32_t p = 0; p < pages; ++p) cases.emplace_back(docs.size(), p);
    docs.push_back(std::move(pair));
  }
  const auto renderOne = [&](Document& doc, int32_t page, std::vector<double>& times) {
    doc.Cache().Clear();
    const int id = doc.WorkerId();
    const double start = ProcessorSeconds(id);
    int32_t dpi = 100;
    PageImage* image = doc.GetPage(page, colour, dpi, PageImage::WithReflow());
    benchmark::DoNotOptimize(image);
    times.push_back(ProcessorSeconds(id) - start);
    return image != nullptr && !image->ink.empty();
  };
  // Per case: the worker's times and the in-process ones.
  std::vector<std::vector<double>> inWorker(cases.size()), inProc(cases.size());
  int64_t n = 0;
  for (auto _ : state) {
    const size_t c = static_cast<size_t>(n) % cases.size();
    const auto [doc, page] = cases[c];
    Pair& pair = docs[doc];
    const bool ok = n % 2 == 0 ? renderOne(*pair.worker, page, inWorker[c]) &&
                                     renderOne(*pair.inProcess, page, inProc[c])
                               : renderOne(*pair.inProcess, page, inProc[c]) &&
                                     renderOne(*pair.worker, page, inWorker[c]);
    if (!ok) {
      state.SkipWithError("page cannot be rendered");
      return;
    }
    state.SetIterationTime(inWorker[c].back() + inProc[c].back());
    ++n;
  }
  const auto median = [](std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t h = v.size() / 2;
    return v.size() % 2 == 1 ? v[h] : (v[h - 1] + v[h]) / 2;
  };
  double worker = 0, inProcess = 0;
  for (size_t c = 0; c < cases.size(); ++c) {
    worker += median(inWorker[c]);
    inProcess += median(inProc[c]);
  }
  if (inProcess > 0) {
    const double pages = static_cast<double>(cases.size());
    state.counters["worker_ms"] = worker * 1e3 / pages;
    state.counters["in_process_ms"] = inProcess * 1e3 / pages;
    state.counters["ratio"] = worker / inProcess;
  }
}

void BM_RenderGray(benchmark::State& state) {
  RenderSideBySide(state, false);
}
void BM_RenderColour(benchmark::State& state) {
  RenderSideBySide(state, true);
}
BENCHMARK(BM_RenderGray)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(140);
BENCHMARK(BM_RenderColour)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(140);

}  // namespace
}  // namespace quillet

BENCHMARK_MAIN();

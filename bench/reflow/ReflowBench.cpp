// Analysis plus layout of a page (plain style: first screen and every screen; book style: first
// screen), against the mask rendering of the same page at the same resolution, on corpus pages
// ($QUILLET_CORPUS; resolution from $QUILLET_BENCH_DPI, default 100). BM_Render/<page> and
// BM_ReflowPage/<page> pair up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Document.h"
#include "engine/PageImage.h"
#include "engine/ReflowAnalysis.h"
#include "engine/ReflowLayout.h"
#include "engine/Render.h"

namespace {

using namespace quillet;

constexpr int32_t kViewWidth = 240;
constexpr int32_t kViewHeight = 320;

struct Source {
  const char* file;
  const char* label;
  std::vector<int32_t> pages;  // 0-based
};

// Documents stay open for the whole run: the library keeps their decoded pages, so every
// timed rendering is the mask rendering alone, as on a cache miss of a decoded page. They
// decode in this process: in a worker process the rendering's processor time would not be
// counted here, only the wait for it.
std::vector<std::unique_ptr<Document>>& Documents() {
  static std::vector<std::unique_ptr<Document>> documents;
  return documents;
}

void RenderPage(benchmark::State& state, Document* doc, int32_t page, int32_t dpi) {
  for (auto _ : state) {
    int32_t resolution = dpi;
    PageImage image;
    const bool ok = RenderMask(*doc, page, resolution, image);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(image.ink.data());
  }
}

// For information: what a page turn to a page the library has not decoded yet pays before
// reflow starts: opening the document, decoding the page and rendering its mask. The target
// ratio divides by BM_Render alone (a decoded page).
void DecodeRenderPage(benchmark::State& state, std::string url, int32_t page, int32_t dpi) {
  for (auto _ : state) {
    Document doc(DecodeMode::InProcess);
    const bool opened = doc.Open(url);
    int32_t resolution = dpi;
    PageImage image;
    const bool ok = opened && RenderMask(doc, page, resolution, image);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(image.ink.data());
  }
}

void ResetReflow(PageImage* image) {
  image->reflow->analysis.reset();
  image->reflow->book.reset();
  image->reflow->items.clear();
  image->reflow->upMarker = image->reflow->downMarker = -1;
}

// What reflow adds to a page fetch in the viewer: the analysis and the first screen.
void ReflowPage(benchmark::State& state, PageImage* image) {
  for (auto _ : state) {
    ResetReflow(image);
    AnalysePage(*image);
    int32_t usedWidth = 0, usedHeight = 0;
    std::unique_ptr<uint8_t[]> pixels =
        LayoutReflow(*image, kViewWidth, kViewHeight, kReflowGapLimit, kReflowLineSpacing,
                     usedWidth, usedHeight);
    benchmark::DoNotOptimize(pixels.get());
  }
}

// The same for the book style: its analysis and its first screen.
void ReflowBookPage(benchmark::State& state, PageImage* image) {
  for (auto _ : state) {
    ResetReflow(image);
    AnalysePage(*image, ReflowStyle::kBook);
    const ReflowScreen screen =
        LayoutReflowScreen(*image, ReflowStyle::kBook, kViewWidth, kViewHeight);
    benchmark::DoNotOptimize(screen.pixels.get());
  }
  state.SetLabel(std::to_string(image->reflow->ItemCount()) + " items");
}

// Analysis from scratch, then every screen of the page as paging forward lays it out.
void ReflowAllScreens(benchmark::State& state, PageImage* image) {
  int64_t screens = 0;
  for (auto _ : state) {
    ResetReflow(image);
    AnalysePage(*image);
    while (true) {
      int32_t usedWidth = 0, usedHeight = 0;
      std::unique_ptr<uint8_t[]> pixels =
          LayoutReflow(*image, kViewWidth, kViewHeight, kReflowGapLimit, kReflowLineSpacing,
                       usedWidth, usedHeight);
      if (!pixels) break;
      benchmark::DoNotOptimize(pixels.get());
      ++screens;
      if (image->reflow->downMarker >= image->reflow->ItemCount()) break;
      image->reflow->upMarker = image->reflow->downMarker;
    }
  }
  // Counters would have to appear on every benchmark of a CSV report; the label carries them.
  state.SetLabel(std::to_string(image->reflow->ItemCount()) + " items, " +
                 std::to_string(screens / std::max<int64_t>(state.iterations(), 1)) + " screens");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const char* corpus = std::getenv("QUILLET_CORPUS");
  if (corpus == nullptr) {
    std::fprintf(stderr, "QUILLET_CORPUS is not set; nothing to measure\n");
    return 0;
  }
  const char* dpiText = std::getenv("QUILLET_BENCH_DPI");
  const int32_t dpi = dpiText ? std::max(1, std::atoi(dpiText)) : 100;
  const std::vector<Source> sources = {
      {"DjVu3Spec_5-10.djvu", "spec", {0, 1, 2, 3, 4, 5}},
      {"ccitt_2.djvu", "ccitt", {0}},
      {"czech_1-3.djvu", "czech", {0, 1, 2}},  // page 1 has no text layer
      {"carte.djvu", "carte", {0}},
  };
  for (const Source& source : sources) {
    const std::filesystem::path path = std::filesystem::path(corpus) / source.file;
    auto doc = std::make_unique<Document>(DecodeMode::InProcess);
    if (!doc->Open("file://" + path.string())) {
      std::fprintf(stderr, "cannot open %s; skipped\n", path.c_str());
      continue;
    }
    // A limit above the page count keeps every analysed page in the cache for the run.
    doc->SetCacheLimit(50);
    for (int32_t page : source.pages) {
      int32_t resolution = dpi;
      PageImage* image = doc->GetPage(page, false, resolution, PageImage::WithReflow());
      // Pages without a text layer are measured in the book style only (read from the ink).
      if (image == nullptr || image->ink.empty() || !image->reflow) continue;
      const std::string name = std::string(source.label) + "-p" + std::to_string(page + 1);
      benchmark::RegisterBenchmark(("BM_Render/" + name).c_str(), RenderPage, doc.get(), page, dpi)
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("BM_DecodeRender/" + name).c_str(), DecodeRenderPage,
                                   "file://" + path.string(), page, dpi)
          ->Unit(benchmark::kMicrosecond);
      if (image->text) {
        benchmark::RegisterBenchmark(("BM_ReflowPage/" + name).c_str(), ReflowPage, image)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_ReflowAllScreens/" + name).c_str(), ReflowAllScreens,
                                     image)
            ->Unit(benchmark::kMicrosecond);
      }
      benchmark::RegisterBenchmark(("BM_ReflowBookPage/" + name).c_str(), ReflowBookPage, image)
          ->Unit(benchmark::kMicrosecond);
    }
    Documents().push_back(std::move(doc));
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// Blitting speed against the C library: a full 240 x 320 back buffer copied
// to the screen (straight and turned) and the screen filled, next to memcpy
// and memset of the same bytes. Tiling a one-pixel skin bitmap over the
// screen and over the largest window a skin can describe: both should cost
// the same, the visible part.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "toolkit/graphics/FileBitmap.h"
#include "toolkit/graphics/Margins.h"
#include "toolkit/graphics/MemorySurface.h"
#include "toolkit/graphics/ScreenSurface.h"
#include "toolkit/runtime/BlockStore.h"
#include "toolkit/runtime/Stream.h"

namespace quillet {
namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 320;
constexpr size_t kBytes = size_t{kWidth} * kHeight * sizeof(Pixel565);

// A portrait frame buffer in ordinary memory.
class BenchScreen : public ScreenSurface {
 public:
  BenchScreen() : ScreenSurface(0), frame_(size_t{kWidth} * kHeight) {
    SetSize(Size(kWidth, kHeight));
    SetFrameBuffer(frame_.data());
  }
  void ApplyOrientationSize() override {
    SetSize(Orientation() == 1 ? Size(kHeight, kWidth) : Size(kWidth, kHeight));
  }
  Pixel565* Frame() { return frame_.data(); }

 private:
  std::vector<Pixel565> frame_;
};

void Pattern(MemorySurface& s) {
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      *s.PixelAddress(x, y) = static_cast<Pixel565>(x * 31 + y * 7);
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint8_t> from(kBytes, 1), to(kBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_Memcpy);

void BM_CopyFrom(benchmark::State& state) {
  BenchScreen screen;
  MemorySurface back(Size(kWidth, kHeight));
  Pattern(back);
  Rect all(0, 0, kWidth, kHeight);
  for (auto _ : state) {
    screen.CopyFrom(back, all, Point(0, 0));
    benchmark::DoNotOptimize(screen.Frame());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_CopyFrom);

void BM_CopyFromTurned(benchmark::State& state) {
  BenchScreen screen;
  screen.SetOrientation(1);
  MemorySurface back(screen.GetSize());
  Pattern(back);
  Rect all(screen.GetSize());
  for (auto _ : state) {
    screen.CopyFrom(back, all, Point(0, 0));
    benchmark::DoNotOptimize(screen.Frame());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_CopyFromTurned);

void BM_Memset(benchmark::State& state) {
  std::vector<uint8_t> to(kBytes);
  int value = 0x5A;
  for (auto _ : state) {
    std::memset(to.data(), value, kBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_Memset);

void BM_FillRect(benchmark::State& state) {
  BenchScreen screen;
  screen.SetFillColor(Color(0x12, 0x34, 0x56));
  Rect all(0, 0, kWidth, kHeight);
  for (auto _ : state) {
    screen.FillRect(all);
    benchmark::DoNotOptimize(screen.Frame());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_FillRect);

// A one-pixel 565 bitmap made in memory, as a skin's background might be.
class DotBitmap : public FileBitmap {
 public:
  DotBitmap() : FileBitmap("dot", nullptr) {}
  bool ReadHeader(Stream&) override { return SetLayout(2, 1, 1, 0, 0); }
  bool ReadPixels(Stream&) override {
    RowAddress(0)[0] = 0x34;
    RowAddress(0)[1] = 0x12;
    return true;
  }
};

// Reads nothing; the dot makes its own pixels.
class EmptyStream : public Stream {
 public:
  uint32_t ReadBytes(void*, uint32_t) override { return 0; }
  uint32_t WriteBytes(const void*, uint32_t) override { return 0; }
};

// state.range(0): side of the square tiled (screen-sized or 32767), with the
// surface's origin in its middle so that the visible part is inside it.
void BM_TileOnePixel(benchmark::State& state) {
  BlockStore store;
  DotBitmap dot;
  EmptyStream none;
  if (!dot.LoadFromStream(none)) {
    state.SkipWithError("bitmap did not load");
    return;
  }
  MemorySurface back(Size(kWidth, kHeight));
  back.MakeCurrent();
  const int side = static_cast<int>(state.range(0));
  back.SetOrigin(Point(-(side - kWidth) / 2, -(side - kHeight) / 2));
  for (auto _ : state) {
    dot.Tile(Rect(0, 0, 1, 1), Rect(0, 0, side, side));
    benchmark::DoNotOptimize(back.Pixels());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TileOnePixel)->Arg(kHeight)->Arg(32767);

// The same picture as a nine-part without margins (all centre), as a
// window look draws it.
void BM_NinePartOnePixel(benchmark::State& state) {
  BlockStore store;
  DotBitmap dot;
  EmptyStream none;
  if (!dot.LoadFromStream(none)) {
    state.SkipWithError("bitmap did not load");
    return;
  }
  MemorySurface back(Size(kWidth, kHeight));
  back.MakeCurrent();
  const int side = static_cast<int>(state.range(0));
  for (auto _ : state) {
    dot.DrawNinePart(Rect(0, 0, side, side), Margins(0));
    benchmark::DoNotOptimize(back.Pixels());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_NinePartOnePixel)->Arg(kHeight)->Arg(32767);

}  // namespace
}  // namespace quillet

BENCHMARK_MAIN();

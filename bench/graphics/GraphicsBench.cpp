// Blitting speed against the C library: a full 240 x 320 back buffer copied
// to the screen (straight and turned) and the screen filled, next to memcpy
// and memset of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "toolkit/graphics/MemorySurface.h"
#include "toolkit/graphics/ScreenSurface.h"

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

}  // namespace
}  // namespace quillet

BENCHMARK_MAIN();

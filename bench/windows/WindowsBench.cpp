// Repainting and presenting a whole 240 x 320 form of 50 plain windows per
// frame, next to a plain memcpy of the screen's bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "toolkit/graphics/ScreenSurface.h"
#include "toolkit/windows/Desktop.h"
#include "toolkit/windows/Form.h"
#include "toolkit/windows/Look.h"
#include "toolkit/windows/Window.h"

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
  Pixel565* Frame() { return frame_.data(); }

 private:
  std::vector<Pixel565> frame_;
};

// A plain look: filled background with a one-pixel frame.
Look* PlainLook(uint8_t shade) {
  LookState state;
  state.SetBackColor(Color(shade, 255 - shade, 128));
  state.SetForeColor(Color(0, 0, 0));
  Look* look = new Look(state);
  look->SetBorder(Margins(1));
  return look;
}

// The screen, a desktop and one open form covered by a 5 x 10 grid of 50
// plain windows of 48 x 32 pixels.
struct FormOfFifty {
  FormOfFifty() : desktop(std::make_unique<Desktop>()) {
    form = new Form(FormKind::kMain, 0, 0, kWidth, kHeight);
    form->SetOwnLook(PlainLook(0));
    for (int i = 0; i < 50; ++i) {
      Window* w = new Window(form, (i % 5) * 48, (i / 5) * 32, 48, 32);
      w->SetOwnLook(PlainLook(static_cast<uint8_t>(i * 5)));
      w->Loaded();
      windows.push_back(w);
    }
    form->Loaded();
    form->Open();
    desktop->Update();
  }
  ~FormOfFifty() {
    delete form;
    desktop.reset();
  }

  BenchScreen screen;
  std::unique_ptr<Desktop> desktop;
  Form* form;
  std::vector<Window*> windows;
};

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint8_t> from(kBytes, 1), to(kBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memcpy);

// One invalidation of the whole form; the update paints the form and its 50
// windows into the back buffer and presents it in one screen copy.
void BM_FormRepaint(benchmark::State& state) {
  FormOfFifty bench;
  for (auto _ : state) {
    bench.form->Invalidate();
    bench.desktop->Update();
    benchmark::DoNotOptimize(bench.screen.Frame());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FormRepaint);

// Every window invalidated on its own: 50 records, each painted and
// presented separately.
void BM_FiftyWindowRepaints(benchmark::State& state) {
  FormOfFifty bench;
  for (auto _ : state) {
    for (Window* w : bench.windows) w->Invalidate();
    bench.desktop->Update();
    benchmark::DoNotOptimize(bench.screen.Frame());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FiftyWindowRepaints);

// Only the presenting: the whole screen copied again from the back buffer.
void BM_PresentOnly(benchmark::State& state) {
  FormOfFifty bench;
  for (auto _ : state) {
    bench.desktop->InvalidateScreen();
    bench.desktop->Update();
    benchmark::DoNotOptimize(bench.screen.Frame());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PresentOnly);

}  // namespace
}  // namespace quillet

BENCHMARK_MAIN();

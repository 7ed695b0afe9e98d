// A list box of 10,000 items on the headless host: built, opened and painted
// to the screen; scrolled by a page and repainted; an item selected and
// repainted.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/DisplayDriver.h"
#include "host/HostApplication.h"
#include "host/headless/HeadlessBackend.h"
#include "host/headless/HeadlessScript.h"
#include "tests/toolkit/windows/SkinFixture.h"
#include "toolkit/graphics/BitmapKind.h"
#include "toolkit/runtime/DescriptionRegistry.h"
#include "toolkit/widgets/Controls.h"
#include "toolkit/widgets/ListBox.h"
#include "toolkit/widgets/ScrollBar.h"
#include "toolkit/widgets/WidgetClasses.h"
#include "toolkit/windows/Desktop.h"
#include "toolkit/windows/Form.h"
#include "toolkit/windows/LookRegistry.h"

namespace quillet {
namespace {

// Sets both the number of captions World builds and the wrap bound in BM_ScrollListPage.
// BM_SelectListItem starts at row 5000, so this must stay at least a page above that.
constexpr int kItems = 10000;

// The names here are tied to World's constructor: the bitmap in the "fonts" set must match the
// path "fonts/sans12.png" given to the skin, and "System" is the set looked up for the form's
// style.
const char kSkin[] =
    "Fonts: GraphicsSet (fonts) { Sans: SmoothFont { Bitmap: PortableNG (sans12.png); } }\n"
    "System: Style {\n"
    "  Window { ForeColor (clBlack); BackColor (clWhite); TextColor (clBlack); Font (Sans); }\n"
    "  Form { BackColor (clWhite); }\n"
    "  ScrollFrame: Frame { BackColor (clWhite); }\n"
    "  ScrollBar { Size (10); }\n"
    "  ListItem { Height (16); TextOffset (3);\n"
    "             Selected { BackColor (0, 120, 215); TextColor (clWhite); } }\n"
    "}\n";

// The host, desktop and skin shared by the benchmarks.
struct World {
  // Order matters: the skin's files are added before Load, and the style is looked up only after
  // it, since the skin text defines that set.
  World() {
    HeadlessScript script;
    HeadlessScript::Error error;
    HeadlessScript::Parse("", &script, &error);
    host = std::make_unique<HostApplication>(
        "bench", std::make_unique<HeadlessBackend>(std::move(script)), "/tmp/quillet-bench");
    BitmapKind::RegisterAll(*DisplayDriver::Instance());
    desktop = std::make_unique<Desktop>();
    RegisterWidgetClasses(*desktop);
    RegisterControls(*desktop);
    std::ifstream font(QUILLET_SKIN_FONT_DIR "/sans12.png", std::ios::binary);
    // A missing font is only reported; the run goes on with an empty byte vector for the file.
    if (!font)
      std::fprintf(stderr, "widgets bench: %s/sans12.png missing\n", QUILLET_SKIN_FONT_DIR);
    skin.Add("fonts/sans12.png", std::vector<uint8_t>(std::istreambuf_iterator<char>(font), {}));
    skin.Add("skin.dat", kSkin);
    skin.Load();
    style = desktop->Looks()->FindSet("System");
    // Built once here so that formatting the strings is not part of the time BM_OpenAndPaintList
    // measures.
    for (int i = 0; i < kItems; ++i) captions.push_back("Document " + std::to_string(i) + ".djvu");
  }

  // A form with a list box of kItems items filling the screen, opened and painted.
  std::unique_ptr<Form> OpenList(ListBox** list_out) {
    auto form = std::make_unique<Form>(FormKind::kMain, alClient);
    form->SetStyle(style);
    form->Loaded();
    // Nothing here deletes the list: callers hold only the form, its parent, and should not use
    // the list pointer after the form is gone.
    auto* list = new ListBox(form.get(), 0, 0, 240, 320, false);
    list->Loaded();
    for (const std::string& caption : captions) list->AddItem(caption.c_str(), nullptr, 0);
    form->Open();
    // Paints now, so the first paint counts in BM_OpenAndPaintList but falls before the timed
    // loops of the other two benchmarks.
    desktop->Update();
    *list_out = list;
    return form;
  }

  std::unique_ptr<HostApplication> host;
  std::unique_ptr<Desktop> desktop;
  testing::SkinFixture skin;
  LookSet* style = nullptr;
  std::vector<std::string> captions;
};

// Created on the first call and never deleted, so no World destructor runs at exit. The benchmarks
// call it before their loops, which keeps the setup untimed.
World& TheWorld() {
  static World* world = new World();
  return *world;
}

void BM_OpenAndPaintList(benchmark::State& state) {
  World& world = TheWorld();
  for (auto _ : state) {
    ListBox* list = nullptr;
    std::unique_ptr<Form> form = world.OpenList(&list);
    benchmark::DoNotOptimize(list);
    // Destroying the form with its 10,000 items is kept off the clock; without the explicit reset
    // it would happen at the end of the scope with the timer running.
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenAndPaintList)->Unit(benchmark::kMillisecond);

void BM_ScrollListPage(benchmark::State& state) {
  World& world = TheWorld();
  ListBox* list = nullptr;
  std::unique_ptr<Form> form = world.OpenList(&list);
  ScrollBar* bar = list->GetScrollBar();
  int position = 0;
  for (auto _ : state) {
    // Steps one page and wraps, staying below kItems - Page(). With a page of 20, the position
    // goes 20, 40, ... 9960, then 9980 % 9980 = 0.
    position = (position + bar->Page()) % (kItems - bar->Page());
    bar->SetPosition(position);
    world.desktop->Update();
  }
}
BENCHMARK(BM_ScrollListPage)->Unit(benchmark::kMicrosecond);

void BM_SelectListItem(benchmark::State& state) {
  World& world = TheWorld();
  ListBox* list = nullptr;
  std::unique_ptr<Form> form = world.OpenList(&list);
  list->SetTopIndex(5000);
  int index = 0;
  for (auto _ : state) {
    // Cycles through one page from the top index set above, so the selection moves without leaving
    // those rows: with 20 items per page, 5000 to 5019, then 5000 again. PageItems() must not be
    // zero.
    list->SelectIndex(5000 + (index++ % list->PageItems()));
    world.desktop->Update();
  }
}
BENCHMARK(BM_SelectListItem)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillet

// Defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();

// A folder of 5,000 files in the file dialog on the headless host: the folder read and
// filtered alone, and the whole change of folder (read, list refilled, dialog painted to
// the screen) as a tap on a folder entry makes it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "host/DisplayDriver.h"
#include "host/HostApplication.h"
#include "host/headless/HeadlessBackend.h"
#include "host/headless/HeadlessScript.h"
#include "toolkit/graphics/BitmapKind.h"
#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/runtime/ArchiveVolume.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/DescriptionRegistry.h"
#include "toolkit/runtime/FileStream.h"
#include "toolkit/runtime/UnionVolume.h"
#include "toolkit/widgets/Controls.h"
#include "toolkit/widgets/ListBox.h"
#include "toolkit/widgets/Panel.h"
#include "toolkit/widgets/WidgetClasses.h"
#include "toolkit/windows/ClassFactory.h"
#include "toolkit/windows/Desktop.h"
#include "toolkit/windows/LookRegistry.h"
#include "toolkit/windows/SkinLoading.h"
#include "viewer/FileDialog.h"
#include "viewer/FolderListing.h"
#include "viewer/SettingsDialog.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

// 4,000 books, 500 other files and 500 folders.
constexpr int kBooks = 4000, kOthers = 500, kFolders = 500;

// Fixture shared by the three benchmarks: the folder on disk and a file dialog already open on a
// headless host. The constructor does the costly setup once, so none of it falls inside a timed
// loop.
struct World {
  World() {
    char pattern[] = "/tmp/quillet-folder-bench-XXXXXX";
    // mkdtemp writes the final name into pattern itself. The trailing slash lets file names be
    // appended directly below.
    folder = ::mkdtemp(pattern) ? std::string(pattern) + "/" : std::string();
    // Each stream is a temporary closed at the end of its statement, so thousands of files never
    // stay open together. One byte each is enough, as these benchmarks check the listing, not the
    // contents.
    for (int i = 0; i < kBooks; ++i)
      std::ofstream(folder + "Book " + std::to_string(i) + ".djvu") << "x";
    for (int i = 0; i < kOthers; ++i)
      std::ofstream(folder + "Note " + std::to_string(i) + ".txt") << "x";
    for (int i = 0; i < kFolders; ++i) fs::create_directory(folder + "Shelf " + std::to_string(i));

    HeadlessScript script;
    HeadlessScript::Error error;
    HeadlessScript::Parse("", &script, &error);
    host = std::make_unique<HostApplication>(
        "bench", std::make_unique<HeadlessBackend>(std::move(script)), "/tmp");
    BitmapKind::RegisterAll(*DisplayDriver::Instance());
    desktop = std::make_unique<Desktop>();
    RegisterWidgetClasses(*desktop);
    RegisterControls(*desktop);
    desktop->RegisterFormClass(new FormFactory<FileDialog>("FileDialog"));
    skin = std::make_unique<UnionVolume>();
    skin->AddVolume(new ArchiveVolume(new FileStream(QUILLET_SKIN_WAD, OpenRead)));
    DescriptionRegistry& descriptions = *desktop->Descriptions();
    // Descriptions come first: the graphics sets, the style and the dialog's node below are all
    // taken from this registry.
    LoadDescriptionFiles(descriptions, *skin->Root());
    GraphicsRegistry::Current()->LoadSets(descriptions, *skin->Root());
    desktop->Looks()->LoadStyle(descriptions, "System");
    const DescriptionNode* node = descriptions.FindNode("FileDialog");
    // A missing node and a form of another class both give null here, so the one test below covers
    // both.
    dialog = node ? dynamic_cast<FileDialog*>(desktop->CreateForm(*node)) : nullptr;
    if (dialog == nullptr) {
      std::fprintf(stderr, "dialogs bench: no FileDialog in %s\n", QUILLET_SKIN_WAD);
      std::exit(1);
    }
    dialog->SetModal(false);
    dialog->ShowFolder("/");
    dialog->Open();
    // The first paint happens here, so that no benchmark pays for it.
    desktop->Update();
  }
  ~World() { fs::remove_all(folder); }

  std::string folder;
  std::unique_ptr<HostApplication> host;
  std::unique_ptr<Desktop> desktop;
  std::unique_ptr<UnionVolume> skin;
  FileDialog* dialog = nullptr;
};

// Built on the first call. Each benchmark calls it before its loop, which keeps the construction
// out of the timing.
World& TheWorld() {
  static World* world = new World();
  return *world;
}

void BM_ReadFolderOf5000(benchmark::State& state) {
  World& world = TheWorld();
  for (auto _ : state) {
    // The listing is destroyed at the end of each pass, so freeing its entries is timed too.
    FolderListing listing = ListFolder(world.folder);
    benchmark::DoNotOptimize(listing);
    // The 500 .txt files must be missing from books: 4,000 books and 500 folders are expected out
    // of 5,000 entries.
    if (listing.books.size() != kBooks || listing.folders.size() != kFolders)
      state.SkipWithError("the folder did not list as made");
  }
}
BENCHMARK(BM_ReadFolderOf5000)->Unit(benchmark::kMillisecond);

void BM_ShowFolderOf5000(benchmark::State& state) {
  World& world = TheWorld();
  for (auto _ : state) {
    world.dialog->ShowFolder(world.folder);
    world.desktop->Update();
    state.PauseTiming();
    // 1 + 500 + 4,000 = 4,501 entries; with the .txt files let through it would be 5,001.
    if (world.dialog->List()->Items().Count() != 1 + kFolders + kBooks)
      state.SkipWithError("the list does not hold the folder");
    // Back to "/" with the clock stopped, so the next pass again times a real change of folder.
    // Update paints it now, or that work would fall into the next timed pass.
    world.dialog->ShowFolder("/");
    world.desktop->Update();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ShowFolderOf5000)->Unit(benchmark::kMillisecond);

// Going up from the big folder: its 4,501 entries are taken down, the parent is listed.
void BM_LeaveFolderOf5000(benchmark::State& state) {
  World& world = TheWorld();
  for (auto _ : state) {
    // Filling and painting the big folder is only preparation here, so it is not timed.
    state.PauseTiming();
    world.dialog->ShowFolder(world.folder);
    world.desktop->Update();
    state.ResumeTiming();
    // The parent is /tmp, so the time also depends on what else lies there.
    world.dialog->GoUp();
    world.desktop->Update();
  }
}
BENCHMARK(BM_LeaveFolderOf5000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillet

// Supplies main, which runs the benchmarks registered above; a filter that selects none of them
// also avoids building the folder.
BENCHMARK_MAIN();

// quillet: the DjVu reader.
//   quillet [--home DIR] [--scale N] [FILE]
//   quillet --headless --script FILE [--home DIR] [FILE]
//   quillet --help | --version
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "host/HostApplication.h"
#include "host/HostOptions.h"
#include "toolkit/runtime/Heap.h"
#include "viewer/ViewerApplication.h"

using namespace quillet;

namespace {

// Budget of the toolkit heap in bytes.
constexpr uint32_t kHeapBytes = 0x800000;

void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "Usage: quillet [--home DIR] [--scale N] [FILE]\n"
               "       quillet --headless --script SCRIPT [--home DIR] [FILE]\n"
               "       quillet --help | --version\n"
               "\n"
               "Reads DjVu books (.djvu, .djv) on a 240 x 320 screen.\n"
               "\n"
               "  FILE             the book to open (a running window opens it instead)\n"
               "  --home DIR       program folder: skins (*.wad), Quillet.cfg, Quillet.ini\n"
               "                   (default: the folder of the program)\n"
               "  --scale N        window pixels per screen pixel, 1..8 (default 2)\n"
               "  --screen WxH     screen size in pixels, each side 240..2048 (default\n"
               "                   240x320); a resized window changes it\n"
               "  --headless       no window; input from --script, for tests\n"
               "  --script SCRIPT  headless input script\n");
}

}  // namespace

// Gives exit status 0 after help or version text, 2 for bad options, and otherwise the status
// reported by the backend or the host.
int main(int argc, char** argv) {
  // The whole command line is scanned before any parsing, so --help or --version is honoured even
  // behind an option that ParseHostOptions would reject.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      PrintUsage(stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("quillet %s\n", QUILLET_VERSION);
      return 0;
    }
  }
  HostOptions options;
  std::string error;
  if (!ParseHostOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "quillet: %s\n", error.c_str());
    PrintUsage(stderr);
    return 2;
  }

  // The book's path is kept in the history and may go to a running window that started
  // elsewhere: it is made absolute here.
  if (!options.file.empty()) {
    // With an error_code, absolute does not report a failure by throwing; an empty result leaves
    // the path as it was typed.
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(options.file, ignored);
    // Normalising works on the text alone: /books/a/../b.djvu becomes /books/b.djvu without a look
    // at the disk.
    if (!absolute.empty()) options.file = absolute.lexically_normal().string();
  }

  int status = 0;
  {
    // Declared first in this block, so the heap is destroyed after the host and the backend, on
    // the early return too.
    SystemHeap heap(kHeapBytes);
    std::unique_ptr<HostBackend> backend = CreateHostBackend(options, &status);
    if (!backend) return status;
    auto host = std::make_unique<HostApplication>("Quillet", std::move(backend), options.home);
    if (host->IsRunning()) {
      auto viewer = std::make_unique<ViewerApplication>(*host, options.file);
      viewer->Run();
      // The viewer holds a reference to the host and has to go before it.
      viewer.reset();
    }
    // Read while the host still exists; it is destroyed on the next line.
    status = host->ExitStatus();
    host.reset();
    // Walked after viewer and host are destroyed, while the heap itself is still alive.
    heap.WalkTrackedBlocks();
  }
  return status;
}

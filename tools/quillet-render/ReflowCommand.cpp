/*
 * Lays out a range of pages for a small screen and saves each resulting screen as a gray PNG.
 * RunReflow parses and checks all options first, then takes one page at a time through decoding,
 * analysis and a paging loop. LayoutReflowScreen and the loop share the markers in the page's
 * ReflowData, which say where a screen starts and where it stopped. A page that fails is reported
 * and skipped, but a screen that cannot be written ends the command.
 */
#include "tools/quillet-render/ReflowCommand.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/BookLayout.h"
#include "engine/Document.h"
#include "engine/PageImage.h"
#include "engine/ReflowAnalysis.h"
#include "engine/ReflowLayout.h"
#include "tools/quillet-render/CommandLine.h"
#include "tools/quillet-render/ImageWriter.h"

namespace quillet {
namespace {

// The --screen message spells this limit out as 8192, so the two have to change together.
constexpr int32_t kMaxScreenSide = 8192;

int Usage(const std::string& problem) {
  return UsageError(problem,
                    "usage: quillet-render reflow FILE -p N[-M] [-d DPI] --screen WxH -o DIR "
                    "[--style book|plain] [--boxes]\n");
}

// The empty strings stand for "not given" and are refused after parsing. Pages and screen size
// have separate flags in RunReflow for that; the other fields hold usable defaults.
struct ReflowOptions {
  std::string file;
  std::string dir;
  int32_t first = 0;  // 1-based
  int32_t last = 0;   // 1-based, inclusive
  int32_t dpi = 100;
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
  ReflowStyle style = ReflowStyle::kBook;
  bool boxes = false;
};

const char* KindName(int32_t kind) {
  switch (kind) {
    case kReflowWord:
      return "word";
    case kReflowPicture:
      return "picture";
    case kReflowInkWord:
      return "ink word";
    default:
      return "other";
  }
}

// A screen as the reader would see it: at least the view's size, larger when a tall or wide
// item made the layout larger; outside the page buffer the ground is mid-gray.
bool WriteScreen(const std::string& path, const ReflowScreen& screen, int32_t width,
                 int32_t height) {
  return WriteImage(path, width, height, 1, [&](int32_t y, uint8_t* row) {
    // Gray goes in first and the page is copied over it. With a 600x800 picture and a 500x700
    // buffer, columns 500 to 599 and rows 700 to 799 stay gray.
    std::fill(row, row + width, static_cast<uint8_t>(128));
    if (y >= screen.rows) return;
    // The buffer can be wider than the picture; copying a full stride would then run past the end
    // of row.
    const int32_t n = std::min(width, screen.stride);
    // The cast makes the product size_t, so a tall, wide buffer cannot overflow int32.
    const uint8_t* line = screen.pixels.get() + static_cast<size_t>(y) * screen.stride;
    std::copy(line, line + n, row);
  });
}

std::string ScreenPath(const std::string& dir, int32_t number) {
  char name[32];
  // Four digits are a minimum, not a limit: 12 gives screen-0012.png and 12345 gives
  // screen-12345.png. The longest int32 still fits in name.
  std::snprintf(name, sizeof name, "screen-%04d.png", number);
  return (std::filesystem::path(dir) / name).string();
}

}  // namespace

int RunReflow(int argc, char** argv) {
  ReflowOptions o;
  bool havePages = false;
  bool haveScreen = false;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "-p" && hasValue) {
      const std::string_view v = argv[++i];
      const size_t dash = v.find('-');
      // Without a dash, substr(0, npos) is the whole text and last copies first, so "5" means 5 to
      // 5. "-3" fails on its empty first part, and "3-5-7" on "5-7".
      auto first = ParseInt(v.substr(0, dash));
      auto last = dash == std::string_view::npos ? first : ParseInt(v.substr(dash + 1));
      if (!first || !last || *first < 1 || *last < *first)
        return Usage("-p wants a page N or a range N-M, from 1, with N <= M");
      o.first = *first;
      o.last = *last;
      havePages = true;
    } else if (arg == "-d" && hasValue) {
      auto n = ParseInt(argv[++i]);
      if (!n || *n < 1) return Usage("-d wants a resolution of at least 1 dpi");
      o.dpi = *n;
    } else if (arg == "--screen" && hasValue) {
      int32_t w = 0;
      int32_t h = 0;
      if (!ParsePair(argv[++i], 'x', w, h) || w < 1 || h < 1 || w > kMaxScreenSide ||
          h > kMaxScreenSide)
        return Usage("--screen wants WxH, each 1 to 8192");
      o.screenWidth = w;
      o.screenHeight = h;
      haveScreen = true;
    } else if (arg == "--style" && hasValue) {
      const std::string_view v = argv[++i];
      if (v == "book") {
        o.style = ReflowStyle::kBook;
      } else if (v == "plain") {
        o.style = ReflowStyle::kPlain;
      } else {
        return Usage("--style wants book or plain");
      }
    } else if (arg == "--boxes") {
      o.boxes = true;
    } else if (arg == "-o" && hasValue) {
      o.dir = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && o.file.empty()) {
      o.file = arg;
    } else if (!arg.empty() && arg[0] != '-') {
      return Usage("more than one file given");
    } else {
      // An option that lacks its value falls through to here because of the hasValue tests, and so
      // does an empty argument.
      return Usage("unknown or incomplete option " + std::string(arg));
    }
  }
  if (o.file.empty()) return Usage("no file given");
  if (!havePages) return Usage("no pages given (-p N or -p N-M)");
  if (!haveScreen) return Usage("no screen size given (--screen WxH)");
  if (o.dir.empty()) return Usage("no output folder given (-o DIR)");
  if (o.boxes && o.style != ReflowStyle::kBook) return Usage("--boxes needs the book style");

  Document doc;
  if (!doc.Open("file://" + o.file)) return Fail("cannot open " + o.file);
  if (o.last > doc.PageCount()) {
    return Fail("the document has " + std::to_string(doc.PageCount()) + " pages, not " +
                std::to_string(o.last));
  }
  std::error_code ec;
  std::filesystem::create_directories(o.dir, ec);
  // A folder that already exists is fine: create_directories sets no error for it, so ec and
  // is_directory are tested and its return value is not.
  if (ec || !std::filesystem::is_directory(o.dir, ec))
    return Fail("cannot make the folder " + o.dir);

  int32_t screenNumber = 0;
  int status = kOk;
  // Turns the 1-based inclusive range into 0-based indexes: -p 3-5 visits 2, 3 and 4.
  for (int32_t page = o.first - 1; page < o.last; ++page) {
    int32_t resolution = o.dpi;
    PageImage* image = doc.GetPage(page, false, resolution, PageImage::WithReflow());
    if (image == nullptr || !image->reflow || image->pageResolution == 0) {
      // The failure is kept in status while later pages still run; a good page afterwards does not
      // reset it to kOk.
      status = Fail("page " + std::to_string(page + 1) + " cannot be decoded");
      continue;
    }
    // A failed analysis is only a notice: layout is still tried with what the page has, and status
    // stays as it was.
    if (!AnalysePage(*image, o.style)) {
      std::fprintf(stderr, "quillet-render: page %d: not enough memory to analyse it%s\n", page + 1,
                   o.style == ReflowStyle::kPlain ? " for picture blocks" : "");
    }
    ReflowData& reflow = *image->reflow;
    int32_t pictures = 0;
    for (const ReflowItem& item : reflow.items) pictures += item.kind == kReflowPicture;

    // Forward paging as the reader does it: each screen starts where the last one stopped,
    // and the page is done once its last item has been shown.
    int32_t screens = 0;
    std::vector<PlacedItem> placed;
    while (true) {
      // Emptied for each screen, so the boxes printed below belong to this one alone.
      placed.clear();
      const ReflowScreen screen = LayoutReflowScreen(*image, o.style, o.screenWidth, o.screenHeight,
                                                     o.boxes ? &placed : nullptr);
      // No pixels ends the page. If this happens on the first screen, screens stays 0 and the page
      // is reported as a failure below.
      if (!screen.pixels) break;
      // The number runs on across pages: if the first page fills three screens, the second starts
      // at screen-0004.png.
      const std::string path = ScreenPath(o.dir, ++screenNumber);
      if (!WriteScreen(path, screen, std::max(o.screenWidth, screen.usedWidth),
                       std::max(o.screenHeight, screen.usedHeight))) {
        return Fail("cannot write " + path);
      }
      ++screens;
      // Without --boxes the layout got a null pointer, so placed is empty and nothing is printed.
      // Each line gives the item's box on the page first, then its place on the screen.
      for (const PlacedItem& p : placed) {
        const ReflowItem& item = reflow.items[p.item];
        std::printf("box %d %d %d %d %d %d %d %d %d %d %d %s%s\n", screenNumber, p.item, item.x0,
                    item.y0, item.x1, item.y1, p.x, p.y, p.width, p.height, p.baseline,
                    KindName(item.kind), p.scaled ? " scaled" : "");
      }
      // With 40 items and a first screen that stops at 25, the next one starts at 25, and the page
      // ends once downMarker reaches 40. The loop relies on each layout moving downMarker forward.
      if (reflow.downMarker >= reflow.ItemCount()) break;
      reflow.upMarker = reflow.downMarker;
    }
    // The order matters: reflow.book is tested before it is dereferenced, as it can be null.
    const bool fromInk = o.style == ReflowStyle::kBook && reflow.book && reflow.book->fromInk;
    std::printf("page %d items %d pictures %d screens %d%s\n", page + 1, reflow.ItemCount(),
                pictures, screens,
                image->text
                    ? (fromInk ? " (no words in the text layer: read from the ink)" : "")
                    : (fromInk ? " (no text layer: read from the ink)" : " (no text layer)"));
    // Screens are written as they are made; no page needs to stay rendered.
    doc.Cache().Clear();
    // Uses only the local counter; image and reflow are left alone once the cache has been
    // cleared.
    if (screens == 0) {
      status = Fail("page " + std::to_string(page + 1) + " gives nothing to reflow");
    }
  }
  return status;
}

}  // namespace quillet

// quillet-render: page information and page renderings of a DjVu document, through the
// same engine calls the viewer makes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Document.h"
#include "engine/PageImage.h"
#include "engine/Present.h"
#include "tools/quillet-render/CommandLine.h"
#include "tools/quillet-render/ImageWriter.h"
#include "tools/quillet-render/NavigationCommands.h"
#include "tools/quillet-render/ReflowCommand.h"

namespace quillet {
namespace {

const char kUsageText[] =
    "usage: quillet-render info FILE [--in-process]\n"
    "       quillet-render page FILE -p N|all [-d DPI] [--colour] [--view WxH [--scroll X,Y]]"
    " [--words] [--in-process] -o OUT.png|.pgm|.ppm\n"
    "       quillet-render reflow FILE -p N[-M] [-d DPI] --screen WxH -o DIR\n"
    "       quillet-render outline FILE\n"
    "       quillet-render find FILE TEXT [-p N] [--backward] [--in-process] [--]\n";

int Usage(const std::string& problem) {
  return UsageError(problem, kUsageText);
}

// --in-process runs the decoding library in this process instead of its worker, for
// measuring what the worker costs.
constexpr std::string_view kInProcess = "--in-process";

int CannotOpen(const Document& doc, const std::string& path) {
  const std::string& why = doc.LastFailure();
  return Fail("cannot open " + path + (why.empty() ? std::string() : ": " + why));
}

// "page N cannot be decoded", with the reason when the page broke the decoder.
int PageFailure(const Document& doc, int32_t page, const std::string& what) {
  std::string message = "page " + std::to_string(page + 1) + " " + what;
  if (doc.PageFailed(page)) message += ": " + doc.LastFailure();
  return Fail(message);
}

int Info(const std::string& path, DecodeMode mode) {
  Document doc(mode);
  if (!doc.Open("file://" + path)) return CannotOpen(doc, path);
  std::printf("pages %d\n", doc.PageCount());
  int32_t readable = 0;
  bool broke = false;
  for (int32_t page = 0; page < doc.PageCount(); ++page) {
    PageInfo info;
    if (!doc.GetPageInfo(page, info)) {
      std::printf("%d cannot be read\n", page + 1);
      if (doc.PageFailed(page)) {
        std::fflush(stdout);
        PageFailure(doc, page, "cannot be read");
        broke = true;
      }
      continue;
    }
    ++readable;
    std::printf("%d width %d height %d dpi %d rotation %d mask %s background %s text %s\n",
                page + 1, info.width, info.height, info.resolution, info.rotation,
                info.mask ? "yes" : "no", info.background ? "yes" : "no", info.text ? "yes" : "no");
  }
  if (readable == 0) return Fail("no page of " + path + " can be read");
  return broke ? kFailed : kOk;
}

struct PageOptions {
  std::string file;
  std::string out;
  bool all = false;
  int32_t page = 0;  // 1-based
  int32_t dpi = 100;
  bool colour = false;
  bool view = false;
  int32_t viewWidth = 0;
  int32_t viewHeight = 0;
  int32_t scrollX = 0;
  int32_t scrollY = 0;
  bool words = false;
  DecodeMode mode = DecodeMode::Worker;
};

// OUT for page n of an "all" run: "name.png" becomes "name-n.png".
std::string NumberedPath(const std::string& out, int32_t page) {
  const size_t dot = out.rfind('.');
  return out.substr(0, dot) + "-" + std::to_string(page) + out.substr(dot);
}

bool WriteView(const PageOptions& o, const PageImage& image, const std::string& path,
               std::string& error) {
  std::vector<uint16_t> view(static_cast<size_t>(o.viewWidth) * o.viewHeight, 0);
  PresentTarget target{view.data(), o.viewWidth, 0, 0, o.viewWidth, o.viewHeight};
  if (o.colour && !image.colour.empty()) {
    PresentColour(target, image.colour.data(), image.colourWidth, image.colourHeight, o.scrollX,
                  o.scrollY, true);
  } else if (!image.ink.empty()) {
    PresentGray(target, image.ink.data(), image.width, image.height, o.scrollX, o.scrollY, true);
  }
  // Without a buffer to show, the view stays black, as the viewer paints it.
  return WriteImage(
      path, o.viewWidth, o.viewHeight, 3,
      [&](int32_t y, uint8_t* row) {
        const uint16_t* src = view.data() + static_cast<size_t>(y) * o.viewWidth;
        for (int32_t x = 0; x < o.viewWidth; ++x) {
          const uint16_t v = src[x];
          const uint8_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
          row[x * 3] = static_cast<uint8_t>((r << 3) | (r >> 2));
          row[x * 3 + 1] = static_cast<uint8_t>((g << 2) | (g >> 4));
          row[x * 3 + 2] = static_cast<uint8_t>((b << 3) | (b >> 2));
        }
      },
      error);
}

bool WriteBuffer(const PageOptions& o, const PageImage& image, const std::string& path,
                 std::string& error) {
  if (o.colour && !image.colour.empty()) {
    const int32_t w = image.colourWidth, h = image.colourHeight;
    const uint8_t* data = image.colour.data();
    return WriteImage(
        path, w, h, 3,
        [&](int32_t y, uint8_t* row) {
          const uint8_t* src = data + static_cast<size_t>(h - 1 - y) * w * 3;
          for (int32_t x = 0; x < w; ++x) {
            row[x * 3] = src[x * 3 + 2];
            row[x * 3 + 1] = src[x * 3 + 1];
            row[x * 3 + 2] = src[x * 3];
          }
        },
        error);
  }
  const int32_t w = image.width, h = image.height;
  const uint8_t* data = image.ink.data();
  return WriteImage(
      path, w, h, 1,
      [&](int32_t y, uint8_t* row) {
        const uint8_t* src = data + static_cast<size_t>(h - 1 - y) * w;
        for (int32_t x = 0; x < w; ++x) row[x] = static_cast<uint8_t>(255 - src[x]);
      },
      error);
}

// One line per word of the page's text: "x0 y0 x1 y1 TEXT", the inclusive pixels of the
// picture as written (the colour buffer when that is written, else the ink buffer; in view
// coordinates with --view), top-left origin. Control bytes in the text print as spaces.
void PrintWords(Document& doc, const PageOptions& o, int32_t page, const PageImage& image) {
  std::unique_ptr<TextTree> tree = doc.ExtractText(page);
  if (!tree) return;
  const bool colour = o.colour && !image.colour.empty();
  const int32_t originX = colour ? image.colourX : image.cropX;
  const int32_t originY = colour ? image.colourY : image.cropY;
  const int32_t height = colour ? image.colourHeight : image.height;
  const int32_t shiftX = o.view ? std::max(0, o.scrollX) : 0;
  const int32_t shiftY = o.view ? std::max(0, o.scrollY) : 0;
  for (const TextZone& z : tree->Zones()) {
    if (z.kind != kZoneWord) continue;
    const PictureBox box =
        ZoneInPicture(z, image.subsample, image.alignX, image.alignY, originX, originY, height);
    std::string text =
        tree->Text().substr(static_cast<size_t>(z.textStart), static_cast<size_t>(z.textLength));
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
    for (char& c : text) {
      if (static_cast<unsigned char>(c) < ' ') c = ' ';
    }
    std::printf("%d %d %d %d %s\n", box.x0 - shiftX, box.y0 - shiftY, box.x1 - shiftX,
                box.y1 - shiftY, text.c_str());
  }
}

// Renders one page (0-based) and writes it when `path` is not empty.
int RenderOne(Document& doc, const PageOptions& o, int32_t page, const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  int32_t resolution = o.dpi;
  PageImage* image = doc.GetPage(page, o.colour, resolution, std::make_unique<PageImage>());
  if (image == nullptr || image->pageResolution == 0) {
    return PageFailure(doc, page, "cannot be decoded");
  }
  const bool shown = o.view || !image->ink.empty() || (o.colour && !image->colour.empty());
  if (!shown) return Fail("page " + std::to_string(page + 1) + " cannot be rendered");
  if (!path.empty()) {
    std::string error;
    const bool ok =
        o.view ? WriteView(o, *image, path, error) : WriteBuffer(o, *image, path, error);
    if (!ok) return Fail(error);
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const size_t words = image->text ? image->text->Count(kZoneWord) : 0;
  if (o.all) std::printf("page %d ", page + 1);
  std::printf("resolution %d subsample %d crop %d,%d size %dx%d words %zu", resolution,
              image->subsample, image->cropX, image->cropY, image->width, image->height, words);
  if (o.colour) std::printf(" colour %dx%d", image->colourWidth, image->colourHeight);
  if (o.all) std::printf(" time %.1f ms", ms);
  std::printf("\n");
  if (o.words) PrintWords(doc, o, page, *image);
  // One page at a time: an "all" run must not keep every rendering.
  if (o.all) doc.Cache().Clear();
  return kOk;
}

int Page(int argc, char** argv) {
  PageOptions o;
  bool havePage = false;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "-p" && hasValue) {
      const std::string_view v = argv[++i];
      if (v == "all") {
        o.all = true;
      } else {
        auto n = ParseInt(v);
        if (!n || *n < 1) return Usage("-p wants a page number from 1, or all");
        o.page = *n;
      }
      havePage = true;
    } else if (arg == "-d" && hasValue) {
      auto n = ParseInt(argv[++i]);
      if (!n || *n < 1) return Usage("-d wants a resolution of at least 1 dpi");
      o.dpi = *n;
    } else if (arg == "--colour") {
      o.colour = true;
    } else if (arg == "--words") {
      o.words = true;
    } else if (arg == kInProcess) {
      o.mode = DecodeMode::InProcess;
    } else if (arg == "--view" && hasValue) {
      if (!ParsePair(argv[++i], 'x', o.viewWidth, o.viewHeight) || o.viewWidth < 1 ||
          o.viewHeight < 1 || o.viewWidth > 8192 || o.viewHeight > 8192) {
        return Usage("--view wants WxH, each 1 to 8192");
      }
      o.view = true;
    } else if (arg == "--scroll" && hasValue) {
      if (!ParsePair(argv[++i], ',', o.scrollX, o.scrollY)) return Usage("--scroll wants X,Y");
    } else if (arg == "-o" && hasValue) {
      o.out = argv[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage("unknown or incomplete option " + std::string(arg));
    } else if (o.file.empty()) {
      o.file = arg;
    } else {
      return Usage("more than one file given");
    }
  }
  if (o.file.empty()) return Usage("no file given");
  if (!havePage) return Usage("no page given (-p N or -p all)");
  if (o.out.empty() && !o.all) return Usage("no output given (-o OUT)");
  if (!o.out.empty() && !KnownImageExtension(o.out)) {
    return Usage("OUT must end in .png, .pgm or .ppm");
  }
  if (!o.out.empty() && o.out.size() > 4 && o.out.compare(o.out.size() - 4, 4, ".pgm") == 0 &&
      (o.colour || o.view)) {
    return Usage("colour pictures need .png or .ppm");
  }

  Document doc(o.mode);
  if (!doc.Open("file://" + o.file)) return CannotOpen(doc, o.file);
  if (!o.all) {
    if (o.page > doc.PageCount()) {
      return Fail("page " + std::to_string(o.page) + " is outside the document (1 to " +
                  std::to_string(doc.PageCount()) + ")");
    }
    return RenderOne(doc, o, o.page - 1, o.out);
  }
  int status = kOk;
  for (int32_t page = 0; page < doc.PageCount(); ++page) {
    const std::string path = o.out.empty() ? std::string() : NumberedPath(o.out, page + 1);
    if (RenderOne(doc, o, page, path) != kOk) status = kFailed;
  }
  return status;
}

int Main(int argc, char** argv) {
  if (argc < 2) return Usage("no command given");
  const std::string_view command = argv[1];
  if (command == "info") {
    if (argc == 4 && argv[3] == kInProcess) return Info(argv[2], DecodeMode::InProcess);
    if (argc != 3) return Usage("info wants one FILE");
    return Info(argv[2], DecodeMode::Worker);
  }
  if (command == "page") return Page(argc - 2, argv + 2);
  if (command == "reflow") return RunReflow(argc - 2, argv + 2);
  if (command == "outline") return RunOutline(argc - 2, argv + 2);
  if (command == "find") return RunFind(argc - 2, argv + 2);
  if (command == "-h" || command == "--help") {
    std::printf("%s", kUsageText);
    return kOk;
  }
  return Usage("unknown command");
}

}  // namespace
}  // namespace quillet

int main(int argc, char** argv) {
  return quillet::Main(argc, argv);
}

// quillet-render on the command line: exit statuses, what it writes and prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/Document.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/Command.h"
#include "tests/support/DjvuFixture.h"
#include "tests/support/TempDir.h"

namespace quillet {
namespace {

using fixture::PageSpec;
using fixture::ZoneKind;
using fixture::ZoneSpec;

// The index of a document spread over several files whose pages are the files `names`
// (relative to the index's folder).
fixture::Status WriteIndex(const std::filesystem::path& path,
                           const std::vector<std::string>& names) {
  std::vector<std::pair<std::string, char>> components;
  for (const std::string& name : names) components.push_back({name, 'P'});
  return fixture::writeIndirectIndex(path, components);
}

class RenderTool : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("QUILLET_BIN");
    if (bin == nullptr) GTEST_SKIP() << "QUILLET_BIN not set";
    tool_ = (std::filesystem::path(bin) / "quillet-render").string();
    ASSERT_TRUE(std::filesystem::exists(tool_)) << tool_;
    PageSpec page;
    page.text = ZoneSpec::make(ZoneKind::Page, {},
                               {ZoneSpec::leaf(ZoneKind::Word, {90, 120, 330, 200}, "hello"),
                                ZoneSpec::leaf(ZoneKind::Word, {360, 120, 500, 200}, "there")});
    page.ink = fixture::wordRects(*page.text);
    page.background = fixture::Background{{250, 240, 200}, {250, 240, 200}};
    PageSpec photo;
    photo.mask = false;
    photo.background = fixture::Background{{20, 90, 20}, {20, 90, 20}};
    const fixture::Status made = fixture::writeBundled(book(), {page, photo});
    ASSERT_TRUE(made) << made.message;
  }
  std::filesystem::path book() const { return dir_.file("book.djvu"); }
  // The tool under a time limit, so that a hang fails the test (exit 124) instead of
  // stopping the run.
  fixture::CommandResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"timeout", "120", tool_});
    return fixture::runCommand(args);
  }
  fixture::TempDir dir_;
  std::string tool_;
};

TEST_F(RenderTool, UsageErrorsExitTwo) {
  const std::string doc = book().string();
  const std::string out = dir_.file("x.pgm").string();
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"bogus"},
      {"info"},
      {"info", doc, doc},
      {"page", doc, "-o", out},
      {"page", doc, "-p", "0", "-o", out},
      {"page", doc, "-p", "1x", "-o", out},
      {"page", doc, "-p", "1"},
      {"page", doc, "-p", "1", "-d", "0", "-o", out},
      {"page", doc, "-p", "1", "--view", "240", "-o", out},
      {"page", doc, "-p", "1", "--view", "240x320", "--scroll", "3", "-o", out},
      {"page", doc, "-p", "1", "-o", dir_.file("x.gif").string()},
      {"page", doc, "-p", "1", "--colour", "-o", out},
      {"page", doc, "-p", "1", "--frobnicate", "-o", out},
      {"page", "-p", "1", "-o", out},
  };
  for (const auto& args : cases) {
    auto r = Run(args);
    EXPECT_EQ(r.exitCode, 2) << r.describe(args);
    EXPECT_FALSE(r.err.empty());
  }
}

TEST_F(RenderTool, RenderFailuresExitOne) {
  const std::string out = dir_.file("x.pgm").string();
  ASSERT_TRUE(fixture::writeTruncatedCopy(book(), dir_.file("cut.djvu"), 65));
  // Spread over files of which none is there: the document opens, no page can be read.
  ASSERT_TRUE(fixture::makeIndirect(book(), dir_.file("gone"), "index.djvu"));
  for (const char* page : {"p0001.djvu", "p0002.djvu"}) {
    ASSERT_TRUE(std::filesystem::remove(dir_.file("gone") / page));
  }
  const std::vector<std::vector<std::string>> cases = {
      {"info", dir_.file("missing.djvu").string()},
      {"info", dir_.file("cut.djvu").string()},
      {"info", (dir_.file("gone") / "index.djvu").string()},
      {"page", dir_.file("missing.djvu").string(), "-p", "1", "-o", out},
      {"page", book().string(), "-p", "3", "-o", out},  // outside the document
  };
  for (const auto& args : cases) {
    auto r = Run(args);
    EXPECT_EQ(r.exitCode, 1) << r.describe(args);
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
}

// A page that gives nothing to reflow (here one without text or ink) fails the run.
// Page 2 has no text layer: the plain style has nothing to set and says so,
// the book style reads the page from its ink.
TEST_F(RenderTool, ReflowOfAPageWithNothingToReflowExitsOne) {
  const auto out = dir_.file("screens");
  auto r = Run({"reflow", book().string(), "-p", "1-2", "--style", "plain", "--screen", "240x320",
                "-o", out.string()});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("page 2 gives nothing to reflow"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(out / "screen-0001.png")) << "page 1 is still written";

  const auto book_out = dir_.file("book-screens");
  r = Run({"reflow", book().string(), "-p", "2", "--screen", "240x320", "-o", book_out.string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(book_out / "screen-0001.png")) << r.err;
}

TEST_F(RenderTool, InfoListsPages) {
  auto r = Run({"info", book().string()});
  ASSERT_TRUE(r.ok()) << r.err;
  EXPECT_EQ(r.out,
            "pages 2\n"
            "1 width 600 height 800 dpi 300 rotation 0 mask yes background yes text yes\n"
            "2 width 600 height 800 dpi 300 rotation 0 mask no background yes text no\n");
}

// The gray picture is 255 minus the ink buffer, top row first; the line tells the geometry.
TEST_F(RenderTool, PageWritesTheInkBuffer) {
  const auto out = dir_.file("page.pgm");
  auto r = Run({"page", book().string(), "-p", "1", "-d", "100", "-o", out.string()});
  ASSERT_TRUE(r.ok()) << r.err;
  Document doc;
  ASSERT_TRUE(doc.Open(test::FileUrl(book())));
  int32_t dpi = 100;
  PageImage* image = doc.GetPage(0, false, dpi, nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(r.out, "resolution 100 subsample 3 crop " + std::to_string(image->cropX) + "," +
                       std::to_string(image->cropY) + " size " + std::to_string(image->width) +
                       "x" + std::to_string(image->height) + " words 2\n");
  auto picture = fixture::readPnm(out);
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->width, image->width);
  ASSERT_EQ(picture->height, image->height);
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      ASSERT_EQ(picture->atFromBottom(x, y),
                255 - image->ink.data()[static_cast<size_t>(y) * image->width + x]);
    }
  }
}

TEST_F(RenderTool, ColourViewAndAllPages) {
  const auto colour = dir_.file("colour.ppm");
  auto r = Run({"page", book().string(), "-p", "1", "--colour", "-o", colour.string()});
  ASSERT_TRUE(r.ok()) << r.err;
  auto picture = fixture::readPnm(colour);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 200);
  EXPECT_EQ(picture->height, 266);
  EXPECT_EQ(picture->channels, 3);

  // The photo page shows in colour; in gray by its darkness (luma of 20, 90, 20 is 61).
  const auto view = dir_.file("view.ppm");
  r = Run({"page", book().string(), "-p", "2", "--colour", "--view", "240x320", "--scroll", "0,0",
           "-o", view.string()});
  ASSERT_TRUE(r.ok()) << r.err;
  picture = fixture::readPnm(view);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 240);
  EXPECT_EQ(picture->height, 320);
  EXPECT_NEAR(picture->at(10, 10, 1), 90, 12);  // the page's green
  EXPECT_EQ(picture->at(239, 319, 0), 132);     // gray ground below and right of the page
  r = Run({"page", book().string(), "-p", "2", "--view", "240x320", "-o", view.string()});
  ASSERT_TRUE(r.ok()) << r.err;
  picture = fixture::readPnm(view);
  ASSERT_TRUE(picture);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(picture->at(120, 160, c), 61, 8);
  EXPECT_EQ(picture->at(239, 319, 0), 132);

  r = Run({"page", book().string(), "-p", "all", "-d", "50"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("page 1 resolution 50 subsample 6"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("page 2 resolution 50 subsample 6"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" time "), std::string::npos);
}

struct WordLine {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::string text;
  bool operator==(const WordLine& o) const {
    return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1 && text == o.text;
  }
  bool operator<(const WordLine& o) const {
    return std::tie(x0, y0, x1, y1, text) < std::tie(o.x0, o.y0, o.x1, o.y1, o.text);
  }
};

std::ostream& operator<<(std::ostream& os, const WordLine& w) {
  return os << w.x0 << " " << w.y0 << " " << w.x1 << " " << w.y1 << " " << w.text;
}

// The word lines of `page --words` output (every line after the first).
std::vector<WordLine> ParseWords(const std::string& out) {
  std::vector<WordLine> words;
  std::istringstream in(out);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    WordLine w;
    fields >> w.x0 >> w.y0 >> w.x1 >> w.y1;
    fields.get();
    std::getline(fields, w.text);
    words.push_back(w);
  }
  return words;
}

// Bounding boxes (inclusive, top-left origin) of the 8-connected areas where `marked` holds.
template <typename Marked>
std::vector<WordLine> Blobs(const fixture::Raster& picture, Marked marked) {
  std::vector<WordLine> blobs;
  std::vector<bool> seen(static_cast<size_t>(picture.width) * picture.height, false);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (seen[static_cast<size_t>(y) * picture.width + x] || !marked(x, y)) continue;
      WordLine box{x, y, x, y, ""};
      std::vector<std::pair<int, int>> todo = {{x, y}};
      seen[static_cast<size_t>(y) * picture.width + x] = true;
      while (!todo.empty()) {
        auto [cx, cy] = todo.back();
        todo.pop_back();
        box.x0 = std::min(box.x0, cx), box.x1 = std::max(box.x1, cx);
        box.y0 = std::min(box.y0, cy), box.y1 = std::max(box.y1, cy);
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = cx + dx, ny = cy + dy;
            if (nx < 0 || ny < 0 || nx >= picture.width || ny >= picture.height) continue;
            const size_t i = static_cast<size_t>(ny) * picture.width + nx;
            if (seen[i] || !marked(nx, ny)) continue;
            seen[i] = true;
            todo.push_back({nx, ny});
          }
        }
      }
      blobs.push_back(box);
    }
  }
  return blobs;
}

// Each word's box is exactly the ink under it in the picture written, gray or colour, upright
// or turned: the words' ink is their own rectangle, placed off the block grid.
TEST_F(RenderTool, WordBoxesAreTheInkInThePicture) {
  for (int rotation : {0, 90, 180}) {
    SCOPED_TRACE("rotation " + std::to_string(rotation));
    PageSpec page;
    page.width = 901;
    page.height = 700;
    page.rotation = rotation;
    page.text = ZoneSpec::make(
        ZoneKind::Page, {},
        {ZoneSpec::make(ZoneKind::Line, {},
                        {ZoneSpec::leaf(ZoneKind::Word, {91, 400, 250, 461}, "alpha"),
                         ZoneSpec::leaf(ZoneKind::Word, {301, 401, 512, 460}, "beta")}),
         ZoneSpec::make(ZoneKind::Line, {},
                        {ZoneSpec::leaf(ZoneKind::Word, {100, 202, 700, 290}, "gamma")})});
    page.ink = fixture::wordRects(*page.text);
    page.background = fixture::Background{{250, 250, 240}, {250, 250, 240}};
    page.foreground = {fixture::ColourZone{{220, 0, 0}, std::nullopt}};
    const auto doc = dir_.file("words" + std::to_string(rotation) + ".djvu");
    ASSERT_TRUE(fixture::writePage(doc, page));

    for (bool colour : {false, true}) {
      SCOPED_TRACE(colour ? "colour" : "gray");
      const auto out = dir_.file(colour ? "words.ppm" : "words.pgm");
      std::vector<std::string> args = {"page", doc.string(), "-p", "1",         "-d",
                                       "100",  "--words",    "-o", out.string()};
      if (colour) args.push_back("--colour");
      auto r = Run(args);
      ASSERT_TRUE(r.ok()) << r.err;
      auto picture = fixture::readPnm(out);
      ASSERT_TRUE(picture);
      std::vector<WordLine> words = ParseWords(r.out);
      ASSERT_EQ(words.size(), 3u) << r.out;
      EXPECT_EQ(words[0].text, "alpha");
      EXPECT_EQ(words[1].text, "beta");
      EXPECT_EQ(words[2].text, "gamma");
      for (WordLine& w : words) w.text.clear();
      std::vector<WordLine> blobs =
          colour ? Blobs(*picture,
                         [&](int x, int y) {
                           return picture->at(x, y, 0) - picture->at(x, y, 1) > 30;
                         })
                 : Blobs(*picture, [&](int x, int y) { return picture->at(x, y) < 255; });
      std::sort(words.begin(), words.end());
      std::sort(blobs.begin(), blobs.end());
      EXPECT_EQ(words, blobs);
    }
  }
}

// On a real page the boxes are djvused's word rectangles divided by the subsampling and
// moved by the crop that the status line reports.
TEST_F(RenderTool, WordBoxesFollowTheTextLayer) {
  auto path = test::CorpusFile("DjVu3Spec_5-10.djvu");
  if (!path) GTEST_SKIP() << "QUILLET_CORPUS not set";
  auto r = Run({"page", path->string(), "-p", "2", "-d", "100", "--words", "-o",
                dir_.file("spec.pgm").string()});
  ASSERT_TRUE(r.ok()) << r.err;
  int s = 0, cropX = 0, cropY = 0, width = 0, height = 0;
  ASSERT_EQ(std::sscanf(r.out.c_str(), "resolution %*d subsample %d crop %d,%d size %dx%d", &s,
                        &cropX, &cropY, &width, &height),
            5)
      << r.out;
  std::string error;
  auto text = fixture::probeText(*path, 2, &error);
  ASSERT_TRUE(text) << error;
  std::vector<WordLine> expected;
  std::istringstream in(*text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t at = line.find("(word ");
    if (at == std::string::npos) continue;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_EQ(std::sscanf(line.c_str() + at, "(word %d %d %d %d", &x0, &y0, &x1, &y1), 4) << line;
    expected.push_back({x0 / s - cropX, height - 1 - ((y1 - 1) / s - cropY), (x1 - 1) / s - cropX,
                        height - 1 - (y0 / s - cropY), ""});
  }
  ASSERT_GT(expected.size(), 100u);
  std::vector<WordLine> words = ParseWords(r.out);
  for (WordLine& w : words) w.text.clear();
  EXPECT_EQ(words, expected);
}

// Component names are paths from the index's folder; any that leads outside it is refused
// when the document is opened, before the library resolves it (one climbing above the root
// made it loop for ever).
TEST_F(RenderTool, ComponentsOutsideTheDocumentFolderAreRefused) {
  const std::filesystem::path folder = dir_.file("books") / "shelf";
  std::filesystem::create_directories(folder / "sub");
  ASSERT_TRUE(fixture::makeIndirect(book(), folder, "index.djvu"));
  std::string up40;
  for (int i = 0; i < 40; ++i) up40 += "../";
  struct Case {
    std::string name;
    int exitCode;
  };
  const std::vector<Case> cases = {
      {"p0002.djvu", 0},
      // Inside the folder (whether the library finds these is its own affair).
      {"sub/../p0002.djvu", 0},
      {"./p0002.djvu", 0},
      {up40 + "p0002.djvu", 1},
      {"../shelf/p0002.djvu", 1},
      {"sub/../../shelf/p0002.djvu", 1},
      {"%2e%2e/shelf/p0002.djvu", 1},
      {(folder / "p0002.djvu").string(), 1},
      {"file:" + (folder / "p0002.djvu").string(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto index = folder / "test-index.djvu";
    ASSERT_TRUE(WriteIndex(index, {"p0001.djvu", c.name}));
    auto r = Run({"info", index.string()});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.describe({"info", index.string()}) << r.out;
    if (c.exitCode == 0) {
      EXPECT_EQ(r.out.rfind("pages 2\n1 width 600 height 800 ", 0), 0u) << r.out;
    }
  }
}

// A book of 2,000 small pages: info lists every page, opening it does not need the pages, and
// pages that are missing are named while the rest are listed.
TEST_F(RenderTool, InfoListsEveryPageOfABigBook) {
  constexpr int kPages = 2000;
  PageSpec spec;
  spec.width = 40;
  spec.height = 30;
  spec.ink = {{5, 5, 20, 20}};
  const auto scratch = dir_.file("pages");
  std::filesystem::create_directory(scratch);
  ASSERT_TRUE(fixture::writePage(scratch / "page.djvu", spec));
  std::vector<std::filesystem::path> pages;
  for (int i = 1; i <= kPages; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "p%04d.djvu", i);
    pages.push_back(scratch / name);
    std::filesystem::copy_file(scratch / "page.djvu", pages.back());
  }
  const auto big = dir_.file("big.djvu");
  ASSERT_TRUE(fixture::bundlePages(big, pages));

  std::string expected = "pages 2000\n";
  for (int i = 1; i <= kPages; ++i) {
    expected += std::to_string(i) +
                " width 40 height 30 dpi 300 rotation 0 mask yes background no text no\n";
  }
  auto r = Run({"info", big.string()});
  ASSERT_TRUE(r.ok()) << r.err;
  EXPECT_EQ(r.out, expected);

  // Spread over files with only the first and the last page there.
  const auto spread = dir_.file("spread");
  ASSERT_TRUE(fixture::makeIndirect(big, spread, "index.djvu"));
  for (int i = 2; i < kPages; ++i) std::filesystem::remove(spread / pages[i - 1].filename());
  const auto out = dir_.file("last.pgm");
  r = Run({"page", (spread / "index.djvu").string(), "-p", "2000", "-o", out.string()});
  EXPECT_TRUE(r.ok()) << r.err;
  EXPECT_TRUE(fixture::readPnm(out));
  r = Run({"info", (spread / "index.djvu").string()});
  EXPECT_TRUE(r.ok()) << r.err;
  EXPECT_NE(r.out.find("\n1 width 40 height 30 "), std::string::npos);
  EXPECT_NE(r.out.find("\n2 cannot be read\n"), std::string::npos);
  EXPECT_NE(r.out.find("\n1999 cannot be read\n2000 width 40 height 30 "), std::string::npos);
}

}  // namespace
}  // namespace quillet

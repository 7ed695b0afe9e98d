// quillet-render on the command line: exit statuses, what it writes and prints.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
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
    ASSERT_TRUE(fixture::writeBundled(book(), {page, photo}));
  }
  std::filesystem::path book() const { return dir_.file("book.djvu"); }
  fixture::CommandResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), tool_);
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
  const std::vector<std::vector<std::string>> cases = {
      {"info", dir_.file("missing.djvu").string()},
      {"page", dir_.file("missing.djvu").string(), "-p", "1", "-o", out},
      {"page", book().string(), "-p", "3", "-o", out},  // outside the document
      {"page", book().string(), "-p", "2", "-o", out},  // no mask to show in gray
  };
  for (const auto& args : cases) {
    auto r = Run(args);
    EXPECT_EQ(r.exitCode, 1) << r.describe(args);
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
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

  // The photo page shows in colour; in gray its view is black.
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
  EXPECT_EQ(picture->at(120, 160, 0), 0);

  r = Run({"page", book().string(), "-p", "all", "-d", "50"});
  EXPECT_EQ(r.exitCode, 1) << "page 2 has no mask";
  EXPECT_NE(r.out.find("page 1 resolution 50 subsample 6"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" time "), std::string::npos);
}

}  // namespace
}  // namespace quillet

// Ink and colour rendering: exact per-block counts against the page's own mask and against
// the library's command-line renderer, the trim, the contrast stretch, resolutions, colour.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/AddressSanitizer.h"
#include "engine/Document.h"
#include "engine/PageImage.h"
#include "engine/Render.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/DjvuFixture.h"
#include "tests/support/TempDir.h"

namespace quillet {
namespace {

using fixture::Bitmap;
using fixture::PageRect;
using fixture::PageSpec;
using test::FileUrl;

// A page with ink of every density: random specks, solid rectangles, and marks that touch
// the top and right edges of a size that no small factor divides.
PageSpec MixedPage(int rotation) {
  PageSpec page;
  page.width = 601;
  page.height = 803;
  page.rotation = rotation;
  Bitmap bits(page.width, page.height);
  std::mt19937 random(7);
  for (int y = 300; y < 500; ++y) {
    for (int x = 100; x < 400; ++x) bits.set(x, y, random() % 3 == 0);
  }
  page.bitmap = bits;
  page.ink = {{40, 60, 90, 75}, {590, 700, 601, 803}, {200, 795, 260, 803}, {13, 5, 14, 6}};
  return page;
}

struct Ink {
  std::vector<uint8_t> counts;
  PageImage image;
  int32_t resolution = 0;
  bool ok = false;
};

void RenderCounts(Document& doc, int32_t page, int32_t dpi, Ink& out) {
  out.resolution = dpi;
  ByteBuffer counts;
  out.ok = RenderMask(doc, page, out.resolution, out.image, counts);
  out.counts.assign(counts.data(), counts.data() + counts.size());
}

class MixedPages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fixture::TempDir;
    for (int rotation : {0, 90, 180, 270}) {
      const auto path = dir_->file("mixed" + std::to_string(rotation) + ".djvu");
      fixture::Status s = fixture::writePage(path, MixedPage(rotation));
      ASSERT_TRUE(s) << s.message;
    }
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::filesystem::path Path(int rotation) {
    return dir_->file("mixed" + std::to_string(rotation) + ".djvu");
  }
  static fixture::TempDir* dir_;
};
fixture::TempDir* MixedPages::dir_ = nullptr;

// Every ink byte (before the stretch) is the number of black page pixels in its block, the
// kept rectangle is the inked blocks plus one on each side, and nothing outside it has ink:
// for every turn of the page, at reductions the library counts itself (up to 15) and at
// those the engine counts from full-resolution renderings (16 and more, saturated).
TEST_F(MixedPages, InkCountsBlackPixelsPerBlock) {
  for (int rotation : {0, 90, 180, 270}) {
    Document doc;
    ASSERT_TRUE(doc.Open(FileUrl(Path(rotation))));
    const Bitmap mask = MixedPage(rotation).maskBitmap();
    for (int32_t dpi : {300, 150, 100, 60, 20, 18, 10}) {
      SCOPED_TRACE("rotation " + std::to_string(rotation) + " dpi " + std::to_string(dpi));
      Ink ink;
      RenderCounts(doc, 0, dpi, ink);
      ASSERT_TRUE(ink.ok);
      const int s = ink.image.subsample;
      EXPECT_EQ(s, 300 / dpi);
      int bw = 0, bh = 0;
      const std::vector<int> expected = test::BlockCounts(mask, rotation / 90, s, bw, bh);
      // Inked blocks' bounding box, then one block more on each side, clamped.
      int x0 = bw, y0 = bh, x1 = -1, y1 = -1;
      for (int y = 0; y < bh; ++y) {
        for (int x = 0; x < bw; ++x) {
          if (expected[static_cast<size_t>(y) * bw + x] == 0) continue;
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
      }
      ASSERT_GE(x1, 0);
      EXPECT_EQ(ink.image.cropX, std::max(0, x0 - 1));
      EXPECT_EQ(ink.image.cropY, std::max(0, y0 - 1));
      EXPECT_EQ(ink.image.width, std::min(bw, x1 + 2) - ink.image.cropX);
      EXPECT_EQ(ink.image.height, std::min(bh, y1 + 2) - ink.image.cropY);
      ASSERT_EQ(ink.counts.size(), static_cast<size_t>(ink.image.width) * ink.image.height);
      int wrong = 0;
      for (int y = 0; y < ink.image.height; ++y) {
        for (int x = 0; x < ink.image.width; ++x) {
          const int want =
              expected[static_cast<size_t>(y + ink.image.cropY) * bw + x + ink.image.cropX];
          const size_t i = static_cast<size_t>(y) * ink.image.width + x;
          if (ink.counts[i] != want || (ink.image.ink.data()[i] != 0) != (want != 0)) {
            if (++wrong <= 3)
              ADD_FAILURE() << "block " << x << "," << y << " has " << +ink.counts[i] << " want "
                            << want;
          }
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// Ink is nonzero exactly where the library's own renderer (ddjvu -mode=black) is not white,
// and each count matches its gray level. ddjvu sizes its picture by its own rounding; blocks
// line up from the corner the library subsamples from.
void ExpectInkMatchesDdjvu(const std::filesystem::path& path, int32_t page, int32_t dpi) {
  SCOPED_TRACE(path.filename().string() + " page " + std::to_string(page + 1) + " dpi " +
               std::to_string(dpi));
  Document doc;
  ASSERT_TRUE(doc.Open(FileUrl(path)));
  Ink ink;
  RenderCounts(doc, page, dpi, ink);
  ASSERT_TRUE(ink.ok);
  const int s = ink.image.subsample;
  ASSERT_LE(s, 15) << "ddjvu counts only up to 15";
  PageInfo info;
  ASSERT_TRUE(doc.GetPageInfo(page, info));
  std::string error;
  auto ref = fixture::renderWithDdjvu(path, page + 1, "pgm",
                                      {"-mode=black", "-subsample=" + std::to_string(s)}, &error);
  ASSERT_TRUE(ref) << error;
  const int bw = (info.width + s - 1) / s, bh = (info.height + s - 1) / s;
  const int turns = info.rotation / 90;
  const int offX = (turns == 1 || turns == 2) ? bw - ref->width : 0;
  const int offY = (turns == 2 || turns == 3) ? bh - ref->height : 0;
  const int m = s * s;
  int wrong = 0;
  for (int y = 0; y < ref->height; ++y) {
    for (int x = 0; x < ref->width; ++x) {
      const int g = ref->atFromBottom(x, y);
      const int want = ((255 - g) * m + 127) / 255;
      const int ix = x + offX - ink.image.cropX, iy = y + offY - ink.image.cropY;
      int have = 0;
      if (ix >= 0 && iy >= 0 && ix < ink.image.width && iy < ink.image.height) {
        have = ink.counts[static_cast<size_t>(iy) * ink.image.width + ix];
      }
      if (have != want && ++wrong <= 3) {
        ADD_FAILURE() << "pixel " << x << "," << y << " count " << have << " gray " << g;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(MixedPages, InkMatchesDdjvuOnEveryTurn) {
  for (int rotation : {0, 90, 180, 270}) {
    for (int32_t dpi : {300, 100, 43, 20}) ExpectInkMatchesDdjvu(Path(rotation), 0, dpi);
  }
}

TEST(RenderCorpus, InkMatchesDdjvu) {
  if (!test::CorpusFile("")) GTEST_SKIP() << "QUILLET_CORPUS not set";
  struct Case {
    const char* file;
    int32_t page;
    int32_t dpi;
  };
  const Case cases[] = {
      {"DjVu3Spec_5-10.djvu", 0, 100},
      {"DjVu3Spec_5-10.djvu", 4, 75},
      {"problem_page.djvu", 0, 100},
      {"ccitt_2.djvu", 0, 100},
      {"boy_jb2.djvu", 0, 100},
      {"boy_jb2_rotate90.djvu", 0, 100},
      {"boy_jb2_rotate180.djvu", 0, 60},
      {"boy_jb2_rotate270.djvu", 0, 100},
      {"czech_1-3.djvu", 1, 100},
      {"carte.djvu", 0, 50},
      {"links.djvu", 0, 150},
  };
  for (const Case& c : cases) ExpectInkMatchesDdjvu(*test::CorpusFile(c.file), c.page, c.dpi);
}

// The requested resolution becomes page resolution / s with s = page / requested, at
// least 1; the caller's variable gets the effective value.
TEST(RenderResolution, EffectiveResolutionTable) {
  struct Case {
    int32_t pageDpi, requested, subsample, effective;
  };
  const Case cases[] = {{300, 100, 3, 100}, {300, 120, 2, 150}, {300, 400, 1, 300},
                        {300, 300, 1, 300}, {300, 1, 300, 1},   {600, 100, 6, 100},
                        {300, 0, 300, 1}};
  fixture::TempDir dir;
  std::map<int32_t, std::filesystem::path> files;
  for (const Case& c : cases) {
    if (files.count(c.pageDpi)) continue;
    PageSpec page;
    page.dpi = c.pageDpi;
    page.ink = {{100, 100, 300, 200}};
    files[c.pageDpi] = dir.file("p" + std::to_string(c.pageDpi) + ".djvu");
    ASSERT_TRUE(fixture::writePage(files[c.pageDpi], page));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pageDpi) + " at " + std::to_string(c.requested));
    EXPECT_EQ(SubsampleFor(c.pageDpi, c.requested), c.subsample);
    Document doc;
    ASSERT_TRUE(doc.Open(FileUrl(files[c.pageDpi])));
    PageImage image;
    int32_t resolution = c.requested;
    ASSERT_TRUE(RenderMask(doc, 0, resolution, image));
    EXPECT_EQ(resolution, c.effective);
    EXPECT_EQ(image.displayResolution, c.effective);
    EXPECT_EQ(image.pageResolution, c.pageDpi);
    EXPECT_EQ(image.subsample, c.subsample);
  }
}

// The stretch: s = 1 turns ink into 255; s = 2 maps 1..4 to 63, 127, 191, 255; s = 3 maps
// 1..9 to 63, 63, 127, 191, 255 ... when some block is full.
TEST(RenderStretch, CountsMapToLevels) {
  fixture::TempDir dir;
  PageSpec page;
  page.width = 300;
  page.height = 60;
  Bitmap bits(page.width, page.height);
  // Block k (k = 0 .. 9) of the bottom row of 6 x 6-pixel cells holds k black pixels in its
  // bottom-left 3 x 3 corner, so that s = 3 sees counts 0..9 and s = 2 sees 0..4.
  for (int k = 0; k <= 9; ++k) {
    for (int i = 0; i < k; ++i) bits.set(30 + k * 6 + i % 3, 30 + i / 3, true);
  }
  page.bitmap = bits;
  ASSERT_TRUE(fixture::writePage(dir.file("ramp.djvu"), page));
  Document doc;
  ASSERT_TRUE(doc.Open(FileUrl(dir.file("ramp.djvu"))));

  struct Case {
    int32_t dpi;
    std::map<int, int> levelOfCount;
  };
  const Case cases[] = {
      {300, {{1, 255}}},
      {150, {{1, 63}, {2, 127}, {3, 191}, {4, 255}}},
      {100, {{1, 63}, {2, 63}, {3, 127}, {4, 191}, {5, 255}, {9, 255}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("dpi " + std::to_string(c.dpi));
    Ink ink;
    RenderCounts(doc, 0, c.dpi, ink);
    ASSERT_TRUE(ink.ok);
    std::map<int, int> seen;
    for (size_t i = 0; i < ink.counts.size(); ++i) {
      if (ink.counts[i] == 0) {
        EXPECT_EQ(ink.image.ink.data()[i], 0);
        continue;
      }
      seen[ink.counts[i]] = ink.image.ink.data()[i];
    }
    for (auto [count, level] : c.levelOfCount) {
      ASSERT_TRUE(seen.count(count)) << "no block with count " << count;
      EXPECT_EQ(seen[count], level) << "count " << count;
    }
  }
}

// A blank mask renders an all-zero buffer of the untrimmed reduced size.
TEST(RenderMaskEdges, BlankMask) {
  fixture::TempDir dir;
  PageSpec blank;  // mask without marks
  blank.width = 301;
  blank.height = 200;
  ASSERT_TRUE(fixture::writePage(dir.file("blank.djvu"), blank));
  Document doc;
  ASSERT_TRUE(doc.Open(FileUrl(dir.file("blank.djvu"))));
  PageImage image;
  int32_t dpi = 100;
  ASSERT_TRUE(RenderMask(doc, 0, dpi, image));
  EXPECT_EQ(image.inkSource, InkSource::Mask);
  EXPECT_EQ(image.width, 101);
  EXPECT_EQ(image.height, 67);
  EXPECT_EQ(image.cropX, 0);
  EXPECT_EQ(image.cropY, 0);
  ASSERT_EQ(image.ink.size(), 101u * 67u);
  EXPECT_TRUE(std::all_of(image.ink.data(), image.ink.data() + image.ink.size(),
                          [](uint8_t b) { return b == 0; }));
}

// Offset of the ink grid's block column/row 0 in a ddjvu picture of a page shown after
// `turns` quarter turns: ddjvu rounds the size of its picture, and on an axis the turn
// reversed the partial block sits at the start, so a picture one block shorter than the
// ink grid starts one block later.
void DdjvuOffset(int turns, int bw, int bh, const fixture::Raster& ref, int& offX, int& offY) {
  offX = (turns == 1 || turns == 2) ? bw - ref.width : 0;
  offY = (turns == 2 || turns == 3) ? bh - ref.height : 0;
}

int Luma(int r, int g, int b) {
  return static_cast<int>(0.299 * r + 0.587 * g + 0.114 * b + 0.5);
}

// Pages without a mask: a page that holds only its size renders as white paper (an all-zero
// ink buffer of the reduced page), in either mode; a photograph (background, no mask)
// renders its darkness in gray, following ddjvu's colour rendering converted to luma within
// one level, and its background unchanged in colour.
TEST(RenderMaskEdges, PagesWithoutMask) {
  fixture::TempDir dir;
  PageSpec empty;
  empty.width = 2550;
  empty.height = 3301;
  empty.mask = false;
  ASSERT_TRUE(fixture::writePage(dir.file("empty.djvu"), empty));
  for (int32_t dpi : {100, 300}) {
    SCOPED_TRACE("empty page at " + std::to_string(dpi));
    Document doc;
    ASSERT_TRUE(doc.Open(FileUrl(dir.file("empty.djvu"))));
    int32_t resolution = dpi;
    PageImage* image = doc.GetPage(0, true, resolution, nullptr);
    ASSERT_NE(image, nullptr);
    const int s = 300 / dpi;
    EXPECT_EQ(image->inkSource, InkSource::Blank);
    EXPECT_EQ(image->width, (2550 + s - 1) / s);
    EXPECT_EQ(image->height, (3301 + s - 1) / s);
    ASSERT_EQ(image->ink.size(), static_cast<size_t>(image->width) * image->height);
    EXPECT_TRUE(std::all_of(image->ink.data(), image->ink.data() + image->ink.size(),
                            [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(image->colour.empty()) << "no background: shown from the ink buffer";
  }

  PageSpec photo;
  photo.width = 601;
  photo.height = 803;
  photo.mask = false;
  // Dark at the left, pale at the right: a white margin would be trimmed, this is not.
  photo.background = fixture::Background{
      {20, 40, 160}, {250, 230, 90}, fixture::Background::Gradient::Horizontal, 2};
  for (int rotation : {0, 90, 270}) {
    photo.rotation = rotation;
    const auto path = dir.file("photo" + std::to_string(rotation) + ".djvu");
    ASSERT_TRUE(fixture::writePage(path, photo));
    for (int32_t dpi : {100, 75}) {
      SCOPED_TRACE("photo turned " + std::to_string(rotation) + " at " + std::to_string(dpi));
      Document doc;
      ASSERT_TRUE(doc.Open(FileUrl(path)));
      int32_t resolution = dpi;
      PageImage* image = doc.GetPage(0, true, resolution, nullptr);
      ASSERT_NE(image, nullptr);
      ASSERT_EQ(image->inkSource, InkSource::Background);
      ASSERT_FALSE(image->ink.empty());
      ASSERT_FALSE(image->colour.empty());
      const int s = image->subsample;
      EXPECT_EQ(s, 300 / dpi);
      std::string error;
      auto ref = fixture::renderWithDdjvu(
          path, 1, "ppm", {"-mode=color", "-subsample=" + std::to_string(s)}, &error);
      ASSERT_TRUE(ref) << error;
      const bool odd = rotation % 180 != 0;
      const int w = odd ? 803 : 601, h = odd ? 601 : 803;
      const int bw = (w + s - 1) / s, bh = (h + s - 1) / s;
      int offX = 0, offY = 0;
      DdjvuOffset(rotation / 90, bw, bh, *ref, offX, offY);
      int wrongGray = 0, wrongColour = 0;
      for (int y = 0; y < ref->height; ++y) {
        for (int x = 0; x < ref->width; ++x) {
          const int r = ref->atFromBottom(x, y, 0), g = ref->atFromBottom(x, y, 1),
                    b = ref->atFromBottom(x, y, 2);
          const int ix = x + offX - image->cropX, iy = y + offY - image->cropY;
          int level = 255;
          if (ix >= 0 && iy >= 0 && ix < image->width && iy < image->height)
            level = 255 - image->ink.data()[static_cast<size_t>(iy) * image->width + ix];
          if (std::abs(level - Luma(r, g, b)) > 1 && ++wrongGray <= 3)
            ADD_FAILURE() << "gray at " << x << "," << y << ": " << level << " for " << r << ","
                          << g << "," << b;
          const int cx = x + offX - image->colourX, cy = y + offY - image->colourY;
          if (cx < 0 || cy < 0 || cx >= image->colourWidth || cy >= image->colourHeight) continue;
          const uint8_t* px =
              image->colour.data() + (static_cast<size_t>(cy) * image->colourWidth + cx) * 3;
          if ((px[2] != r || px[1] != g || px[0] != b) && ++wrongColour <= 3)
            ADD_FAILURE() << "colour at " << x << "," << y;
        }
      }
      EXPECT_EQ(wrongGray, 0);
      EXPECT_EQ(wrongColour, 0);
    }
  }
}

uint8_t Channel(const PageImage& image, int x, int y, int c) {
  return image.colour.data()[(static_cast<size_t>(y) * image.colourWidth + x) * 3 + c];
}

// Colour: the background at W/f x H/f, the marks' colour over the ink, the background
// elsewhere; a page without background has no colour buffer.
TEST(RenderColourTest, BackgroundAndForeground) {
  fixture::TempDir dir;
  PageSpec page;
  page.ink = {{150, 300, 450, 500}};
  page.background = fixture::Background{{40, 120, 220}, {40, 120, 220}};  // r, g, b
  page.foreground = {fixture::ColourZone{{230, 20, 20}, std::nullopt}};
  ASSERT_TRUE(fixture::writePage(dir.file("colour.djvu"), page));
  PageSpec plain;
  plain.ink = page.ink;
  ASSERT_TRUE(fixture::writePage(dir.file("plain.djvu"), plain));

  Document doc;
  ASSERT_TRUE(doc.Open(FileUrl(dir.file("colour.djvu"))));
  int32_t dpi = 100;
  PageImage* image = doc.GetPage(0, true, dpi, nullptr);
  ASSERT_NE(image, nullptr);
  ASSERT_FALSE(image->colour.empty());
  EXPECT_EQ(image->colourWidth, 200);
  EXPECT_EQ(image->colourHeight, 266);
  // Blue, green, red order; IW44 is lossy, hence the tolerance.
  auto near = [](int a, int b) { return std::abs(a - b) <= 12; };
  EXPECT_TRUE(near(Channel(*image, 10, 10, 0), 220) && near(Channel(*image, 10, 10, 1), 120) &&
              near(Channel(*image, 10, 10, 2), 40))
      << +Channel(*image, 10, 10, 2) << "," << +Channel(*image, 10, 10, 1) << ","
      << +Channel(*image, 10, 10, 0);
  // Inside the mark (page 150..450 x 300..500 is 50..150 x 100..166 at s = 3).
  EXPECT_TRUE(near(Channel(*image, 100, 130, 0), 20) && near(Channel(*image, 100, 130, 1), 20) &&
              near(Channel(*image, 100, 130, 2), 230))
      << +Channel(*image, 100, 130, 2) << "," << +Channel(*image, 100, 130, 1) << ","
      << +Channel(*image, 100, 130, 0);

  Document plainDoc;
  ASSERT_TRUE(plainDoc.Open(FileUrl(dir.file("plain.djvu"))));
  dpi = 100;
  PageImage* bilevel = plainDoc.GetPage(0, true, dpi, nullptr);
  ASSERT_NE(bilevel, nullptr);
  EXPECT_FALSE(bilevel->ink.empty());
  EXPECT_TRUE(bilevel->colour.empty());
  EXPECT_EQ(bilevel->colourWidth, 0);
}

double Psnr(double squaredError, size_t samples) {
  if (squaredError == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 / (squaredError / static_cast<double>(samples)));
}

// A colour page (a background picture, coloured marks of every density) agrees with ddjvu's
// colour rendering as well on each turn as upright: the colour buffer starts on the same
// block as ddjvu's picture where it leaves out a partial block, and the marks are blended in
// where the ink is.
TEST_F(MixedPages, TurnedColourPagesMatchDdjvu) {
  fixture::TempDir dir;
  std::map<int32_t, double> upright;  // dpi -> PSNR of the upright page
  for (int rotation : {0, 90, 180, 270}) {
    PageSpec page = MixedPage(rotation);
    page.background = fixture::Background{
        {30, 60, 200}, {240, 220, 40}, fixture::Background::Gradient::Vertical, 3};
    page.foreground = {fixture::ColourZone{{200, 20, 30}, std::nullopt},
                       fixture::ColourZone{{10, 150, 40}, PageRect{0, 0, 300, 803}}};
    const auto path = dir.file("colour" + std::to_string(rotation) + ".djvu");
    ASSERT_TRUE(fixture::writePage(path, page));
    for (int32_t dpi : {100, 150}) {
      SCOPED_TRACE("rotation " + std::to_string(rotation) + " dpi " + std::to_string(dpi));
      Document doc;
      ASSERT_TRUE(doc.Open(FileUrl(path)));
      int32_t resolution = dpi;
      PageImage* image = doc.GetPage(0, true, resolution, nullptr);
      ASSERT_NE(image, nullptr);
      ASSERT_FALSE(image->colour.empty());
      const int s = image->subsample;
      const int turns = rotation / 90;
      const bool odd = turns % 2 != 0;
      const int w = odd ? 803 : 601, h = odd ? 601 : 803;
      // The left-out partial block is at the start where the turn reversed the axis.
      EXPECT_EQ(image->colourX, (turns == 1 || turns == 2) && w % s != 0 ? 1 : 0);
      EXPECT_EQ(image->colourY, (turns == 2 || turns == 3) && h % s != 0 ? 1 : 0);
      EXPECT_EQ(image->colourWidth, w / s);
      EXPECT_EQ(image->colourHeight, h / s);
      std::string error;
      auto ref = fixture::renderWithDdjvu(
          path, 1, "ppm", {"-mode=color", "-subsample=" + std::to_string(s)}, &error);
      ASSERT_TRUE(ref) << error;
      int offX = 0, offY = 0;
      DdjvuOffset(turns, (w + s - 1) / s, (h + s - 1) / s, *ref, offX, offY);
      double error2 = 0;
      size_t samples = 0;
      for (int y = 0; y < ref->height; ++y) {
        for (int x = 0; x < ref->width; ++x) {
          const int cx = x + offX - image->colourX, cy = y + offY - image->colourY;
          if (cx < 0 || cy < 0 || cx >= image->colourWidth || cy >= image->colourHeight) continue;
          const uint8_t* px =
              image->colour.data() + (static_cast<size_t>(cy) * image->colourWidth + cx) * 3;
          for (int c = 0; c < 3; ++c) {
            const double e = px[2 - c] - ref->atFromBottom(x, y, c);
            error2 += e * e;
            ++samples;
          }
        }
      }
      ASSERT_GT(samples, static_cast<size_t>(ref->width) * ref->height * 3 * 9 / 10);
      // Blocks of mixed coverage blend a little differently from ddjvu; edges shifted by a
      // block cost far more.
      const double psnr = Psnr(error2, samples);
      if (rotation == 0) {
        EXPECT_GE(psnr, 30.0);
        upright[dpi] = psnr;
      } else {
        EXPECT_GE(psnr, upright[dpi] - 0.5);
      }
    }
  }
}

// Pages whose foreground colours come as an IW44 image have those colours on their marks.
TEST(RenderCorpus, ForegroundImageColours) {
  auto path = test::CorpusFile("czech_1-3.djvu");
  if (!path) GTEST_SKIP() << "QUILLET_CORPUS not set";
  Document doc;
  ASSERT_TRUE(doc.Open(FileUrl(*path)));
  int32_t dpi = 100;
  PageImage* image = doc.GetPage(1, true, dpi, nullptr);
  ASSERT_NE(image, nullptr);
  ASSERT_FALSE(image->colour.empty());
  ASSERT_FALSE(image->ink.empty());
  // Some fully inked pixel has a colour that is not gray.
  bool coloured = false;
  for (int y = 0; y < image->height && !coloured; ++y) {
    for (int x = 0; x < image->width && !coloured; ++x) {
      if (image->ink.data()[static_cast<size_t>(y) * image->width + x] != 255) continue;
      const int u = x + image->cropX, v = y + image->cropY;
      if (u >= image->colourWidth || v >= image->colourHeight) continue;
      const int b = Channel(*image, u, v, 0), g = Channel(*image, u, v, 1),
                r = Channel(*image, u, v, 2);
      coloured = std::max({r, g, b}) - std::min({r, g, b}) > 40;
    }
  }
  EXPECT_TRUE(coloured);
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

// Virtual memory in use now, in bytes (from /proc/self/statm).
size_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// When the buffers cannot be allocated the rendering fails like a page without a mask and
// writes nothing. Runs in a child process whose address space is capped just above what the
// decoded page needs.
TEST(RenderMemory, AllocationFailureRendersNothing) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer reserves more address space than any cap";
  fixture::TempDir dir;
  PageSpec page;
  page.width = 6000;
  page.height = 6000;
  page.ink = {{100, 100, 5900, 200}, {3000, 3000, 3100, 5900}};
  page.background =
      fixture::Background{{200, 10, 10}, {200, 10, 10}, fixture::Background::Gradient::None, 12};
  ASSERT_TRUE(fixture::writePage(dir.file("big.djvu"), page));
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int code = 0;
    {
      // In process: the cap is on this process; the worker has limits of its own.
      Document doc(DecodeMode::InProcess);
      PageInfo info;
      if (!doc.Open(FileUrl(dir.file("big.djvu"))) || !doc.GetPageInfo(0, info)) _exit(10);
      PageImage warm;
      int32_t low = 10;
      if (!RenderMask(doc, 0, low, warm)) _exit(10);  // decodes the page before the cap
      // 36 MB of ink at full resolution, 108 MB of colour: neither fits under the cap.
      struct rlimit cap {};
      cap.rlim_cur = cap.rlim_max = AddressSpaceInUse() + (24u << 20);
      if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(11);
      PageImage image;
      int32_t dpi = 300;
      if (RenderMask(doc, 0, dpi, image))
        code = 12;
      else if (!image.ink.empty() || image.width != 6000 || image.height != 6000)
        code = 13;
      else if (RenderColour(doc, 0, dpi, image) || !image.colour.empty())
        code = 14;
      // With room again the same page renders.
      cap.rlim_cur = cap.rlim_max = RLIM_INFINITY;
      if (code == 0 && setrlimit(RLIMIT_AS, &cap) == 0 && !RenderMask(doc, 0, dpi, image))
        code = 15;
    }
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the child crashed";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace quillet

/*
 * Checks the DjVu builders by a round trip: a PageSpec is written to a scratch folder, then the
 * result is read back through djvudump, djvused or ddjvu and compared with the spec. Single pages
 * come first (size, ink, text, rotation, colour), then bundled and indirect documents, damaged
 * copies, and input that has to be refused. Tests share the FixtureTest base, which owns the
 * scratch folder and whose build() turns a failed write into a test failure. Parameterised suites
 * run one body over a table of cases. Steps that later lines depend on use ASSERT, independent
 * checks use EXPECT.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/DjvuFixture.h"

namespace quillet::fixture {
namespace {

// Returns whatever djvudump printed even when it failed. The EXPECT records the failure, so a
// search for an absent chunk cannot pass unnoticed on the empty output of a failed run.
std::string dump(const std::filesystem::path& path) {
  CommandResult r = runCommand({"djvudump", path.string()});
  EXPECT_TRUE(r.ok()) << r.describe({"djvudump", path.string()});
  return r.out;
}

// Makes djvused output comparable whatever its line breaks and indentation: "(page 0 0\n  600
// 800)\n" becomes "(page 0 0 600 800)". Runs inside quoted words shrink as well, so don't use it
// where the blanks of a text matter.
std::string squeeze(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool space = c == ' ' || c == '\n' || c == '\t';
    // An empty result counts as if it ended in a blank, which drops leading white space.
    if (space && (out.empty() || out.back() == ' ')) continue;
    out += space ? ' ' : c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Binary mode matters on platforms that translate line ends, since the damage tests compare exact
// bytes and sizes.
std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

class FixtureTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
  // folder.
  void SetUp() override { ASSERT_TRUE(dir_.valid()); }
  std::filesystem::path file(const char* name) const { return dir_.file(name); }

  // Writes page to name and fails the test with the builder's message when that fails.
  std::filesystem::path build(const char* name, const PageSpec& page) {
    Status s = writePage(file(name), page);
    // ASSERT can't be used here because it returns from the function without a value. After a
    // failure the path is still returned, and the caller's first ASSERT on a probe normally ends
    // the test.
    EXPECT_TRUE(s) << s.message;
    return file(name);
  }

  // GoogleTest creates a new fixture object for each test, so every test has its own folder and
  // names such as book.djvu can be reused freely.
  TempDir dir_;
};

// --- geometry ----------------------------------------------------------------------------

struct GeometryCase {
  int width, height, dpi;
};

// GoogleTest finds PrintTo by argument-dependent lookup and uses it to show the parameter in
// failure messages, here as 600x800@300.
void PrintTo(const GeometryCase& c, std::ostream* os) {
  *os << c.width << "x" << c.height << "@" << c.dpi;
}

class FixtureGeometry : public FixtureTest, public ::testing::WithParamInterface<GeometryCase> {};

// Reads the size back in two ways: from the information chunk through djvused, and from the pixel
// size of a ddjvu rendering, which without options has one pixel per page pixel.
TEST_P(FixtureGeometry, SizeAndResolutionReachTheInformationChunk) {
  const GeometryCase& c = GetParam();
  PageSpec page;
  page.width = c.width;
  page.height = c.height;
  page.dpi = c.dpi;
  // One pixel in the corner is the largest ink that fits every case, including the 1 x 1 page.
  page.ink = {{0, 0, 1, 1}};
  const auto path = build("page.djvu", page);
  std::string error;
  std::optional<PageInfo> info = probePage(path, 1, &error);
  ASSERT_TRUE(info) << error;
  EXPECT_EQ(info->width, c.width);
  EXPECT_EQ(info->height, c.height);
  EXPECT_EQ(info->dpi, c.dpi);
  EXPECT_EQ(info->rotation, 0);
  // The probe returns an optional. An empty one never equals 1, so a failed probe fails here and
  // prints its error.
  EXPECT_EQ(probePageCount(path, &error), 1) << error;

  std::optional<Raster> gray = renderWithDdjvu(path, 1, "pgm", {}, &error);
  ASSERT_TRUE(gray) << error;
  EXPECT_EQ(gray->width, c.width);
  EXPECT_EQ(gray->height, c.height);
}

INSTANTIATE_TEST_SUITE_P(Pages, FixtureGeometry,
                         ::testing::Values(GeometryCase{1, 1, 300}, GeometryCase{600, 800, 300},
                                           GeometryCase{2550, 3300, 300},
                                           GeometryCase{333, 77, 150}, GeometryCase{40, 900, 72},
                                           GeometryCase{1200, 1600, 600}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so "at"
                           // stands where PrintTo has "@": 600x800at300. Names must also differ
                           // between cases, which holds as long as no two share size and
                           // resolution.
                           const GeometryCase& c = info.param;
                           return std::to_string(c.width) + "x" + std::to_string(c.height) + "at" +
                                  std::to_string(c.dpi);
                         });

// --- ink -----------------------------------------------------------------------------------

TEST_F(FixtureTest, InkRectanglesAreBlackInPageCoordinates) {
  PageSpec page;
  page.width = 120;
  page.height = 90;
  // Rectangles are left, bottom, right, top, with right and top exclusive: this one covers x 10 to
  // 29 and y 5 to 19, so 20 x 15 pixels.
  page.ink = {{10, 5, 30, 20},       // near the bottom-left corner
              {100, 70, 130, 100}};  // clipped at the top-right corner
  const auto path = build("ink.djvu", page);
  std::string error;
  std::optional<Raster> mask = renderWithDdjvu(path, 1, "pbm", {}, &error);
  ASSERT_TRUE(mask) << error;
  ASSERT_EQ(mask->width, 120);
  ASSERT_EQ(mask->height, 90);
  long black = 0;
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x) {
      // The second rectangle needs no upper bounds because the loops end at the page edge.
      // Clipping 130 to 120 and 100 to 90 leaves 20 x 20 pixels.
      const bool inside = (x >= 10 && x < 30 && y >= 5 && y < 20) || (x >= 100 && y >= 70);
      EXPECT_EQ(mask->atFromBottom(x, y) == 0, inside) << "at " << x << "," << y;
      black += mask->atFromBottom(x, y) == 0;
    }
  // 300 + 400 = 700 black pixels.
  EXPECT_EQ(black, 20 * 15 + 20 * 20);
  // Row 84 from the top is y = 5 from the bottom, the lowest row of the first rectangle. This ties
  // at() and atFromBottom() to opposite row orders.
  EXPECT_EQ(mask->at(10, 89 - 5), 0);  // the file's rows run from the top
}

TEST_F(FixtureTest, GivenBitmapIsEncodedLosslessly) {
  PageSpec page;
  page.width = 64;
  page.height = 48;
  Bitmap bits(64, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) bits.set(x, y, (x * 7 + y * 3) % 5 == 0 || (x == y));
  page.bitmap = bits;
  page.ink = {{60, 0, 64, 48}};
  const auto path = build("bitmap.djvu", page);
  std::string error;
  std::optional<Raster> mask = renderWithDdjvu(path, 1, "pbm", {}, &error);
  ASSERT_TRUE(mask) << error;
  // The comparison uses maskBitmap() and not bits, because the encoded mask also contains the ink
  // rectangle.
  const Bitmap expected = page.maskBitmap();
  ASSERT_EQ(mask->width, 64);
  ASSERT_EQ(mask->height, 48);
  // Counting gives one failure for a broken mask instead of up to 64 x 48 = 3072.
  int mismatches = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      mismatches += (mask->atFromBottom(x, y) == 0) != expected.get(x, y);
  EXPECT_EQ(mismatches, 0);
  // The pattern alone leaves this pixel white, as 61 * 7 + 10 * 3 = 457 is not divisible by 5, so
  // only the ink can have set it.
  EXPECT_TRUE(expected.get(61, 10));  // ink is added on top of the bitmap
}

// Both pages lack marks, but the blank one still carries a JB2 chunk (Sjbz), while the other has
// only its IW44 background (BG44). Readers take different paths for the two.
TEST_F(FixtureTest, BlankMaskAndNoMaskAreDifferentPages) {
  PageSpec blank;
  blank.width = 50;
  blank.height = 40;
  PageSpec none = blank;
  none.mask = false;
  none.background = Background{};
  const auto blankPath = build("blank.djvu", blank);
  const auto nonePath = build("none.djvu", none);

  EXPECT_NE(dump(blankPath).find("Sjbz"), std::string::npos);
  EXPECT_EQ(dump(nonePath).find("Sjbz"), std::string::npos);
  EXPECT_NE(dump(nonePath).find("BG44"), std::string::npos);

  std::string error;
  std::optional<Raster> mask = renderWithDdjvu(blankPath, 1, "pbm", {}, &error);
  ASSERT_TRUE(mask) << error;
  // White is 255 and black is 0 in a Raster read from a pbm file.
  for (std::uint8_t v : mask->samples) ASSERT_EQ(v, 255);
}

// --- hidden text ---------------------------------------------------------------------------

ZoneSpec fullDepthTree() {
  using K = ZoneKind;
  // Builds one line of two words, 30 pixels high with its bottom at y. The line's own rectangle
  // stays empty so that it has to be computed from the words.
  auto line = [](int y, const char* a, const char* b) {
    return ZoneSpec::make(K::Line, {},
                          {ZoneSpec::leaf(K::Word, {100, y, 180, y + 30}, a),
                           ZoneSpec::leaf(K::Word, {200, y, 300, y + 30}, b)});
  };
  // This word has its own rectangle and holds its text in Character children, which takes the tree
  // down to the deepest zone kind.
  ZoneSpec chars = ZoneSpec::make(K::Word, {320, 600, 360, 630},
                                  {ZoneSpec::leaf(K::Character, {320, 600, 340, 630}, "o"),
                                   ZoneSpec::leaf(K::Character, {340, 600, 360, 630}, "k")});
  ZoneSpec first =
      ZoneSpec::make(K::Paragraph, {}, {line(700, "one", "two"), line(650, "three", "four")});
  // Appends the word to the "three four" line, which then spans y 600 to 680 instead of 650 to 680
  // and pulls the paragraph down with it. This has to come before the tree is put together below,
  // because the braced lists copy first.
  first.children[1].children.push_back(chars);
  ZoneSpec second = ZoneSpec::make(K::Paragraph, {}, {line(400, "five", "six")});
  return ZoneSpec::make(
      K::Page, {},
      {ZoneSpec::make(K::Column, {}, {ZoneSpec::make(K::Region, {}, {first, second})})});
}

TEST_F(FixtureTest, TextLayerKeepsEveryZoneKindAndRectangle) {
  PageSpec page;
  page.text = fullDepthTree();
  page.ink = wordRects(*page.text);
  // Three lines of two words plus the word "ok", which counts once; its characters add nothing.
  ASSERT_EQ(page.ink.size(), 7u);
  const auto path = build("text.djvu", page);
  std::string error;
  std::optional<std::string> text = probeText(path, 1, &error);
  ASSERT_TRUE(text) << error;
  // Parent rectangles are the union of their children; an empty page rect is the page.
  const std::string expected =
      "(page 0 0 600 800 (column 100 400 360 730 (region 100 400 360 730"
      " (para 100 600 360 730 (line 100 700 300 730 (word 100 700 180 730 \"one\")"
      " (word 200 700 300 730 \"two\"))"
      " (line 100 600 360 680 (word 100 650 180 680 \"three\") (word 200 650 300 680 \"four\")"
      " (word 320 600 360 630 (char 320 600 340 630 \"o\") (char 340 600 360 630 \"k\"))))"
      " (para 100 400 300 430 (line 100 400 300 430 (word 100 400 180 430 \"five\")"
      " (word 200 400 300 430 \"six\"))))))";
  EXPECT_EQ(squeeze(*text), expected);
  // Compares the builder's own expression with the same text. If only the check above fails, the
  // difference arose on the way through the file and djvused.
  EXPECT_EQ(squeeze(zoneSExpression(*page.text, 600, 800)), expected);
}

TEST_F(FixtureTest, TextIsEscapedForDjvused) {
  using K = ZoneKind;
  PageSpec page;
  // A line break inside a word must not end the set-txt block early.
  page.text = ZoneSpec::make(
      K::Page, {}, {ZoneSpec::leaf(K::Word, {1, 1, 50, 20}, "say \"hi\" \\ caf\xc3\xa9\n.\nx")});
  const auto path = build("escaped.djvu", page);
  // print-pure-txt prints the stored text without S-expression escapes, so the result can be
  // compared with the original bytes, including the two-byte UTF-8 letter.
  CommandResult pure = runCommand({"djvused", "-e", "select 1; print-pure-txt", path.string()});
  ASSERT_TRUE(pure.ok()) << pure.describe({"djvused"});
  // Cuts trailing separators only; the line breaks inside the word remain. With nothing but
  // separators find_last_not_of returns npos, npos + 1 wraps to 0 and the result is empty.
  EXPECT_EQ(pure.out.substr(0, pure.out.find_last_not_of(" \n\f") + 1),
            "say \"hi\" \\ caf\xc3\xa9\n.\nx");
}

TEST_F(FixtureTest, PageWithoutTextHasNoTextLayer) {
  const auto path = build("plain.djvu", PageSpec{});
  std::string error;
  std::optional<std::string> text = probeText(path, 1, &error);
  ASSERT_TRUE(text) << error;
  // An empty string is a success here, unlike nullopt, which the ASSERT above has ruled out.
  // Squeezing also accepts output that is only line ends.
  EXPECT_EQ(squeeze(*text), "");
  // The prefix matches both forms of the text chunk, TXTa and TXTz.
  EXPECT_EQ(dump(path).find("TXT"), std::string::npos);
}

// --- rotation ------------------------------------------------------------------------------

struct RotationCase {
  int degrees;
  int renderedWidth, renderedHeight;
  int inkX, inkY;  // rendered position, counted from the bottom, of the page's corner ink
};

void PrintTo(const RotationCase& c, std::ostream* os) {
  *os << c.degrees << " degrees";
}

class FixtureRotation : public FixtureTest, public ::testing::WithParamInterface<RotationCase> {};

// The flag must change the rendering but not the stored data: djvused still reports 40 x 20 and
// the word's original rectangle, while ddjvu shows the turned page.
TEST_P(FixtureRotation, FlagTurnsThePageCounterClockwise) {
  const RotationCase& c = GetParam();
  PageSpec page;
  page.width = 40;
  page.height = 20;
  page.rotation = c.degrees;
  // A page that is not square and a single pixel in one corner tell all four turns apart.
  page.ink = {{0, 0, 1, 1}};  // the bottom-left pixel
  page.text =
      ZoneSpec::make(ZoneKind::Page, {}, {ZoneSpec::leaf(ZoneKind::Word, {0, 0, 1, 1}, "x")});
  const auto path = build("turned.djvu", page);
  std::string error;
  std::optional<PageInfo> info = probePage(path, 1, &error);
  ASSERT_TRUE(info) << error;
  EXPECT_EQ(info->rotation, c.degrees);
  EXPECT_EQ(info->width, 40);  // djvused reports the unturned size
  EXPECT_EQ(info->height, 20);
  std::optional<std::string> text = probeText(path, 1, &error);
  ASSERT_TRUE(text) << error;
  EXPECT_EQ(squeeze(*text), "(page 0 0 40 20 (word 0 0 1 1 \"x\"))");

  std::optional<Raster> mask = renderWithDdjvu(path, 1, "pbm", {}, &error);
  ASSERT_TRUE(mask) << error;
  ASSERT_EQ(mask->width, c.renderedWidth);
  ASSERT_EQ(mask->height, c.renderedHeight);
  EXPECT_EQ(mask->atFromBottom(c.inkX, c.inkY), 0);
  long black = 0;
  // Together with the check above, a count of one proves that the ink is at the expected place and
  // nowhere else.
  for (std::uint8_t v : mask->samples) black += v == 0;
  EXPECT_EQ(black, 1);
}

// Turning counter-clockwise carries the bottom-left pixel to the bottom right (19, 0) at 90
// degrees, the top right (39, 19) at 180 and the top left (0, 39) at 270. Width and height swap at
// 90 and 270.
INSTANTIATE_TEST_SUITE_P(
    Turns, FixtureRotation,
    ::testing::Values(RotationCase{0, 40, 20, 0, 0}, RotationCase{90, 20, 40, 19, 0},
                      RotationCase{180, 40, 20, 39, 19}, RotationCase{270, 20, 40, 0, 39}),
    [](const auto& info) { return "Ccw" + std::to_string(info.param.degrees); });

// --- colour --------------------------------------------------------------------------------

void expectNear(const Raster& r, int x, int yFromBottom, Rgb want, int tolerance) {
  // Checks red, green and blue separately so that a failure names the channel. The raster needs
  // three channels, so callers render as ppm.
  for (int c = 0; c < 3; ++c) {
    const int wanted = c == 0 ? want.r : c == 1 ? want.g : want.b;
    EXPECT_NEAR(r.atFromBottom(x, yFromBottom, c), wanted, tolerance)
        << "channel " << c << " at " << x << "," << yFromBottom;
  }
}

TEST_F(FixtureTest, ForegroundColourZonesPaintTheirMarks) {
  PageSpec page;
  page.width = 200;
  page.height = 100;
  page.ink = {{20, 20, 60, 60}, {120, 20, 160, 60}, {80, 80, 90, 90}};
  // The first zone has no rectangle and paints all marks red. The mark at x 120 also meets the
  // second zone, and the later zone wins, so it turns blue. The mark at (80, 80) lies left of x =
  // 100 and above y = 70 and stays red.
  page.foreground = {{{255, 0, 0}, std::nullopt}, {{0, 0, 255}, PageRect{100, 0, 200, 70}}};
  page.background = Background{{250, 240, 200}, {250, 240, 200}};
  const auto path = build("fg.djvu", page);
  EXPECT_NE(dump(path).find("FGbz"), std::string::npos);
  std::string error;
  std::optional<Raster> colour = renderWithDdjvu(path, 1, "ppm", {}, &error);
  ASSERT_TRUE(colour) << error;
  ASSERT_EQ(colour->channels, 3);
  // Marks take their colour from a palette and must match exactly; the background is wavelet-coded
  // and gets a tolerance of 6.
  expectNear(*colour, 30, 30, {255, 0, 0}, 0);
  expectNear(*colour, 85, 85, {255, 0, 0}, 0);
  expectNear(*colour, 130, 30, {0, 0, 255}, 0);
  expectNear(*colour, 5, 5, {250, 240, 200}, 6);
}

struct BackgroundCase {
  const char* name;
  Background background;
  Rgb left, right, bottom, top;  // colours expected near each edge's middle
};

void PrintTo(const BackgroundCase& c, std::ostream* os) {
  *os << c.name;
}

class FixtureBackground : public FixtureTest,
                          public ::testing::WithParamInterface<BackgroundCase> {};

// Samples the middle of each edge 12 pixels inside the page: x = 12 and 239 - 12 = 227, y = 12 and
// 179 - 12 = 167. The ink in the corner stays clear of all four points.
TEST_P(FixtureBackground, BackgroundColoursAppearWhereDescribed) {
  const BackgroundCase& c = GetParam();
  PageSpec page;
  page.width = 240;
  page.height = 180;
  page.background = c.background;
  page.ink = {{0, 0, 4, 4}};
  const auto path = build("bg.djvu", page);
  const std::string chunks = dump(path);
  const int k = c.background.subsample;
  // The background size is rounded up. With k = 3 this looks for (240 + 2) / 3 = 80 by (180 + 2) /
  // 3 = 60, so "80x60".
  EXPECT_NE(
      chunks.find(std::to_string((240 + k - 1) / k) + "x" + std::to_string((180 + k - 1) / k)),
      std::string::npos)
      << chunks;
  std::string error;
  std::optional<Raster> colour = renderWithDdjvu(path, 1, "ppm", {}, &error);
  ASSERT_TRUE(colour) << error;
  const int tolerance = 12;  // IW44 is lossy, more so at the edges of a subsampled background
  expectNear(*colour, 12, 90, c.left, tolerance);
  expectNear(*colour, 227, 90, c.right, tolerance);
  expectNear(*colour, 120, 12, c.bottom, tolerance);
  expectNear(*colour, 120, 167, c.top, tolerance);
}

// kMid is the mean of the two ends: (220 + 30) / 2 = 125 for red and blue, with green at 30
// throughout.
const Rgb kRed{220, 30, 30}, kBlue{30, 30, 220}, kMid{125, 30, 125};

// The last four colours of a case are left, right, bottom, top. Near the start of a gradient the
// sample is about 12/240 of the way along, so red has dropped by roughly 190 * 0.05 = 9.5 from 220
// to about 211 and blue has risen from 30 to about 39. The far end mirrors this. A vertical
// gradient starts at the bottom.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FixtureBackground,
    ::testing::Values(
        BackgroundCase{
            "Solid", {kRed, kRed, Background::Gradient::None, 1}, kRed, kRed, kRed, kRed},
        BackgroundCase{"SolidSubsampled",
                       {kBlue, kBlue, Background::Gradient::None, 3},
                       kBlue,
                       kBlue,
                       kBlue,
                       kBlue},
        BackgroundCase{"Horizontal",
                       {kRed, kBlue, Background::Gradient::Horizontal, 1},
                       {211, 30, 39},
                       {39, 30, 211},
                       kMid,
                       kMid},
        BackgroundCase{"Vertical",
                       {kRed, kBlue, Background::Gradient::Vertical, 2},
                       kMid,
                       kMid,
                       {211, 30, 39},
                       {39, 30, 211}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- documents -----------------------------------------------------------------------------

std::vector<PageSpec> threePages() {
  // Every page differs in size and resolution, only the second is turned and only the third has
  // text, so swapped or lost pages are noticed. expectThreePages() compares against a fresh copy
  // of this list, so changes here carry over to it.
  std::vector<PageSpec> pages(3);
  pages[0].width = 300, pages[0].height = 400, pages[0].dpi = 100;
  pages[1].width = 500, pages[1].height = 200, pages[1].dpi = 200, pages[1].rotation = 90;
  pages[2].width = 640, pages[2].height = 480, pages[2].dpi = 300;
  pages[2].text = ZoneSpec::make(ZoneKind::Page, {},
                                 {ZoneSpec::leaf(ZoneKind::Word, {10, 10, 60, 30}, "last")});
  for (PageSpec& p : pages) p.ink = {{5, 5, 25, 25}};
  return pages;
}

// Takes a bundled file or the index of an indirect document alike. An ASSERT that fails in here
// leaves only this helper; the calling test goes on with its next line.
void expectThreePages(const std::filesystem::path& path) {
  std::string error;
  EXPECT_EQ(probePageCount(path, &error), 3) << error;
  const std::vector<PageSpec> pages = threePages();
  for (int i = 0; i < 3; ++i) {
    // The probes count pages from 1, the vector from 0.
    std::optional<PageInfo> info = probePage(path, i + 1, &error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->width, pages[i].width) << "page " << i + 1;
    EXPECT_EQ(info->height, pages[i].height) << "page " << i + 1;
    EXPECT_EQ(info->dpi, pages[i].dpi) << "page " << i + 1;
    EXPECT_EQ(info->rotation, pages[i].rotation) << "page " << i + 1;
  }
  std::optional<std::string> text = probeText(path, 3, &error);
  ASSERT_TRUE(text) << error;
  EXPECT_NE(text->find("\"last\""), std::string::npos);
}

TEST_F(FixtureTest, BundledDocumentKeepsPagesInOrder) {
  Status s = writeBundled(file("book.djvu"), threePages());
  ASSERT_TRUE(s) << s.message;
  const std::string chunks = dump(file("book.djvu"));
  EXPECT_NE(chunks.find("FORM:DJVM"), std::string::npos);
  // Equal numbers of files and pages show that the bundle contains no components besides the
  // pages.
  EXPECT_NE(chunks.find("bundled, 3 files 3 pages"), std::string::npos) << chunks;
  expectThreePages(file("book.djvu"));
}

TEST_F(FixtureTest, BundlePagesJoinsExistingFiles) {
  PageSpec a, b;
  b.width = 111;
  ASSERT_TRUE(writePage(file("a.djvu"), a));
  ASSERT_TRUE(writePage(file("b.djvu"), b));
  // Page b comes first and is also used twice. Its width of 111, against the default 600 of a,
  // proves that the given order is kept, and the count of 3 that a repeated file becomes a page of
  // its own.
  Status s = bundlePages(file("ab.djvu"), {file("b.djvu"), file("a.djvu"), file("b.djvu")});
  ASSERT_TRUE(s) << s.message;
  std::string error;
  EXPECT_EQ(probePageCount(file("ab.djvu"), &error), 3) << error;
  std::optional<PageInfo> first = probePage(file("ab.djvu"), 1, &error);
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(first->width, 111);
}

TEST_F(FixtureTest, IndirectDocumentHasIndexAndPageFiles) {
  ASSERT_TRUE(writeBundled(file("book.djvu"), threePages()));
  // Neither folder level exists yet, so this also covers the creation of parent folders.
  Status s = makeIndirect(file("book.djvu"), file("indirect/deeper"), "index.djvu");
  ASSERT_TRUE(s) << s.message;
  const auto folder = file("indirect/deeper");
  for (const char* name : {"index.djvu", "p0001.djvu", "p0002.djvu", "p0003.djvu"})
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / name)) << name;
  const std::string chunks = dump(folder / "index.djvu");
  EXPECT_NE(chunks.find("indirect, 3 files 3 pages"), std::string::npos) << chunks;
  EXPECT_EQ(chunks.find("Sjbz"), std::string::npos);  // the index holds no page data
  // Has to run before the removal below, as it reads page 2.
  expectThreePages(folder / "index.djvu");

  // A missing page file is exactly what tests of broken indirect documents need.
  std::filesystem::remove(folder / "p0002.djvu");
  std::string error;
  EXPECT_FALSE(probePage(folder / "index.djvu", 2, &error));
  EXPECT_FALSE(error.empty());
}

// --- damaged copies ------------------------------------------------------------------------

TEST_F(FixtureTest, TruncatedCopyKeepsOnlyThePrefix) {
  ASSERT_TRUE(writeBundled(file("book.djvu"), threePages()));
  const std::string whole = fileBytes(file("book.djvu"));
  ASSERT_GT(whole.size(), 200u);
  // Covers an empty file, a bare header, a cut in the middle and the longest copy allowed, one
  // byte short. The explicit size_t gives all four values the one type that a braced list in a
  // range-for needs.
  for (std::size_t n : {std::size_t{0}, std::size_t{16}, whole.size() / 2, whole.size() - 1}) {
    Status s = writeTruncatedCopy(file("book.djvu"), file("cut.djvu"), n);
    ASSERT_TRUE(s) << s.message;
    EXPECT_EQ(fileBytes(file("cut.djvu")), whole.substr(0, n));
  }
  // The loop left a nearly whole file in cut.djvu, so it is cut again. 16 bytes hold "AT&T",
  // "FORM", the 4-byte size and the 4-byte type, and end before the first chunk.
  Status s = writeTruncatedCopy(file("book.djvu"), file("cut.djvu"), 16);
  ASSERT_TRUE(s);
  CommandResult r = runCommand({"djvused", "-e", "n", file("cut.djvu").string()});
  EXPECT_FALSE(r.ok());  // the tools refuse a file cut inside its header
  // A copy of the full length would not be truncated, so a count equal to the size is refused.
  EXPECT_FALSE(writeTruncatedCopy(file("book.djvu"), file("x.djvu"), whole.size()));
  EXPECT_FALSE(writeTruncatedCopy(file("missing.djvu"), file("x.djvu"), 1));
}

TEST_F(FixtureTest, CorruptedCopyChangesOnlyTheGivenBytes) {
  ASSERT_TRUE(writePage(file("one.djvu"), PageSpec{}));
  const std::string whole = fileBytes(file("one.djvu"));
  // Overwrites the "AT&T" magic at the start of the file, without which djvused does not open it.
  Status s = writeCorruptedCopy(file("one.djvu"), file("bad.djvu"), 0, {'X', 'Y', 'Z', 'W'});
  ASSERT_TRUE(s) << s.message;
  const std::string bad = fileBytes(file("bad.djvu"));
  ASSERT_EQ(bad.size(), whole.size());
  EXPECT_EQ(bad.substr(0, 4), "XYZW");
  EXPECT_EQ(bad.substr(4), whole.substr(4));
  EXPECT_FALSE(runCommand({"djvused", "-e", "n", file("bad.djvu").string()}).ok());

  // Two bytes at size - 2 end exactly at the end of the file, the last position at which they fit.
  const std::size_t last = whole.size() - 2;
  ASSERT_TRUE(writeCorruptedCopy(file("one.djvu"), file("tail.djvu"), last, {0xff, 0x00}));
  // The explicit length keeps the zero byte, which would otherwise end the string.
  EXPECT_EQ(fileBytes(file("tail.djvu")), whole.substr(0, last) + std::string("\xff\0", 2));

  // Three bytes from here would reach one past the end. An offset beyond the file and an empty
  // replacement are refused too, and none of these calls may leave a file behind.
  EXPECT_FALSE(writeCorruptedCopy(file("one.djvu"), file("x.djvu"), last, {1, 2, 3}));
  EXPECT_FALSE(writeCorruptedCopy(file("one.djvu"), file("x.djvu"), whole.size() + 1, {1}));
  EXPECT_FALSE(writeCorruptedCopy(file("one.djvu"), file("x.djvu"), 0, {}));
  EXPECT_FALSE(std::filesystem::exists(file("x.djvu")));
}

TEST_F(FixtureTest, FindChunkAimsCorruptionAtOnePage) {
  ASSERT_TRUE(writeBundled(file("book.djvu"), threePages()));
  const std::string whole = fileBytes(file("book.djvu"));
  // Each page has one mask chunk and pages are stored in order, so occurrence 1, counted from 0,
  // belongs to page 2 and occurrence 3 does not exist.
  std::optional<std::size_t> first = findChunk(file("book.djvu"), "Sjbz", 0);
  std::optional<std::size_t> second = findChunk(file("book.djvu"), "Sjbz", 1);
  ASSERT_TRUE(first && second);
  EXPECT_LT(*first, *second);
  EXPECT_EQ(whole.substr(*second, 4), "Sjbz");
  EXPECT_FALSE(findChunk(file("book.djvu"), "Sjbz", 3));
  EXPECT_FALSE(findChunk(file("book.djvu"), "Sjb", 0));
  EXPECT_FALSE(findChunk(file("missing.djvu"), "Sjbz", 0));

  // Garbage in the mask data of page 2 breaks that page only.
  const std::vector<std::uint8_t> junk(8, 0xa5);
  // Adding 8 skips the chunk's id and size. The file structure stays intact, so the page count and
  // the other pages can still be read.
  Status s = writeCorruptedCopy(file("book.djvu"), file("bad.djvu"), *second + 8, junk);
  ASSERT_TRUE(s) << s.message;
  std::string error;
  EXPECT_EQ(probePageCount(file("bad.djvu"), &error), 3) << error;
  EXPECT_TRUE(renderWithDdjvu(file("bad.djvu"), 1, "pgm", {}, &error)) << error;
  EXPECT_TRUE(renderWithDdjvu(file("bad.djvu"), 3, "pgm", {}, &error)) << error;
  std::optional<Raster> broken = renderWithDdjvu(file("bad.djvu"), 2, "pbm", {}, &error);
  std::optional<Raster> intact = renderWithDdjvu(file("book.djvu"), 2, "pbm", {}, &error);
  ASSERT_TRUE(intact) << error;
  // A decoder may reject the garbage or draw something else from it, and both count as broken.
  // Testing broken first keeps an empty optional from being dereferenced.
  EXPECT_TRUE(!broken || broken->samples != intact->samples);
}

// --- refusals ------------------------------------------------------------------------------

struct BadSpecCase {
  const char* name;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*change)(PageSpec&);
};

void PrintTo(const BadSpecCase& c, std::ostream* os) {
  *os << c.name;
}

class FixtureBadSpec : public FixtureTest, public ::testing::WithParamInterface<BadSpecCase> {};

TEST_P(FixtureBadSpec, IsRefusedWithoutWritingAFile) {
  // The default page is valid, so the single change made by the case is what causes the refusal.
  PageSpec page;
  GetParam().change(page);
  Status s = writePage(file("bad.djvu"), page);
  EXPECT_FALSE(s);
  EXPECT_FALSE(s.message.empty());
  EXPECT_FALSE(std::filesystem::exists(file("bad.djvu")));
}

INSTANTIATE_TEST_SUITE_P(
    Specs, FixtureBadSpec,
    ::testing::Values(BadSpecCase{"ZeroWidth", [](PageSpec& p) { p.width = 0; }},
                      BadSpecCase{"NegativeHeight", [](PageSpec& p) { p.height = -5; }},
                      BadSpecCase{"HugeWidth", [](PageSpec& p) { p.width = 40000; }},
                      BadSpecCase{"TinyDpi", [](PageSpec& p) { p.dpi = 10; }},
                      BadSpecCase{"OddRotation", [](PageSpec& p) { p.rotation = 45; }},
                      BadSpecCase{"NegativeRotation", [](PageSpec& p) { p.rotation = -90; }},
                      BadSpecCase{"BitmapSizeDiffers",
                                  [](PageSpec& p) { p.bitmap = Bitmap(10, 10); }},
                      BadSpecCase{"InkWithoutMask",
                                  [](PageSpec& p) {
                                    p.mask = false;
                                    p.ink = {{0, 0, 5, 5}};
                                  }},
                      BadSpecCase{"ColoursWithoutMask",
                                  [](PageSpec& p) {
                                    p.mask = false;
                                    p.foreground = {{{1, 2, 3}, std::nullopt}};
                                  }},
                      BadSpecCase{"BackgroundSubsampleTooLarge",
                                  [](PageSpec& p) {
                                    p.background = Background{};
                                    // One above the largest permitted factor, 12.
                                    p.background->subsample = 13;
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FixtureTest, ToolFailuresAreReportedWithTheCommand) {
  Status s = bundlePages(file("out.djvu"), {file("does-not-exist.djvu")});
  EXPECT_FALSE(s);
  // The message has to name the tool that failed, so that a broken setup can be recognised from
  // the test log alone.
  EXPECT_NE(s.message.find("djvm"), std::string::npos) << s.message;
  EXPECT_FALSE(std::filesystem::exists(file("out.djvu")));
  EXPECT_FALSE(bundlePages(file("out.djvu"), {}));
  EXPECT_FALSE(writeBundled(file("out.djvu"), {}));

  Status i = makeIndirect(file("does-not-exist.djvu"), file("ind"));
  EXPECT_FALSE(i);
  EXPECT_NE(i.message.find("djvmcvt"), std::string::npos) << i.message;
  EXPECT_FALSE(makeIndirect(file("does-not-exist.djvu"), file("ind"), "../escape.djvu"));

  std::string error;
  EXPECT_FALSE(probePage(file("does-not-exist.djvu"), 1, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(renderWithDdjvu(file("x.djvu"), 1, "png", {}, &error));
  EXPECT_FALSE(renderWithDdjvu(file("x.djvu"), 1, "pgm", {"not-an-option"}, &error));
}

TEST_F(FixtureTest, PageCountingProbesFailOutsideTheDocument) {
  ASSERT_TRUE(writeBundled(file("book.djvu"), threePages()));
  std::string error;
  // Valid numbers for this document are 1 to 3, so 0 and 4 are the nearest values outside on
  // either side.
  EXPECT_FALSE(probePage(file("book.djvu"), 0, &error));
  EXPECT_FALSE(probePage(file("book.djvu"), 4, &error));
  EXPECT_FALSE(renderWithDdjvu(file("book.djvu"), 0, "pgm", {}, &error));
}

}  // namespace
}  // namespace quillet::fixture

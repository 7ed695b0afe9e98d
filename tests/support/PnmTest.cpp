/*
 * Checks the PNM parser against byte strings written by hand, and the two writers by reading their
 * files back. Two parameterised suites cover the parser, one listing inputs with the samples they
 * must give and one listing inputs it must refuse with a message. The round-trip tests use a
 * temporary directory and pay special attention to row order, since bitmaps count rows from the
 * bottom and files from the top.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/Pnm.h"
#include "tests/support/TempDir.h"

namespace quillet::fixture {
namespace {

struct ParseCase {
  // Becomes part of the test's name, so it must be unique in its suite and use only letters and
  // digits.
  const char* name;
  std::string bytes;
  int width, height, channels;
  // In file order, top row first, and already scaled to 0..255.
  std::vector<std::uint8_t> samples;
};

// GoogleTest calls this to print the parameter; without it a failure would dump the raw fields.
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << c.name;
}

class FixturePnmParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FixturePnmParse, DecodesEveryFormat) {
  const ParseCase& c = GetParam();
  std::string error;
  std::optional<Raster> r = parsePnm(c.bytes, &error);
  // Must stop the test here, because the lines below dereference the result.
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->width, c.width);
  EXPECT_EQ(r->height, c.height);
  EXPECT_EQ(r->channels, c.channels);
  EXPECT_EQ(r->samples, c.samples);
}

// Binary inputs pass an explicit length, since a string built from a plain literal ends at the
// first zero byte. In BinaryBitmap the first row is 0x80 0x40: the top bit blackens column 0, the
// second bit of the next byte blackens column 9, and the other six bits are padding. AsciiBitmap
// mixes spaced and unspaced digits with a comment.
INSTANTIATE_TEST_SUITE_P(
    Formats, FixturePnmParse,
    ::testing::Values(
        ParseCase{"AsciiBitmap", "P1\n# c\n3 2\n1 0 1\n001\n", 3, 2, 1, {0, 255, 0, 255, 255, 0}},
        ParseCase{"BinaryBitmap",
                  std::string("P4\n10 2\n\x80\x40\xff\xc0", 12),
                  10,
                  2,
                  1,
                  {0, 255, 255, 255, 255, 255, 255, 255, 255, 0,  //
                   0, 0,   0,   0,   0,   0,   0,   0,   0,   0}},
        ParseCase{"AsciiGray", "P2 2 1 15 0 15", 2, 1, 1, {0, 255}},
        ParseCase{"BinaryGray",
                  std::string("P5\n2 2\n255\n\x00\x10\x80\xff", 15),
                  2,
                  2,
                  1,
                  {0, 16, 128, 255}},
        ParseCase{
            "SixteenBitGray", std::string("P5 1 2 65535 \xff\xff\x00\x00", 18), 1, 2, 1, {255, 0}},
        ParseCase{"AsciiColour", "P3\n1 1\n255\n1 2 3\n", 1, 1, 3, {1, 2, 3}},
        ParseCase{
            "BinaryColour", std::string("P6\n1 1\n255\n\x0a\x0b\x0c", 14), 1, 1, 3, {10, 11, 12}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
  const char* name;
  std::string bytes;
};

void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

class FixturePnmRefuse : public ::testing::TestWithParam<BadCase> {};

TEST_P(FixturePnmRefuse, RefusesMalformedInput) {
  std::string error;
  EXPECT_FALSE(parsePnm(GetParam().bytes, &error));
  // A refusal must also say why.
  EXPECT_FALSE(error.empty());
}

// Each input breaks one rule where it can. BitmapTruncated needs 2 bytes for each 9-pixel row, 4
// in all, and has 3. The sizes in HugeSize and the maximum in MaxvalTooLarge stay below the cap on
// a single number, so they reach the later range checks.
INSTANTIATE_TEST_SUITE_P(
    Broken, FixturePnmRefuse,
    ::testing::Values(BadCase{"Empty", ""}, BadCase{"BadMagic", "P7\n1 1\n255\n\x01"},
                      BadCase{"NotPnm", "GIF89a"}, BadCase{"NoSize", "P5\n"},
                      BadCase{"ZeroWidth", "P5\n0 1\n255\n"},
                      BadCase{"HugeSize", "P5\n999999 999999\n255\n"},
                      BadCase{"ZeroMaxval", "P5\n1 1\n0\n\x01"},
                      BadCase{"MaxvalTooLarge", "P5\n1 1\n70000\n\x01"},
                      BadCase{"BinaryTruncated", "P5\n2 2\n255\n\x01\x02\x03"},
                      BadCase{"BitmapTruncated", std::string("P4\n9 2\n\x00\x00\x00", 10)},
                      BadCase{"ColourTruncated", "P6\n2 1\n255\n\x01\x02\x03\x04\x05"},
                      BadCase{"AsciiTruncated", "P2\n2 2\n255\n1 2 3"},
                      BadCase{"AsciiAboveMaxval", "P2\n1 1\n10\n11"},
                      BadCase{"AsciiBadBit", "P1\n2 1\n1 2"},
                      BadCase{"HeaderNotTerminated", "P5\n1 1\n255"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FixturePnm, BitmapRowsCountFromTheBottomAndSurviveAPbmFile) {
  TempDir dir;
  ASSERT_TRUE(dir.valid());
  Bitmap bits(13, 5);  // not a multiple of 8 wide
  bits.set(0, 0, true);
  bits.set(12, 4, true);
  // Exclusive upper bounds make this columns 5 to 8 of rows 1 and 2, the 4 * 2 pixels in the count
  // below.
  bits.fill({5, 1, 9, 3});
  bits.fill({-10, -10, -5, -5});  // wholly outside: ignored
  bits.set(99, 99, true);
  EXPECT_EQ(bits.count(), 2 + 4 * 2);
  EXPECT_FALSE(bits.get(-1, 0));
  ASSERT_TRUE(writePbm(dir.file("b.pbm"), bits));
  std::string error;
  std::optional<Raster> r = readPnm(dir.file("b.pbm"), &error);
  ASSERT_TRUE(r) << error;
  // The size is asserted first because reads outside the raster return 0, which would pass for
  // black.
  ASSERT_EQ(r->width, 13);
  ASSERT_EQ(r->height, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 13; ++x)
      EXPECT_EQ(r->atFromBottom(x, y) == 0, bits.get(x, y)) << x << "," << y;
  EXPECT_EQ(r->at(0, 4), 0);   // bottom-left pixel is the last row of the file
  EXPECT_EQ(r->at(12, 0), 0);  // top-right pixel is the first row
  EXPECT_EQ(r->at(13, 0), 0);  // outside reads 0
  EXPECT_FALSE(writePbm(dir.file("e.pbm"), Bitmap()));
}

TEST(FixturePnm, PpmRoundTripsAndRejectsWrongPixelCount) {
  TempDir dir;
  ASSERT_TRUE(dir.valid());
  const std::vector<Rgb> pixels = {{1, 2, 3},       {4, 5, 6}, {7, 8, 9},
                                   {250, 251, 252}, {0, 0, 0}, {255, 255, 255}};
  ASSERT_TRUE(writePpm(dir.file("c.ppm"), 3, 2, pixels));
  std::optional<Raster> r = readPnm(dir.file("c.ppm"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->channels, 3);
  // Row 1 is the second row of the file, so column 0 is the fourth pixel, {250, 251, 252}.
  EXPECT_EQ(r->at(0, 1, 0), 250);
  EXPECT_EQ(r->at(2, 0, 2), 9);
  // In a picture 2 high, row 0 from the bottom is file row 1, the same pixel as above, here its
  // green.
  EXPECT_EQ(r->atFromBottom(0, 0, 1), 251);
  // Six pixels cannot fill 3 x 3; the next call fails on its zero width.
  EXPECT_FALSE(writePpm(dir.file("d.ppm"), 3, 3, pixels));
  EXPECT_FALSE(writePpm(dir.file("d.ppm"), 0, 2, {}));
  std::string error;
  EXPECT_FALSE(readPnm(dir.file("missing.ppm"), &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace quillet::fixture

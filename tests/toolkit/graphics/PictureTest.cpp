// Reading BMP, TGA and PNG pictures into their pixel kinds, and drawing them.
#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/toolkit/graphics/PictureFixtures.h"
#include "toolkit/graphics/Blend.h"
#include "toolkit/graphics/DIBitmap.h"
#include "toolkit/graphics/FileBitmap.h"
#include "toolkit/graphics/InverseFilter.h"
#include "toolkit/graphics/MemorySurface.h"
#include "toolkit/graphics/PortableNG.h"
#include "toolkit/graphics/Targa.h"
#include "toolkit/runtime/BlockStore.h"
#include "toolkit/runtime/MemoryBlock.h"
#include "toolkit/runtime/SubStream.h"

namespace quillet {
namespace {

using testing::Bgr;
using testing::Bytes;
using testing::BytesStream;

// A bitmap of any of the six kinds from raw rows, for the kinds no file
// reader produces (1, 2, 3) and for exact drawing fixtures.
class RawBitmap : public FileBitmap {
 public:
  // The rows must hold height times Stride() bytes, top row first and without padding, because
  // ReadPixels copies them without checking the length.
  RawBitmap(uint8_t kind, int width, int height, std::vector<Pixel565> palette, Bytes alpha,
            Bytes rows)
      : FileBitmap("raw", nullptr),
        kind_(kind),
        width_(width),
        height_(height),
        palette_(std::move(palette)),
        alpha_(std::move(alpha)),
        rows_(std::move(rows)) {}

  // The stream is ignored. The layout comes from the constructor's values, with the lengths of the
  // two vectors as the palette and alpha table counts.
  bool ReadHeader(Stream&) override {
    return SetLayout(kind_, width_, height_, static_cast<uint32_t>(palette_.size()),
                     static_cast<uint32_t>(alpha_.size()));
  }
  // Relies on ReadHeader having set the layout, since the palette, alpha table and row addresses
  // all point into storage sized by it. Palette entries take two bytes, hence the factor 2, and
  // empty tables are skipped.
  bool ReadPixels(Stream&) override {
    if (!palette_.empty()) std::memcpy(PaletteBytes(), palette_.data(), 2 * palette_.size());
    if (!alpha_.empty()) std::memcpy(AlphaTable(), alpha_.data(), alpha_.size());
    for (int y = 0; y < height_; ++y)
      std::memcpy(RowAddress(y), rows_.data() + y * Stride(), Stride());
    return true;
  }
  // Runs the same loading path as a real file, with an empty stream standing where the file would
  // be, since both overrides take their data from the members.
  bool Load() {
    BytesStream none({});
    return LoadFromStream(none);
  }

 private:
  uint8_t kind_;
  int width_, height_;
  std::vector<Pixel565> palette_;
  Bytes alpha_;
  Bytes rows_;
};

class PictureTest : public ::testing::Test {
 protected:
  // Built before each test body and destroyed after it, so bitmaps local to a test are gone before
  // the store is.
  BlockStore store;
};

// Sixteen distinct colours, index i = (i * 16, 255 - i * 16, i * 8).
std::vector<Bgr> SixteenColors() {
  std::vector<Bgr> palette;
  // Bgr lists blue first, so the order here is the reverse of the (red, green, blue) triple above.
  // Index 2 becomes blue 16, green 223, red 32.
  for (int i = 0; i < 16; ++i)
    palette.push_back(Bgr{static_cast<uint8_t>(i * 8), static_cast<uint8_t>(255 - i * 16),
                          static_cast<uint8_t>(i * 16)});
  return palette;
}

TEST_F(PictureTest, BmpRowsArePaddedAndStoredBottomUp) {
  const auto palette = SixteenColors();
  std::vector<Bytes> rows(3, Bytes(10));
  // Rows start at indexes 0, 3 and 6, so a flipped row order or padding read as pixels would
  // change the colours. The largest index is 9 + 6 = 15, the last palette entry.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x) rows[y][x] = static_cast<uint8_t>((x + 3 * y) % 16);
  BytesStream file(testing::MakeBmp8(10, 3, palette, rows, 16));

  DIBitmap bmp("logo", nullptr);
  ASSERT_TRUE(bmp.LoadFromStream(file));
  EXPECT_EQ(bmp.Kind(), 0);
  EXPECT_EQ(bmp.Width(), 10);
  EXPECT_EQ(bmp.Height(), 3);
  // The file pads each row of 10 to 12 bytes. The loaded rows drop that padding.
  EXPECT_EQ(bmp.Stride(), 10);
  EXPECT_EQ(bmp.PaletteCount(), 16);
  EXPECT_FALSE(bmp.HasAlpha());
  // Palette, no alpha table, three rows of ten.
  EXPECT_EQ(bmp.Pixels()->Size(), 16u * 2 + 3 * 10);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 10; ++x) {
      // The palette is kept as 16-bit pixels, so the expected colour goes through Pixel() as well
      // to lose the same low bits. A blue of 255, for example, comes back as 248.
      const Bgr c = palette[rows[y][x]];
      EXPECT_EQ(bmp.ColorAt(x, y), Color(Color(c.red, c.green, c.blue).Pixel()))
          << "at " << x << "," << y;
      EXPECT_EQ(bmp.AlphaAt(x, y), 255);
    }
  }
}

TEST_F(PictureTest, BmpAlphaCountMakesLeadingIndexesTransparent) {
  std::vector<Bytes> rows = {{0, 1, 2, 3}};
  BytesStream file(testing::MakeBmp8(4, 1, SixteenColors(), rows, 16));
  // The last argument is the number of leading palette indexes that become transparent. With 1,
  // index 0 gets alpha 0 and indexes 1 to 3 stay at 255.
  DIBitmap bmp("logo", nullptr, 1);
  ASSERT_TRUE(bmp.LoadFromStream(file));
  EXPECT_TRUE(bmp.HasAlpha());
  EXPECT_EQ(bmp.AlphaCount(), 1);
  EXPECT_EQ(bmp.AlphaAt(0, 0), 0);
  EXPECT_EQ(bmp.AlphaAt(1, 0), 255);
  EXPECT_EQ(bmp.AlphaAt(3, 0), 255);
}

// A used count of 0 means the full 256 entries, 300 is capped at 256, and 0x10002 gives 2 because
// just the low 16 bits count. The requested alpha count of 3 drops to 2 when the palette has two
// entries.
TEST_F(PictureTest, BmpPaletteCountFromUsedColours) {
  struct Case {
    uint32_t used;
    uint16_t palette;
    uint16_t alpha;
  } cases[] = {{16, 16, 3}, {0, 256, 3}, {300, 256, 3}, {2, 2, 2}, {0x10002, 2, 2}};
  for (const Case& c : cases) {
    std::vector<Bgr> palette(c.palette == 256 ? 256 : c.palette, Bgr{1, 2, 3});
    BytesStream file(testing::MakeBmp8(1, 1, palette, {{0}}, c.used));
    DIBitmap bmp("b", nullptr, 3);
    ASSERT_TRUE(bmp.LoadFromStream(file)) << c.used;
    EXPECT_EQ(bmp.PaletteCount(), c.palette) << c.used;
    // The alpha count never exceeds the palette.
    EXPECT_EQ(bmp.AlphaCount(), c.alpha) << c.used;
  }
}

TEST_F(PictureTest, BmpIndexPastThePaletteReadsBlack) {
  std::vector<Bytes> rows = {{1, 200}};
  BytesStream file(testing::MakeBmp8(2, 1, {{0, 0, 255}, {255, 0, 0}}, rows, 2));
  DIBitmap bmp("b", nullptr);
  ASSERT_TRUE(bmp.LoadFromStream(file));
  // Index 1 is the entry with blue 255, which reads back as 248 after being stored in five bits.
  // Index 200 lies past the two entries and must give opaque black instead of reading beyond the
  // palette.
  EXPECT_EQ(bmp.ColorAt(0, 0), Color(0, 0, 248));
  EXPECT_EQ(bmp.ColorAt(1, 0), Color(0, 0, 0));
  EXPECT_EQ(bmp.AlphaAt(1, 0), 255);
}

// File pixels are blue, green, red, alpha. Pixel (1, 1) is the bytes 9, 10, 11, 12 of the lower
// row, so it reads as red 11, green 10, blue 9 with alpha 12, which also shows that the bottom-up
// rows were turned over.
TEST_F(PictureTest, TargaSwapsBlueAndRedAndKeepsAlpha) {
  std::vector<Bytes> rows = {{10, 20, 30, 200, 1, 2, 3, 4}, {5, 6, 7, 8, 9, 10, 11, 12}};
  BytesStream file(testing::MakeTga32(2, 2, rows));
  Targa tga("t", nullptr);
  ASSERT_TRUE(tga.LoadFromStream(file));
  EXPECT_EQ(tga.Kind(), 5);
  EXPECT_EQ(tga.Stride(), 8);
  EXPECT_TRUE(tga.HasAlpha());
  EXPECT_EQ(tga.ColorAt(0, 0), Color(30, 20, 10));
  EXPECT_EQ(tga.AlphaAt(0, 0), 200);
  EXPECT_EQ(tga.ColorAt(1, 1), Color(11, 10, 9));
  EXPECT_EQ(tga.AlphaAt(1, 1), 12);
}

// Expected 8-bit colour and alpha of a PNG sample, computed independently of
// the reader from the PngSpec the file was written from.
struct Expect {
  Color color;
  uint8_t alpha;
};

// Palette images load as kind 0 at every depth listed, gray and RGB without alpha as kind 4, and
// those with an alpha channel as kind 5. The picture is 7 pixels wide, so rows below 8 bits end
// inside a byte.
TEST_F(PictureTest, PngColourTypesAndDepthsLoadIntoTheirKinds) {
  struct Case {
    const char* what;
    int colorType, depth;
    bool interlaced;
    int kind;
    bool hasAlpha;
  } cases[] = {
      {"palette 1-bit", PNG_COLOR_TYPE_PALETTE, 1, false, 0, false},
      {"palette 2-bit", PNG_COLOR_TYPE_PALETTE, 2, false, 0, false},
      {"palette 4-bit", PNG_COLOR_TYPE_PALETTE, 4, false, 0, false},
      {"palette 8-bit", PNG_COLOR_TYPE_PALETTE, 8, false, 0, false},
      {"palette 8-bit tRNS", PNG_COLOR_TYPE_PALETTE, 8, false, 0, true},
      {"palette interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, 0, false},
      {"rgb 8", PNG_COLOR_TYPE_RGB, 8, false, 4, false},
      {"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 5, true},
      {"rgba 8 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, 5, true},
      {"rgb 16", PNG_COLOR_TYPE_RGB, 16, false, 4, false},
      {"gray 8", PNG_COLOR_TYPE_GRAY, 8, false, 4, false},
      {"gray 1", PNG_COLOR_TYPE_GRAY, 1, false, 4, false},
      {"gray alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, 5, true},
  };
  const int width = 7, height = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = c.colorType;
    spec.bitDepth = c.depth;
    spec.interlaced = c.interlaced;
    std::vector<std::vector<Expect>> expect(height, std::vector<Expect>(width));
    // Number of sample values to use: 2 for 1-bit, 16 for 4-bit and 256 for 8-bit. A 16-bit sample
    // also uses 256, because v is placed in its high byte.
    const int levels = 1 << std::min(c.depth, 8);
    if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
      // The casts keep the low 8 bits, so the green value wraps: i = 50 gives 257, stored as 1.
      for (int i = 0; i < levels; ++i)
        spec.palette.push_back(Bgr{static_cast<uint8_t>(i * 3), static_cast<uint8_t>(i * 5 + 7),
                                   static_cast<uint8_t>(255 - i)});
      // Three entries cover indexes 0 to 2. Later indexes have no tRNS entry and are expected to
      // be opaque.
      if (c.hasAlpha) spec.paletteAlpha = {0, 64, 128};
    }
    for (int y = 0; y < height; ++y) {
      Bytes row;
      for (int x = 0; x < width; ++x) {
        // Makes neighbours differ in both directions. With two levels it is a checkerboard, as 7
        // and 13 are odd; with 256 the largest value is 42 + 52 = 94 at (6, 4).
        const int v = (x * 7 + y * 13) % levels;
        Expect& e = expect[y][x];
        switch (c.colorType) {
          case PNG_COLOR_TYPE_PALETTE: {
            row.push_back(static_cast<uint8_t>(v));
            const Bgr& p = spec.palette[v];
            e.color = Color(Color(p.red, p.green, p.blue).Pixel());
            e.alpha = v < static_cast<int>(spec.paletteAlpha.size()) ? spec.paletteAlpha[v] : 255;
            break;
          }
          case PNG_COLOR_TYPE_GRAY: {
            row.push_back(static_cast<uint8_t>(v));
            // Stretches the sample to the full 8-bit range: a 1-bit sample becomes 0 or 255, while
            // an 8-bit one stays as it is because levels - 1 is 255.
            const uint8_t g = static_cast<uint8_t>(v * 255 / (levels - 1));
            e = {Color(g, g, g), 255};
            break;
          }
          case PNG_COLOR_TYPE_GRAY_ALPHA:
            // Alpha runs opposite to gray, so swapping the two channels would show up.
            row.insert(row.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(255 - v)});
            e = {Color(v, v, v), static_cast<uint8_t>(255 - v)};
            break;
          default: {
            // Serves both RGB and RGBA. The largest values are 6 * 30 = 180 for green and 4 * 50 =
            // 200 for blue, so neither wraps.
            const uint8_t r = static_cast<uint8_t>(v), g = static_cast<uint8_t>(x * 30),
                          b = static_cast<uint8_t>(y * 50);
            if (c.depth == 16) {
              // Samples are big-endian, so the value is the first byte and 0x80 is the low byte.
              // The expected colour is the high byte alone: 7, 0x80 must load as 7.
              row.insert(row.end(), {r, 0x80, g, 0x80, b, 0x80});
            } else {
              row.insert(row.end(), {r, g, b});
            }
            if (c.colorType == PNG_COLOR_TYPE_RGB_ALPHA)
              row.push_back(static_cast<uint8_t>(x * 36));
            e = {Color(r, g, b),
                 static_cast<uint8_t>(c.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? x * 36 : 255)};
          }
        }
      }
      spec.rows.push_back(row);
    }
    BytesStream file(testing::MakePng(spec));
    // An empty result from the writer is caught here, before it could look like a failure of the
    // reader.
    ASSERT_GT(file.Length(), 0u);
    PortableNG png("p", nullptr);
    ASSERT_TRUE(png.LoadFromStream(file));
    EXPECT_EQ(png.Kind(), c.kind);
    EXPECT_EQ(png.HasAlpha(), c.hasAlpha);
    EXPECT_EQ(png.Width(), width);
    EXPECT_EQ(png.Height(), height);
    // Palette counts matter just for kind 0. The PLTE chunk holds `levels` entries, and the alpha
    // count is the tRNS length, 3 or 0 here.
    if (c.kind == 0) {
      EXPECT_EQ(png.PaletteCount(), levels);
      EXPECT_EQ(png.AlphaCount(), spec.paletteAlpha.size());
    }
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        EXPECT_EQ(png.ColorAt(x, y), expect[y][x].color) << x << "," << y;
        EXPECT_EQ(png.AlphaAt(x, y), expect[y][x].alpha) << x << "," << y;
      }
  }
}

// The key matches the first pixel (1, 2, 3) and not the second (9, 9, 9). A plain RGB image loads
// as kind 4; the key makes it kind 5, with alpha 0 for the matching pixel and 255 for the other.
// Height and bit depth keep the defaults of 1 and 8.
TEST_F(PictureTest, PngColourKeyBecomesAlpha) {
  testing::PngSpec spec;
  spec.width = 2;
  spec.colorType = PNG_COLOR_TYPE_RGB;
  spec.rows = {{1, 2, 3, 9, 9, 9}};
  spec.grayKey = true;
  spec.keyRed = 1;
  spec.keyGreen = 2;
  spec.keyBlue = 3;
  BytesStream file(testing::MakePng(spec));
  PortableNG png("p", nullptr);
  ASSERT_TRUE(png.LoadFromStream(file));
  EXPECT_EQ(png.Kind(), 5);
  EXPECT_EQ(png.AlphaAt(0, 0), 0);
  EXPECT_EQ(png.AlphaAt(1, 0), 255);
}

// Broken and hostile files: each either loads what it holds or stays empty,
// and never reads or writes outside its block (the sanitizer build checks).
TEST_F(PictureTest, BrokenFilesLoadWhatTheyHoldOrStayEmpty) {
  const auto palette = SixteenColors();
  std::vector<Bytes> rows(4, Bytes(6, 5));
  // Six pixels per row are padded to 8 bytes. Cutting the last 10 bytes therefore removes the
  // whole top row, which is stored last, and the two padding bytes of the row before it.
  const Bytes bmp = testing::MakeBmp8(6, 4, palette, rows, 16);
  std::vector<Bytes> tgaRows(4, Bytes(4 * 6, 0x40));
  const Bytes tga = testing::MakeTga32(6, 4, tgaRows);
  testing::PngSpec spec;
  spec.width = 6;
  spec.height = 4;
  spec.colorType = PNG_COLOR_TYPE_RGB;
  spec.rows.assign(4, Bytes(18, 0x40));
  // A PNG ends with the 12-byte IEND chunk, preceded by the 4-byte checksum of the previous chunk.
  // Dropping 20 bytes thus also loses four bytes of image data, and patching at size - 17 changes
  // the last data byte and the first three checksum bytes.
  const Bytes png = testing::MakePng(spec);

  // Takes the file by value, so the shared originals stay intact for the other cases. A patch
  // reaching past the end first extends the copy with zeros.
  auto patched = [](Bytes b, size_t at, std::vector<uint8_t> bytes) {
    if (b.size() < at + bytes.size()) b.resize(at + bytes.size());
    std::copy(bytes.begin(), bytes.end(), b.begin() + at);
    return b;
  };
  // The limit on n keeps the end iterator inside the file when a case asks for more bytes than
  // there are.
  auto cut = [](const Bytes& b, size_t n) {
    return Bytes(b.begin(), b.begin() + std::min(n, b.size()));
  };

  // BMP and TGA fields are little-endian, PNG ones big-endian. The BMP width bytes 6, 0, 1, 0 are
  // 0x10006, whose low 16 bits are 6. A TGA width of 0x4000 needs 65536 bytes per row, one more
  // than 16 bits can hold, while 0x3000 by 0x3000 has a fitting stride of 49152 and is refused for
  // its pixel count.
  struct Case {
    const char* what;
    char format;
    Bytes file;
    bool loads;
    int width, height;
  } cases[] = {
      {"bmp empty", 'b', {}, false, 0, 0},
      {"bmp short header", 'b', cut(bmp, 30), false, 0, 0},
      {"bmp negative height", 'b', patched(bmp, 22, {0xFC, 0xFF, 0xFF, 0xFF}), false, 0, 0},
      {"bmp zero width", 'b', patched(bmp, 18, {0, 0, 0, 0}), false, 0, 0},
      {"bmp 32767 x 32767", 'b', patched(bmp, 18, {0xFF, 0x7F, 0, 0, 0xFF, 0x7F, 0, 0}), false, 0,
       0},
      {"bmp width wraps to 16 bits", 'b', patched(bmp, 18, {6, 0, 1, 0}), true, 6, 4},
      {"bmp info size past the end", 'b', patched(bmp, 14, {0xF0, 0xFF, 0xFF, 0xFF}), true, 6, 4},
      {"bmp rows cut", 'b', cut(bmp, bmp.size() - 10), true, 6, 4},
      {"bmp header only", 'b', cut(bmp, 54), true, 6, 4},
      {"tga empty", 't', {}, false, 0, 0},
      {"tga rows cut", 't', cut(tga, 18 + 24 + 5), true, 6, 4},
      {"tga 65535 wide", 't', patched(tga, 12, {0xFF, 0xFF}), false, 0, 0},
      {"tga stride over 16 bits", 't', patched(tga, 12, {0x00, 0x40, 1, 0}), false, 0, 0},
      {"tga too many pixels", 't', patched(tga, 12, {0x00, 0x30, 0x00, 0x30}), false, 0, 0},
      {"png empty", 'p', {}, false, 0, 0},
      {"png signature only", 'p', cut(png, 8), false, 0, 0},
      {"png garbage", 'p', Bytes(100, 0x5A), false, 0, 0},
      {"png data cut", 'p', cut(png, png.size() - 20), true, 6, 4},
      {"png bad crc in data", 'p', patched(png, png.size() - 17, {0x00, 0x00, 0x00, 0x00}), true, 6,
       4},
      {"png huge width", 'p', patched(png, 16, {0x00, 0x01, 0x00, 0x00}), false, 0, 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    BytesStream file(c.file);
    // The format letter picks the reader, and a new row must use b, t or p, or the pointer stays
    // null for the calls below.
    std::unique_ptr<FileBitmap> bitmap;
    if (c.format == 'b') bitmap = std::make_unique<DIBitmap>("b", nullptr);
    if (c.format == 't') bitmap = std::make_unique<Targa>("t", nullptr);
    if (c.format == 'p') bitmap = std::make_unique<PortableNG>("p", nullptr);
    // A refused file must also leave the size at 0 x 0, which the table's width and height of 0
    // check.
    EXPECT_EQ(bitmap->LoadFromStream(file), c.loads);
    EXPECT_EQ(bitmap->Width(), c.width);
    EXPECT_EQ(bitmap->Height(), c.height);
    // Every pixel of whatever loaded can be read and drawn.
    MemorySurface surface(Size(8, 8));
    // Draw takes no surface argument. It paints on the current one, so this has to come first.
    surface.MakeCurrent();
    bitmap->Draw(0, 0);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) bitmap->ColorAt(x, y);
  }
}

TEST_F(PictureTest, TruncatedRowsStayBlackAndTheRestIsKept) {
  // Two of four rows present: the bottom two (stored first).
  std::vector<Bytes> rows(4, Bytes(4 * 3, 0x60));
  Bytes tga = testing::MakeTga32(3, 4, rows);
  // Keeps the 18-byte header and two rows of 3 * 4 = 12 bytes.
  tga.resize(18 + 2 * 12);
  BytesStream file(tga);
  Targa t("t", nullptr);
  ASSERT_TRUE(t.LoadFromStream(file));
  EXPECT_EQ(t.ColorAt(0, 3), Color(0x60, 0x60, 0x60));
  EXPECT_EQ(t.ColorAt(0, 2), Color(0x60, 0x60, 0x60));
  EXPECT_EQ(t.ColorAt(0, 1), Color(0, 0, 0));
  // Rows absent from the file are zero in alpha too, so they are transparent as well as black.
  EXPECT_EQ(t.AlphaAt(0, 0), 0);
}

TEST_F(PictureTest, ReadersStopAtTheEndOfAnArchiveWindow) {
  // A window over a longer stream passes reads through unclipped; the bytes
  // after the window belong to another file and must not become pixels.
  std::vector<Bytes> rows(2, Bytes(4 * 2, 0x30));
  Bytes tga = testing::MakeTga32(2, 2, rows);
  const uint32_t windowLength = 18 + 8;  // header and the bottom row only
  // Five bytes come before the window and 64 bytes of 0xFF after it. A reader running past the
  // window would take the 8 bytes of the top row from there and produce opaque white, which the
  // checks on row 0 would catch.
  Bytes archive(5 + windowLength + 64, 0xFF);
  std::fill(archive.begin(), archive.begin() + 5, 0);
  std::copy(tga.begin(), tga.begin() + windowLength, archive.begin() + 5);
  BytesStream parent(archive);
  SubStream window(parent, 5, windowLength);
  Targa t("t", nullptr);
  ASSERT_TRUE(t.LoadFromStream(window));
  EXPECT_EQ(t.ColorAt(0, 1), Color(0x30, 0x30, 0x30));
  EXPECT_EQ(t.ColorAt(0, 0), Color(0, 0, 0));
  EXPECT_EQ(t.AlphaAt(1, 0), 0);
}

// Pins down the byte layout of the six kinds. Kind 0 is an index with an optional alpha table,
// kind 1 an index and an alpha byte, kind 2 a little-endian 565 value, kind 3 the same plus alpha,
// and kinds 4 and 5 are red, green, blue without and with alpha. For kind 1 the row 1, 9, 0, 200
// means green with alpha 9, then red with alpha 200.
TEST_F(PictureTest, KindsReadTheirValueAndAlpha) {
  const Pixel565 red = 0xF800, green = 0x07E0;
  struct Case {
    uint8_t kind;
    std::vector<Pixel565> palette;
    Bytes alpha;
    Bytes row;  // two pixels
    Pixel565 v0, v1;
    uint8_t a0, a1;
    bool hasAlpha;
  } cases[] = {
      {0, {red, green}, {}, {1, 0}, green, red, 255, 255, false},
      {0, {red, green}, {77}, {0, 1}, red, green, 77, 255, true},
      {1, {red, green}, {}, {1, 9, 0, 200}, green, red, 9, 200, true},
      {2, {}, {}, {0x00, 0xF8, 0xE0, 0x07}, red, green, 255, 255, false},
      {3, {}, {}, {0x00, 0xF8, 50, 0xE0, 0x07, 60}, red, green, 50, 60, true},
      {4, {}, {}, {255, 0, 0, 0, 255, 0}, red, PackPixel(0, 255, 0), 255, 255, false},
      {5, {}, {}, {255, 0, 0, 1, 0, 255, 0, 2}, red, PackPixel(0, 255, 0), 1, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    RawBitmap bitmap(c.kind, 2, 1, c.palette, c.alpha, c.row);
    ASSERT_TRUE(bitmap.Load());
    EXPECT_EQ(bitmap.HasAlpha(), c.hasAlpha);
    EXPECT_EQ(bitmap.ColorAt(0, 0).Pixel(), c.v0);
    EXPECT_EQ(bitmap.ColorAt(1, 0).Pixel(), c.v1);
    EXPECT_EQ(bitmap.AlphaAt(0, 0), c.a0);
    EXPECT_EQ(bitmap.AlphaAt(1, 0), c.a1);
    // x = 2 is one past the last column. Coordinates outside the picture give alpha 0 and the
    // default colour rather than neighbouring memory.
    EXPECT_EQ(bitmap.AlphaAt(2, 0), 0);
    EXPECT_EQ(bitmap.ColorAt(-1, 0), Color());
  }
}

// A 565 picture whose pixel (x, y) is x + 16 * y + 1, so every destination
// pixel tells which source pixel it came from.
RawBitmap CoordinatePicture(uint8_t kind, int width, int height) {
  // Writes 2 bytes per pixel for kind 2 and 3 for kind 3, so it suits just those two kinds. The
  // caller still has to call Load() on the result.
  Bytes rows;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The 1 keeps pixel (0, 0) apart from the zero of an untouched surface. Values are unique
      // while the width is at most 16; beyond that, (16, 0) and (0, 1) would both give 17.
      const uint16_t v = static_cast<uint16_t>(x + 16 * y + 1);
      rows.push_back(static_cast<uint8_t>(v));
      rows.push_back(static_cast<uint8_t>(v >> 8));
      if (kind == 3) rows.push_back(255);
    }
  return RawBitmap(kind, width, height, {}, {}, rows);
}

// Takes absolute surface coordinates, without the origin or clip, and dereferences the address
// directly, so x and y must lie inside the surface.
Pixel565 At(MemorySurface& s, int x, int y) {
  return *s.PixelAddress(x, y);
}

TEST_F(PictureTest, DrawRectClipsToPictureSurfaceClipAndOrigin) {
  // Kind 2 takes the row-copy path, kind 3 the per-pixel path; both must agree.
  for (uint8_t kind : {2, 3}) {
    SCOPED_TRACE(static_cast<int>(kind));
    RawBitmap pic = CoordinatePicture(kind, 6, 4);
    ASSERT_TRUE(pic.Load());
    MemorySurface surface(Size(10, 10));
    surface.MakeCurrent();
    surface.SetOrigin(Point(1, 2));
    // The clip is in absolute surface coordinates and does not move with the origin: it spans
    // columns 2 to 6 and rows 3 to 5.
    surface.SetClip(Rect(2, 3, 5, 3));
    // Source (4, 1, 5, 5) is cut to (4, 1, 2, 3) by the picture; drawn at
    // (0, 0) + origin = (1, 2), then cut by the clip to columns 2..2 of
    // (1..2) and rows 3..4.
    pic.DrawRect(Rect(4, 1, 5, 5), Point(0, 0));
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        Pixel565 expected = 0;
        // Maps a surface pixel back to its source by undoing the origin. Pixel (2, 3) comes from
        // source (5, 2), whose value is 5 + 32 + 1 = 38.
        if (x >= 2 && x <= 2 && y >= 3 && y <= 4) expected = (4 + x - 1) + 16 * (1 + y - 2) + 1;
        EXPECT_EQ(At(surface, x, y), expected) << x << "," << y;
      }
  }
}

TEST_F(PictureTest, DrawRectOpacityAlphaAndFilter) {
  const Pixel565 under = 0x1234;
  struct Case {
    const char* what;
    uint8_t kind;
    Bytes row;
    uint8_t opacity;
    bool invert;
    // Zero is a marker meaning that the loop works out the blended value. Other values are
    // compared as they stand.
    Pixel565 expected;
  } cases[] = {
      {"opaque kind 5", 5, {255, 0, 0, 255}, 255, false, 0xF800},
      {"transparent kind 5", 5, {255, 0, 0, 0}, 255, false, under},
      {"alpha 100", 5, {255, 0, 0, 100}, 255, false, 0},
      {"opacity 128 on alpha 255 blends with 128", 5, {255, 0, 0, 255}, 128, false, 0},
      {"opacity 128 on alpha 100", 5, {255, 0, 0, 100}, 128, false, 0},
      {"opacity 0", 5, {255, 0, 0, 255}, 0, false, under},
      {"filter on the 565 kind", 2, {0x00, 0xF8}, 255, true, 0x07FF},
      {"filter then blend", 5, {255, 0, 0, 128}, 255, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawBitmap pic(c.kind, 1, 1, {}, {}, c.row);
    ASSERT_TRUE(pic.Load());
    MemorySurface surface(Size(1, 1));
    *surface.PixelAddress(0, 0) = under;
    surface.MakeCurrent();
    // Opacity and filter belong to the surface and not to the picture, so they must be set before
    // Draw.
    surface.SetOpacity(c.opacity);
    InverseFilter inverse;
    if (c.invert) surface.SetFilter(&inverse);
    pic.Draw(0, 0);
    Pixel565 expected = c.expected;
    // The blended cases are all kind 5 with four bytes per pixel, which is why reading the alpha
    // from row[3] is in range. The kind 2 case has two bytes and skips this block.
    if (expected == 0) {
      // Blends: the weight the rules give, through the shared blend routine.
      uint8_t alpha = c.row[3];
      // An alpha of 255 takes the opacity unchanged, giving 128; the general formula would give
      // 255 * 128 >> 8 = 127. An alpha of 100 at opacity 128 becomes 50.
      if (c.opacity != 255)
        alpha = alpha == 255 ? c.opacity : static_cast<uint8_t>(alpha * c.opacity >> 8);
      Pixel565 v = 0xF800;
      // The filter changes the source colour before blending, so 0xF800 becomes 0x07FF and the
      // pixel underneath is not inverted.
      if (c.invert) v = static_cast<Pixel565>(~v);
      expected = under;
      BlendPixel(&expected, v, alpha);
    }
    EXPECT_EQ(At(surface, 0, 0), expected);
  }
}

TEST_F(PictureTest, TileRepeatsFromTheCornerAndCutsTheLastCopies) {
  RawBitmap pic = CoordinatePicture(2, 8, 8);
  ASSERT_TRUE(pic.Load());
  MemorySurface surface(Size(24, 16));
  surface.MakeCurrent();
  // The 20 x 12 area takes six full copies of 3 columns plus 2 columns, and two full copies of 5
  // rows plus 2 rows. Its last pixel (21, 12) comes from source (2, 3) and holds 2 + 48 + 1 = 51.
  pic.Tile(Rect(1, 2, 3, 5), Rect(2, 1, 20, 12));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) {
      Pixel565 expected = 0;
      if (x >= 2 && x < 22 && y >= 1 && y < 13)
        expected = (1 + (x - 2) % 3) + 16 * (2 + (y - 1) % 5) + 1;
      EXPECT_EQ(At(surface, x, y), expected) << x << "," << y;
    }
  // Nothing for empty rectangles.
  MemorySurface other(Size(4, 4));
  other.MakeCurrent();
  pic.Tile(Rect(0, 0, 0, 3), Rect(0, 0, 4, 4));
  pic.Tile(Rect(0, 0, 3, 3), Rect(0, 0, 4, -1));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(other, x, y), 0);
}

// Straightforward reference for Tile on a CoordinatePicture of kind 2: the
// value at absolute surface pixel (ax, ay), or `under` where no copy lands.
Pixel565 TiledAt(const Size& picture, const Rect& source, const Rect& dest, const Point& origin,
                 const Rect& clip, int ax, int ay, Pixel565 under) {
  // The clip is tested in absolute coordinates and dest after subtracting the origin. Right and
  // Bottom count as the last pixel inside, hence the comparisons with > rather than >=.
  if (ax < clip.Left() || ax > clip.Right() || ay < clip.Top() || ay > clip.Bottom()) return under;
  const int lx = ax - origin.x, ly = ay - origin.y;
  if (lx < dest.Left() || lx > dest.Right() || ly < dest.Top() || ly > dest.Bottom()) return under;
  // The dest test above makes both differences zero or more, so % cannot give a negative offset.
  const int sx = source.Left() + (lx - dest.Left()) % source.Width();
  const int sy = source.Top() + (ly - dest.Top()) % source.Height();
  // A source reaching past the picture leaves gaps but keeps its full step. With a 4 x 3 picture
  // and source (2, 1, 4, 3), columns 4 and 5 and row 3 do not exist, so two of every four columns
  // are painted.
  if (sx >= picture.width || sy >= picture.height) return under;
  return static_cast<Pixel565>(sx + 16 * sy + 1);
}

TEST_F(PictureTest, TileUnderClipAndOriginMatchesReference) {
  struct Case {
    const char* what;
    Size picture;
    Rect source, dest;
    Point origin;
    Rect clip;
  };
  // The far dests check the phase of the pattern as well as its clipping. With dest at (-1000,
  // -997) and a 3 x 3 source, surface pixel (0, 0) lies 1000 and 997 pixels in, and both leave
  // remainder 1, so it shows source (1, 1).
  const Case cases[] = {
      {"no clip", Size(5, 4), Rect(1, 1, 3, 2), Rect(2, 1, 20, 12), Point(0, 0),
       Rect(0, 0, 24, 16)},
      {"clip cuts tiles", Size(5, 4), Rect(1, 1, 3, 2), Rect(2, 1, 20, 12), Point(0, 0),
       Rect(6, 4, 7, 5)},
      {"origin moves dest", Size(5, 4), Rect(0, 0, 5, 4), Rect(-3, -2, 30, 30), Point(4, 3),
       Rect(1, 2, 20, 11)},
      {"dest far left and above", Size(3, 3), Rect(0, 0, 3, 3), Rect(-1000, -997, 2000, 2000),
       Point(0, 0), Rect(0, 0, 24, 16)},
      {"source past the picture", Size(4, 3), Rect(2, 1, 4, 3), Rect(0, 0, 24, 16), Point(0, 0),
       Rect(3, 3, 15, 9)},
      {"clip outside dest", Size(4, 3), Rect(0, 0, 4, 3), Rect(0, 0, 5, 5), Point(0, 0),
       Rect(8, 8, 10, 5)},
      // A scrolled window many screens long: the visible tiles still line up
      // with dest's corner.
      {"far end of a huge dest", Size(5, 3), Rect(0, 0, 5, 3), Rect(0, 0, 32767, 32767),
       Point(-32700, -32700), Rect(0, 0, 24, 16)},
  };
  // No pixel of these pictures has this value, as the largest is 4 + 48 + 1 = 53, so an untouched
  // pixel cannot be mistaken for a painted one.
  const Pixel565 under = 0xBEEF;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawBitmap pic = CoordinatePicture(2, c.picture.width, c.picture.height);
    ASSERT_TRUE(pic.Load());
    MemorySurface surface(Size(24, 16));
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 24; ++x) *surface.PixelAddress(x, y) = under;
    surface.MakeCurrent();
    surface.SetOrigin(c.origin);
    surface.SetClip(c.clip);
    pic.Tile(c.source, c.dest);
    // ASSERT ends the test at the first wrong pixel, instead of reporting up to 384 of them for
    // one misplaced tile.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 24; ++x)
        ASSERT_EQ(At(surface, x, y),
                  TiledAt(c.picture, c.source, c.dest, c.origin, c.clip, x, y, under))
            << x << "," << y;
  }
}

TEST_F(PictureTest, OnePixelTileCoversTheLargestDest) {
  // Every copy of a one-pixel picture over a 32767-pixel square used to be
  // drawn; only the screen's share of them is now.
  RawBitmap dot(2, 1, 1, {}, {}, Bytes{0x34, 0x12});
  // The two bytes are low byte first and form the pixel 0x1234 expected below.
  ASSERT_TRUE(dot.Load());
  MemorySurface surface(Size(240, 320));
  surface.MakeCurrent();
  // The surface shows dest from local (16000, 100) onwards, far from its left edge, so the tiles
  // left of the screen have to be skipped.
  surface.SetOrigin(Point(-16000, -100));
  dot.Tile(Rect(0, 0, 1, 1), Rect(0, 0, 32767, 32767));
  // With margins of 0 there are no corners or edges, so the centre alone has to cover the surface.
  dot.DrawNinePart(Rect(-5, -5, 32767, 32767), Margins(0));
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x) ASSERT_EQ(At(surface, x, y), 0x1234) << x << "," << y;
}

TEST_F(PictureTest, NinePartUnderClipMatchesUnclipped) {
  // The same nine-part drawn whole and through a clip agree inside the clip
  // and leave the rest alone.
  RawBitmap pic = CoordinatePicture(2, 9, 9);
  ASSERT_TRUE(pic.Load());
  const Rect dest(1, 2, 40, 27);
  MemorySurface whole(Size(44, 32));
  whole.MakeCurrent();
  // The four margins differ, so mixing up two sides would move the part boundaries.
  pic.DrawNinePart(dest, Margins(2, 3, 4, 1));
  const Rect clips[] = {Rect(0, 0, 3, 32), Rect(10, 5, 9, 20), Rect(30, 25, 14, 7),
                        Rect(4, 0, 1, 1)};
  for (const Rect& clip : clips) {
    MemorySurface part(Size(44, 32));
    // Drawing now goes to the new surface, which leaves the unclipped reference untouched. Pixels
    // outside the clip must keep the zero the new surface starts with.
    part.MakeCurrent();
    part.SetClip(clip);
    pic.DrawNinePart(dest, Margins(2, 3, 4, 1));
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 44; ++x)
        ASSERT_EQ(At(part, x, y), clip.ContainsPoint(Point(x, y)) ? At(whole, x, y) : 0)
            << x << "," << y << " clip " << clip.Left() << "," << clip.Top();
  }
}

TEST_F(PictureTest, NinePartDrawsCornersOnceAndTilesEdges) {
  // 30 x 30 picture with margins 10 into 100 x 20: the side edges and the
  // centre have height 0, the top and bottom edges repeat 8 times.
  Bytes rows;
  // The row step is 32 here because the picture is 30 wide, too wide for the step of 16 used by
  // CoordinatePicture. The largest value, 29 + 928 + 1 = 958, fits a 16-bit pixel.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      const uint16_t v = static_cast<uint16_t>(x + 32 * y + 1);
      rows.push_back(static_cast<uint8_t>(v));
      rows.push_back(static_cast<uint8_t>(v >> 8));
    }
  RawBitmap pic(2, 30, 30, {}, {}, rows);
  ASSERT_TRUE(pic.Load());
  MemorySurface surface(Size(104, 24));
  surface.MakeCurrent();
  pic.DrawNinePart(Rect(2, 2, 100, 20), Margins(10));
  int corners = 0, edges = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 104; ++x) {
      Pixel565 expected = 0;
      if (x >= 2 && x < 102 && y >= 2 && y < 22) {
        const int X = x - 2, Y = y - 2;
        // The top and bottom margins use up the 20 rows, so source rows 10 to 19 do not appear: Y
        // = 12 takes source row 22.
        const int sy = Y < 10 ? Y : 20 + (Y - 10);
        // The first and last ten columns map straight to the corners, and the 80 between them
        // repeat source columns 10 to 19. X = 37 gives 10 + 27 % 10 = 17, and X = 95 gives 25.
        const int sx = X < 10 ? X : X >= 90 ? 20 + (X - 90) : 10 + (X - 10) % 10;
        expected = static_cast<Pixel565>(sx + 32 * sy + 1);
        (X < 10 || X >= 90 ? corners : edges) += 1;
      }
      EXPECT_EQ(At(surface, x, y), expected) << x << "," << y;
    }
  // The counters confirm the split of the 2000 dest pixels: four corners of 10 x 10, and two edges
  // with eight 10 x 10 copies each.
  EXPECT_EQ(corners, 4 * 100);
  EXPECT_EQ(edges, 2 * 8 * 100);
}

TEST_F(PictureTest, BitmapWithoutFileIsEmptyAndDrawsNothing) {
  // With a null file there is nothing to read later either, so EnsureLoaded reports false and the
  // size stays 0.
  DIBitmap bmp("missing", nullptr);
  EXPECT_EQ(bmp.Width(), 0);
  EXPECT_FALSE(bmp.EnsureLoaded());
  MemorySurface surface(Size(2, 2));
  *surface.PixelAddress(0, 0) = 0x5555;
  surface.MakeCurrent();
  bmp.Draw(0, 0);
  // Tiling a picture of size 0 x 0 has no step to advance by, so it must end without painting. The
  // marker pixel 0x5555 has to survive all three ways of drawing.
  bmp.TileWhole(Rect(0, 0, 2, 2));
  bmp.DrawNinePart(Rect(0, 0, 2, 2), Margins(1));
  EXPECT_EQ(At(surface, 0, 0), 0x5555);
  EXPECT_EQ(bmp.ColorAt(0, 0), Color());
}

}  // namespace
}  // namespace quillet

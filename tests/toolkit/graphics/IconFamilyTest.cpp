// Icon families: cells cut from a strip in the three layouts, "Null" cells.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/toolkit/graphics/PictureFixtures.h"
#include "toolkit/graphics/FileBitmap.h"
#include "toolkit/graphics/IconFamily.h"
#include "toolkit/graphics/MemorySurface.h"
#include "toolkit/runtime/BlockStore.h"

namespace quillet {
namespace {

using testing::Bytes;

// A strip whose pixel (x, y) has red x and green y, opaque.
Bytes CoordinateStrip(int width, int height) {
  std::vector<Bytes> rows;
  for (int y = 0; y < height; ++y) {
    // Four bytes per pixel in the order blue, green, red, alpha. Coordinates are stored in single
    // bytes, so a strip must stay within 256 pixels each way for its colours to remain unique.
    Bytes row;
    for (int x = 0; x < width; ++x)
      row.insert(row.end(), {0, static_cast<uint8_t>(y), static_cast<uint8_t>(x), 255});
    rows.push_back(row);
  }
  return testing::MakeTga32(width, height, rows);
}

// Joins an in-memory skin folder with a parsed description. Pictures are added to the skin first;
// Make then parses the text and builds a family from its first entry.
class IconFamilyTest : public ::testing::Test {
 protected:
  std::unique_ptr<IconFamily> Make(const std::string& text) {
    // Held by the fixture so that it outlives this call. The next Make replaces it.
    description = std::make_unique<testing::Description>(text);
    return std::unique_ptr<IconFamily>(
        IconFamily::CreateFromEntry(description->First(), skin.Folder()));
  }
  struct Cell {
    const char* name;
    int x, y, w, h;
  };
  void ExpectCells(const IconFamily& family, const std::vector<Cell>& cells) {
    // On a mismatch this leaves only the helper, which keeps the loop below from indexing past the
    // images; the calling test carries on.
    ASSERT_EQ(family.ImageCount(), cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
      const IconImage* image = family.Image(static_cast<uint16_t>(i));
      SCOPED_TRACE(cells[i].name);
      EXPECT_STREQ(image->Name(), cells[i].name);
      EXPECT_EQ(image->Offset(), Point(cells[i].x, cells[i].y));
      EXPECT_EQ(image->GetSize(), Size(cells[i].w, cells[i].h));
    }
  }

  BlockStore store;
  testing::SkinFolder skin;
  std::unique_ptr<testing::Description> description;
};

TEST_F(IconFamilyTest, HorizontalCellsAreSquareByDefaultAndNullSkipsOne) {
  skin.Add("icons.tga", CoordinateStrip(64, 16));
  auto family =
      Make("Tools: IconFamily (ipHorizontal) { .Bitmap: Targa (icons.tga); a; Null; c; d; }");
  ASSERT_NE(family, nullptr);
  EXPECT_EQ(family->CellSize(), Size(16, 16));
  // Null uses up the cell at x = 16 without making an image, so c starts at 32.
  ExpectCells(*family, {{"a", 0, 0, 16, 16}, {"c", 32, 0, 16, 16}, {"d", 48, 0, 16, 16}});
  // Indexes count images, not cells: c sits in the third cell but is image 1.
  EXPECT_EQ(family->FindImage("c"), family->Image(1));
  EXPECT_EQ(family->FindImage("Null"), nullptr);
  EXPECT_EQ(family->FindImage("e"), nullptr);
}

TEST_F(IconFamilyTest, LayoutsExtentsAndChildOverrides) {
  skin.Add("strip.tga", CoordinateStrip(40, 30));
  // Each cell starts where the previous one ended, by that cell's own size. In the second case a
  // is 5 wide and b 8, so c starts at 13; in the fourth, a (3) and the Null cell (12) put b at y =
  // 15. In the matrix two 20-pixel cells fill the 40-pixel strip, Null takes (20, 15), and e goes
  // to y = 30, below the strip's last row, without being clipped.
  struct Case {
    const char* text;
    std::vector<Cell> cells;
  } cases[] = {
      // One number: horizontal cells of that width.
      {"F: IconFamily (10) { .Bitmap: Targa (strip.tga); a; b; }",
       {{"a", 0, 0, 10, 30}, {"b", 10, 0, 10, 30}}},
      // A child's one value overrides the width, two values set both.
      {"F: IconFamily (ipHorizontal, 8) { .Bitmap: Targa (strip.tga); a (5); b; c (4, 6); }",
       {{"a", 0, 0, 5, 30}, {"b", 5, 0, 8, 30}, {"c", 13, 0, 4, 6}}},
      // Vertical: square cells of the strip's width unless an extent is given.
      {"F: IconFamily (ipVertical) { .Bitmap: Targa (strip.tga); a; b; }",
       {{"a", 0, 0, 40, 40}, {"b", 0, 40, 40, 40}}},
      {"F: IconFamily (ipVertical, 12) { .Bitmap: Targa (strip.tga); a (3); Null; b; }",
       {{"a", 0, 0, 40, 3}, {"b", 0, 15, 40, 12}}},
      // Matrix: rows of cells, wrapping when x reaches the strip's width.
      {"F: IconFamily (ipMatrix, 20, 15) { .Bitmap: Targa (strip.tga); a; b; c; Null; e; }",
       {{"a", 0, 0, 20, 15}, {"b", 20, 0, 20, 15}, {"c", 0, 15, 20, 15}, {"e", 0, 30, 20, 15}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto family = Make(c.text);
    ASSERT_NE(family, nullptr);
    ExpectCells(*family, c.cells);
  }
}

TEST_F(IconFamilyTest, ImagesReadAndDrawTheirCell) {
  skin.Add("icons.tga", CoordinateStrip(64, 16));
  auto family = Make("F: IconFamily { .Bitmap: Targa (icons.tga); a; b; c (4, 3); }");
  ASSERT_NE(family, nullptr);
  IconImage* b = family->FindImage("b");
  ASSERT_NE(b, nullptr);
  // Image b starts at x = 16, so its pixel (2, 5) is strip pixel (18, 5), read back as red 18,
  // green 5.
  EXPECT_EQ(b->ColorAt(2, 5), Color(18, 5, 0));
  EXPECT_EQ(b->AlphaAt(2, 5), 255);
  // x = 16 is one past the image's right edge. The strip does have a pixel there, but it belongs
  // to c, so the default colour is returned.
  EXPECT_EQ(b->ColorAt(16, 0), Color());
  EXPECT_TRUE(b->HasAlpha());

  IconImage* c = family->FindImage("c");
  MemorySurface surface(Size(8, 8));
  // Draw takes no surface argument; it paints on whichever surface is current.
  surface.MakeCurrent();
  c->Draw(Point(1, 2));
  // DrawRect of an icon draws nothing.
  c->DrawRect(Rect(0, 0, 4, 3), Point(0, 0));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      Color expected;
      // Image c is 4x3 and starts at strip x = 32, so drawn at (1, 2) it covers x 1 to 4 and y 2
      // to 4. Surface pixel (4, 4) should come from strip pixel (35, 2).
      if (x >= 1 && x < 5 && y >= 2 && y < 5) expected = Color(32 + x - 1, y - 2, 0);
      // The expected colour goes through Pixel() and back so that it loses the same precision as a
      // colour stored in the surface.
      EXPECT_EQ(surface.GetPixel(x, y), Color(expected.Pixel())) << x << "," << y;
    }
}

TEST_F(IconFamilyTest, MissingStripGivesImagesThatDrawNothing) {
  // No picture named none.tga was added, yet the family and both its images are still created,
  // because the cell size comes from the entry.
  auto family = Make("F: IconFamily (ipMatrix, 4, 4) { .Bitmap: Targa (none.tga); a; b; }");
  ASSERT_NE(family, nullptr);
  ASSERT_EQ(family->ImageCount(), 2);
  MemorySurface surface(Size(4, 4));
  surface.MakeCurrent();
  family->Image(0)->Draw(0, 0);
  EXPECT_EQ(surface.GetPixel(0, 0), Color());
  auto noBitmap = Make("F: IconFamily { a; }");
  ASSERT_NE(noBitmap, nullptr);
  // With no .Bitmap child there is no strip at all, and drawing or reading an image must cope with
  // the null pointer.
  EXPECT_EQ(noBitmap->Strip(), nullptr);
  noBitmap->Image(0)->Draw(0, 0);
  EXPECT_EQ(noBitmap->Image(0)->ColorAt(0, 0), Color());
}

}  // namespace
}  // namespace quillet

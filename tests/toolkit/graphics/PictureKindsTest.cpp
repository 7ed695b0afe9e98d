// The picture, icon-family and font kinds inside the graphics registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/graphics/PictureFixtures.h"
#include "toolkit/graphics/BitmapKind.h"
#include "toolkit/graphics/FileBitmap.h"
#include "toolkit/graphics/Font.h"
#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/graphics/IconImage.h"
#include "toolkit/runtime/BlockStore.h"
#include "toolkit/runtime/DescriptionFile.h"
#include "toolkit/runtime/DescriptionRegistry.h"

namespace quillet {
namespace {

// Builds a graphics registry from a text description and checks what name lookups return. Two
// small TGA files are served from memory, the text is parsed into the description registry, and
// the bitmap kinds are registered before LoadSets turns the entries of Main into pictures, an icon
// family and a font. Lookups then use either the entry's own name or the name prefixed with the
// set.
TEST(PictureKindsTest, SetsLoadBitmapsIconsAndFontsByType) {
  BlockStore store;
  testing::SkinFolder skin;
  std::vector<testing::Bytes> rows(2, testing::Bytes(4 * 8, 0x7F));
  skin.Add("logo.tga", testing::MakeTga32(8, 2, rows));
  skin.Add("other.tga", testing::MakeTga32(8, 2, rows));
  const std::string text =
      "Main: GraphicsSet {"
      "  logo: Targa;"              // file from the name
      "  back: Targa (other.tga);"  // file from value 0
      "  gone: PortableNG;"         // missing file: empty picture
      "  Icons: IconFamily (ipHorizontal, 4) { .Bitmap: Targa (logo.tga); a; b; }"
      "  Small: SmoothFont { Bitmap: Targa (logo.tga); }"
      "  Skipped: Unknown;"
      "}";
  DescriptionRegistry descriptions;
  ASSERT_TRUE(descriptions.AddFile(DescriptionFile::FromText(text.c_str())));
  GraphicsRegistry registry;
  ASSERT_TRUE(BitmapKind::RegisterAll(registry));
  registry.LoadSets(descriptions, *skin.Folder());

  auto* logo = static_cast<FileBitmap*>(registry.FindBitmap("logo"));
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->GetSize(), Size(8, 2));
  // Only the header is read when the set loads.
  EXPECT_FALSE(logo->IsLoaded());
  // IsLoaded was still false just above, so asking for a colour has to bring in the pixels by
  // itself.
  EXPECT_EQ(logo->ColorAt(0, 0), Color(0x7F, 0x7F, 0x7F));
  auto* back = static_cast<FileBitmap*>(registry.FindPlainBitmap("Main.back"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Width(), 8);
  auto* gone = static_cast<FileBitmap*>(registry.FindBitmap("gone"));
  ASSERT_NE(gone, nullptr);
  EXPECT_EQ(gone->GetSize(), Size(0, 0));

  // The icon b comes second in the family, so with the value 4 it starts 4 pixels to the right of
  // a, at (4, 0).
  auto* icon = static_cast<IconImage*>(registry.FindBitmap("Icons.b"));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->Offset(), Point(4, 0));
  EXPECT_EQ(registry.FindBitmap("Main.Icons.a"), registry.FindBitmap("Icons.a"));

  EXPECT_NE(registry.FindFont("Small"), nullptr);
  // An entry of an unknown type leaves no bitmap at all, unlike gone, whose missing file still
  // yields an empty picture.
  EXPECT_EQ(registry.FindBitmap("Skipped"), nullptr);
}

}  // namespace
}  // namespace quillet

// Fonts from hand-made glyph strips: extraction, layout, wrapping, drawing.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/toolkit/graphics/PictureFixtures.h"
#include "toolkit/graphics/Blend.h"
#include "toolkit/graphics/CrownFont.h"
#include "toolkit/graphics/MemorySurface.h"
#include "toolkit/graphics/SmoothFont.h"
#include "toolkit/runtime/BlockStore.h"

namespace quillet {
namespace {

using testing::Bytes;
constexpr int kHeight = 5;

// Widths of the test fonts: code 0 has an empty run (two adjacent dividers),
// 'd' is wider than a one-bit glyph row can hold.
std::array<int, 256> TestWidths() {
  std::array<int, 256> w{};
  w[1] = 2;
  w[' '] = 2;
  w['a'] = 3;
  w['b'] = 4;
  w['c'] = 1;
  w['d'] = 34;
  w['e'] = 2;
  return w;
}

// Smooth coverage of glyph pixels; 'e' is solid.
uint8_t CoverageOf(int code, int x, int y) {
  if (code == 'e') return 255;
  return static_cast<uint8_t>((code * 7 + x * 60 + y * 45) % 256);
}
// One-bit ink of glyph pixels; 'd' and 'e' are solid.
bool InkOf(int code, int x, int y) {
  return code == 'd' || code == 'e' || (x + y + code) % 2 == 0;
}

// A TGA strip: magenta divider columns, glyph columns given by pixel(code, x, y)
// as (blue, green, red, alpha).
Bytes MakeStrip(const std::array<int, 256>& widths,
                const std::function<std::array<uint8_t, 4>(int, int, int)>& pixel) {
  const std::array<uint8_t, 4> divider = {255, 0, 255, 255};
  std::vector<Bytes> rows(kHeight);
  for (int y = 0; y < kHeight; ++y) {
    Bytes& row = rows[y];
    row.insert(row.end(), divider.begin(), divider.end());
    for (int code = 0; code < 256; ++code) {
      for (int x = 0; x < widths[code]; ++x) {
        const auto p = pixel(code, x, y);
        row.insert(row.end(), p.begin(), p.end());
      }
      row.insert(row.end(), divider.begin(), divider.end());
    }
  }
  return testing::MakeTga32(static_cast<int>(rows[0].size() / 4), kHeight, rows);
}

class FontTest : public ::testing::Test {
 protected:
  FontTest() {
    skin.Add("smooth.tga", MakeStrip(TestWidths(), [](int code, int x, int y) {
               return std::array<uint8_t, 4>{255, 255, 255, CoverageOf(code, x, y)};
             }));
    skin.Add("crown.tga", MakeStrip(TestWidths(), [](int code, int x, int y) {
               const uint8_t v = InkOf(code, x, y) ? 255 : 0;
               return std::array<uint8_t, 4>{v, v, v, 255};
             }));
  }

  std::unique_ptr<Font> Make(const std::string& kind, const std::string& metrics,
                             const std::string& file) {
    descriptions.push_back(std::make_unique<testing::Description>(
        "F: " + kind + " { Bitmap: Targa (" + file + "); " + metrics + " }"));
    return std::unique_ptr<Font>(
        Font::CreateFromEntry(descriptions.back()->First(), skin.Folder()));
  }

  BlockStore store;
  testing::SkinFolder skin;
  std::vector<std::unique_ptr<testing::Description>> descriptions;
};

TEST_F(FontTest, GlyphWidthsAndMetricsComeFromTheStrip) {
  auto font =
      Make("SmoothFont", "Height (99); Tracking (255); Leading (2); Spacing (0);", "smooth.tga");
  ASSERT_NE(font, nullptr);
  const auto widths = TestWidths();
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(font->CharWidth(static_cast<uint8_t>(code)), std::min(widths[code], 255)) << code;
  EXPECT_EQ(font->LineHeight(), kHeight);
  EXPECT_EQ(font->Spacing(), kHeight);
  EXPECT_EQ(font->Tracking(), -1);
  EXPECT_EQ(font->Leading(), 2);
  auto* smooth = static_cast<SmoothFont*>(font.get());
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(smooth->Coverage('b', x, y), CoverageOf('b', x, y));

  auto crown = Make("CrownFont", "Spacing (6);", "crown.tga");
  ASSERT_NE(crown, nullptr);
  EXPECT_EQ(crown->Spacing(), 6);
  auto* bits = static_cast<CrownFont*>(crown.get());
  EXPECT_EQ(bits->GlyphRow('d', 0), 0xFFFFFFFFu);
  uint32_t a0 = 0;
  for (int x = 0; x < 3; ++x)
    if (InkOf('a', x, 0)) a0 |= 1u << x;
  EXPECT_EQ(bits->GlyphRow('a', 0), a0);
}

TEST_F(FontTest, MissingStripGivesAnEmptyFont) {
  auto font = Make("CrownFont", "Height (9);", "none.tga");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->LineHeight(), 0);
  EXPECT_EQ(font->CharWidth('a'), 0);
  EXPECT_EQ(font->TextExtent("abc"), Size(0, 0));
}

TEST_F(FontTest, LayoutMeasures) {
  // Tracking 1, leading 2, spacing 7, height 5.
  auto font = Make("SmoothFont", "Tracking (1); Leading (2); Spacing (7);", "smooth.tga");
  ASSERT_NE(font, nullptr);
  struct Case {
    const char* text;
    int wrapWidth;  // 0: TextExtent
    Size extent;
  } cases[] = {
      {"ab", 0, Size(8, 5)},
      {"a   b", 0, Size(10, 5)},        // a blank run counts one space
      {"  a\t\r b  ", 0, Size(10, 5)},  // leading blanks, CR skipped, TAB is a blank
      {"a\n\nb", 0, Size(4, 5 + 7 + 2 + 5)},
      {"a\n", 0, Size(3, 5)},
      {"", 0, Size(0, 0)},
      {"ab ab", 9, Size(8, 5 + 2 + 5)},  // breaks at the blank
      {"ab ab", 19, Size(19, 5)},        // fits exactly
      {"abab", 5, Size(8, 5 + 2 + 5)},   // no blank: the overflowing b stays on the line
      {"ab ab", -3, Size(19, 5)},        // no wrapping without a width
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Size extent =
        c.wrapWidth ? font->WrappedTextExtent(c.text, c.wrapWidth) : font->TextExtent(c.text);
    EXPECT_EQ(extent, c.extent);
  }
  EXPECT_EQ(font->TextExtent(nullptr), Size(0, 0));
  EXPECT_EQ(font->TextWidth("ab"), 8);
  EXPECT_EQ(font->WrappedTextHeight("ab ab", 9), 12);
  // Blanks count as characters; CR and LF end lines.
  EXPECT_EQ(font->PlainLineWidth("a  b\r\nab"), 3 + 1 + 2 + 1 + 2 + 1 + 4);
  EXPECT_EQ(font->PlainLineWidth("ab\nabab"), 8 + 1 + 8);
}

// Draws text through font onto a black surface and compares every pixel with
// a model that places glyphs at the expected x positions.
void ExpectDrawn(MemorySurface& surface, const std::vector<std::pair<int, int>>& glyphs, int top,
                 const std::function<void(Pixel565*, int code, int gx, int gy, int x)>& paint) {
  std::vector<Pixel565> model(surface.Width() * surface.Height(), 0);
  for (const auto& [code, left] : glyphs)
    for (int gy = 0; gy < kHeight; ++gy)
      for (int gx = 0; gx < TestWidths()[code]; ++gx) {
        const int x = left + gx, y = top + gy;
        if (x >= 0 && y >= 0 && x < surface.Width() && y < surface.Height())
          paint(&model[y * surface.Width() + x], code, gx, gy, x);
      }
  for (int y = 0; y < surface.Height(); ++y)
    for (int x = 0; x < surface.Width(); ++x)
      EXPECT_EQ(*surface.PixelAddress(x, y), model[y * surface.Width() + x]) << x << "," << y;
}

TEST_F(FontTest, SmoothTextBlendsCoverageInTheTextColour) {
  auto font = Make("SmoothFont", "Tracking (255);", "smooth.tga");
  ASSERT_NE(font, nullptr);
  const Color ink(255, 64, 0);
  for (uint8_t opacity : {255, 128, 77}) {
    SCOPED_TRACE(static_cast<int>(opacity));
    MemorySurface surface(Size(12, 8));
    surface.MakeCurrent();
    surface.SetTextColor(ink);
    surface.SetOpacity(opacity);
    surface.SetOrigin(Point(1, 0));
    font->DrawTextAt(0, 2, "a b", taLeft);
    // a at 1; the blank adds 2 and tracking -1: b at 1 + 3 + 2 - 1 = 5.
    ExpectDrawn(surface, {{'a', 1}, {'b', 5}}, 2, [&](Pixel565* p, int code, int gx, int gy, int) {
      const uint8_t c = CoverageOf(code, gx, gy);
      const uint8_t m = opacity == 255 ? c : static_cast<uint8_t>(c * opacity >> 8);
      BlendColor(p, ink, m);
    });
  }
}

TEST_F(FontTest, CrownTextPaintsSetBitsOnly) {
  auto font = Make("CrownFont", "Tracking (1);", "crown.tga");
  ASSERT_NE(font, nullptr);
  const Color ink(0, 255, 0);
  MemorySurface surface(Size(60, 7));
  surface.MakeCurrent();
  surface.SetTextColor(ink);
  surface.SetClip(Rect(3, 0, 57, 7));
  // Control codes take no room even when the strip gives them a glyph.
  font->DrawTextAt(2, 1, "ab\001d", taLeft);
  // The clip cuts column 2; columns past 32 of the wide glyph are lost.
  ExpectDrawn(surface, {{'a', 2}, {'b', 6}, {'d', 11}}, 1,
              [&](Pixel565* p, int code, int gx, int gy, int x) {
                if (gx < 32 && x >= 3 && InkOf(code, gx, gy)) *p = ink.Pixel();
              });
}

TEST_F(FontTest, AlignmentTrackingAndVerticalCentring) {
  auto font = Make("CrownFont", "Tracking (1);", "crown.tga");
  auto tight = Make("CrownFont", "Tracking (255);", "crown.tga");
  ASSERT_NE(font, nullptr);
  ASSERT_NE(tight, nullptr);
  // Columns and rows holding ink after drawing "eee" (8 pixels with tracking
  // 1, 4 with tracking -1).
  struct Case {
    const char* what;
    std::function<void()> draw;
    int left, right, top, bottom;
  } cases[] = {
      {"left at x", [&] { font->DrawTextAt(20, 0, "eee", taLeft); }, 20, 27, 0, 4},
      {"right ends at x", [&] { font->DrawTextAt(20, 0, "eee", taRight); }, 12, 19, 0, 4},
      {"centre on x", [&] { font->DrawTextAt(20, 0, "eee", taCenter); }, 16, 23, 0, 4},
      {"tracking -1", [&] { tight->DrawTextAt(0, 0, "eee", taLeft); }, 0, 3, 0, 4},
      {"rect centred", [&] { font->DrawTextInRect(Rect(0, 10, 30, 20), "eee", taRight, false); },
       22, 29, 17, 21},
      {"taller than rect", [&] { font->DrawTextInRect(Rect(4, 10, 9, 3), "eee", taCenter, false); },
       4, 11, 9, 13},
      {"rect height 0", [&] { font->DrawTextInRect(Rect(4, 10, 9, 0), "eee", taLeft, false); }, 4,
       11, 10, 14},
      {"wrapped in rect", [&] { font->DrawTextInRect(Rect(0, 0, 5, 0), "ee ee", taLeft, true); }, 0,
       4, 0, 5 + 5 - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemorySurface surface(Size(40, 40));
    surface.MakeCurrent();
    surface.SetTextColor(Color(255, 255, 255));
    c.draw();
    int left = 99, right = -1, top = 99, bottom = -1;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x)
        if (*surface.PixelAddress(x, y)) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(bottom, c.bottom);
  }
}

}  // namespace
}  // namespace quillet

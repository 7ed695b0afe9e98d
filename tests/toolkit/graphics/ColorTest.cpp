#include <gtest/gtest.h>

#include "tests/toolkit/graphics/ByteStream.h"
#include "toolkit/graphics/Blend.h"
#include "toolkit/graphics/Color.h"

namespace quillet {
namespace {

TEST(ColorTest, PackingKeepsTopBitsAndUnpackingLeavesLowBitsZero) {
  struct Case {
    uint8_t r, g, b;
    Pixel565 pixel;
  } cases[] = {
      {0, 0, 0, 0x0000},   {255, 255, 255, 0xFFFF}, {128, 128, 128, 0x8410}, {255, 0, 0, 0xF800},
      {0, 255, 0, 0x07E0}, {0, 0, 255, 0x001F},     {7, 3, 7, 0x0000},       {8, 4, 8, 0x0821},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
    EXPECT_EQ(Color(c.r, c.g, c.b).Pixel(), c.pixel);
  }
  Color unpacked(Pixel565{0xFFFF});
  EXPECT_EQ(unpacked.Red(), 0xF8);
  EXPECT_EQ(unpacked.Green(), 0xFC);
  EXPECT_EQ(unpacked.Blue(), 0xF8);
  EXPECT_EQ(unpacked.Pixel(), 0xFFFF);
}

TEST(ColorTest, EveryChangeOfComponentsRepacks) {
  Color c;
  EXPECT_EQ(c.Pixel(), 0);
  c.Set(255, 0, 0);
  EXPECT_EQ(c.Pixel(), 0xF800);
  c.Add(Color(10, 200, 0));
  EXPECT_EQ(c, Color(255, 200, 0));
  EXPECT_EQ(c.Pixel(), Color(255, 200, 0).Pixel());
  c.Subtract(Color(100, 250, 1));
  EXPECT_EQ(c, Color(155, 0, 0));
  c.Average(Color(255, 255, 255));
  EXPECT_EQ(c, Color(77 + 127, 127, 127));
  EXPECT_EQ(c.Pixel(), Color(204, 127, 127).Pixel());
  c.SetPixel(0x001F);
  EXPECT_EQ(c, Color(0, 0, 248));
  EXPECT_EQ(Color(30, 60, 91).Brightness(), 60);
}

TEST(ColorTest, NamedColours) {
  Color c(1, 2, 3);
  ASSERT_TRUE(Color::FromName("clGray", c));
  EXPECT_EQ(c, Color(128, 128, 128));
  EXPECT_EQ(c.Pixel(), 0x8410);
  EXPECT_FALSE(Color::FromName("clgray", c));
  EXPECT_FALSE(Color::FromName("clRed", c));
  EXPECT_FALSE(Color::FromName(nullptr, c));
  EXPECT_EQ(c, Color(128, 128, 128));
  ASSERT_TRUE(Color::FromName("clWhite", c));
  EXPECT_EQ(c.Pixel(), 0xFFFF);
  EXPECT_EQ(Color::White(), Color(255, 255, 255));
  EXPECT_EQ(Color::Black().Pixel(), 0);
}

TEST(ColorTest, StreamFormIsThreeBytesThenPixel) {
  testing::ByteStream stream;
  ASSERT_TRUE(stream.WriteObject(Color(0x12, 0x34, 0x56)));
  Pixel565 p = Color(0x12, 0x34, 0x56).Pixel();
  std::vector<uint8_t> expected = {0x12, 0x34, 0x56, static_cast<uint8_t>(p & 0xFF),
                                   static_cast<uint8_t>(p >> 8)};
  EXPECT_EQ(stream.Bytes(), expected);
  stream.Rewind();
  Color back;
  ASSERT_TRUE(stream.ReadObject(back));
  EXPECT_EQ(back, Color(0x12, 0x34, 0x56));
  EXPECT_EQ(back.Pixel(), p);
}

struct BlendCase {
  Pixel565 before;
  Pixel565 value;
  uint8_t opacity;
  Pixel565 colorResult;  // BlendColor with Color(value)
  Pixel565 pixelResult;  // BlendPixel with value
};

TEST(BlendTest, ColorAndPixelBlendingMatchTheFormulas) {
  // Expected values computed independently from the per-component and
  // per-field formulas; 55 is chosen so that rounding the shift toward zero
  // instead of down would change the packed result.
  BlendCase cases[] = {
      {0x0000, 0xFFFF, 128, 0x7BEF, 0x7BEF}, {0x1234, 0xFFFF, 0, 0x1234, 0x1234},
      {0x1234, 0xABCD, 255, 0xABCD, 0xABCD}, {0xFFFF, 0x0000, 64, 0xBDF7, 0xBDF7},
      {0x1234, 0xCB26, 200, 0xA2E9, 0xA2E9}, {0xF800, 0x001F, 1, 0xF000, 0xF000},
  };
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << std::hex << c.before << " " << c.value << " " << std::dec << int(c.opacity));
    Pixel565 p = c.before;
    BlendColor(&p, Color(c.value), c.opacity);
    EXPECT_EQ(p, c.colorResult);
    p = c.before;
    BlendPixel(&p, c.value, c.opacity);
    EXPECT_EQ(p, c.pixelResult);
  }
}

TEST(BlendTest, NegativeDifferencesRoundDown) {
  // White over black at 55: 255 + floor(-255 * 200 / 256) = 55, packed 0x31A6
  // (0x39C7 if the shift rounded toward zero).
  Pixel565 p = 0;
  BlendColor(&p, Color(255, 255, 255), 55);
  EXPECT_EQ(p, 0x31A6);
  // Per field the low bits of a field are kept inside its mask: white over
  // black at 64 keeps 0x39E7, unlike the per-component result 0x4208.
  p = 0;
  BlendPixel(&p, 0xFFFF, 64);
  EXPECT_EQ(p, 0x39E7);
  p = 0;
  BlendColor(&p, Color(255, 255, 255), 64);
  EXPECT_EQ(p, 0x4208);
}

}  // namespace
}  // namespace quillet

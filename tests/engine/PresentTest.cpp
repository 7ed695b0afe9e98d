// Presenting ink, colour and reflow buffers into a 16-bit view.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Present.h"

namespace quillet {
namespace {

constexpr uint16_t kGray = Rgb565(128, 128, 128);
constexpr uint16_t kBlack = 0;
constexpr uint16_t kSentinel = 0xABCD;

// A 12 x 10 target with the view at (1, 2)-(9, 8) (8 x 6); everything else stays sentinel.
struct Screen {
  static constexpr int32_t kPitch = 12;
  std::vector<uint16_t> pixels = std::vector<uint16_t>(kPitch * 10, kSentinel);
  PresentTarget target{pixels.data(), kPitch, 1, 2, 9, 8};
  uint16_t At(int c, int r) const { return pixels[(2 + r) * kPitch + 1 + c]; }
  bool OutsideUntouched() const {
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < kPitch; ++x) {
        const bool inside = x >= 1 && x < 9 && y >= 2 && y < 8;
        if (!inside && pixels[y * kPitch + x] != kSentinel) return false;
      }
    }
    return true;
  }
  // One letter per view pixel: 'k' black, 'g' ground gray, '.' anything else.
  std::string Map() const {
    std::string map;
    for (int r = 0; r < 6; ++r) {
      for (int c = 0; c < 8; ++c) {
        const uint16_t v = At(c, r);
        map += v == kBlack ? 'k' : v == kGray ? 'g' : '.';
      }
      map += '\n';
    }
    return map;
  }
};

// A 4 x 3 ink page (rows from the bottom) is drawn top row first on gray with a 3-pixel
// black band to its right and below it.
TEST(Present, GrayInkOnGroundWithBand) {
  const std::vector<uint8_t> ink = {
      10, 20, 30, 40,   // bottom row
      50, 60, 70, 80,   //
      0,  0,  0,  255,  // top row
  };
  Screen s;
  PresentGray(s.target, ink.data(), 4, 3, 0, 0, true);
  EXPECT_EQ(s.Map(),
            "...kkkkg\n"
            "....kkkg\n"
            "....kkkg\n"
            "kkkkkkkg\n"
            "kkkkkkkg\n"
            "kkkkkkkg\n");
  EXPECT_EQ(s.At(0, 0), Rgb565(255, 255, 255));
  EXPECT_EQ(s.At(3, 0), kBlack);  // full ink
  EXPECT_EQ(s.At(0, 2), Rgb565(245, 245, 245));
  EXPECT_EQ(s.At(1, 1), Rgb565(195, 195, 195));
  EXPECT_TRUE(s.OutsideUntouched());
}

// Scrolling so far that fewer source rows and columns remain than the view holds.
TEST(Present, ScrolledPastTheEdges) {
  std::vector<uint8_t> ink(20 * 20, 0);
  Screen s;
  PresentGray(s.target, ink.data(), 20, 20, 15, 17, true);  // 5 columns, 3 rows left
  EXPECT_EQ(s.Map(),
            ".....kkk\n"
            ".....kkk\n"
            ".....kkk\n"
            "kkkkkkkk\n"
            "kkkkkkkk\n"
            "kkkkkkkk\n");
  Screen far;
  PresentGray(far.target, ink.data(), 20, 20, 40, -5, true);  // nothing left; -5 counts as 0
  EXPECT_EQ(far.Map(),
            "kkkggggg\n"
            "kkkggggg\n"
            "kkkggggg\n"
            "kkkggggg\n"
            "kkkggggg\n"
            "kkkggggg\n");
  Screen none;
  PresentGray(none.target, nullptr, 20, 20, 0, 0, false);
  EXPECT_EQ(none.Map(), "gggggggg\ngggggggg\ngggggggg\ngggggggg\ngggggggg\ngggggggg\n");
  EXPECT_TRUE(none.OutsideUntouched());
}

// Reflow buffers are levels stored top row first and get no band.
TEST(Present, ReflowLevelsTopDownWithoutBand) {
  const std::vector<uint8_t> levels = {255, 0, 100, 64, 32, 16};  // 3 x 2, top row first
  Screen s;
  PresentGray(s.target, levels.data(), 3, 2, 0, 0, false);
  EXPECT_EQ(s.At(0, 0), Rgb565(255, 255, 255));
  EXPECT_EQ(s.At(1, 0), kBlack);
  EXPECT_EQ(s.At(0, 1), Rgb565(64, 64, 64));
  EXPECT_EQ(s.Map().substr(0, 9), ".k.ggggg\n");
  EXPECT_EQ(s.Map().substr(18), "gggggggg\ngggggggg\ngggggggg\ngggggggg\n");
}

TEST(Present, ColourChannelsAndBand) {
  // 2 x 1 pixels, blue-green-red.
  const std::vector<uint8_t> colour = {10, 20, 250, 200, 100, 0};
  Screen s;
  PresentColour(s.target, colour.data(), 2, 1, 0, 0, true);
  EXPECT_EQ(s.At(0, 0), Rgb565(250, 20, 10));
  EXPECT_EQ(s.At(1, 0), Rgb565(0, 100, 200));
  EXPECT_EQ(s.Map(),
            "..kkkggg\n"
            "kkkkkggg\n"
            "kkkkkggg\n"
            "kkkkkggg\n"
            "gggggggg\n"
            "gggggggg\n");
  EXPECT_EQ(Rgb565(255, 255, 255), 0xFFFF);
  EXPECT_EQ(Rgb565(8, 4, 8), (1 << 11) | (1 << 5) | 1);
}

}  // namespace
}  // namespace quillet

// Presenting ink, colour and reflow buffers into a 16-bit view.
#include <gtest/gtest.h>

#include <algorithm>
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

// Night tone: every kind of buffer gets light ink on a dark ground, while the ground around
// the page and the band along it stay as in the day tone (the same maps of 'k' and 'g').
TEST(Present, NightToneTurnsThePageOnlyForEveryBuffer) {
  const std::vector<uint8_t> ink = {10, 20, 30, 40, 50, 60, 70, 80, 0, 0, 0, 255};
  const std::vector<uint8_t> levels = {255, 0, 100, 64, 32, 16};
  const std::vector<uint8_t> colour = {255, 255, 255, 0, 0, 0,   128, 0,  0,
                                       200, 250, 255, 0, 0, 255, 40,  40, 40};
  struct Case {
    const char* name;
    int bytes;
    const uint8_t* data;
    int32_t w, h;
    bool bottomUp;
  } cases[] = {
      {"ink", 1, ink.data(), 4, 3, true},
      {"reflow", 1, levels.data(), 3, 2, false},
      {"colour", 3, colour.data(), 3, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen day, night;
    if (c.bytes == 1) {
      PresentGray(day.target, c.data, c.w, c.h, 0, 0, c.bottomUp);
      PresentGray(night.target, c.data, c.w, c.h, 0, 0, c.bottomUp, PageTone::kNight);
    } else {
      PresentColour(day.target, c.data, c.w, c.h, 0, 0, c.bottomUp);
      PresentColour(night.target, c.data, c.w, c.h, 0, 0, c.bottomUp, PageTone::kNight);
    }
    EXPECT_TRUE(night.OutsideUntouched());
    for (int r = 0; r < 6; ++r) {
      for (int x = 0; x < 8; ++x) {
        SCOPED_TRACE(testing::Message() << x << "," << r);
        if (x < c.w && r < c.h) continue;
        EXPECT_EQ(night.At(x, r), day.At(x, r));  // ground and band
      }
    }
  }
  // Gray: the level is turned over (an ink byte b shows as level b).
  Screen gray;
  PresentGray(gray.target, ink.data(), 4, 3, 0, 0, true, PageTone::kNight);
  EXPECT_EQ(gray.At(0, 0), kBlack);                 // no ink: dark ground
  EXPECT_EQ(gray.At(3, 0), Rgb565(255, 255, 255));  // full ink: white
  EXPECT_EQ(gray.At(1, 1), Rgb565(60, 60, 60));     // ink 60
  Screen reflow;
  PresentGray(reflow.target, levels.data(), 3, 2, 0, 0, false, PageTone::kNight);
  EXPECT_EQ(reflow.At(0, 0), kBlack);                 // white paper
  EXPECT_EQ(reflow.At(1, 0), Rgb565(255, 255, 255));  // black text
  EXPECT_EQ(reflow.At(2, 0), Rgb565(155, 155, 155));
  // Colour, worked out by hand (the buffer's top row is its second): cream (255, 250, 200)
  // -> (55, 50, 0), pure red stays, gray 40 -> 215; paper white -> black, black -> white,
  // navy (0, 0, 128) -> light blue (127, 127, 255).
  Screen tinted;
  PresentColour(tinted.target, colour.data(), 3, 2, 0, 0, true, PageTone::kNight);
  EXPECT_EQ(tinted.At(0, 0), Rgb565(55, 50, 0));
  EXPECT_EQ(tinted.At(1, 0), Rgb565(255, 0, 0));
  EXPECT_EQ(tinted.At(2, 0), Rgb565(215, 215, 215));
  EXPECT_EQ(tinted.At(0, 1), kBlack);
  EXPECT_EQ(tinted.At(1, 1), Rgb565(255, 255, 255));
  EXPECT_EQ(tinted.At(2, 1), Rgb565(127, 127, 255));
}

// Over a sweep of colours the night tone keeps hue and saturation (the differences between
// channels) and turns lightness over (the largest plus the smallest channel becomes 510
// minus itself), checked on the 8-bit values before packing.
TEST(Present, NightToneKeepsHueAndTurnsLightnessOver) {
  Screen s;
  PresentTarget one{s.pixels.data(), Screen::kPitch, 0, 0, 1, 1};
  for (int r = 0; r < 256; r += 17) {
    for (int g = 0; g < 256; g += 15) {
      for (int b = 0; b < 256; b += 51) {
        SCOPED_TRACE(testing::Message() << r << "," << g << "," << b);
        const uint8_t pixel[3] = {static_cast<uint8_t>(b), static_cast<uint8_t>(g),
                                  static_cast<uint8_t>(r)};
        PresentColour(one, pixel, 1, 1, 0, 0, false, PageTone::kNight);
        // Any (r', g', b') with the same channel differences and the turned-over lightness
        // is the same colour: r' = r + d for one d fixed by max + min -> 510 - (max + min).
        const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
        const int d = (510 - 2 * (hi + lo)) / 2;
        ASSERT_EQ((510 - 2 * (hi + lo)) % 2, 0);
        ASSERT_EQ(s.pixels[0], Rgb565(static_cast<uint8_t>(r + d), static_cast<uint8_t>(g + d),
                                      static_cast<uint8_t>(b + d)));
      }
    }
  }
}

}  // namespace
}  // namespace quillet

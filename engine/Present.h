#pragma once

#include <cstdint>

namespace quillet {

// Where a page is presented: a 16-bit RGB565 pixel array `pitch` pixels wide and the view
// rectangle inside it (right and bottom exclusive, in pixels). Not owned.
struct PresentTarget {
  uint16_t* pixels = nullptr;
  int32_t pitch = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// How the page itself is toned. kNight shows light ink on a dark ground: each colour keeps
// its hue and saturation while its lightness is turned over (a channel c of a pixel whose
// largest and smallest channels are hi and lo becomes c + 255 - hi - lo; a gray level l
// becomes 255 - l). The ground around the page and the band along it are the same in both.
enum class PageTone { kDay, kNight };

// Copies a one-byte-per-pixel buffer (`sw` x `sh`) into the view from scroll offset
// (`sx`, `sy`) (negative counts as 0), on a mid-gray ground. `bottomUp`: rows are stored
// bottom row first and bytes are ink (level = 255 - byte), and the page gets a 3-pixel black
// band along its right and bottom edges; otherwise rows are top first and bytes are levels.
// A null source counts as 0 x 0. Writes only inside the view rectangle.
void PresentGray(const PresentTarget& target, const uint8_t* source, int32_t sw, int32_t sh,
                 int32_t sx, int32_t sy, bool bottomUp, PageTone tone = PageTone::kDay);

// The same for a colour buffer (3 bytes per pixel: blue, green, red).
void PresentColour(const PresentTarget& target, const uint8_t* source, int32_t sw, int32_t sh,
                   int32_t sx, int32_t sy, bool bottomUp, PageTone tone = PageTone::kDay);

// Inverts every pixel of the rectangle (`x`, `y`, `width` x `height`, in target pixels) that
// lies inside the view rectangle: each channel c becomes its maximum minus c.
void InvertRect(const PresentTarget& target, int32_t x, int32_t y, int32_t width, int32_t height);

// RGB565 of an 8-bit colour: red / 8 in bits 15-11, green / 4 in bits 10-5, blue / 8 in 4-0.
constexpr uint16_t Rgb565(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

}  // namespace quillet

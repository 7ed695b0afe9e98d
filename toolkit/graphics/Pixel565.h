// The 16-bit RGB565 pixel and its packing rules.
#pragma once

#include <cstdint>

namespace quillet {

// One pixel: red in bits 15-11, green in bits 10-5, blue in bits 4-0.
using Pixel565 = uint16_t;

// Packs 8-bit components, keeping their top 5/6/5 bits.
constexpr Pixel565 PackPixel(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<Pixel565>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}
// 8-bit components of a pixel; the low bits that packing dropped stay zero.
constexpr uint8_t PixelRed(Pixel565 p) {
  return static_cast<uint8_t>((p >> 8) & 0xF8);
}
constexpr uint8_t PixelGreen(Pixel565 p) {
  return static_cast<uint8_t>((p >> 3) & 0xFC);
}
constexpr uint8_t PixelBlue(Pixel565 p) {
  return static_cast<uint8_t>((p << 3) & 0xFF);
}

// Each 565 field halved: the exact half of the colour, used for 50 % mixes.
constexpr Pixel565 HalfPixel(Pixel565 p) {
  return static_cast<Pixel565>((p >> 1) & 0x7BEF);
}

}  // namespace quillet

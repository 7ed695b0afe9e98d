// Mixing colours into stored 565 pixels with an opacity.
#pragma once

#include <cstdint>

#include "toolkit/graphics/Color.h"
#include "toolkit/graphics/Pixel565.h"

namespace quillet {

// Paints colour q over the pixel at *p with opacity a (0 = nothing, 255 =
// replace); other values mix per 8-bit component. p must be valid.
void BlendColor(Pixel565* p, const Color& q, uint8_t a);
// Paints pixel value v over the pixel at *p with opacity a; other values than
// 0, 128 and 255 mix per 565 field. p must be valid.
void BlendPixel(Pixel565* p, Pixel565 v, uint8_t a);

}  // namespace quillet

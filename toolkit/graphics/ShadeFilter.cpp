/*
 * Darkens by halving: each colour component is shifted right, so 255 becomes 127, and pixels go
 * through HalfPixel.
 */
#include "toolkit/graphics/ShadeFilter.h"

namespace quillet {

Filter* ShadeFilter::Clone() const {
  return new ShadeFilter();
}

void ShadeFilter::FilterColor(Color& c) {
  c.Set(static_cast<uint8_t>(c.Red() >> 1), static_cast<uint8_t>(c.Green() >> 1),
        static_cast<uint8_t>(c.Blue() >> 1));
}

void ShadeFilter::FilterPixel(Pixel565* p) {
  *p = HalfPixel(*p);
}

}  // namespace quillet

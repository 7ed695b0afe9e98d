/*
 * Inverts colours and stored pixels; painting and combining both go through FilterPixel, so doing
 * either twice restores the target.
 */
#include "toolkit/graphics/InverseFilter.h"

namespace quillet {

Filter* InverseFilter::Clone() const {
  return new InverseFilter();
}

void InverseFilter::PaintColor(Pixel565* p, const Color&) {
  FilterPixel(p);
}

void InverseFilter::CombinePixel(Pixel565* dst, Pixel565) {
  FilterPixel(dst);
}

void InverseFilter::FilterColor(Color& c) {
  c.Set(static_cast<uint8_t>(255 - c.Red()), static_cast<uint8_t>(255 - c.Green()),
        static_cast<uint8_t>(255 - c.Blue()));
}

// Flipping all bits turns each field v into its maximum minus v: a red of 10 becomes 21.
void InverseFilter::FilterPixel(Pixel565* p) {
  *p = static_cast<Pixel565>(~*p);
}

}  // namespace quillet

/*
 * Mixes colours with the glass colour by halving both sides before adding them, on separate
 * components in FilterColor and on packed pixels in the other two operations.
 */
#include "toolkit/graphics/GlassFilter.h"

namespace quillet {

Filter* GlassFilter::Clone() const {
  return new GlassFilter(color_);
}

void GlassFilter::PaintColor(Pixel565* p, const Color& q) {
  *p = static_cast<Pixel565>(HalfPixel(q.Pixel()) + HalfPixel(color_.Pixel()));
}

void GlassFilter::FilterColor(Color& c) {
  // Each half is rounded down, so 255 with 255 gives 127 + 127 = 254 and the sum fits a byte.
  c.Set(static_cast<uint8_t>(c.Red() / 2 + color_.Red() / 2),
        static_cast<uint8_t>(c.Green() / 2 + color_.Green() / 2),
        static_cast<uint8_t>(c.Blue() / 2 + color_.Blue() / 2));
}

void GlassFilter::FilterPixel(Pixel565* p) {
  *p = static_cast<Pixel565>(HalfPixel(color_.Pixel()) + HalfPixel(*p));
}

}  // namespace quillet

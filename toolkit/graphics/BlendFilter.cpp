/*
 * Mixes color_ with incoming or stored colours in proportion to amount_, using Blend for pixels
 * and Tint for Color objects.
 */
#include "toolkit/graphics/BlendFilter.h"

#include "toolkit/graphics/Blend.h"

namespace quillet {

namespace {

// With v 200, k 100 and a 128, -12800 >> 8 is -50, giving 150.
inline uint8_t Tint(int v, int k, int a) {
  return static_cast<uint8_t>(v + (((k - v) * a) >> 8));
}

}  // namespace

Filter* BlendFilter::Clone() const {
  return new BlendFilter(color_, amount_);
}

// Storing color_ first makes it the backdrop, so the old pixel has no influence.
void BlendFilter::PaintColor(Pixel565* p, const Color& q) {
  *p = color_.Pixel();
  BlendColor(p, q, amount_);
}

void BlendFilter::CombinePixel(Pixel565* dst, Pixel565 s) {
  *dst = color_.Pixel();
  BlendPixel(dst, s, amount_);
}

void BlendFilter::FilterColor(Color& c) {
  c.Set(Tint(c.Red(), color_.Red(), amount_), Tint(c.Green(), color_.Green(), amount_),
        Tint(c.Blue(), color_.Blue(), amount_));
}

void BlendFilter::FilterPixel(Pixel565* p) {
  BlendColor(p, color_, amount_);
}

}  // namespace quillet

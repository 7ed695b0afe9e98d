/*
 * Passes amount_ as the opacity to the Blend functions, so 0 keeps the stored pixel and 255
 * replaces it.
 */
#include "toolkit/graphics/AlphaFilter.h"

#include "toolkit/graphics/Blend.h"

namespace quillet {

Filter* AlphaFilter::Clone() const {
  return new AlphaFilter(amount_);
}

void AlphaFilter::PaintColor(Pixel565* p, const Color& q) {
  BlendColor(p, q, amount_);
}

void AlphaFilter::CombinePixel(Pixel565* dst, Pixel565 s) {
  BlendPixel(dst, s, amount_);
}

void AlphaFilter::FilterPixel(Pixel565*) {}

}  // namespace quillet

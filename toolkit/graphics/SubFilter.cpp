/*
 * Subtracts one stored colour from the destination pixel or a given colour; the paint colour and
 * source pixel passed in are ignored.
 */
#include "toolkit/graphics/SubFilter.h"

namespace quillet {

Filter* SubFilter::Clone() const {
  return new SubFilter(color_);
}

void SubFilter::PaintColor(Pixel565* p, const Color&) {
  FilterPixel(p);
}

void SubFilter::CombinePixel(Pixel565* dst, Pixel565) {
  FilterPixel(dst);
}

void SubFilter::FilterColor(Color& c) {
  c.Subtract(color_);
}

void SubFilter::FilterPixel(Pixel565* p) {
  Color c(*p);
  c.Subtract(color_);
  *p = c.Pixel();
}

}  // namespace quillet

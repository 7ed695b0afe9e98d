/*
 * Unpacks a stored pixel into 8-bit components, adds color_ and packs it again; PaintColor and
 * CombinePixel both go through FilterPixel.
 */
#include "toolkit/graphics/AddFilter.h"

namespace quillet {

Filter* AddFilter::Clone() const {
  return new AddFilter(color_);
}

void AddFilter::PaintColor(Pixel565* p, const Color&) {
  FilterPixel(p);
}

void AddFilter::CombinePixel(Pixel565* dst, Pixel565) {
  FilterPixel(dst);
}

void AddFilter::FilterColor(Color& c) {
  c.Add(color_);
}

void AddFilter::FilterPixel(Pixel565* p) {
  Color c(*p);
  c.Add(color_);
  *p = c.Pixel();
}

}  // namespace quillet

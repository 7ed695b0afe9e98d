#include "toolkit/graphics/Filter.h"

namespace quillet {

Filter* Filter::Clone() const {
  return nullptr;
}

void Filter::PaintColor(Pixel565* p, const Color& q) {
  Color c(q);
  FilterColor(c);
  *p = c.Pixel();
}

void Filter::CombinePixel(Pixel565* dst, Pixel565 s) {
  *dst = MappedPixel(s);
}

// Every kind overrides FilterColor; the base keeps the colour so that a kind
// that overrides only FilterPixel cannot recurse between the two base rules.
void Filter::FilterColor(Color&) {}

void Filter::FilterPixel(Pixel565* p) {
  Color c(*p);
  FilterColor(c);
  *p = c.Pixel();
}

void Filter::FilteredColor(Color& out, const Color& c) {
  out = c;
  FilterColor(out);
}

Pixel565 Filter::MappedPixel(Pixel565 p) {
  FilterPixel(&p);
  return p;
}

}  // namespace quillet

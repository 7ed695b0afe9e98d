/*
 * Sets all three components to one brightness value, read before Set overwrites the colour.
 */
#include "toolkit/graphics/GrayFilter.h"

namespace quillet {

Filter* GrayFilter::Clone() const {
  return new GrayFilter();
}

void GrayFilter::FilterColor(Color& c) {
  uint8_t v = c.Brightness();
  c.Set(v, v, v);
}

}  // namespace quillet

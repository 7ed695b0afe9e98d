/*
 * Replaces the stored colour through a setter that derived filters may override.
 */
#include "toolkit/graphics/ColorFilter.h"

namespace quillet {

void ColorFilter::SetColor(const Color& k) {
  color_ = k;
}

}  // namespace quillet

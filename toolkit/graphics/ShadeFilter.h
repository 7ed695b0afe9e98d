// Halves the brightness of colours.
#pragma once

#include "toolkit/graphics/Filter.h"

namespace quillet {

// Each component halved (v >> 1); pixels halved per 565 field.
class ShadeFilter : public Filter {
 public:
  explicit ShadeFilter(const char* name = nullptr) : Filter(name) {}
  Filter* Clone() const override;
  void FilterColor(Color& c) override;
  void FilterPixel(Pixel565* p) override;
};

}  // namespace quillet

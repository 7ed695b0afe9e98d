// Doubles the brightness of colours.
#pragma once

#include "toolkit/graphics/Filter.h"

namespace quillet {

// Each component doubled, saturating: v >= 128 gives 255. On pixels each 565
// field is doubled and a field with its top bit set becomes its maximum.
class LightFilter : public Filter {
 public:
  explicit LightFilter(const char* name = nullptr) : Filter(name) {}
  Filter* Clone() const override;
  void FilterColor(Color& c) override;
  void FilterPixel(Pixel565* p) override;
};

}  // namespace quillet

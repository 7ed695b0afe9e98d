// Turns colours to their gray level (disabled images).
#pragma once

#include "toolkit/graphics/Filter.h"

namespace quillet {

// r = g = b = (r + g + b) / 3.
class GrayFilter : public Filter {
 public:
  explicit GrayFilter(const char* name = nullptr) : Filter(name) {}
  Filter* Clone() const override;
  void FilterColor(Color& c) override;
};

}  // namespace quillet

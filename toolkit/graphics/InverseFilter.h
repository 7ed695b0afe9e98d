// Inverts colours and stored pixels.
#pragma once

#include "toolkit/graphics/Filter.h"

namespace quillet {

// Each component 255 - v; pixels bitwise NOT. Painting and combining invert
// the stored pixel and ignore what is painted.
class InverseFilter : public Filter {
 public:
  explicit InverseFilter(const char* name = nullptr) : Filter(name) {}
  Filter* Clone() const override;
  void PaintColor(Pixel565* p, const Color& q) override;
  void CombinePixel(Pixel565* dst, Pixel565 s) override;
  void FilterColor(Color& c) override;
  void FilterPixel(Pixel565* p) override;
};

}  // namespace quillet

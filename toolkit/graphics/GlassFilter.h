// Mixes colours half and half with a glass colour.
#pragma once

#include "toolkit/graphics/ColorFilter.h"

namespace quillet {

// Each component v/2 + k/2; pixels are mixed with K per 565 field.
class GlassFilter : public ColorFilter {
 public:
  explicit GlassFilter(const Color& k = Color(), const char* name = nullptr)
      : ColorFilter(k, name) {}
  Filter* Clone() const override;
  // *p := half of q + half of K (the stored pixel is not used).
  void PaintColor(Pixel565* p, const Color& q) override;
  void FilterColor(Color& c) override;
  void FilterPixel(Pixel565* p) override;
};

}  // namespace quillet

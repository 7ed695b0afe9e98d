// Adds a colour to whatever lies below.
#pragma once

#include "toolkit/graphics/ColorFilter.h"

namespace quillet {

// Each component + K, saturating at 255. Painting and combining ignore the
// painted colour and filter the pixel already stored.
class AddFilter : public ColorFilter {
 public:
  explicit AddFilter(const Color& k = Color(), const char* name = nullptr) : ColorFilter(k, name) {}
  Filter* Clone() const override;
  void PaintColor(Pixel565* p, const Color& q) override;
  void CombinePixel(Pixel565* dst, Pixel565 s) override;
  void FilterColor(Color& c) override;
  void FilterPixel(Pixel565* p) override;
};

}  // namespace quillet

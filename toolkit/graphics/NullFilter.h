// The filter that changes nothing and paints nothing.
#pragma once

#include "toolkit/graphics/Filter.h"

namespace quillet {

// Colours and pixels stay unchanged; painting and combining leave the target as it was.
class NullFilter : public Filter {
 public:
  explicit NullFilter(const char* name = nullptr) : Filter(name) {}
  void PaintColor(Pixel565* p, const Color& q) override;
  void CombinePixel(Pixel565* dst, Pixel565 s) override;
  void FilterPixel(Pixel565* p) override;
};

}  // namespace quillet

// Paints with a fixed opacity.
#pragma once

#include <cstdint>

#include "toolkit/graphics/Filter.h"

namespace quillet {

// Colours stay unchanged; painting and combining blend over the stored pixel
// with amount A (0-255).
class AlphaFilter : public Filter {
 public:
  explicit AlphaFilter(uint8_t amount = 128, const char* name = nullptr)
      : Filter(name), amount_(amount) {}
  Filter* Clone() const override;
  void PaintColor(Pixel565* p, const Color& q) override;
  void CombinePixel(Pixel565* dst, Pixel565 s) override;
  void FilterPixel(Pixel565* p) override;

  uint8_t Amount() const { return amount_; }
  void SetAmount(uint8_t amount) { amount_ = amount; }

 private:
  uint8_t amount_;
};

}  // namespace quillet

// Tints colours toward a colour by an amount.
#pragma once

#include <cstdint>

#include "toolkit/graphics/ColorFilter.h"

namespace quillet {

// Each component v + ((k - v) * A >> 8). Painting blends the painted colour
// over K; combining blends the source over K; filtering a stored pixel blends
// K over it.
class BlendFilter : public ColorFilter {
 public:
  explicit BlendFilter(const Color& k = Color(), uint8_t amount = 128, const char* name = nullptr)
      : ColorFilter(k, name), amount_(amount) {}
  Filter* Clone() const override;
  void PaintColor(Pixel565* p, const Color& q) override;
  void CombinePixel(Pixel565* dst, Pixel565 s) override;
  void FilterColor(Color& c) override;
  void FilterPixel(Pixel565* p) override;

  uint8_t Amount() const { return amount_; }
  void SetAmount(uint8_t amount) { amount_ = amount; }

 private:
  uint8_t amount_;
};

}  // namespace quillet

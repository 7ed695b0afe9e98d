// Base of the filter kinds that take a colour parameter.
#pragma once

#include "toolkit/graphics/Color.h"
#include "toolkit/graphics/Filter.h"

namespace quillet {

// A filter with a colour K (black unless set).
class ColorFilter : public Filter {
 public:
  explicit ColorFilter(const Color& k = Color(), const char* name = nullptr)
      : Filter(name), color_(k) {}
  // Replaces K.
  virtual void SetColor(const Color& k);
  const Color& GetColor() const { return color_; }

 protected:
  Color color_;
};

}  // namespace quillet

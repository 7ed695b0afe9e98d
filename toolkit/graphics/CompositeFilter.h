// A chain of two filters.
#pragma once

#include "toolkit/graphics/Filter.h"

namespace quillet {

// Applies first's FilterColor, then second's. The two filters are not owned
// and must outlive this one. A null filter stands for the predefined
// "NullFilter" (which changes nothing).
class CompositeFilter : public Filter {
 public:
  CompositeFilter(Filter* first = nullptr, Filter* second = nullptr, const char* name = nullptr);
  Filter* Clone() const override;
  void FilterColor(Color& c) override;

  // Re-points the chain; null, or this filter itself, means the predefined "NullFilter".
  void SetFilters(Filter* first, Filter* second);
  Filter* First() const { return first_; }
  Filter* Second() const { return second_; }

 private:
  Filter* first_;
  Filter* second_;
};

}  // namespace quillet

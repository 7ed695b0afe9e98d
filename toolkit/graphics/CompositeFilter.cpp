#include "toolkit/graphics/CompositeFilter.h"

#include "toolkit/graphics/GraphicsRegistry.h"

namespace quillet {

CompositeFilter::CompositeFilter(Filter* first, Filter* second, const char* name)
    : Filter(name), first_(nullptr), second_(nullptr) {
  SetFilters(first, second);
}

Filter* CompositeFilter::Clone() const {
  return new CompositeFilter(first_, second_);
}

void CompositeFilter::FilterColor(Color& c) {
  // Without a registry there is no predefined "NullFilter" to stand in for a
  // missing link; skipping it has the same effect.
  if (first_) first_->FilterColor(c);
  if (second_) second_->FilterColor(c);
}

void CompositeFilter::SetFilters(Filter* first, Filter* second) {
  // A chain that contains itself would recurse without end; such a link is
  // treated like a missing one.
  Filter* none = GraphicsRegistry::PredefinedNullFilter();
  first_ = first && first != this ? first : none;
  second_ = second && second != this ? second : none;
}

}  // namespace quillet

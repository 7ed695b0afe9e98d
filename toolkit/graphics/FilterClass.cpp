/*
 * Runs a kind's factory and labels the result with the entry's own name pointer, so the entry must
 * outlive the filter.
 */
#include "toolkit/graphics/FilterClass.h"

#include "toolkit/graphics/Filter.h"
#include "toolkit/runtime/DescriptionNode.h"

namespace quillet {

Filter* FilterClass::Create(const DescriptionNode& entry, const GraphicsRegistry& registry) const {
  Filter* filter = create_ ? create_(entry, registry) : nullptr;
  if (filter) filter->SetName(entry.Name());
  return filter;
}

}  // namespace quillet

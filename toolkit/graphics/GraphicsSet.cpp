/*
 * Finds resources by name with a linear scan in list order, so when two entries share a name the
 * later one is not returned. A null name runs through the whole list and ends in null.
 */
#include "toolkit/graphics/GraphicsSet.h"

#include <cstring>

namespace quillet {

GraphicsSet::GraphicsSet(const char* name) : name_(name) {}

bool GraphicsSet::NameIs(const char* text) const {
  return name_ && text && std::strcmp(name_, text) == 0;
}

GraphicsResource* GraphicsSet::FindIn(const PtrArray<GraphicsResource>& list, const char* name) {
  for (uint16_t i = 0; i < list.Count(); ++i) {
    GraphicsResource* resource = list.Item(i);
    if (resource->NameIs(name)) return resource;
  }
  return nullptr;
}

}  // namespace quillet

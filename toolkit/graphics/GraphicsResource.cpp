/*
 * Compares resource names by their bytes; two null names do not match.
 */
#include "toolkit/graphics/GraphicsResource.h"

#include <cstring>

namespace quillet {

bool GraphicsResource::NameIs(const char* text) const {
  return name_ && text && std::strcmp(name_, text) == 0;
}

}  // namespace quillet

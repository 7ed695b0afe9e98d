/*
 * Supplies the default image lookup, which finds nothing, for kinds without images.
 */
#include "toolkit/graphics/GraphicsKind.h"

namespace quillet {

GraphicsResource* GraphicsKind::FindImage(GraphicsResource&, const char*) {
  return nullptr;
}

}  // namespace quillet

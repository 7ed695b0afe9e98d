/*
 * Narrows a graphics resource by dynamic_cast, giving null for null and for a resource of another
 * kind.
 */
#include "toolkit/widgets/WidgetSupport.h"

#include "toolkit/graphics/Font.h"
#include "toolkit/graphics/Picture.h"

namespace quillet {

Font* AsFont(GraphicsResource* resource) {
  return dynamic_cast<Font*>(resource);
}

Picture* AsPicture(GraphicsResource* resource) {
  return dynamic_cast<Picture*>(resource);
}

}  // namespace quillet

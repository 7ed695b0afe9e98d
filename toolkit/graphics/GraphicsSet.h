// One "GraphicsSet" entry's resources: bitmaps, icon families and fonts.
#pragma once

#include "toolkit/graphics/GraphicsResource.h"
#include "toolkit/runtime/HeapObject.h"
#include "toolkit/runtime/PtrArray.h"

namespace quillet {

// Owns its resources; each list keeps load order.
class GraphicsSet : public HeapObject {
 public:
  // name: the description entry's name (not copied), or null.
  explicit GraphicsSet(const char* name = nullptr);
  virtual ~GraphicsSet() = default;

  const char* Name() const { return name_; }
  // Byte-wise, case-sensitive; false for a null name or text.
  bool NameIs(const char* text) const;

  // Pictures (FileBitmap kinds). Owned.
  PtrArray<GraphicsResource>& Bitmaps() { return bitmaps_; }
  // Icon families. Owned.
  PtrArray<GraphicsResource>& IconFamilies() { return iconFamilies_; }
  // Fonts. Owned.
  PtrArray<GraphicsResource>& Fonts() { return fonts_; }

  // First resource of a list with that name, or null.
  static GraphicsResource* FindIn(const PtrArray<GraphicsResource>& list, const char* name);

 private:
  const char* name_;
  PtrArray<GraphicsResource> bitmaps_{true};
  PtrArray<GraphicsResource> iconFamilies_{true};
  PtrArray<GraphicsResource> fonts_{true};
};

}  // namespace quillet

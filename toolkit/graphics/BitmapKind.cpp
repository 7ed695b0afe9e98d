/*
 * Connects class words in graphics descriptions to the code that builds their resources.
 * RegisterAll hands one kind object per word to the registry, and each kind's Create forwards the
 * entry and folder to the matching CreateFromEntry.
 */
#include "toolkit/graphics/BitmapKind.h"

#include "toolkit/graphics/FileBitmap.h"
#include "toolkit/graphics/Font.h"
#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/graphics/IconFamily.h"

namespace quillet {

GraphicsResource* BitmapKind::Create(const DescriptionNode& entry, VfsFolder& folder) {
  return FileBitmap::CreateFromEntry(entry, &folder);
}

bool BitmapKind::RegisterAll(GraphicsRegistry& registry) {
  GraphicsKind* kinds[] = {new BitmapKind("DIBitmap"), new BitmapKind("PortableNG"),
                           new BitmapKind("Targa"),    new IconFamilyKind(),
                           new FontKind("CrownFont"),  new FontKind("SmoothFont")};
  bool ok = true;
  for (GraphicsKind* kind : kinds) {
    // A kind that AddKind refuses still belongs to this function and is deleted here. The loop
    // continues, so later kinds are offered even when the result is false.
    if (!kind || !registry.AddKind(kind)) {
      delete kind;
      ok = false;
    }
  }
  return ok;
}

GraphicsResource* IconFamilyKind::Create(const DescriptionNode& entry, VfsFolder& folder) {
  return IconFamily::CreateFromEntry(entry, &folder);
}

GraphicsResource* IconFamilyKind::FindImage(GraphicsResource& family, const char* name) {
  return static_cast<IconFamily&>(family).FindImage(name);
}

GraphicsResource* FontKind::Create(const DescriptionNode& entry, VfsFolder& folder) {
  return Font::CreateFromEntry(entry, &folder);
}

}  // namespace quillet

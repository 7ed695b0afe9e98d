// The graphics-set kinds of pictures, icon families and fonts.
#pragma once

#include "toolkit/graphics/GraphicsKind.h"

namespace quillet {

class GraphicsRegistry;

// "DIBitmap", "PortableNG" or "Targa" entries: FileBitmap::CreateFromEntry.
class BitmapKind : public GraphicsKind {
 public:
  // classWord: one of the three bitmap types (static text).
  explicit BitmapKind(const char* classWord) : GraphicsKind(classWord, kBitmaps) {}
  GraphicsResource* Create(const DescriptionNode& entry, VfsFolder& folder) override;

  // Registers the three bitmap kinds, "IconFamily", "CrownFont" and
  // "SmoothFont" with registry (which owns them). False when memory failed.
  static bool RegisterAll(GraphicsRegistry& registry);
};

// "IconFamily" entries: IconFamily::CreateFromEntry; images by name.
class IconFamilyKind : public GraphicsKind {
 public:
  IconFamilyKind() : GraphicsKind("IconFamily", kIconFamilies) {}
  GraphicsResource* Create(const DescriptionNode& entry, VfsFolder& folder) override;
  // family must be an IconFamily this kind created.
  GraphicsResource* FindImage(GraphicsResource& family, const char* name) override;
};

// "CrownFont" or "SmoothFont" entries: Font::CreateFromEntry.
class FontKind : public GraphicsKind {
 public:
  // classWord: "CrownFont" or "SmoothFont" (static text).
  explicit FontKind(const char* classWord) : GraphicsKind(classWord, kFonts) {}
  GraphicsResource* Create(const DescriptionNode& entry, VfsFolder& folder) override;
};

}  // namespace quillet

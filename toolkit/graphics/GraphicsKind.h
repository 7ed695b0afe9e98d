// A kind of resource that "GraphicsSet" entries can hold: the registration
// point for bitmap kinds ("DIBitmap", "PortableNG", "Targa"), icon families
// ("IconFamily") and font kinds ("CrownFont", "SmoothFont").
#pragma once

#include "toolkit/runtime/HeapObject.h"

namespace quillet {

class DescriptionNode;
class GraphicsResource;
class VfsFolder;

// Register an instance with GraphicsRegistry::AddKind before LoadSets. When a
// set is loaded, each child entry is offered to the bitmap kinds, then the
// icon-family kinds, then the font kinds (each group in registration order);
// the first kind whose class word equals the child's type creates it.
class GraphicsKind : public HeapObject {
 public:
  // Which list of a GraphicsSet receives what the kind creates.
  enum Target { kBitmaps, kIconFamilies, kFonts };

  // classWord: the entry type this kind reads (static text, not copied).
  GraphicsKind(const char* classWord, Target target) : classWord_(classWord), target_(target) {}
  virtual ~GraphicsKind() = default;
  GraphicsKind(const GraphicsKind&) = delete;
  GraphicsKind& operator=(const GraphicsKind&) = delete;

  // Creates the resource described by entry (a child of a "GraphicsSet"
  // entry), named after the entry; its files are looked up in folder (never
  // null). Owned by the caller; null when the entry cannot be used.
  virtual GraphicsResource* Create(const DescriptionNode& entry, VfsFolder& folder) = 0;
  // For icon-family kinds: the image called name of family (a resource this
  // kind created), or null. Base: null.
  virtual GraphicsResource* FindImage(GraphicsResource& family, const char* name);

  const char* ClassWord() const { return classWord_; }
  Target GetTarget() const { return target_; }

 private:
  const char* classWord_;
  Target target_;
};

}  // namespace quillet

// Base of what a graphics set holds: pictures, icon families and fonts.
#pragma once

#include "toolkit/runtime/HeapObject.h"

namespace quillet {

class GraphicsKind;

// A named resource of a GraphicsSet. The name points into the description
// text (not owned; descriptions stay loaded for the whole run).
class GraphicsResource : public HeapObject {
 public:
  explicit GraphicsResource(const char* name = nullptr) : name_(name) {}
  virtual ~GraphicsResource() = default;
  GraphicsResource(const GraphicsResource&) = delete;
  GraphicsResource& operator=(const GraphicsResource&) = delete;

  const char* Name() const { return name_; }
  void SetName(const char* name) { name_ = name; }
  // Byte-wise, case-sensitive; false for a null name or text.
  bool NameIs(const char* text) const;

  // The kind that created this resource (set by GraphicsRegistry::LoadSets), or null.
  GraphicsKind* Kind() const { return kind_; }
  void SetKind(GraphicsKind* kind) { kind_ = kind; }

 private:
  const char* name_;
  GraphicsKind* kind_ = nullptr;
};

}  // namespace quillet

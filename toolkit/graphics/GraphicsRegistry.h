// The process-wide registry of filters, graphics sets and off-screen surfaces.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/graphics/Filter.h"
#include "toolkit/graphics/FilterClass.h"
#include "toolkit/graphics/GraphicsKind.h"
#include "toolkit/graphics/GraphicsResource.h"
#include "toolkit/graphics/GraphicsSet.h"
#include "toolkit/graphics/Size.h"
#include "toolkit/runtime/HeapObject.h"
#include "toolkit/runtime/PtrArray.h"

namespace quillet {

class CompositeFilter;
class DescriptionNode;
class DescriptionRegistry;
class Filter;
class OffscreenSurface;
class VfsFolder;

// One per process (the display driver derives from it): constructing it makes
// it Current() and creates the filter classes and the predefined filters.
// Resource kinds (bitmaps, icon families, fonts) are registered with AddKind
// before LoadSets reads the "GraphicsSet" entries.
class GraphicsRegistry : public HeapObject {
 public:
  GraphicsRegistry();
  // Deletes the sets, kinds, filter classes and predefined filters; stops being Current().
  virtual ~GraphicsRegistry();
  GraphicsRegistry(const GraphicsRegistry&) = delete;
  GraphicsRegistry& operator=(const GraphicsRegistry&) = delete;

  // The registry, or null while none exists.
  static GraphicsRegistry* Current();
  // Predefined instances of the current registry (owned by it), or null without one.
  static Filter* PredefinedNullFilter();
  static Filter* PredefinedGrayFilter();
  static Filter* PredefinedGlassFilter();
  static CompositeFilter* PredefinedCompositeFilter();

  // The predefined filter with that name (owned by the registry), or null.
  Filter* FilterNamed(const char* name) const;
  // A new filter (owned by the caller) of the class whose word equals the
  // entry's type, named after the entry; null when no class matches.
  Filter* CreateFilter(const DescriptionNode& entry) const;
  // Appends a filter class (taking ownership); null when memory failed.
  FilterClass* AddFilterClass(FilterClass* filterClass);
  const PtrArray<FilterClass>& FilterClasses() const { return filterClasses_; }
  const PtrArray<Filter>& PredefinedFilters() const { return filters_; }

  // Registers a resource kind for LoadSets (taking ownership); null when memory failed.
  GraphicsKind* AddKind(GraphicsKind* kind);
  // Appends a set (taking ownership); null when set is null or memory failed.
  GraphicsSet* AddSet(GraphicsSet* set);
  const PtrArray<GraphicsSet>& Sets() const { return sets_; }
  // Creates a set for every top-level "GraphicsSet" entry of descriptions, in
  // order, offering each child to the registered kinds. Files are looked up in
  // the folder named by the entry's first value inside root, or in root itself.
  void LoadSets(const DescriptionRegistry& descriptions, VfsFolder& root);

  // Lookups by name with optional '.' qualifiers (see each); byte-wise,
  // case-sensitive, first match in load order. Results are owned by their sets.
  // "Set.Bitmap" or "Bitmap" (every set searched).
  GraphicsResource* FindPlainBitmap(const char* text) const;
  // As FindPlainBitmap; failing that, "Set.Family.Image" or "Family.Image" of an icon family.
  GraphicsResource* FindBitmap(const char* text) const;
  // "Set.Family" or "Family".
  GraphicsResource* FindIconFamily(const char* text) const;
  // "Set.Font" or "Font".
  GraphicsResource* FindFont(const char* text) const;

  // Off-screen surface factory: a MemorySurface while the heap's Available()
  // exceeds the surface reserve, else a BlockSurface. Owned by the caller;
  // null when memory failed.
  OffscreenSurface* CreateSurface() const;
  // The same with storage for size (pixels).
  OffscreenSurface* CreateSurface(const Size& size) const;
  // Bytes of heap to keep free before surfaces move to the block store.
  int64_t SurfaceReserve() const { return surfaceReserve_; }
  void SetSurfaceReserve(int64_t bytes) { surfaceReserve_ = bytes; }

 private:
  // The description-readable filter classes, in their fixed order.
  void RegisterFilterClasses();
  Filter* AddPredefined(Filter* filter);
  // First resource called name (nameLength bytes) in list of the set called
  // setName (setLength bytes), or of every set when setName is null.
  GraphicsResource* FindResource(int list, const char* setName, size_t setLength, const char* name,
                                 size_t nameLength) const;
  GraphicsResource* FindQualified(int list, const char* text) const;
  GraphicsResource* FindIconImage(const char* text) const;

  int64_t surfaceReserve_ = 0;
  PtrArray<GraphicsSet> sets_{true};
  PtrArray<Filter> filters_{true};
  PtrArray<FilterClass> filterClasses_{true};
  PtrArray<GraphicsKind> kinds_{true};
  Filter* nullFilter_ = nullptr;
  Filter* grayFilter_ = nullptr;
  Filter* glassFilter_ = nullptr;
  CompositeFilter* compositeFilter_ = nullptr;
  GraphicsRegistry* previous_;
};

}  // namespace quillet

/*
 * Owns the filters, filter classes, resource kinds and loaded sets, and finds them by name. The
 * constructor makes the registry current, registers the filter classes and creates the predefined
 * filters; kinds must be added next, because LoadSets matches the children of each set against
 * them and files the created resources by the kind's target. Resource lookups cut dotted text into
 * slices and search those lists through FindResource; image lookups then continue in the kind
 * recorded on the family. CreateSurface is independent of all this and chooses the storage by free
 * heap.
 */
#include "toolkit/graphics/GraphicsRegistry.h"

#include <cstring>

#include "toolkit/graphics/AddFilter.h"
#include "toolkit/graphics/AlphaFilter.h"
#include "toolkit/graphics/BlendFilter.h"
#include "toolkit/graphics/BlockSurface.h"
#include "toolkit/graphics/CompositeFilter.h"
#include "toolkit/graphics/Filter.h"
#include "toolkit/graphics/GlassFilter.h"
#include "toolkit/graphics/GrayFilter.h"
#include "toolkit/graphics/InverseFilter.h"
#include "toolkit/graphics/LightFilter.h"
#include "toolkit/graphics/MemorySurface.h"
#include "toolkit/graphics/NullFilter.h"
#include "toolkit/graphics/ShadeFilter.h"
#include "toolkit/graphics/SubFilter.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/DescriptionRegistry.h"
#include "toolkit/runtime/Heap.h"
#include "toolkit/runtime/VfsFolder.h"

namespace quillet {

namespace {

// The registry constructed last; each one remembers its predecessor in previous_ and puts it back
// when destroyed.
GraphicsRegistry* gRegistry = nullptr;

// True when name is exactly the length bytes of text.
bool NameEquals(const char* name, const char* text, size_t length) {
  // A name shorter than length already fails in strncmp, so name[length] is read only within the
  // name or at its terminator. That last test rejects longer names: "Icons" does not match the 4
  // bytes "Icon".
  return name && std::strncmp(name, text, length) == 0 && name[length] == '\0';
}

enum List { kBitmapList, kIconFamilyList, kFontList };

// Every value other than the first two selects the fonts, so a new list needs its own case here.
PtrArray<GraphicsResource>& ListOf(GraphicsSet& set, int list) {
  switch (list) {
    case kBitmapList:
      return set.Bitmaps();
    case kIconFamilyList:
      return set.IconFamilies();
    default:
      return set.Fonts();
  }
}

Color EntryColor(const DescriptionNode& entry) {
  Color k;
  k.SetFromEntry(entry);
  return k;
}

// Amounts outside 0-255 are pinned to the nearest end instead of wrapping.
uint8_t EntryAmount(const DescriptionNode& entry) {
  int32_t a = entry.IntValue(0, 128);
  return static_cast<uint8_t>(a < 0 ? 0 : (a > 255 ? 255 : a));
}

// Searches the predefined filters only, so an entry cannot link to a filter that CreateFilter
// made. An unknown name falls back to the null filter, and the result still belongs to the
// registry.
Filter* LinkedFilter(const DescriptionNode& entry, uint8_t index,
                     const GraphicsRegistry& registry) {
  Filter* filter = registry.FilterNamed(entry.Value(index));
  return filter ? filter : registry.FilterNamed("NullFilter");
}

// Maps entry types to factories, in registration order. The lambdas must stay without captures to
// convert to the plain function pointer FilterFactory. GrayFilter has no row, so this table offers
// it only as a predefined instance that a CompositeFilter entry can link to by name.
const struct {
  const char* word;
  FilterFactory create;
} kFilterClasses[] = {
    {"NullFilter",
     [](const DescriptionNode&, const GraphicsRegistry&) -> Filter* { return new NullFilter(); }},
    {"CompositeFilter",
     [](const DescriptionNode& e, const GraphicsRegistry& r) -> Filter* {
       return new CompositeFilter(LinkedFilter(e, 0, r), LinkedFilter(e, 1, r));
     }},
    {"LightFilter",
     [](const DescriptionNode&, const GraphicsRegistry&) -> Filter* { return new LightFilter(); }},
    {"ShadeFilter",
     [](const DescriptionNode&, const GraphicsRegistry&) -> Filter* { return new ShadeFilter(); }},
    {"AddFilter",
     [](const DescriptionNode& e, const GraphicsRegistry&) -> Filter* {
       return new AddFilter(EntryColor(e));
     }},
    {"SubFilter",
     [](const DescriptionNode& e, const GraphicsRegistry&) -> Filter* {
       return new SubFilter(EntryColor(e));
     }},
    {"GlassFilter",
     [](const DescriptionNode& e, const GraphicsRegistry&) -> Filter* {
       return new GlassFilter(EntryColor(e));
     }},
    {"AlphaFilter",
     [](const DescriptionNode& e, const GraphicsRegistry&) -> Filter* {
       return new AlphaFilter(EntryAmount(e));
     }},
    {"BlendFilter",
     [](const DescriptionNode& e, const GraphicsRegistry&) -> Filter* {
       return new BlendFilter(EntryColor(e), EntryAmount(e));
     }},
    {"InverseFilter",
     [](const DescriptionNode&, const GraphicsRegistry&) -> Filter* {
       return new InverseFilter();
     }},
};

}  // namespace

GraphicsRegistry::GraphicsRegistry() : previous_(gRegistry) {
  // Done first, so that Current() already answers while the filters below are being constructed.
  gRegistry = this;
  RegisterFilterClasses();
  // Filters keep the name pointer without copying it, which the string literals here satisfy.
  nullFilter_ = AddPredefined(new NullFilter("NullFilter"));
  grayFilter_ = AddPredefined(new GrayFilter("GrayFilter"));
  // The null filter must exist by now because both links of the composite point to it. The cast is
  // valid because AddPredefined returns either the pointer it was given or null.
  compositeFilter_ = static_cast<CompositeFilter*>(
      AddPredefined(new CompositeFilter(nullFilter_, nullFilter_, "CompositeFilter")));
  AddPredefined(new LightFilter("LightFilter"));
  AddPredefined(new ShadeFilter("ShadeFilter"));
  AddPredefined(new AddFilter(Color(), "AddFilter"));
  AddPredefined(new SubFilter(Color(), "SubFilter"));
  glassFilter_ = AddPredefined(new GlassFilter(Color(), "GlassFilter"));
  AddPredefined(new AlphaFilter(128, "AlphaFilter"));
  AddPredefined(new BlendFilter(Color(), 128, "BlendFilter"));
  AddPredefined(new InverseFilter("InverseFilter"));
}

GraphicsRegistry::~GraphicsRegistry() {
  // Sets go first: their resources may still refer to the kinds that made them.
  sets_.Clear();
  // Sets and kinds are deleted while this registry can still be Current(); the filters and filter
  // classes follow after the body, when the members are destroyed.
  kinds_.Clear();
  // If a newer registry has taken over, its pointer is left alone.
  if (gRegistry == this) gRegistry = previous_;
}

void GraphicsRegistry::RegisterFilterClasses() {
  for (const auto& filterClass : kFilterClasses)
    AddFilterClass(new FilterClass(filterClass.word, filterClass.create));
}

GraphicsRegistry* GraphicsRegistry::Current() {
  return gRegistry;
}

// This and the three accessors below also return null when the instance could not be created or
// stored at construction.
Filter* GraphicsRegistry::PredefinedNullFilter() {
  return gRegistry ? gRegistry->nullFilter_ : nullptr;
}

Filter* GraphicsRegistry::PredefinedGrayFilter() {
  return gRegistry ? gRegistry->grayFilter_ : nullptr;
}

Filter* GraphicsRegistry::PredefinedGlassFilter() {
  return gRegistry ? gRegistry->glassFilter_ : nullptr;
}

CompositeFilter* GraphicsRegistry::PredefinedCompositeFilter() {
  return gRegistry ? gRegistry->compositeFilter_ : nullptr;
}

// Takes ownership whatever happens: when the array cannot grow, the filter is deleted here, so a
// caller must not use its own pointer after a null result. AddFilterClass, AddKind and AddSet keep
// the same rule.
Filter* GraphicsRegistry::AddPredefined(Filter* filter) {
  if (!filter) return nullptr;
  if (!filters_.Add(filter)) {
    delete filter;
    return nullptr;
  }
  return filter;
}

Filter* GraphicsRegistry::FilterNamed(const char* name) const {
  if (!name) return nullptr;
  for (uint16_t i = 0; i < filters_.Count(); ++i) {
    Filter* filter = filters_.Item(i);
    // Filters may be unnamed, and strcmp must not be given a null pointer.
    if (filter->Name() && std::strcmp(filter->Name(), name) == 0) return filter;
  }
  return nullptr;
}

Filter* GraphicsRegistry::CreateFilter(const DescriptionNode& entry) const {
  for (uint16_t i = 0; i < filterClasses_.Count(); ++i) {
    FilterClass* filterClass = filterClasses_.Item(i);
    // The first class with a matching word decides, even if its factory returns null; a class
    // added later under the same word is not reached. Passing this registry makes links resolve
    // here rather than through Current().
    if (entry.TypeIs(filterClass->Word())) return filterClass->Create(entry, *this);
  }
  return nullptr;
}

FilterClass* GraphicsRegistry::AddFilterClass(FilterClass* filterClass) {
  if (!filterClass) return nullptr;
  if (!filterClasses_.Add(filterClass)) {
    delete filterClass;
    return nullptr;
  }
  return filterClass;
}

GraphicsKind* GraphicsRegistry::AddKind(GraphicsKind* kind) {
  if (!kind) return nullptr;
  if (!kinds_.Add(kind)) {
    delete kind;
    return nullptr;
  }
  return kind;
}

GraphicsSet* GraphicsRegistry::AddSet(GraphicsSet* set) {
  if (!set) return nullptr;
  if (!sets_.Add(set)) {
    delete set;
    return nullptr;
  }
  return set;
}

// Appends to the sets already present, so after a second call the earlier sets still win lookups
// for equal names.
void GraphicsRegistry::LoadSets(const DescriptionRegistry& descriptions, VfsFolder& root) {
  PtrArray<DescriptionNode> entries;
  descriptions.AllOfType("GraphicsSet", false, entries);
  static const GraphicsKind::Target kOfferOrder[] = {
      GraphicsKind::kBitmaps, GraphicsKind::kIconFamilies, GraphicsKind::kFonts};
  for (uint16_t e = 0; e < entries.Count(); ++e) {
    DescriptionNode* entry = entries.Item(e);
    GraphicsSet* set = AddSet(new GraphicsSet(entry->Name()));
    // A set that could not be stored costs only its own entry; the following entries are still
    // loaded.
    if (!set) continue;
    VfsFolder* folder = entry->ValueCount() > 0 ? root.FindFolder(entry->Value(0)) : &root;
    // Without its folder no child's file can be found; the set stays empty
    // and lookups into it find nothing.
    if (!folder) continue;
    for (uint16_t c = 0; c < entry->ChildCount(); ++c) {
      DescriptionNode* child = entry->Child(c);
      GraphicsKind* kind = nullptr;
      // The target loop is the outer one so that the group order outranks the registration order:
      // if a font kind and a bitmap kind share a class word, the bitmap kind gets the child even
      // when it was registered second.
      for (GraphicsKind::Target target : kOfferOrder) {
        for (uint16_t k = 0; k < kinds_.Count() && !kind; ++k) {
          GraphicsKind* candidate = kinds_.Item(k);
          if (candidate->GetTarget() == target && child->TypeIs(candidate->ClassWord()))
            kind = candidate;
        }
        if (kind) break;
      }
      if (!kind) continue;
      GraphicsResource* resource = kind->Create(*child, *folder);
      // A child whose kind fails to create it is dropped without being offered to another kind.
      if (!resource) continue;
      // FindIconImage later asks this kind for the family's images, so it must be recorded before
      // the resource can be looked up.
      resource->SetKind(kind);
      PtrArray<GraphicsResource>& list =
          kind->GetTarget() == GraphicsKind::kBitmaps        ? set->Bitmaps()
          : kind->GetTarget() == GraphicsKind::kIconFamilies ? set->IconFamilies()
                                                             : set->Fonts();
      // The set owns the resource only once Add succeeds; until then it has to be deleted here.
      if (!list.Add(resource)) delete resource;
    }
  }
}

// Names arrive as slices with lengths because a set or family name inside dotted text has no
// terminator. If several sets share a name, the search continues into the next one when the first
// lacks the resource.
GraphicsResource* GraphicsRegistry::FindResource(int list, const char* setName, size_t setLength,
                                                 const char* name, size_t nameLength) const {
  for (uint16_t i = 0; i < sets_.Count(); ++i) {
    GraphicsSet* set = sets_.Item(i);
    if (setName && !NameEquals(set->Name(), setName, setLength)) continue;
    PtrArray<GraphicsResource>& resources = ListOf(*set, list);
    for (uint16_t k = 0; k < resources.Count(); ++k) {
      GraphicsResource* resource = resources.Item(k);
      if (NameEquals(resource->Name(), name, nameLength)) return resource;
    }
  }
  return nullptr;
}

GraphicsResource* GraphicsRegistry::FindQualified(int list, const char* text) const {
  if (!text) return nullptr;
  // Only the first dot separates, so "A.b.c" means resource "b.c" in set "A". Text with a dot is
  // not retried as a whole name, which leaves a resource with a dot in its own name reachable only
  // through its set.
  if (const char* dot = std::strchr(text, '.')) {
    return FindResource(list, text, static_cast<size_t>(dot - text), dot + 1, std::strlen(dot + 1));
  }
  return FindResource(list, nullptr, 0, text, std::strlen(text));
}

GraphicsResource* GraphicsRegistry::FindPlainBitmap(const char* text) const {
  return FindQualified(kBitmapList, text);
}

GraphicsResource* GraphicsRegistry::FindIconFamily(const char* text) const {
  return FindQualified(kIconFamilyList, text);
}

GraphicsResource* GraphicsRegistry::FindFont(const char* text) const {
  return FindQualified(kFontList, text);
}

// Plain bitmaps take precedence: "A.b" is first bitmap b of set A, and only then image b of icon
// family A in any set.
GraphicsResource* GraphicsRegistry::FindBitmap(const char* text) const {
  if (GraphicsResource* bitmap = FindPlainBitmap(text)) return bitmap;
  return FindIconImage(text);
}

GraphicsResource* GraphicsRegistry::FindIconImage(const char* text) const {
  if (!text) return nullptr;
  const char* first = std::strchr(text, '.');
  if (!first) return nullptr;
  // Two dots give set, family and image, and later dots stay in the image name. For "S.Fam.Img"
  // the dots are at 1 and 5, so the family slice is 5 - 1 - 1 = 3 bytes long.
  const char* second = std::strchr(first + 1, '.');
  GraphicsResource* family;
  const char* image;
  if (second) {
    family = FindResource(kIconFamilyList, text, static_cast<size_t>(first - text), first + 1,
                          static_cast<size_t>(second - first - 1));
    image = second + 1;
  } else {
    family = FindResource(kIconFamilyList, nullptr, 0, text, static_cast<size_t>(first - text));
    image = first + 1;
  }
  // The first family found decides; if its kind does not know the image, no other family is tried.
  if (!family || !family->Kind()) return nullptr;
  return family->Kind()->FindImage(*family, image);
}

// The comparison is strict: with a reserve of 1000 bytes, 1001 available gives a MemorySurface and
// exactly 1000 a BlockSurface. The default reserve of 0 chooses memory as long as anything is
// available.
OffscreenSurface* GraphicsRegistry::CreateSurface() const {
  Heap* heap = Heap::Current();
  // Without a heap object allocation falls through to the C run time, which
  // has no budget to protect.
  if (!heap || heap->Available() > surfaceReserve_) return new MemorySurface();
  return new BlockSurface();
}

// The same test as above, made before allocation; the requested size plays no part in the choice.
OffscreenSurface* GraphicsRegistry::CreateSurface(const Size& size) const {
  Heap* heap = Heap::Current();
  if (!heap || heap->Available() > surfaceReserve_) return new MemorySurface(size);
  return new BlockSurface(size);
}

}  // namespace quillet

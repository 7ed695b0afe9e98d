/*
 * Keeps the loaded files and the template copies in two owning arrays and answers lookups by
 * walking the file roots in load order, so the earliest loaded file wins when several match.
 * Instances are only kept alive here; no lookup searches them. Constructing a registry puts it in
 * front of the current one, which its destructor brings back.
 */
#include "toolkit/runtime/DescriptionRegistry.h"

namespace quillet {

namespace {

DescriptionRegistry* currentRegistry = nullptr;

}  // namespace

DescriptionRegistry::DescriptionRegistry()
    : files_(true), instances_(true), previous_(currentRegistry) {
  currentRegistry = this;
}

DescriptionRegistry::~DescriptionRegistry() {
  // Instances borrow texts from the files, so they go first.
  instances_.Clear();
  files_.Clear();
  if (currentRegistry == this) currentRegistry = previous_;
}

DescriptionRegistry* DescriptionRegistry::Current() {
  return currentRegistry;
}

bool DescriptionRegistry::AddFile(DescriptionFile* file) {
  if (!file) return false;
  if (!files_.Add(file)) {
    // The array did not take the file, so it is freed here; whatever the result, the caller must
    // not delete it.
    delete file;
    return false;
  }
  return true;
}

bool DescriptionRegistry::AddInstance(DescriptionNode* node) {
  if (!node) return false;
  if (!instances_.Add(node)) {
    delete node;
    return false;
  }
  return true;
}

DescriptionNode* DescriptionRegistry::FindNode(const char* name, const char* type,
                                               bool deep) const {
  if (!name) return nullptr;
  for (uint16_t i = 0; i < files_.Count(); ++i)
    if (DescriptionNode* hit = files_.Item(i)->Root().FindChild(name, type, deep)) return hit;
  return nullptr;
}

DescriptionNode* DescriptionRegistry::NodeOrEmpty(const char* name, const char* type,
                                                  bool deep) const {
  DescriptionNode* hit = FindNode(name, type, deep);
  return hit ? hit : EmptyNode();
}

bool DescriptionRegistry::AllOfType(const char* type, bool deep,
                                    PtrArray<DescriptionNode>& out) const {
  // The hits belong to the trees of the files, so out must not delete them.
  out.SetOwns(false);
  for (uint16_t i = 0; i < files_.Count(); ++i)
    if (!files_.Item(i)->Root().ChildrenOfType(type, deep, out)) return false;
  return true;
}

DescriptionFile* DescriptionRegistry::FileOf(const DescriptionNode& node) const {
  // Substituted texts of a copy point elsewhere, so every text is tried.
  const char* texts[2 + DescriptionNode::kMaxValues] = {node.Name(), node.Type()};
  // Name and type fill slots 0 and 1; with three values count ends at 5.
  int count = 2;
  for (uint8_t i = 0; i < node.ValueCount(); ++i) texts[count++] = node.Value(i);
  // Files form the outer loop, so if the texts point into different files, the one loaded first is
  // returned.
  for (uint16_t f = 0; f < files_.Count(); ++f)
    for (int t = 0; t < count; ++t)
      if (files_.Item(f)->Holds(texts[t])) return files_.Item(f);
  return nullptr;
}

}  // namespace quillet

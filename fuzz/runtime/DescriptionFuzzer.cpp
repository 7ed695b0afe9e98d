// Parses arbitrary bytes as a description, walks the tree and copies it.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/runtime/FuzzWalk.h"
#include "toolkit/runtime/DescriptionFile.h"
#include "toolkit/runtime/DescriptionRegistry.h"

using namespace quillet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DescriptionRegistry registry;
  DescriptionFile* file =
      DescriptionFile::FromText(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
  if (!file) return 0;
  const DescriptionNode& root = file->Root();
  fuzzing::WalkNode(root);
  registry.AddFile(file);

  PtrArray<DescriptionNode> all;
  registry.AllOfType(nullptr, true, all);
  // Instantiate the first entries as templates, their values as parameters.
  for (uint16_t i = 0; i < all.Count() && i < 4; ++i) {
    const DescriptionNode& node = *all.Item(i);
    // Sized for the largest value count, so the loop below relies on ValueCount() staying within
    // kMaxValues. A node with the values x and y yields the pairs {x, "arg"} and {y, "arg"}.
    SubstitutionPair pairs[DescriptionNode::kMaxValues];
    for (uint8_t v = 0; v < node.ValueCount(); ++v) pairs[v] = {node.Value(v), "arg"};
    DescriptionNode* copy = node.CopyWithSubstitution(pairs, node.ValueCount());
    if (copy) fuzzing::WalkNode(*copy);
    registry.AddInstance(copy);
    // The lookup comes after AddInstance, so it runs on a registry that has already been handed
    // this round's copy. Its result is not judged, only added to sink so that the call is kept.
    if (node.Name())
      fuzzing::sink =
          fuzzing::sink + (registry.FindNode(node.Name(), node.Type(), true) != nullptr);
  }
  return 0;
}

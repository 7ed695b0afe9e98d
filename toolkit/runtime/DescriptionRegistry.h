// The process-wide collection of loaded descriptions.
#pragma once

#include <cstdint>

#include "toolkit/runtime/DescriptionFile.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/HeapObject.h"
#include "toolkit/runtime/PtrArray.h"

namespace quillet {

// Owns the loaded description files (in load order) and the template copies
// made by includes. One per process: the constructor makes it current, the
// destructor clears that.
class DescriptionRegistry : public HeapObject {
 public:
  DescriptionRegistry();
  // Deletes the files and the instances.
  virtual ~DescriptionRegistry();

  DescriptionRegistry(const DescriptionRegistry&) = delete;
  DescriptionRegistry& operator=(const DescriptionRegistry&) = delete;

  // The current registry, or null.
  static DescriptionRegistry* Current();

  // Takes ownership of file and appends it; on failure (null file, 65535
  // files, memory) the file is deleted and false is returned.
  bool AddFile(DescriptionFile* file);
  // Takes ownership of an instantiated template copy, kept for the rest of
  // the run; on failure it is deleted and false is returned.
  bool AddInstance(DescriptionNode* node);

  // First FindChild(name, type, deep) hit on the file roots in load order;
  // null when none or when name is null. Owned by the registry.
  DescriptionNode* FindNode(const char* name, const char* type = nullptr, bool deep = false) const;
  // FindNode, or EmptyNode() instead of null.
  DescriptionNode* NodeOrEmpty(const char* name, const char* type = nullptr,
                               bool deep = false) const;
  // Appends to out (made non-owning) ChildrenOfType(type, deep) of every root
  // in file order. False when out filled up (65535) or memory failed.
  bool AllOfType(const char* type, bool deep, PtrArray<DescriptionNode>& out) const;
  // The shared empty node (no name, type, values or lists).
  DescriptionNode* EmptyNode() const { return DescriptionNode::Empty(); }

  // The file whose text the node's name, type or first value points into
  // (template copies count as their template's file); null when none does.
  DescriptionFile* FileOf(const DescriptionNode& node) const;

  uint16_t FileCount() const { return files_.Count(); }
  // File at index in load order, null past the end; owned by the registry.
  DescriptionFile* File(uint16_t index) const { return files_.Item(index); }
  uint16_t InstanceCount() const { return instances_.Count(); }

 private:
  PtrArray<DescriptionFile> files_;
  PtrArray<DescriptionNode> instances_;
  DescriptionRegistry* previous_;
};

}  // namespace quillet

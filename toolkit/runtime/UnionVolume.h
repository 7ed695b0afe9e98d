// One tree merged from several volumes by priority.
#pragma once

#include <cstdint>

#include "toolkit/runtime/PtrArray.h"
#include "toolkit/runtime/Volume.h"

namespace quillet {

// Owns member volumes and shows them as one tree: folders of all members are
// combined, and each file comes from the member with the highest priority
// that has it (among equal priorities, the member added first). The merged
// tree refers to the members' files and is rebuilt whenever the members
// change; the root folder object itself stays the same across rebuilds.
class UnionVolume : public Volume {
 public:
  // An empty union with an empty root.
  UnionVolume();
  // Deletes the merged tree, then the members.
  ~UnionVolume() override;

  // Takes ownership of volume and rebuilds (unless updates are suspended).
  // False, with the volume deleted, when it is null or memory failed.
  bool AddVolume(Volume* volume);
  // Deletes a member and rebuilds; false (nothing deleted) when volume is
  // not a member.
  bool RemoveVolume(Volume* volume);
  // Deletes every member and rebuilds.
  void RemoveAll();
  // Suspends rebuilding (nested); removals while suspended still empty the
  // merged tree at once, so that it never refers to a deleted member.
  void BeginUpdate();
  // Ends one BeginUpdate; the last one rebuilds.
  void EndUpdate();
  // Rebuilds the merged tree now.
  void Rebuild();

  uint16_t VolumeCount() const { return volumes_.Count(); }
  // Member at index in the order added, null past the end; owned by the union.
  Volume* GetVolume(uint16_t index) const { return volumes_.Item(index); }

 private:
  void Changed();

  PtrArray<Volume> volumes_;
  uint8_t updateCount_ = 0;
};

}  // namespace quillet

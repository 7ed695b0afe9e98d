// A folder of a HostVolume, filled from its host directory.
#pragma once

#include <sys/types.h>

#include "toolkit/runtime/VfsFolder.h"

namespace quillet {

// Enumerates its host directory when constructed: sub-directories become
// HostFolders (which enumerate themselves in turn), everything else plain
// VfsFiles (size -1, writable). "." and ".." are skipped, as are directories
// that are already on the path from the root (a symbolic link leading back
// up the tree) and directories below VfsFolder::kMaxDepth. A directory that
// cannot be read leaves the folder empty.
class HostFolder : public VfsFolder {
 public:
  // As VfsFolder (check IsAttached() when parent is not null).
  HostFolder(Volume* volume, HostFolder* parent, const char* name);

 private:
  void Enumerate(const char* hostPath);
  bool IsOnPathFromRoot(dev_t device, ino_t inode) const;

  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool identified_ = false;
};

}  // namespace quillet

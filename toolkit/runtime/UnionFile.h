// A file entry of a UnionVolume that stands for a member's file.
#pragma once

#include "toolkit/runtime/VfsFile.h"

namespace quillet {

// Refers to a file of a member volume (not owned; the union rebuilds before
// its members change). Size -1; opening, the host path and the read-only
// flag are the member file's.
class UnionFile : public VfsFile {
 public:
  UnionFile(VfsFolder* folder, VfsFile* target);

  bool HostPath(String& out) const override;
  bool IsReadOnly() const override;
  Stream* Open(int mode) override;

  // The member's file.
  VfsFile* Target() const { return target_; }

 private:
  VfsFile* target_;
};

}  // namespace quillet

/*
 * Forwards opening, the host path and the read-only flag to a member's file, which must outlive
 * this entry.
 */
#include "toolkit/runtime/UnionFile.h"

namespace quillet {

UnionFile::UnionFile(VfsFolder* folder, VfsFile* target)
    : VfsFile(folder, target->Name(), -1, false), target_(target) {}

bool UnionFile::HostPath(String& out) const {
  return target_->HostPath(out);
}

bool UnionFile::IsReadOnly() const {
  return target_->IsReadOnly();
}

Stream* UnionFile::Open(int mode) {
  return target_->Open(mode);
}

}  // namespace quillet

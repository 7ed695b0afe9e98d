/*
 * Ties a file entry to its folder's list for its lifetime and opens it through the folder's
 * volume, using the host path built on the way.
 */
#include "toolkit/runtime/VfsFile.h"

#include "toolkit/runtime/VfsFolder.h"
#include "toolkit/runtime/Volume.h"

namespace quillet {

VfsFile::VfsFile(VfsFolder* folder, const char* name, int32_t size, bool readOnly)
    : folder_(folder), name_(name), size_(size), readOnly_(readOnly) {
  if (folder_) {
    attached_ = folder_->Attach(this);
    // The destructor must not detach a file that never entered the list.
    if (!attached_) folder_ = nullptr;
  }
}

VfsFile::~VfsFile() {
  if (folder_) folder_->Detach(this);
}

bool VfsFile::HostPath(String& out) const {
  String path;
  if (!folder_ || !folder_->GetVolume() || !folder_->Path(path)) {
    out.ReleaseBuffer();
    return false;
  }
  return folder_->GetVolume()->MakeHostPath(out, path.Text(), Name());
}

bool VfsFile::IsReadOnly() const {
  return readOnly_;
}

Stream* VfsFile::Open(int mode) {
  String hostPath;
  if (!HostPath(hostPath)) return nullptr;
  // HostPath above succeeds only with a folder and a volume.
  return folder_->GetVolume()->OpenStream(hostPath.Text(), mode);
}

}  // namespace quillet

// A file entry of a volume's tree.
#pragma once

#include <cstdint>

#include "toolkit/runtime/HeapObject.h"
#include "toolkit/runtime/String.h"
#include "toolkit/runtime/Volume.h"

namespace quillet {

class Stream;
class VfsFolder;

// A named file of a folder. The base kind opens through its volume's
// OpenStream with its host path (host files); archives and unions override Open.
class VfsFile : public HeapObject {
 public:
  // A file named name (copied) of size bytes (-1: unknown), appended to
  // folder's files. Check IsAttached(): when the folder's list is full or
  // memory failed the file is not in it and the caller must delete it.
  VfsFile(VfsFolder* folder, const char* name, int32_t size = -1, bool readOnly = false);
  // Leaves the folder's list.
  virtual ~VfsFile();

  VfsFile(const VfsFile&) = delete;
  VfsFile& operator=(const VfsFile&) = delete;

  // The volume's MakeHostPath of the folder's path and the name. False when
  // the file has no folder, the path is too long or memory failed.
  virtual bool HostPath(String& out) const;
  virtual bool IsReadOnly() const;
  // A new stream on the file (owned by the caller) in mode (OpenMode, Volume.h); null
  // when it cannot be opened.
  virtual Stream* Open(int mode);

  // Null once the folder is being destroyed.
  VfsFolder* Folder() const { return folder_; }
  // The name, never null; owned by the file.
  const char* Name() const { return name_.Text() ? name_.Text() : ""; }
  // Size in bytes, -1 when unknown (host and merged entries).
  int32_t Size() const { return size_; }
  bool IsAttached() const { return attached_; }

 private:
  friend class VfsFolder;

  VfsFolder* folder_;
  String name_;
  int32_t size_;
  bool readOnly_;
  bool attached_ = false;
};

}  // namespace quillet

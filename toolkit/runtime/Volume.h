// A tree of folders and files addressed by '/'-separated paths.
#pragma once

#include <cstdint>

#include "toolkit/runtime/HeapObject.h"
#include "toolkit/runtime/String.h"

namespace quillet {

class Stream;
class VfsFolder;

// Open modes of VfsFile::Open and Volume::OpenStream.
enum OpenMode : int {
  OpenRead = 0,       // read an existing file
  OpenWrite = 1,      // create (or truncate) and write
  OpenReadWrite = 2,  // read and write, created when missing
};

// A source of resources: an archive, a host directory or a union of volumes.
// The volume owns its root folder and with it the whole tree.
class Volume : public HeapObject {
 public:
  Volume() = default;
  // Deletes the root folder and its tree.
  virtual ~Volume();

  Volume(const Volume&) = delete;
  Volume& operator=(const Volume&) = delete;

  // Host base path + folderPath with one trailing '/' removed, every '/'
  // replaced by the separator, then (when name is not null) the separator and
  // name. False (out without buffer) when the result would pass 65534 bytes
  // or memory failed.
  virtual bool MakeHostPath(String& out, const char* folderPath, const char* name) const;
  // A new stream (owned by the caller) on the host file at hostPath opened in
  // mode (OpenMode); null when the volume has no host files or the open
  // failed. Base: null.
  virtual Stream* OpenStream(const char* hostPath, int mode);

  // The root folder, owned by the volume; null only when memory failed.
  VfsFolder* Root() const { return root_; }
  const String& Name() const { return name_; }
  void SetName(const char* name) { name_ = name; }
  // Host directory the paths are relative to ('/' separators, no trailing
  // '/'); empty for archives and unions.
  const String& HostBase() const { return hostBase_; }
  // Separator of host paths made by MakeHostPath.
  char Separator() const { return separator_; }
  // Higher priorities win in a UnionVolume; archives read it from their header.
  int32_t Priority() const { return priority_; }
  void SetPriority(int32_t priority) { priority_ = priority; }

 protected:
  VfsFolder* root_ = nullptr;
  String name_;
  String hostBase_;
  char separator_ = '/';
  int32_t priority_ = 0;
};

}  // namespace quillet

// A folder of a volume's tree.
#pragma once

#include <cstdint>

#include "toolkit/runtime/HeapObject.h"
#include "toolkit/runtime/PtrArray.h"
#include "toolkit/runtime/String.h"

namespace quillet {

class VfsFile;
class Volume;

// A named folder holding sub-folders and files, both owned. Names are
// compared byte-wise and case-sensitively.
class VfsFolder : public HeapObject {
 public:
  // Trees deeper than this are not built by the readers (archives, host
  // directories), so that recursive walks stay within the stack.
  static constexpr int kMaxDepth = 64;

  // A folder of volume named name (copied; null for a root), appended to
  // parent's sub-folders when parent is not null. Check IsAttached(): when
  // the parent's list is full or memory failed the folder is not in it and
  // the caller must delete it.
  VfsFolder(Volume* volume, VfsFolder* parent, const char* name);
  // Deletes the sub-folders and files, then leaves the parent's list.
  virtual ~VfsFolder();

  VfsFolder(const VfsFolder&) = delete;
  VfsFolder& operator=(const VfsFolder&) = delete;

  Volume* GetVolume() const { return volume_; }
  // Null for a root (or once the parent is being destroyed).
  VfsFolder* Parent() const { return parent_; }
  // The name; "" for a root. Owned by the folder.
  const char* Name() const { return name_.Text() ? name_.Text() : ""; }
  // False when the constructor could not enter the parent's list.
  bool IsAttached() const { return attached_; }
  // Number of folders above this one (0 for a root).
  int Depth() const;

  uint16_t FolderCount() const { return folders_.Count(); }
  uint16_t FileCount() const { return files_.Count(); }
  // Sub-folder / file at index, owned by this folder; null past the end.
  VfsFolder* Folder(uint16_t index) const { return folders_.Item(index); }
  VfsFile* File(uint16_t index) const { return files_.Item(index); }
  // The owning lists themselves (read-only view).
  const PtrArray<VfsFolder>& Folders() const { return folders_; }
  const PtrArray<VfsFile>& Files() const { return files_; }
  // Deletes every sub-folder and file.
  void Clear();

  // "/" for a root, else "/" before each name from the top-level folder
  // down ("/a/b"). False (out without buffer) past 65534 bytes or on memory failure.
  bool Path(String& out) const;
  // The volume's MakeHostPath of Path() without a name. False as Path.
  bool HostPath(String& out) const;

  // The folder / file at a '/'-separated path below this folder (leading '/'
  // skipped). When not found and deep is set, each sub-folder is searched in
  // order with the whole path, deep. Null when not found; owned by the tree.
  VfsFolder* FindFolder(const char* path, bool deep = false) const;
  VfsFile* FindFile(const char* path, bool deep = false) const;
  // Makes list non-owning and appends (without clearing) the files whose name
  // matches pattern (Path::Match), in order, then, when deep, those of each
  // sub-folder in order. False when list filled up (65535) or memory failed.
  bool FindFiles(const char* pattern, PtrArray<VfsFile>& list, bool deep = false) const;
  // Sorts sub-folders and files by byte-wise name order; then, when deep,
  // the contents of each sub-folder.
  void Sort(bool deep);

 private:
  friend class VfsFile;

  VfsFolder* FolderNamed(const char* name, size_t length) const;
  VfsFile* FileNamed(const char* name, size_t length) const;
  // Adds / removes a file of this folder (VfsFile's constructor and destructor).
  bool Attach(VfsFile* file);
  void Detach(VfsFile* file);

  Volume* volume_;
  VfsFolder* parent_;
  String name_;
  PtrArray<VfsFolder> folders_;
  PtrArray<VfsFile> files_;
  bool attached_ = false;
};

}  // namespace quillet

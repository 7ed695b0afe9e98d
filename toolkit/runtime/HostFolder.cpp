/*
 * Mirrors a host directory as a tree of folder and file objects, read completely during
 * construction. The constructor records the directory's device and inode, then Enumerate creates a
 * HostFolder for each accepted subdirectory, whose constructor repeats the process one level down.
 * The chain of parents serves to detect loops.
 */
#include "toolkit/runtime/HostFolder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

#include "toolkit/runtime/VfsFile.h"
#include "toolkit/runtime/Volume.h"

namespace quillet {

namespace {

// Owns an open directory stream.
class Directory {
 public:
  explicit Directory(const char* path) : dir_(::opendir(path)) {}
  ~Directory() {
    if (dir_) ::closedir(dir_);
  }
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

}  // namespace

HostFolder::HostFolder(Volume* volume, HostFolder* parent, const char* name)
    : VfsFolder(volume, parent, name) {
  if (parent && !IsAttached()) return;
  String hostPath;
  if (!HostPath(hostPath)) return;
  // An empty base would make every path below it absolute.
  if (hostPath.IsEmpty()) return;
  const char* path = hostPath.Text();
  struct stat info;
  if (::stat(path, &info) != 0 || !S_ISDIR(info.st_mode)) return;
  // The identity must be set before Enumerate runs, because folders created below compare against
  // it.
  device_ = info.st_dev;
  inode_ = info.st_ino;
  identified_ = true;
  Enumerate(path);
}

// If /a/b/link leads back to /a, the walk up from b meets a's identity and the link is skipped. A
// link to a directory off this path is still entered.
bool HostFolder::IsOnPathFromRoot(dev_t device, ino_t inode) const {
  for (const VfsFolder* f = this; f; f = f->Parent()) {
    // Every folder of a host tree is a HostFolder.
    auto* folder = static_cast<const HostFolder*>(f);
    if (folder->identified_ && folder->device_ == device && folder->inode_ == inode) return true;
  }
  return false;
}

void HostFolder::Enumerate(const char* hostPath) {
  Directory directory(hostPath);
  if (!directory.get()) return;
  size_t pathLength = std::strlen(hostPath);
  bool needsSeparator = pathLength > 0 && hostPath[pathLength - 1] != '/';
  String entryPath;
  // At the depth limit subdirectories are left out, but files are still listed.
  bool canDescend = Depth() < kMaxDepth;
  while (struct dirent* entry = ::readdir(directory.get())) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    entryPath = hostPath;
    if (needsSeparator) entryPath += '/';
    // The length check catches a path that was not stored whole: "/skins" plus separator plus
    // "a.txt" must give 6 + 1 + 5 = 12.
    if (!entryPath.Append(name) ||
        entryPath.Length() != pathLength + needsSeparator + std::strlen(name))
      continue;
    struct stat info;
    // stat, not lstat: links to directories are followed, loops are caught below.
    bool isDirectory = ::stat(entryPath.Text(), &info) == 0 && S_ISDIR(info.st_mode);
    if (isDirectory) {
      if (!canDescend || IsOnPathFromRoot(info.st_dev, info.st_ino)) continue;
      auto* folder = new HostFolder(GetVolume(), this, name);
      if (folder && !folder->IsAttached()) {
        delete folder;
        return;
      }
    } else {
      // Entries whose stat failed, such as dangling links, also land here.
      auto* file = new VfsFile(this, name, -1, false);
      if (file && !file->IsAttached()) {
        // An entry that did not attach has no other owner; the rest of this directory is then
        // given up.
        delete file;
        return;
      }
    }
  }
}

}  // namespace quillet

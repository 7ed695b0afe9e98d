/*
 * Keeps a tree of folders and files, and builds paths and runs searches over it. Parents own their
 * children through lists, while children hold back pointers that let them leave those lists when
 * deleted on their own. Paths are built by climbing the back pointers; searches, sorting and
 * pattern matching go down through the lists.
 */
#include "toolkit/runtime/VfsFolder.h"

#include <cstring>

#include "toolkit/runtime/Path.h"
#include "toolkit/runtime/VfsFile.h"
#include "toolkit/runtime/Volume.h"

namespace quillet {

namespace {

int CompareFolders(const VfsFolder* a, const VfsFolder* b) {
  return std::strcmp(a->Name(), b->Name());
}

int CompareFiles(const VfsFile* a, const VfsFile* b) {
  return std::strcmp(a->Name(), b->Name());
}

}  // namespace

VfsFolder::VfsFolder(Volume* volume, VfsFolder* parent, const char* name)
    : volume_(volume), parent_(parent), name_(name), folders_(true), files_(true) {
  if (parent_) {
    attached_ = parent_->folders_.Add(this) != nullptr;
    // Without a parent, the destructor leaves the list alone, and the caller can delete this
    // folder.
    if (!attached_) parent_ = nullptr;
  }
}

VfsFolder::~VfsFolder() {
  Clear();
  // The parent pointer is already null when the parent's Clear is deleting this folder, so only a
  // folder deleted on its own detaches itself.
  if (parent_) parent_->folders_.Detach(this);
}

void VfsFolder::Clear() {
  // Children must not try to leave this folder's lists while they are being
  // emptied, so their back pointers are cut first.
  for (uint16_t i = 0; i < folders_.Count(); ++i) folders_.Item(i)->parent_ = nullptr;
  for (uint16_t i = 0; i < files_.Count(); ++i) files_.Item(i)->folder_ = nullptr;
  folders_.Clear();
  files_.Clear();
}

int VfsFolder::Depth() const {
  int depth = 0;
  for (const VfsFolder* f = parent_; f; f = f->parent_) ++depth;
  return depth;
}

bool VfsFolder::Path(String& out) const {
  size_t length = 0;
  // Each folder below the root adds a slash and its name; the root itself, having no parent, adds
  // nothing.
  for (const VfsFolder* f = this; f->parent_; f = f->parent_) length += 1 + std::strlen(f->Name());
  if (length == 0) {
    out = "/";
    return out.HasBuffer();
  }
  // The limit keeps length + 1, which includes the terminator, within uint16_t: 65534 + 1 = 65535.
  if (length > 65534 || !out.SetCapacity(static_cast<uint16_t>(length + 1))) {
    out.ReleaseBuffer();
    return false;
  }
  char* text = out.Data();
  text[length] = 0;
  size_t position = length;
  // Filled from the end, since the climb meets the deepest name first. For "/a/bc" the position
  // starts at 5, "bc" goes to 3 and its slash to 2, then "a" to 1 and its slash to 0.
  for (const VfsFolder* f = this; f->parent_; f = f->parent_) {
    size_t n = std::strlen(f->Name());
    position -= n;
    std::memcpy(text + position, f->Name(), n);
    text[--position] = '/';
  }
  return true;
}

bool VfsFolder::HostPath(String& out) const {
  String path;
  if (!volume_ || !Path(path)) {
    out.ReleaseBuffer();
    return false;
  }
  return volume_->MakeHostPath(out, path.Text(), nullptr);
}

VfsFolder* VfsFolder::FolderNamed(const char* name, size_t length) const {
  for (uint16_t i = 0; i < folders_.Count(); ++i)
    if (Path::Equals(folders_.Item(i)->Name(), name, length)) return folders_.Item(i);
  return nullptr;
}

VfsFile* VfsFolder::FileNamed(const char* name, size_t length) const {
  for (uint16_t i = 0; i < files_.Count(); ++i)
    if (Path::Equals(files_.Item(i)->Name(), name, length)) return files_.Item(i);
  return nullptr;
}

VfsFolder* VfsFolder::FindFolder(const char* path, bool deep) const {
  if (!path) return nullptr;
  while (*path == '/') ++path;
  VfsFolder* hit = nullptr;
  if (const char* slash = std::strchr(path, '/')) {
    // The rest of the path must lie directly below the first match, so this step is never deep. A
    // deep search for "a/b" still finds "x/a/b", because the loop below retries the whole path
    // inside x.
    if (VfsFolder* first = FolderNamed(path, slash - path))
      hit = first->FindFolder(slash + 1, false);
  } else {
    hit = FolderNamed(path, std::strlen(path));
  }
  for (uint16_t i = 0; !hit && deep && i < folders_.Count(); ++i)
    hit = folders_.Item(i)->FindFolder(path, true);
  return hit;
}

VfsFile* VfsFolder::FindFile(const char* path, bool deep) const {
  if (!path) return nullptr;
  while (*path == '/') ++path;
  VfsFile* hit = nullptr;
  if (const char* slash = std::strchr(path, '/')) {
    if (VfsFolder* first = FolderNamed(path, slash - path)) hit = first->FindFile(slash + 1, false);
  } else {
    hit = FileNamed(path, std::strlen(path));
  }
  // Reached with no hit only, so a file at the exact path here wins over one deeper down.
  for (uint16_t i = 0; !hit && deep && i < folders_.Count(); ++i)
    hit = folders_.Item(i)->FindFile(path, true);
  return hit;
}

bool VfsFolder::FindFiles(const char* pattern, PtrArray<VfsFile>& list, bool deep) const {
  // The tree keeps ownership of the files, so the list must not delete them. On a false return,
  // matches added so far stay in the list.
  list.SetOwns(false);
  for (uint16_t i = 0; i < files_.Count(); ++i)
    if (Path::Match(pattern, files_.Item(i)->Name()) && !list.Add(files_.Item(i))) return false;
  if (deep) {
    for (uint16_t i = 0; i < folders_.Count(); ++i)
      if (!folders_.Item(i)->FindFiles(pattern, list, true)) return false;
  }
  return true;
}

void VfsFolder::Sort(bool deep) {
  folders_.Sort(CompareFolders);
  files_.Sort(CompareFiles);
  if (deep)
    for (uint16_t i = 0; i < folders_.Count(); ++i) folders_.Item(i)->Sort(true);
}

bool VfsFolder::Attach(VfsFile* file) {
  return files_.Add(file) != nullptr;
}

void VfsFolder::Detach(VfsFile* file) {
  files_.Detach(file);
}

}  // namespace quillet

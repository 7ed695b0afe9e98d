#include "toolkit/runtime/UnionVolume.h"

#include <algorithm>
#include <cstring>

#include "toolkit/runtime/UnionFile.h"
#include "toolkit/runtime/VfsFolder.h"

namespace quillet {

namespace {

bool NameBefore(const char* a, const char* b) {
  return std::strcmp(a, b) < 0;
}

// A copy of list in name order; entries with equal names keep their order,
// so the first one in the member's list still wins.
template <typename T>
bool SortedCopy(const PtrArray<T>& list, PtrArray<T>& copy) {
  copy.SetOwns(false);
  if (!copy.AddAll(list)) return false;
  T** items = const_cast<T**>(copy.Items());
  std::stable_sort(items, items + copy.Count(),
                   [](const T* a, const T* b) { return NameBefore(a->Name(), b->Name()); });
  return true;
}

// The entry named name among the first count (name-sorted) items, or null.
template <typename T>
T* Search(T* const* items, uint16_t count, const char* name) {
  T* const* end = items + count;
  T* const* hit = std::lower_bound(items, end, name, [](const T* entry, const char* text) {
    return NameBefore(entry->Name(), text);
  });
  return hit != end && std::strcmp((*hit)->Name(), name) == 0 ? *hit : nullptr;
}

// Merges member into merged, whose lists are sorted by name on entry and on
// return. Sorted lists keep this n log n: hostile archives can hold tens of
// thousands of entries in one folder. Returns false when memory failed; the
// merge then stops where it was.
bool Merge(const VfsFolder& member, VfsFolder& merged, Volume* volume) {
  PtrArray<VfsFile> files;
  PtrArray<VfsFolder> folders;
  if (!SortedCopy(member.Files(), files) || !SortedCopy(member.Folders(), folders)) return false;

  uint16_t known = merged.FileCount();
  const char* previous = nullptr;
  for (uint16_t i = 0; i < files.Count(); ++i) {
    VfsFile* file = files.Item(i);
    // Equal names are adjacent: only the first of them can be new.
    bool repeated = previous && std::strcmp(previous, file->Name()) == 0;
    previous = file->Name();
    if (repeated || Search(merged.Files().Items(), known, file->Name())) continue;
    auto* entry = new UnionFile(&merged, file);
    if (!entry || !entry->IsAttached()) {
      delete entry;
      return false;
    }
  }
  merged.Sort(false);

  known = merged.FolderCount();
  VfsFolder* target = nullptr;
  for (uint16_t i = 0; i < folders.Count(); ++i) {
    VfsFolder* folder = folders.Item(i);
    if (!target || std::strcmp(target->Name(), folder->Name()) != 0) {
      target = Search(merged.Folders().Items(), known, folder->Name());
      if (!target) {
        target = new VfsFolder(volume, &merged, folder->Name());
        if (!target || !target->IsAttached()) {
          delete target;
          return false;
        }
      }
    }
    if (!Merge(*folder, *target, volume)) return false;
  }
  merged.Sort(false);
  return true;
}

}  // namespace

UnionVolume::UnionVolume() : volumes_(true) {
  root_ = new VfsFolder(this, nullptr, nullptr);
}

UnionVolume::~UnionVolume() {
  // The merged entries point at the members' files.
  delete root_;
  root_ = nullptr;
  volumes_.Clear();
}

bool UnionVolume::AddVolume(Volume* volume) {
  if (!volume) return false;
  if (!volumes_.Add(volume)) {
    delete volume;
    return false;
  }
  Changed();
  return true;
}

bool UnionVolume::RemoveVolume(Volume* volume) {
  if (!volumes_.Contains(volume)) return false;
  if (root_) root_->Clear();
  volumes_.Remove(volume);
  Changed();
  return true;
}

void UnionVolume::RemoveAll() {
  if (root_) root_->Clear();
  volumes_.Clear();
  Changed();
}

void UnionVolume::BeginUpdate() {
  if (updateCount_ < UINT8_MAX) ++updateCount_;
}

void UnionVolume::EndUpdate() {
  if (updateCount_ == 0) return;
  if (--updateCount_ == 0) Rebuild();
}

void UnionVolume::Changed() {
  if (updateCount_ == 0) Rebuild();
}

void UnionVolume::Rebuild() {
  if (!root_) return;
  root_->Clear();
  // Highest priority first; the stable sort keeps the order of addition among
  // equal priorities, so the result does not depend on the sort's whims.
  PtrArray<Volume> order(volumes_);
  if (order.Count() != volumes_.Count()) return;
  Volume** items = const_cast<Volume**>(order.Items());
  std::stable_sort(items, items + order.Count(),
                   [](const Volume* a, const Volume* b) { return a->Priority() > b->Priority(); });
  for (uint16_t i = 0; i < order.Count(); ++i) {
    VfsFolder* memberRoot = order.Item(i)->Root();
    if (memberRoot && !Merge(*memberRoot, *root_, this)) break;
  }
  root_->Sort(true);
}

}  // namespace quillet

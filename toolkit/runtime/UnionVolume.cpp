#include "toolkit/runtime/UnionVolume.h"

#include <algorithm>
#include <cstring>

#include "toolkit/runtime/UnionFile.h"
#include "toolkit/runtime/VfsFolder.h"

namespace quillet {

namespace {

// Returns false when memory failed; the merge then stops where it was.
bool Merge(const VfsFolder& member, VfsFolder& merged, Volume* volume) {
  for (uint16_t i = 0; i < member.FileCount(); ++i) {
    VfsFile* file = member.File(i);
    bool present = false;
    // Names are matched whole: FindFile would split a name holding '/'.
    for (uint16_t j = 0; j < merged.FileCount() && !present; ++j)
      present = std::strcmp(merged.File(j)->Name(), file->Name()) == 0;
    if (present) continue;
    auto* entry = new UnionFile(&merged, file);
    if (!entry || !entry->IsAttached()) {
      delete entry;
      return false;
    }
  }
  for (uint16_t i = 0; i < member.FolderCount(); ++i) {
    VfsFolder* folder = member.Folder(i);
    VfsFolder* target = nullptr;
    for (uint16_t j = 0; j < merged.FolderCount() && !target; ++j)
      if (std::strcmp(merged.Folder(j)->Name(), folder->Name()) == 0) target = merged.Folder(j);
    if (!target) {
      target = new VfsFolder(volume, &merged, folder->Name());
      if (!target || !target->IsAttached()) {
        delete target;
        return false;
      }
    }
    if (!Merge(*folder, *target, volume)) return false;
  }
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

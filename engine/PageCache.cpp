/*
 * Keeps page images in a list ordered by recent use and frees their contents in stages as they
 * sink. Lookup moves a hit to the front and Insert adds there and then trims, so an entry's
 * position alone decides what Trim takes from it.
 */
#include "engine/PageCache.h"

#include <utility>

namespace quillet {

PageImage* PageCache::Find(int32_t page, int32_t resolution) const {
  for (const auto& entry : entries_) {
    if (entry->page == page && entry->displayResolution == resolution) return entry.get();
  }
  return nullptr;
}

bool PageCache::MoveToHead(const PageImage* image) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->get() != image) continue;
    if (it == entries_.begin()) return false;
    // splice relinks the existing node, so nothing is allocated and pointers to the image stay
    // valid.
    entries_.splice(entries_.begin(), entries_, it);
    return true;
  }
  return false;
}

PageImage* PageCache::Lookup(int32_t page, int32_t resolution) {
  PageImage* hit = Find(page, resolution);
  if (hit != nullptr) {
    MoveToHead(hit);
    current_ = hit;
  }
  return hit;
}

PageImage* PageCache::Insert(std::unique_ptr<PageImage> image) {
  if (!image) return nullptr;
  PageImage* raw = image.get();
  try {
    entries_.push_front(std::move(image));
  } catch (...) {
    // The list node could not be allocated; the image is deleted with `image` and the
    // caller sees a miss.
    return nullptr;
  }
  current_ = raw;
  Trim();
  return raw;
}

void PageCache::Trim() {
  if (limit_ <= 0) return;
  // Widened to 64 bits so that 3 * l cannot overflow for a large limit.
  const int64_t l = limit_;
  int64_t position = 0;
  for (auto it = entries_.begin(); it != entries_.end(); ++position) {
    if (position >= 3 * l) {
      // Cleared before the erase so that Current() never returns a deleted image.
      if (it->get() == current_) current_ = nullptr;
      it = entries_.erase(it);
      continue;
    }
    if (position > l) (*it)->StripBuffers();
    if (position > 2 * l) (*it)->StripText();
    ++it;
  }
}

void PageCache::Clear() {
  entries_.clear();
  current_ = nullptr;
}

PageImage* PageCache::At(int32_t index) const {
  if (index < 0) return nullptr;
  for (const auto& entry : entries_) {
    if (index-- == 0) return entry.get();
  }
  return nullptr;
}

}  // namespace quillet

#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>

#include "engine/PageImage.h"

namespace quillet {

// The rendered pages of one document, newest first, with a three-tier trim: with limit L,
// positions 0..L keep everything, L+1..2L lose their pixel buffers, 2L+1..3L-1 lose their
// text as well, and entries from position 3L on are deleted. A limit <= 0 never trims.
class PageCache {
 public:
  static constexpr int32_t kDefaultLimit = 10;

  // The entry for (page, display resolution) or null; a hit becomes the head. Owned by the
  // cache: valid until the entry is deleted by a trim or Clear.
  PageImage* Lookup(int32_t page, int32_t resolution);
  // Like Lookup, but leaves the order alone (the idle prefetch asks this).
  PageImage* Find(int32_t page, int32_t resolution) const;
  // Takes ownership of `image`, makes it the head and trims. Returns the image (null when
  // given null).
  PageImage* Insert(std::unique_ptr<PageImage> image);
  // Applies the trim rule above.
  void Trim();
  // Deletes every entry.
  void Clear();
  // Sets L; it takes effect at the next trim.
  void SetLimit(int32_t limit) { limit_ = limit; }
  int32_t Limit() const { return limit_; }
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  // The entry last returned by Lookup or Insert; null when none (or it was deleted).
  PageImage* Current() const { return current_; }
  // The entry at position `index` from the head (0 = newest); null when out of range.
  PageImage* At(int32_t index) const;
  // Moves `image` (an entry of this cache) to the head; returns true when it moved.
  bool MoveToHead(const PageImage* image);

 private:
  std::list<std::unique_ptr<PageImage>> entries_;
  int32_t limit_ = kDefaultLimit;
  PageImage* current_ = nullptr;
};

}  // namespace quillet

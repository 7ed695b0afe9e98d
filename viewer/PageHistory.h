// The short list of visited pages that "PageBack" walks back through.
#pragma once

#include <cstdint>

namespace quillet {

// Up to 14 page numbers (0-based) with a position. Going back and then to a new page
// overwrites the entry after the position; the entries beyond it stay counted.
class PageHistory {
 public:
  static constexpr int32_t kSlots = 15;

  // Records page after the position; the oldest entry goes when 15 would be held.
  void Add(int32_t page);
  // Steps the position back and gives its page; false (nothing changes) at the first entry
  // or when empty.
  bool Back(int32_t& page);
  void Clear();

  int32_t Count() const { return count_; }
  int32_t Index() const { return index_; }  // -1 when empty
  int32_t At(int32_t i) const { return slots_[i]; }

 private:
  int32_t slots_[kSlots] = {};
  int32_t count_ = 0;
  int32_t index_ = -1;
};

}  // namespace quillet

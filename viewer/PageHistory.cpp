/*
 * Keeps visited pages in a fixed array with a cursor; adding writes after the cursor, and a filled
 * array shifts down, dropping its oldest entry.
 */
#include "viewer/PageHistory.h"

namespace quillet {

void PageHistory::Add(int32_t page) {
  ++index_;
  if (index_ >= count_) ++count_;
  slots_[index_] = page;
  if (count_ == kSlots) {
    for (int32_t i = 1; i < kSlots; ++i) slots_[i - 1] = slots_[i];
    --index_;
    --count_;
  }
}

bool PageHistory::Back(int32_t& page) {
  if (index_ <= 0) return false;
  --index_;
  page = slots_[index_];
  return true;
}

void PageHistory::Clear() {
  count_ = 0;
  index_ = -1;
}

}  // namespace quillet

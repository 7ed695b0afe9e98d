// Growable array of element pointers with optional ownership.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "toolkit/runtime/Heap.h"
#include "toolkit/runtime/HeapObject.h"

namespace quillet {

// Up to 65535 non-null pointers in a heap buffer that grows by 10 slots.
// An owning array deletes its elements when it clears, removes or is
// destroyed: class elements with delete (their own destructor), plain
// elements (void, char, ...) with HeapRelease. Failed allocations refuse the
// operation and leave the array as it was.
template <typename T>
class PtrArray : public HeapObject {
 public:
  static constexpr uint16_t kGrowth = 10;
  static constexpr uint16_t kMaxCount = 0xFFFF;

  // Empty array; owns: delete elements; capacity: initial slots (0: no buffer).
  explicit PtrArray(bool owns = false, uint16_t capacity = 0) : owns_(owns) {
    SetCapacity(capacity);
  }
  // A non-owning array of the same pointers, capacity = count.
  PtrArray(const PtrArray& other) : owns_(false) {
    if (SetCapacity(other.count_)) {
      if (other.count_) std::memcpy(items_, other.items_, other.count_ * sizeof(T*));
      count_ = other.count_;
    }
  }
  // Takes other's buffer and ownership flag; other is left empty.
  PtrArray(PtrArray&& other) noexcept
      : owns_(other.owns_), capacity_(other.capacity_), count_(other.count_), items_(other.items_) {
    other.capacity_ = other.count_ = 0;
    other.items_ = nullptr;
  }
  PtrArray& operator=(const PtrArray&) = delete;
  PtrArray& operator=(PtrArray&& other) noexcept {
    if (this != &other) {
      Clear();
      HeapRelease(items_);
      owns_ = other.owns_;
      capacity_ = other.capacity_;
      count_ = other.count_;
      items_ = other.items_;
      other.capacity_ = other.count_ = 0;
      other.items_ = nullptr;
    }
    return *this;
  }
  // Deletes the elements when owning; releases the buffer.
  virtual ~PtrArray() {
    Clear();
    HeapRelease(items_);
  }

  bool Owns() const { return owns_; }
  void SetOwns(bool owns) { owns_ = owns; }
  uint16_t Count() const { return count_; }
  uint16_t Capacity() const { return capacity_; }
  bool IsEmpty() const { return count_ == 0; }
  // Element pointers [0, Count()); null when the capacity is 0. Owned by the array.
  T* const* Items() const { return items_; }

  // Appends element (growing by exactly 10 slots when full) and returns it;
  // null when element is null, the array is at 65535 or memory failed.
  T* Add(T* element) { return InsertAt(count_, element); }
  // Inserts element before index (index past the end appends); as Add.
  T* InsertAt(uint16_t index, T* element) {
    if (!element || !GrowForOne()) return nullptr;
    if (index > count_) index = count_;
    std::memmove(items_ + index + 1, items_ + index, (count_ - index) * sizeof(T*));
    items_[index] = element;
    ++count_;
    return element;
  }
  // Element at index, null when index >= Count().
  T* Item(uint16_t index) const { return index < count_ ? items_[index] : nullptr; }
  T* operator[](uint16_t index) const { return Item(index); }
  // First index holding element, -1 when absent.
  int32_t IndexOf(const T* element) const {
    for (uint16_t i = 0; i < count_; ++i)
      if (items_[i] == element) return i;
    return -1;
  }
  bool Contains(const T* element) const { return IndexOf(element) >= 0; }
  // Takes the element at index out (never deletes) and returns it; null when
  // index >= Count().
  T* RemoveAt(uint16_t index) {
    if (index >= count_) return nullptr;
    T* element = items_[index];
    std::memmove(items_ + index, items_ + index + 1, (count_ - index - 1) * sizeof(T*));
    --count_;
    return element;
  }
  // Takes element out: an owning array deletes it and returns null, a
  // non-owning array returns it. Null when absent.
  T* Remove(T* element) {
    T* removed = Detach(element);
    if (removed && owns_) {
      Delete(removed);
      return nullptr;
    }
    return removed;
  }
  // Takes element out without deleting it, whatever the ownership; null when absent.
  T* Detach(T* element) {
    int32_t index = IndexOf(element);
    return index < 0 ? nullptr : RemoveAt(static_cast<uint16_t>(index));
  }
  // Deletes the elements when owning; count 0, capacity kept.
  void Clear() {
    // Elements are taken out before deleting so that a destructor that looks
    // at (or detaches itself from) this array sees a consistent state.
    while (count_ > 0) {
      T* element = items_[--count_];
      if (owns_) Delete(element);
    }
  }
  // Resizes the buffer to exactly n slots (0 releases it); a count above n
  // drops the cut-off pointers without deleting them. False when memory failed.
  bool SetCapacity(uint16_t n) {
    if (n == capacity_) return true;
    if (n == 0) {
      HeapRelease(items_);
      items_ = nullptr;
    } else {
      void* grown = HeapReallocate(items_, n * sizeof(T*));
      if (!grown) return false;
      items_ = static_cast<T**>(grown);
    }
    capacity_ = n;
    if (count_ > n) count_ = n;
    return true;
  }
  // SetCapacity(Count()).
  bool Compact() { return SetCapacity(count_); }
  // Appends other's pointers, growing to exactly the sum when needed. Refused
  // (false, nothing added) past 65535 elements or when memory failed.
  bool AddAll(const PtrArray& other) {
    uint32_t total = uint32_t{count_} + other.count_;
    if (total > kMaxCount) return false;
    if (total > capacity_ && !SetCapacity(static_cast<uint16_t>(total))) return false;
    if (other.count_) std::memmove(items_ + count_, other.items_, other.count_ * sizeof(T*));
    count_ = static_cast<uint16_t>(total);
    return true;
  }
  // Sorts by compare (negative: a before b); not stable.
  void Sort(int (*compare)(const T* a, const T* b)) {
    if (count_ > 1)
      std::sort(items_, items_ + count_, [compare](T* a, T* b) { return compare(a, b) < 0; });
  }

 protected:
  static void Delete(T* element) {
    if constexpr (std::is_class_v<T>)
      delete element;
    else
      HeapRelease(const_cast<std::remove_cv_t<T>*>(element));
  }

 private:
  bool GrowForOne() {
    if (count_ < capacity_) return true;
    if (capacity_ == kMaxCount) return false;
    uint32_t grown = uint32_t{capacity_} + kGrowth;
    return SetCapacity(static_cast<uint16_t>(std::min<uint32_t>(grown, kMaxCount)));
  }

  bool owns_;
  uint16_t capacity_ = 0;
  uint16_t count_ = 0;
  T** items_ = nullptr;
};

}  // namespace quillet

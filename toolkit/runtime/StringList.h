// An owning list of Strings.
#pragma once

#include <cstdint>

#include "toolkit/runtime/PtrArray.h"
#include "toolkit/runtime/String.h"

namespace quillet {

// A PtrArray that owns its Strings.
class StringList : public PtrArray<String> {
 public:
  // Empty list with capacity slots.
  explicit StringList(uint16_t capacity = 0) : PtrArray<String>(true, capacity) {}
  // Deep copy: every String copied. Missing elements when memory failed.
  StringList(const StringList& other);
  StringList(StringList&& other) noexcept = default;
  // Clears, then deep-copies other.
  StringList& operator=(const StringList& other);
  StringList& operator=(StringList&& other) noexcept = default;

  using PtrArray<String>::Add;
  // Appends a new String copied from text (length bytes, -1: up to its NUL);
  // returns it (owned by the list) or null when memory failed.
  String* Add(const char* text, int32_t length = -1);
  // True when some element equals text (String::Equals).
  bool Contains(const char* text) const;
  // Index of the first element equal to text, -1 when none.
  int32_t IndexOfText(const char* text) const;
  // Sorts by byte-wise comparison of the texts (Strings without buffer first).
  void Sort();
};

}  // namespace quillet

/*
 * Copies, fills, searches and sorts a list that owns its strings. Copying and appending both make
 * a new heap String per element, so two lists never share one, and lookups scan from the front.
 */
#include "toolkit/runtime/StringList.h"

#include <cstring>

namespace quillet {

StringList::StringList(const StringList& other) : PtrArray<String>(true, other.Count()) {
  for (uint16_t i = 0; i < other.Count(); ++i) {
    String* copy = new String(*other.Item(i));
    if (copy) Add(copy);
  }
}

StringList& StringList::operator=(const StringList& other) {
  // Clear below would delete the very elements a self-assignment is about to copy.
  if (this == &other) return *this;
  Clear();
  if (Capacity() < other.Count()) SetCapacity(other.Count());
  for (uint16_t i = 0; i < other.Count(); ++i) {
    String* copy = new String(*other.Item(i));
    if (copy && !Add(copy)) delete copy;
  }
  return *this;
}

String* StringList::Add(const char* text, int32_t length) {
  String* copy = new String(text, length);
  if (!copy) return nullptr;
  // A text that could not get its buffer would come back as "no text".
  if (text && !copy->HasBuffer()) {
    delete copy;
    return nullptr;
  }
  if (!Add(copy)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

int32_t StringList::IndexOfText(const char* text) const {
  for (uint16_t i = 0; i < Count(); ++i)
    if (Item(i)->Equals(text)) return i;
  return -1;
}

bool StringList::Contains(const char* text) const {
  return IndexOfText(text) >= 0;
}

void StringList::Sort() {
  PtrArray<String>::Sort([](const String* a, const String* b) {
    // Null texts never reach strcmp. The difference orders them: null against "a" gives 0 - 1 =
    // -1, so null sorts first, and two nulls give 0.
    if (!a->Text() || !b->Text()) return (a->Text() != nullptr) - (b->Text() != nullptr);
    return std::strcmp(a->Text(), b->Text());
  });
}

}  // namespace quillet

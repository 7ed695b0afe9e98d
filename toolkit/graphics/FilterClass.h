// A filter kind that descriptions can name: its class word and its factory.
#pragma once

#include "toolkit/runtime/HeapObject.h"

namespace quillet {

class DescriptionNode;
class Filter;
class GraphicsRegistry;

// Factory of a filter from a description entry; the registry answers
// FilterNamed for kinds that refer to predefined filters. Null on failure.
using FilterFactory = Filter* (*)(const DescriptionNode& entry, const GraphicsRegistry& registry);

class FilterClass : public HeapObject {
 public:
  // word: the entry type (static text, not copied).
  FilterClass(const char* word, FilterFactory create) : word_(word), create_(create) {}

  const char* Word() const { return word_; }
  // A new filter (owned by the caller) named after the entry, or null.
  Filter* Create(const DescriptionNode& entry, const GraphicsRegistry& registry) const;

 private:
  const char* word_;
  FilterFactory create_;
};

}  // namespace quillet

/*
 * Implements the tree of parsed entries: lookup by name and type, conversion of value texts on
 * demand, and deep copying and rebasing. A node holds only pointers to its texts, so a copy shares
 * them and RebaseTexts can redirect a whole tree without touching a character. Child searches
 * filter through Matches, while property lookups compare the name alone. Nodes are attached
 * through Append, which takes ownership even when it fails, and both the parser and
 * CopyWithSubstitution build their trees that way.
 */
#include "toolkit/runtime/DescriptionNode.h"

#include <cstdlib>
#include <cstring>

namespace quillet {

namespace {

// Two nulls are equal and a null differs from every text, so strcmp is reached only with two real
// strings.
bool TextEquals(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

bool Matches(const DescriptionNode& node, const char* name, const char* type) {
  if (name && !TextEquals(node.Name(), name)) return false;
  // A node whose type was lost to a syntax error never matches a type.
  if (type && (!node.Type() || std::strcmp(node.Type(), type) != 0)) return false;
  return true;
}

// Compares contents, not pointers. A replacement is not looked up again: with the pairs a to b and
// b to c, the text a becomes b.
const char* Substitute(const char* text, const SubstitutionPair* pairs, size_t count) {
  if (!text) return text;
  for (size_t i = 0; i < count; ++i)
    if (pairs[i].from && std::strcmp(pairs[i].from, text) == 0) return pairs[i].to;
  return text;
}

const char* Rebase(const char* text, const char* from, size_t size, const char* to) {
  // Comparing through integers keeps pointers outside the block well-defined.
  auto p = reinterpret_cast<uintptr_t>(text);
  auto start = reinterpret_cast<uintptr_t>(from);
  // The end is inclusive because an empty word at the very end of the text points at the closing
  // NUL: with start 1000 and size 20, address 1020 still moves to offset 20.
  if (!text || p < start || p > start + size) return text;
  return to + (p - start);
}

// The member pointer lets one loop fill either list. A copy that add refuses has already been
// deleted by Append, so it must not be deleted here; the copies added before it belong to target.
bool CopyList(const PtrArray<DescriptionNode>* source, const SubstitutionPair* pairs, size_t count,
              bool (DescriptionNode::*add)(DescriptionNode*), DescriptionNode& target) {
  if (!source) return true;
  for (uint16_t i = 0; i < source->Count(); ++i) {
    DescriptionNode* copy = source->Item(i)->CopyWithSubstitution(pairs, count);
    if (!copy || !(target.*add)(copy)) return false;
  }
  return true;
}

}  // namespace

DescriptionNode::~DescriptionNode() {
  HeapRelease(values_);
  // Append and EnsureChildren create the lists as owning, so deleting them takes the whole subtree
  // along. The texts are borrowed and stay.
  delete properties_;
  delete children_;
}

DescriptionNode* DescriptionNode::Empty() {
  // Has no lists and no values, so it owns nothing and needs no heap.
  static DescriptionNode empty;
  return &empty;
}

bool DescriptionNode::NameIs(const char* text) const {
  return TextEquals(name_, text);
}

bool DescriptionNode::TypeIs(const char* text) const {
  return TextEquals(type_, text);
}

DescriptionNode* DescriptionNode::FindChild(const char* name, const char* type, bool deep) const {
  if (!children_) return nullptr;
  // This level is finished before any descent, so a direct child wins over a nested match even
  // when the nested one comes earlier in the text.
  for (uint16_t i = 0; i < children_->Count(); ++i)
    if (Matches(*children_->Item(i), name, type)) return children_->Item(i);
  if (deep) {
    for (uint16_t i = 0; i < children_->Count(); ++i)
      if (DescriptionNode* hit = children_->Item(i)->FindChild(name, type, true)) return hit;
  }
  return nullptr;
}

DescriptionNode* DescriptionNode::ChildOrEmpty(const char* name, const char* type,
                                               bool deep) const {
  DescriptionNode* hit = FindChild(name, type, deep);
  // Lookups can be chained without null tests: on the empty node a further lookup finds nothing
  // and the value accessors give their fallbacks.
  return hit ? hit : Empty();
}

bool DescriptionNode::ChildrenOfType(const char* type, bool deep,
                                     PtrArray<DescriptionNode>& out) const {
  // The nodes stay owned by this tree, so destroying out must not delete them.
  out.SetOwns(false);
  if (!children_) return true;
  for (uint16_t i = 0; i < children_->Count(); ++i) {
    DescriptionNode* child = children_->Item(i);
    if (Matches(*child, nullptr, type) && !out.Add(child)) return false;
  }
  if (deep) {
    for (uint16_t i = 0; i < children_->Count(); ++i)
      if (!children_->Item(i)->ChildrenOfType(type, true, out)) return false;
  }
  return true;
}

DescriptionNode* DescriptionNode::FindProperty(const char* name) const {
  if (!properties_) return nullptr;
  for (uint16_t i = 0; i < properties_->Count(); ++i)
    if (properties_->Item(i)->NameIs(name)) return properties_->Item(i);
  return nullptr;
}

DescriptionNode* DescriptionNode::PropertyOrEmpty(const char* name) const {
  DescriptionNode* hit = FindProperty(name);
  return hit ? hit : Empty();
}

bool DescriptionNode::PropertyBool(const char* name, bool fallback) const {
  const DescriptionNode* property = FindProperty(name);
  // The true applies only to a property without values. One holding any text other than "true",
  // such as "yes", reads as false, and fallback is used only when the property is absent.
  return property ? property->BoolValue(0, true) : fallback;
}

bool DescriptionNode::ChildBool(const char* name, bool fallback) const {
  const DescriptionNode* child = FindChild(name, nullptr, false);
  return child ? child->BoolValue(0, true) : fallback;
}

const char* DescriptionNode::Value(uint8_t index, const char* fallback) const {
  return index < valueCount_ ? values_[index] : fallback;
}

int32_t DescriptionNode::IntValue(uint8_t index, int32_t fallback) const {
  if (index >= valueCount_) return fallback;
  // strtoll instead of atoi: atoi's overflow is undefined; the result wraps
  // to 32 bits like the handheld's run time did.
  long long value = std::strtoll(values_[index], nullptr, 10);
  // Keeps the low 32 bits: "4294967297" gives 1. Beyond 64 bits strtoll clamps first, so a huge
  // positive number gives -1.
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

int16_t DescriptionNode::ShortValue(uint8_t index, int16_t fallback) const {
  if (index >= valueCount_) return fallback;
  // Keeps the low 16 bits: "70000" gives 4464.
  return static_cast<int16_t>(IntValue(index));
}

uint32_t DescriptionNode::HexValue(uint8_t index, uint32_t fallback) const {
  if (index >= valueCount_) return fallback;
  const char* text = values_[index];
  // An empty text fails on its NUL at index 0, so index 1 is not read. An upper-case "0X" gives
  // the fallback.
  if (text[0] != '0' || text[1] != 'x') return fallback;
  uint32_t result = 0;
  for (const char* p = text + 2; *p; ++p) {
    char c = *p;
    uint32_t digit = 0;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    // "0x1F" goes 1, then 1 * 16 + 15 = 31. A foreign character still shifts, so "0x1G" gives 16,
    // and a ninth digit pushes the first one out.
    result = result * 16 + digit;
  }
  return result;
}

bool DescriptionNode::BoolValue(uint8_t index, bool fallback) const {
  if (index >= valueCount_) return fallback;
  return std::strcmp(values_[index], "true") == 0;
}

int32_t DescriptionNode::AlignValue(uint8_t index, int32_t fallback) const {
  static const char* const kWords[] = {"alNone",   "alClient", "alCenter", "alTop",
                                       "alBottom", "alLeft",   "alRight"};
  if (index >= valueCount_) return fallback;
  // The index is the result, so kWords must keep the order of the Align enum.
  for (int32_t i = 0; i < 7; ++i)
    if (std::strcmp(values_[index], kWords[i]) == 0) return i;
  return fallback;
}

int32_t DescriptionNode::TextAlignValue(uint8_t index, int32_t fallback) const {
  static const char* const kWords[] = {"taLeft", "taRight", "taCenter"};
  if (index >= valueCount_) return fallback;
  // Here too the word order must follow the enum, TextAlign, where taRight comes before taCenter.
  for (int32_t i = 0; i < 3; ++i)
    if (std::strcmp(values_[index], kWords[i]) == 0) return i;
  return fallback;
}

DescriptionNode* DescriptionNode::CopyWithSubstitution(const SubstitutionPair* pairs,
                                                       size_t count) const {
  auto* copy = new DescriptionNode;
  if (!copy) return nullptr;
  copy->name_ = Substitute(name_, pairs, count);
  // A type that was the name's own pointer stays so, to keep HasOwnType.
  copy->type_ = type_ == name_ ? copy->name_ : Substitute(type_, pairs, count);
  copy->line_ = line_;
  const char* values[kMaxValues];
  for (uint8_t i = 0; i < valueCount_; ++i) values[i] = Substitute(values_[i], pairs, count);
  bool complete = copy->SetValues(values, valueCount_);
  // An empty children list is copied as well, so the copy still shows that its source had a block.
  if (complete && children_) complete = copy->EnsureChildren();
  if (complete)
    complete = CopyList(properties_, pairs, count, &DescriptionNode::AddProperty, *copy) &&
               CopyList(children_, pairs, count, &DescriptionNode::AddChild, *copy);
  if (!complete) {
    // Also frees the values, properties and children attached so far.
    delete copy;
    return nullptr;
  }
  copy->Compact();
  return copy;
}

bool DescriptionNode::SetValues(const char* const* values, uint8_t count) {
  if (count > kMaxValues) count = kMaxValues;
  // The old array goes before the new one is filled, so values must not point into this node's own
  // array. The count stays 0 until the new array exists, which keeps the accessors within bounds.
  HeapRelease(values_);
  values_ = nullptr;
  valueCount_ = 0;
  if (count == 0) return true;
  values_ = static_cast<const char**>(HeapAllocate(count * sizeof(const char*)));
  if (!values_) return false;
  std::memcpy(values_, values, count * sizeof(const char*));
  valueCount_ = count;
  return true;
}

// The list is passed by reference so that a newly created one lands in the caller's member.
// Callers must not use node after a false return.
bool DescriptionNode::Append(PtrArray<DescriptionNode>*& list, DescriptionNode* node) {
  if (!node) return false;
  if (!list) list = new PtrArray<DescriptionNode>(true);
  if (!list || !list->Add(node)) {
    delete node;
    return false;
  }
  return true;
}

bool DescriptionNode::AddChild(DescriptionNode* node) {
  return Append(children_, node);
}

bool DescriptionNode::AddProperty(DescriptionNode* node) {
  return Append(properties_, node);
}

bool DescriptionNode::EnsureChildren() {
  if (!children_) children_ = new PtrArray<DescriptionNode>(true);
  return children_ != nullptr;
}

void DescriptionNode::Compact() {
  if (children_) children_->Compact();
  if (properties_) properties_->Compact();
}

// Name and type move by the same rule, so a type sharing the name's pointer still shares it and
// HasOwnType keeps its answer. DescriptionFile::Load calls this before releasing the parse buffer,
// while the old addresses are still meaningful.
void DescriptionNode::RebaseTexts(const char* from, size_t size, const char* to) {
  name_ = Rebase(name_, from, size, to);
  type_ = Rebase(type_, from, size, to);
  for (uint8_t i = 0; i < valueCount_; ++i) values_[i] = Rebase(values_[i], from, size, to);
  for (uint16_t i = 0; i < PropertyCount(); ++i) Property(i)->RebaseTexts(from, size, to);
  for (uint16_t i = 0; i < ChildCount(); ++i) Child(i)->RebaseTexts(from, size, to);
}

}  // namespace quillet

// One parsed entry of a text description, with typed value accessors.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/runtime/HeapObject.h"
#include "toolkit/runtime/PtrArray.h"

namespace quillet {

// One (from, to) replacement of DescriptionNode::CopyWithSubstitution. Both
// texts are borrowed; a null from matches nothing.
struct SubstitutionPair {
  const char* from;
  const char* to;
};

// Alignment words of AlignValue and TextAlignValue.
enum Align : int32_t {
  alNone = 0,
  alClient = 1,
  alCenter = 2,
  alTop = 3,
  alBottom = 4,
  alLeft = 5,
  alRight = 6,
};
enum TextAlign : int32_t {
  taLeft = 0,
  taRight = 1,
  taCenter = 2,
};

// An entry `name : type (values...) { .properties children }`. Name, type and
// value texts are borrowed: they point into the text block of the
// DescriptionFile that was parsed (or into whatever the builder passed) and
// must outlive the node. The node owns its value array, its property nodes
// and its child nodes. All matching is byte-wise and case-sensitive.
class DescriptionNode : public HeapObject {
 public:
  static constexpr uint8_t kMaxValues = 10;

  // A node without name, type, values or lists (the shape of a file root and
  // of the shared empty node).
  DescriptionNode() = default;
  // Deletes the value array, the properties and the children.
  ~DescriptionNode();

  DescriptionNode(const DescriptionNode&) = delete;
  DescriptionNode& operator=(const DescriptionNode&) = delete;

  // The process-wide empty node returned by the *OrEmpty lookups; never null,
  // never deleted, must not be modified.
  static DescriptionNode* Empty();

  // --- Structure -------------------------------------------------------------

  // First word of the entry (without a property's '.'); null for a file root.
  const char* Name() const { return name_; }
  // Word after ':'; the same pointer as Name() when none was written; null
  // when the entry was malformed.
  const char* Type() const { return type_; }
  // True when a ':' type was written (the type is not the name's pointer).
  bool HasOwnType() const { return type_ != name_; }
  // Byte-wise equality of the name / type with text; a null name or type
  // equals only a null text.
  bool NameIs(const char* text) const;
  bool TypeIs(const char* text) const;

  // 1-based line of the text where the entry's name begins; 0 when unknown
  // (nodes built in code). Copies keep the line of their source.
  uint32_t Line() const { return line_; }
  void SetLine(uint32_t line) { line_ = line; }

  // Number of values, 0..10.
  uint8_t ValueCount() const { return valueCount_; }
  // Number of children / properties; 0 when the list is absent.
  uint16_t ChildCount() const { return children_ ? children_->Count() : 0; }
  uint16_t PropertyCount() const { return properties_ ? properties_->Count() : 0; }
  // Child / property at index, owned by this node; null when index is out of range.
  DescriptionNode* Child(uint16_t index) const {
    return children_ ? children_->Item(index) : nullptr;
  }
  DescriptionNode* Property(uint16_t index) const {
    return properties_ ? properties_->Item(index) : nullptr;
  }
  // The lists themselves, owned by this node; null when absent (a node that
  // had a block always has a children list, possibly empty).
  const PtrArray<DescriptionNode>* Children() const { return children_; }
  const PtrArray<DescriptionNode>* Properties() const { return properties_; }

  // First child with that name (null: any) and type (null: any; nodes without
  // type never match a type): direct children first, then, when deep, each
  // child's subtree in order. Null when none; owned by this node's tree.
  DescriptionNode* FindChild(const char* name, const char* type = nullptr, bool deep = false) const;
  // FindChild, or Empty() instead of null.
  DescriptionNode* ChildOrEmpty(const char* name, const char* type = nullptr,
                                bool deep = false) const;
  // Appends to out (made non-owning) the children whose type matches (null:
  // all): direct children in order, then, when deep, each child's matches.
  // Stops and returns false when out is full (65535) or memory failed.
  bool ChildrenOfType(const char* type, bool deep, PtrArray<DescriptionNode>& out) const;
  // First property with that name, null when none.
  DescriptionNode* FindProperty(const char* name) const;
  // FindProperty, or Empty() instead of null.
  DescriptionNode* PropertyOrEmpty(const char* name) const;
  // The property's BoolValue(0, true) when present (a property without value
  // reads as true), else fallback.
  bool PropertyBool(const char* name, bool fallback) const;
  // The same for a direct child.
  bool ChildBool(const char* name, bool fallback) const;

  // --- Values (index >= ValueCount() gives the fallback) ----------------------

  // The raw text, borrowed.
  const char* Value(uint8_t index, const char* fallback = nullptr) const;
  // Decimal text to integer as the C run time reads it (leading blanks,
  // optional sign, digits; no digits gives 0). Values beyond 32 bits wrap.
  int32_t IntValue(uint8_t index, int32_t fallback = 0) const;
  // IntValue cut to 16 bits.
  int16_t ShortValue(uint8_t index, int16_t fallback = 0) const;
  // Texts beginning "0x": every following character shifts in a hex digit
  // (0-9, a-f, A-F; others count 0), modulo 2^32. Other texts: fallback.
  uint32_t HexValue(uint8_t index, uint32_t fallback = 0) const;
  // True exactly for the text "true".
  bool BoolValue(uint8_t index, bool fallback = false) const;
  // "alNone".."alRight" as Align; other texts: fallback.
  int32_t AlignValue(uint8_t index, int32_t fallback = alNone) const;
  // "taLeft", "taRight", "taCenter" as TextAlign; other texts: fallback.
  int32_t TextAlignValue(uint8_t index, int32_t fallback = taLeft) const;

  // Deep copy (values, properties, children) pointing at the same texts,
  // except that every name, type or value equal to some pair's from text is
  // replaced by that pair's to text (first matching pair wins). The caller
  // owns the copy; null when memory failed.
  DescriptionNode* CopyWithSubstitution(const SubstitutionPair* pairs, size_t count) const;

  // --- Building (the parser, copies, tests) ------------------------------------

  void SetName(const char* name) { name_ = name; }
  void SetType(const char* type) { type_ = type; }
  // Copies up to 10 value pointers (the texts stay borrowed). False when
  // memory failed (the node then has no values).
  bool SetValues(const char* const* values, uint8_t count);
  // Takes ownership of node and appends it to the children / properties
  // (creating the list). When the list is full or memory failed, node is
  // deleted and false is returned.
  bool AddChild(DescriptionNode* node);
  bool AddProperty(DescriptionNode* node);
  // Creates an empty children list if there is none (an entry with a block).
  bool EnsureChildren();
  // Shrinks both lists to their exact size.
  void Compact();
  // Moves every name, type and value pointer of the tree that points into
  // [from, from + size] to the same offset in to (a text block moved to a
  // new address). Pointers elsewhere are left alone.
  void RebaseTexts(const char* from, size_t size, const char* to);

 private:
  static bool Append(PtrArray<DescriptionNode>*& list, DescriptionNode* node);

  const char* name_ = nullptr;
  const char* type_ = nullptr;
  uint32_t line_ = 0;
  uint8_t valueCount_ = 0;
  const char** values_ = nullptr;
  PtrArray<DescriptionNode>* properties_ = nullptr;
  PtrArray<DescriptionNode>* children_ = nullptr;
};

}  // namespace quillet

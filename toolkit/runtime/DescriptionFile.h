// A parsed description file and the text block its tree points into.
#pragma once

#include <cstdint>

#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/DescriptionParser.h"
#include "toolkit/runtime/HeapObject.h"
#include "toolkit/runtime/String.h"

namespace quillet {

class MemoryBlock;
class VfsFile;

// The root node of one description text (its children are the top-level
// entries, its properties the top-level '.' entries) and the MemoryBlock
// holding the parsed text that every name, type and value points into.
class DescriptionFile : public HeapObject {
 public:
  // Reads the whole file (opened for reading), parses it and moves the parsed
  // text into a MemoryBlock of the current BlockStore (a free-standing block
  // when there is no store). The source name becomes the file's place (see
  // SourceName). The caller owns the result; null when the file cannot be
  // opened or memory failed.
  static DescriptionFile* Load(VfsFile& file);
  // Parses a copy of length bytes of text (-1: up to its NUL) held in a new
  // MemoryBlock as Load does. The caller owns the result; null when memory
  // failed.
  static DescriptionFile* FromText(const char* text, int32_t length = -1);

  // Deletes the tree and drops the file's reference to the block.
  ~DescriptionFile();

  DescriptionFile(const DescriptionFile&) = delete;
  DescriptionFile& operator=(const DescriptionFile&) = delete;

  // The root node (no name, no type), owned by the file.
  DescriptionNode& Root() { return root_; }
  const DescriptionNode& Root() const { return root_; }
  // The block holding the parsed text; owned (one reference) by the file.
  MemoryBlock* Block() const { return block_; }
  // Number of syntax errors the parser met (they change nothing else).
  uint32_t SyntaxErrors() const { return syntax_.errors; }
  // The count with the line and character of the first error.
  const DescriptionSyntaxReport& Syntax() const { return syntax_; }

  // Where the text came from, for messages to skin authors: for a loaded
  // file the name of the volume it lies in (an archive's file name), then
  // its folder path and name ("skin.wad/forms/main.dat"); empty when unknown.
  const char* SourceName() const { return sourceName_.Text() ? sourceName_.Text() : ""; }
  void SetSourceName(const char* name) { sourceName_ = name; }
  // True when text points into this file's parsed text (so a node whose
  // name, type or value does belongs to this file or is a copy of one).
  bool Holds(const char* text) const;

 private:
  DescriptionFile() = default;

  DescriptionNode root_;
  MemoryBlock* block_ = nullptr;
  DescriptionSyntaxReport syntax_;
  String sourceName_;
};

}  // namespace quillet

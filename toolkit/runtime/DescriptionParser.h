// The parser of the text description language.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillet {

class DescriptionNode;

// Does nothing; the parser calls it with the offending character of every
// syntax error. Set a debugger breakpoint on it to find faults in skins.
void DescriptionSyntaxBreak(int character);

// What Parse met: the number of syntax errors and, for the first one, its
// 1-based line (0 when unknown) and the offending character (0: end of text).
struct DescriptionSyntaxReport {
  uint32_t errors = 0;
  uint32_t firstLine = 0;
  int firstCharacter = 0;
};

// Parses description text in place: the character that ends each word is
// overwritten by NUL and quoted strings have their escapes replaced by TABs,
// so that every name, type and value of the tree points into text. Never
// fails: malformed text gives some tree, and syntax errors only reach
// DescriptionSyntaxBreak.
class DescriptionParser {
 public:
  // Blocks nested deeper than this are skipped (their entry keeps an empty
  // children list), so that hostile text cannot exhaust the stack of the
  // parser or of the recursive walks over the tree.
  static constexpr int kMaxDepth = 100;

  // Parses text[0, length) as the inside of a block into root (its children
  // and properties), giving every entry the line its name starts on. text
  // must have length + 1 writable bytes; text[length] is set to NUL and the
  // text also ends at its first NUL. Returns the number of syntax errors met;
  // report, when given, also receives where the first one was.
  static uint32_t Parse(char* text, size_t length, DescriptionNode& root,
                        DescriptionSyntaxReport* report = nullptr);
};

}  // namespace quillet

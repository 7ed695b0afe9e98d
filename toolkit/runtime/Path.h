// Helpers for VFS paths and name patterns.
#pragma once

#include <cstddef>

namespace quillet {

// Name matching of VfsFolder::FindFiles.
class Path {
 public:
  // Byte-wise, case-sensitive wildcard match without backtracking: '?' takes
  // any one character; '*' at the end of the pattern takes the rest of the
  // name; '*' followed by x skips up to the first x of the name and takes it
  // (no x: no match); other characters must be equal. The match succeeds
  // only when name and pattern end together (so "*" needs a non-empty name).
  // Null texts never match.
  static bool Match(const char* pattern, const char* name);
  // True when name (length bytes) equals text exactly (text is NUL-terminated).
  static bool Equals(const char* text, const char* name, size_t length);
};

}  // namespace quillet

#include "toolkit/runtime/Path.h"

#include <cstring>

namespace quillet {

bool Path::Match(const char* pattern, const char* name) {
  if (!pattern || !name) return false;
  for (;;) {
    if (*name == 0) return *pattern == 0;
    char p = *pattern;
    if (p == 0) return false;
    if (p == '?') {
      ++pattern;
      ++name;
    } else if (p == '*') {
      char x = pattern[1];
      if (x == 0) return true;
      // Deliberately greedy to the first x only: patterns are written for
      // this rule ("*.dat" does not match "a.b.dat").
      const char* found = std::strchr(name, x);
      if (!found) return false;
      name = found + 1;
      pattern += 2;
    } else {
      if (p != *name) return false;
      ++pattern;
      ++name;
    }
  }
}

bool Path::Equals(const char* text, const char* name, size_t length) {
  return std::strncmp(text, name, length) == 0 && text[length] == 0;
}

}  // namespace quillet

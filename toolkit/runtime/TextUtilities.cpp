#include "toolkit/runtime/TextUtilities.h"

#include <cstdlib>
#include <cstring>

namespace quillet {

char* DuplicateText(const char* text) {
  if (!text) return nullptr;
  size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 2));
  if (!copy) return nullptr;
  std::memcpy(copy, text, length + 1);
  copy[length + 1] = '\0';
  return copy;
}

size_t ReadBracedValue(char* buffer, size_t size, char open, char close, std::FILE* file) {
  if (buffer && size > 0) buffer[0] = '\0';
  if (!file) return 0;
  // Positions count every kept byte, stored or not, so the value's end is
  // known even when the buffer is smaller than the line.
  bool opened = false;
  size_t kept = 0;
  size_t stored = 0;
  size_t lastClose = 0;
  bool sawClose = false;
  int c;
  while ((c = std::fgetc(file)) != EOF) {
    char byte = static_cast<char>(c);
    if (!opened) {
      opened = byte == open;
    } else {
      if (byte == close) {
        sawClose = true;
        lastClose = kept;
      }
      if (buffer && stored + 1 < size) buffer[stored++] = byte;
      ++kept;
    }
    if (byte == '\n') break;
  }
  if (!opened || kept == 0) return 0;
  size_t end = sawClose ? lastClose : kept - 1;
  if (end > stored) end = stored;
  if (buffer && size > 0) buffer[end] = '\0';
  return buffer && size > 0 ? end : 0;
}

}  // namespace quillet

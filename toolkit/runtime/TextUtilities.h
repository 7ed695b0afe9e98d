// Helpers for line-oriented C run-time text files.
#pragma once

#include <cstddef>
#include <cstdio>

namespace quillet {

// A malloc'ed copy of text (length + 2 bytes, terminated); the caller frees it
// with free(). Null when text is null or memory failed.
char* DuplicateText(const char* text);

// Reads the rest of the current line of file (up to and including LF, or to
// the end of the file) and stores in buffer the braced value: the bytes after
// the first open byte, up to the last close byte after it (without close: all
// but the last byte read, normally the LF). No open byte, or the file already
// at its end, gives "". The value is cut to size - 1 bytes and always
// terminated (size 0: nothing stored); the whole line is consumed anyway.
// Returns the stored length in bytes.
size_t ReadBracedValue(char* buffer, size_t size, char open, char close, std::FILE* file);

}  // namespace quillet

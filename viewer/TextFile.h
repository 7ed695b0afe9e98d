// Word-based text files of the viewer (settings and history): reading words, numbers and
// braced values with the line they came from, and replacing a file without ever leaving a
// truncated one behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace quillet {

// Longest word the readers keep, in bytes; longer words are cut (the rest is consumed).
inline constexpr size_t kMaxWordLength = 511;

// Where and why a text was found damaged.
struct TextProblem {
  int32_t line = 0;              // 1-based
  const char* reason = nullptr;  // static text
};

// Reads whitespace-separated words from a C stream and remembers the first sign that the
// text is damaged (a control byte that no text file holds, a number that is not one).
// Does not own the stream.
class TextScanner {
 public:
  explicit TextScanner(std::FILE* file) : file_(file) {}

  // The next word into buffer (size bytes, at least 1), cut to size - 1 bytes and
  // terminated; the white space after it stays unread. False at the end of the text (or
  // once damage was found), with buffer "".
  bool Word(char* buffer, size_t size);
  // The braced value on the rest of the current line: the bytes after the first '{' up to
  // the last '}' (without '}': all but the line's last byte), cut to size - 1 bytes; "" when
  // the line has no '{'. The whole line is consumed. Returns the stored length.
  size_t BracedValue(char* buffer, size_t size);

  enum class Number { kRead, kEnd, kBad };
  // The next word as a signed decimal 32-bit integer. kEnd when the text ends first (a cut
  // file); kBad when the word is not such a number, which marks the text damaged.
  Number Decimal(int32_t& value);

  // Marks the text damaged at the current line (the first reason is kept).
  void Fail(const char* reason);
  bool Damaged() const { return reason_ != nullptr; }
  // What was wrong and on which line (1-based); null / 0 while nothing is.
  TextProblem Problem() const { return TextProblem{failed_line_, reason_}; }

 private:
  int Next();  // next byte, counting lines and checking for control bytes; EOF at the end

  std::FILE* file_;
  int32_t line_ = 1;
  int32_t failed_line_ = 0;
  const char* reason_ = nullptr;
};

// True when text can be written as a braced value and read back unchanged: no line end
// and no byte that the readers take for damage.
bool FitsOnOneLine(const char* text);

// Parses a whole word as a signed decimal 32-bit integer ("-12", "+7"); false for anything
// else, including values outside the 32-bit range.
bool ParseDecimal(const char* word, int32_t& value);

// Replaces the file at path by text: the text goes to path + ".new", is flushed to the disk,
// and that file is renamed over path. On any failure (the folder cannot be written, the disk
// is full) the ".new" file is removed, path is left as it was and the result is false.
// beforeRename, when given, runs between the write and the rename (tests stop the process
// there).
bool ReplaceFile(const char* path, const std::string& text,
                 const std::function<void()>& beforeRename = {});

// Moves the file at path aside to path + ".bad" (or ".bad.1" ... ".bad.9" when those names
// are taken; an existing one is never replaced) and returns the new name; "" when it could
// not be moved.
std::string KeepAside(const char* path);

// Moves a damaged file aside (KeepAside) and says so on stderr in one line:
// "PATH:LINE: REASON; kept as PATH.bad, starting with defaults".
void SetAsideDamagedFile(const char* path, const TextProblem& problem);

}  // namespace quillet

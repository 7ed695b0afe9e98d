#include "viewer/TextFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "toolkit/runtime/TextUtilities.h"

namespace quillet {
namespace {

bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Bytes that never appear in a text file the viewer wrote or a person edited.
bool IsControl(int c) {
  return (c >= 0 && c < 0x20 && !IsSpace(c)) || c == 0x7f;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool Exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

int TextScanner::Next() {
  if (Damaged()) return EOF;
  const int c = std::fgetc(file_);
  if (c == '\n') ++line_;
  if (IsControl(c)) {
    Fail("not a text file (control byte)");
    return EOF;
  }
  return c;
}

bool TextScanner::Word(char* buffer, size_t size) {
  if (size == 0) return false;
  buffer[0] = '\0';
  int c;
  do c = Next();
  while (c != EOF && IsSpace(c));
  if (c == EOF) return false;
  size_t length = 0;
  while (c != EOF && !IsSpace(c)) {
    if (length + 1 < size) buffer[length++] = static_cast<char>(c);
    c = Next();
  }
  buffer[length] = '\0';
  if (c != EOF) {
    // The white space after a word belongs to the rest of the line (a braced value).
    if (c == '\n') --line_;
    std::ungetc(c, file_);
  }
  return !Damaged();
}

size_t TextScanner::BracedValue(char* buffer, size_t size) {
  if (size == 0) return 0;
  buffer[0] = '\0';
  if (Damaged()) return 0;
  const size_t length = ReadBracedValue(buffer, size, '{', '}', file_);
  // ReadBracedValue stops after the line end unless the text ended first.
  if (!std::feof(file_)) ++line_;
  for (size_t i = 0; i < length; ++i) {
    if (IsControl(static_cast<unsigned char>(buffer[i]))) {
      Fail("not a text file (control byte)");
      buffer[0] = '\0';
      return 0;
    }
  }
  return length;
}

TextScanner::Number TextScanner::Decimal(int32_t& value) {
  char word[kMaxWordLength + 1];
  if (!Word(word, sizeof word)) return Number::kEnd;
  if (!ParseDecimal(word, value)) {
    Fail("a number was expected");
    return Number::kBad;
  }
  return Number::kRead;
}

void TextScanner::Fail(const char* reason) {
  if (reason_ != nullptr) return;
  reason_ = reason;
  failed_line_ = line_;
}

bool FitsOnOneLine(const char* text) {
  for (const char* p = text; *p != '\0'; ++p)
    if (*p == '\n' || IsControl(static_cast<unsigned char>(*p))) return false;
  return true;
}

bool ParseDecimal(const char* word, int32_t& value) {
  const char* p = word;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p == '\0') return false;
  int64_t magnitude = 0;
  for (; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    magnitude = magnitude * 10 + (*p - '0');
    if (magnitude > static_cast<int64_t>(INT32_MAX) + 1) return false;
  }
  const int64_t result = negative ? -magnitude : magnitude;
  if (result > INT32_MAX) return false;
  value = static_cast<int32_t>(result);
  return true;
}

bool ReplaceFile(const char* path, const std::string& text,
                 const std::function<void()>& beforeRename) {
  if (path == nullptr || *path == '\0') return false;
  const std::string temporary = std::string(path) + ".new";
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return false;
  // The data must be on the disk before the rename makes it the file: otherwise a reset
  // right after the rename can leave an empty file under the old name.
  bool ok = WriteAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok && beforeRename) beforeRename();
  if (ok) ok = ::rename(temporary.c_str(), path) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

std::string KeepAside(const char* path) {
  const std::string base = std::string(path) + ".bad";
  for (int i = 0; i < 10; ++i) {
    const std::string name = i == 0 ? base : base + "." + std::to_string(i);
    if (Exists(name)) continue;
    // link + unlink instead of rename: rename would replace a file of that name that
    // appeared in the meantime.
    if (::link(path, name.c_str()) == 0) {
      ::unlink(path);
      return name;
    }
    if (errno == EEXIST) continue;
    // Folders without hard links: the name was free a moment ago.
    if (::rename(path, name.c_str()) == 0) return name;
    break;
  }
  return std::string();
}

void SetAsideDamagedFile(const char* path, const TextProblem& problem) {
  const std::string keptAs = KeepAside(path);
  const char* reason = problem.reason ? problem.reason : "damaged";
  if (keptAs.empty()) {
    std::fprintf(stderr, "%s:%d: %s; could not be moved aside, starting with defaults\n", path,
                 static_cast<int>(problem.line), reason);
  } else {
    std::fprintf(stderr, "%s:%d: %s; kept as %s, starting with defaults\n", path,
                 static_cast<int>(problem.line), reason, keptAs.c_str());
  }
}

}  // namespace quillet

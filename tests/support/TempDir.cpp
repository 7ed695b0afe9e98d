/*
 * Creates a uniquely named scratch directory and deletes it again, with path_ as the ownership
 * record: whoever holds a non-empty path_ deletes it, and an empty one means there is nothing to
 * do.
 */
#include "tests/support/TempDir.h"

#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace quillet::fixture {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = (base && *base) ? base : "/tmp";
  pattern += "/quillet-fixture-XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) != nullptr) path_ = buffer.data();
}

TempDir::~TempDir() {
  remove();
}

TempDir::TempDir(TempDir&& other) noexcept : path_(std::move(other.path_)) {
  // A moved-from path has an unspecified value; without this the source could delete the directory
  // too.
  other.path_.clear();
}

TempDir& TempDir::operator=(TempDir&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

void TempDir::remove() {
  if (path_.empty()) return;
  if (std::getenv("QUILLET_KEEP_FIXTURES") == nullptr) {
    std::error_code ignored;  // a leftover scratch folder must not fail a test
    std::filesystem::remove_all(path_, ignored);
  }
  path_.clear();
}

}  // namespace quillet::fixture

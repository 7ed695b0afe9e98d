// Arbitrary bytes as a C stream for the readers of the viewer's files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace quillet::fuzzing {

// Runs read(FILE*) over the bytes; an empty input is read from an empty file (fmemopen
// refuses a size of 0). Returns read's result.
template <typename Read>
bool ReadBytes(const void* data, size_t size, Read read) {
  static char nothing = 0;
  std::FILE* file =
      size > 0 ? fmemopen(const_cast<void*>(data), size, "r") : fmemopen(&nothing, 1, "r");
  if (file == nullptr) return false;
  if (size == 0) std::fgetc(file);
  const bool result = read(file);
  std::fclose(file);
  return result;
}

// Stops the run with a finding when a file written from what was read does not read back
// to the same text.
inline void CheckSame(const std::string& written, const std::string& again) {
  if (written != again) {
    std::fprintf(stderr, "round trip changed the text:\n--- written\n%s\n--- read back\n%s\n",
                 written.c_str(), again.c_str());
    std::abort();
  }
}

}  // namespace quillet::fuzzing

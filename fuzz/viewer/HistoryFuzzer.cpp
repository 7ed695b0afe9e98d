// Reads arbitrary bytes as a history file; whatever is read must write a file that reads
// back to the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/viewer/MemoryText.h"
#include "viewer/History.h"

using namespace quillet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HistoryList list;
  if (!fuzzing::ReadBytes(data, size, [&](std::FILE* file) { return list.ParseHistory(file); }))
    return 0;
  const std::string written = list.FormatHistory(true);
  HistoryList again;
  if (!fuzzing::ReadBytes(written.data(), written.size(),
                          [&](std::FILE* file) { return again.ParseHistory(file); })) {
    std::fprintf(stderr, "a written history does not read back:\n%s\n", written.c_str());
    std::abort();
  }
  fuzzing::CheckSame(written, again.FormatHistory(true));
  return 0;
}

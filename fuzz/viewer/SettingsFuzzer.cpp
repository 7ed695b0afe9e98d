// Reads arbitrary bytes as a settings file over the defaults; whatever is read must write a
// file that reads back to the same settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/viewer/MemoryText.h"
#include "viewer/Settings.h"

using namespace quillet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Settings settings;
  if (!fuzzing::ReadBytes(data, size,
                          [&](std::FILE* file) { return settings.ParseSettings(file); }))
    return 0;
  if (settings.Bindings().size() > static_cast<size_t>(Settings::kMaxBindings)) std::abort();
  const std::string written = settings.FormatSettings();
  Settings again;
  if (!fuzzing::ReadBytes(written.data(), written.size(),
                          [&](std::FILE* file) { return again.ParseSettings(file); })) {
    std::fprintf(stderr, "written settings do not read back:\n%s\n", written.c_str());
    std::abort();
  }
  fuzzing::CheckSame(written, again.FormatSettings());
  return 0;
}

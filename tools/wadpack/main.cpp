// wadpack pack DIR OUT.wad [--priority N] | list FILE.wad | extract FILE.wad DIR
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "tools/wadpack/Wadpack.h"

namespace {

const char kUsage[] =
    "usage: wadpack pack DIR OUT.wad [--priority N]\n"
    "       wadpack list FILE.wad\n"
    "       wadpack extract FILE.wad DIR\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// Takes the whole text as one decimal number; priority is written only on success, so a failed
// parse leaves the caller's value alone.
bool ParsePriority(const char* text, int32_t& priority) {
  // strtoll reports overflow through errno but does not clear it, so an older error would reject a
  // good number.
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text, &end, 10);
  // No digits leave end at text, and leftovers leave *end non-zero: "-5" gives -5, "5x" fails.
  if (errno || end == text || *end || value < std::numeric_limits<int32_t>::min() ||
      value > std::numeric_limits<int32_t>::max())
    return false;
  priority = static_cast<int32_t>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const char* command = argv[1];
  if (argc == 2 && (std::strcmp(command, "--help") == 0 || std::strcmp(command, "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // argc counts the program name: 4 is the plain form, 6 adds --priority N, and 5 falls through to
  // Usage.
  if (std::strcmp(command, "pack") == 0 && (argc == 4 || argc == 6)) {
    int32_t priority = 0;
    if (argc == 6 &&
        (std::strcmp(argv[4], "--priority") != 0 || !ParsePriority(argv[5], priority))) {
      std::fprintf(stderr, "wadpack: bad priority option\n");
      return Usage();
    }
    return quillet::Wadpack::Pack(argv[2], argv[3], priority, stderr);
  }
  if (std::strcmp(command, "list") == 0 && argc == 3)
    return quillet::Wadpack::List(argv[2], stdout, stderr);
  if (std::strcmp(command, "extract") == 0 && argc == 4)
    return quillet::Wadpack::Extract(argv[2], argv[3], stderr);
  return Usage();
}

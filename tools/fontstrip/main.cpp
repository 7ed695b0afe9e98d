// fontstrip FONT.ttf SIZE OUT.png [--crown]
// Renders a TrueType font into the glyph strip the toolkit's fonts load.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/fontstrip/GlyphStrip.h"

namespace {

const char kUsage[] = "usage: fontstrip FONT.ttf SIZE OUT.png [--crown]\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  bool crown = false;
  const char* args[3] = {};
  int count = 0;
  // --crown is matched at every position, so it may stand before, between or after the three
  // positional arguments and never counts as one of them.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--crown") == 0) {
      crown = true;
    } else if (count < 3) {
      args[count++] = argv[i];
    } else {
      // A fourth positional argument puts count at 4: the count < 3 branch stays shut for later
      // ones, so args is not overrun, and the count != 3 test ends in the usage text.
      count = 4;
    }
  }
  if (count != 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  char* end = nullptr;
  const long size = std::strtol(args[1], &end, 10);
  // end == args[1] means no digits were read; a character left at *end refuses input such as
  // "12px". Numbers too large for long come back clamped and fail the range test.
  if (end == args[1] || *end != '\0' || size < 1 || size > 255) {
    std::fprintf(stderr, "fontstrip: SIZE must be a number of pixels from 1 to 255\n");
    return 2;
  }
  quillet::GlyphStrip strip;
  if (!strip.Render(args[0], static_cast<int>(size), crown) || !strip.WritePng(args[2])) {
    std::fprintf(stderr, "fontstrip: %s\n", strip.Error().c_str());
    return 1;
  }
  return 0;
}

// Renders the input as a font with fontstrip's glyph strip maker: the table checks and
// FreeType on hostile bytes. The first byte picks the size and the crown variant.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/fontstrip/GlyphStrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int pixelSize = 1 + data[0] % 24;
  const bool crown = (data[0] & 0x80) != 0;
  const std::vector<uint8_t> font(data + 1, data + size);
  quillet::GlyphStrip strip;
  strip.RenderBytes(font, "input", pixelSize, crown);
  return 0;
}

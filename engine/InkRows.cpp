#include "engine/InkRows.h"

#include <algorithm>

namespace quillet {

std::vector<uint8_t> PageInkRows(const PageImage& page, bool colourView, int32_t x0, int32_t x1) {
  const int32_t w = page.width, h = page.height;
  if (page.ink.empty() || w <= 0 || h <= 0) return {};
  if (colourView && (page.colour.empty() || page.colourHeight <= 0)) return {};
  // View columns and rows to ink-buffer ones: the colour view is offset by the crop origin.
  const int32_t dx = colourView ? page.cropX : 0;
  const int32_t rows = colourView ? page.colourHeight : h;
  const int32_t c0 = std::clamp(x0 - dx, 0, w);
  const int32_t c1 = std::clamp(x1 - dx, 0, w);
  std::vector<uint8_t> out(static_cast<size_t>(rows), 0);
  if (c1 <= c0) return out;
  for (int32_t r = 0; r < rows; ++r) {
    // Row r from the top is row (rows - 1 - r) from the bottom of the view's buffer.
    const int32_t fromBottom = rows - 1 - r - (colourView ? page.cropY : 0);
    if (fromBottom < 0 || fromBottom >= h) continue;
    const uint8_t* row = page.ink.data() + static_cast<size_t>(fromBottom) * w;
    out[static_cast<size_t>(r)] =
        std::any_of(row + c0, row + c1, [](uint8_t b) { return b != 0; }) ? 1 : 0;
  }
  return out;
}

}  // namespace quillet

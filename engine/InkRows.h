// Which rows of a page view hold ink: what paging looks at to keep text lines whole.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/PageImage.h"

namespace quillet {

// One flag per row of the page as the page view shows it, top row first: 1 where any pixel
// of columns [x0, x1) holds ink (an ink byte above 0), 0 where the row is blank there.
// colourView: rows and columns of the colour buffer (the untrimmed page, colourWidth x
// colourHeight; the ink buffer lies in it at the crop origin); otherwise of the ink buffer.
// Columns outside the buffer count as blank. Empty without an ink buffer (or, for a colour
// view, without a colour buffer).
std::vector<uint8_t> PageInkRows(const PageImage& page, bool colourView, int32_t x0, int32_t x1);

}  // namespace quillet

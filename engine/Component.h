#pragma once

#include <cstdint>

namespace quillet {

// A connected area of residual ink, in ink-buffer pixels (rows count from the bottom).
// Bounds are inclusive; width and height are x max - x min + 1 and y max - y min + 1.
struct Component {
  int16_t xMin = 0;
  int16_t yMin = 0;
  int16_t xMax = 0;
  int16_t yMax = 0;
  int16_t width = 0;
  int16_t height = 0;
};

}  // namespace quillet

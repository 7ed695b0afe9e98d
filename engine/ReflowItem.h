#pragma once

#include <cstdint>

namespace quillet {

// Kinds of a ReflowItem.
inline constexpr int32_t kReflowWord = 0;     // a word zone of the text layer
inline constexpr int32_t kReflowPicture = 1;  // ink found by the analysis between the words
inline constexpr int32_t kReflowInkWord = 2;  // a word found in the ink of a page without text

// One element of a reflowed page, in ink-buffer pixels (rows count from the bottom).
// The rectangle is inclusive and lies inside the ink buffer.
struct ReflowItem {
  int32_t kind = kReflowWord;
  int32_t lineBreak = 0;  // a new line starts after this item when its low byte is nonzero
  int32_t x0 = 0;
  int32_t y0 = 0;  // bottom row
  int32_t x1 = 0;
  int32_t y1 = 0;  // top row
};

}  // namespace quillet

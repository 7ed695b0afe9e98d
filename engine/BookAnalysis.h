#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/ReflowData.h"

namespace quillet {

class TextTree;

// A word zone of the text layer in ink-buffer pixels (rows count from the bottom) with the
// number of words it holds: some text layers give every word of a line the line's rectangle,
// and consecutive zones on one rectangle count as one box of several words.
struct TextWordBox {
  int32_t xMin = 0;
  int32_t yMin = 0;
  int32_t xMax = 0;
  int32_t yMax = 0;
  int32_t words = 1;
};

// The word boxes of `text` in pre-order, zones on the same rectangle as the zone before them
// folded into it. Empty for a null tree or when the list cannot be allocated.
std::vector<TextWordBox> CollectTextWordBoxes(const TextTree* text);

// Builds the book style's items of a page from its ink buffer (`width` x `height` bytes,
// row 0 the bottom row, not owned) and its text layer's word boxes. Without word boxes the
// lines and words are found in the ink alone. Fills `reflow.items` (reading order), `reflow.book`
// and `reflow.bufferSize`, and sets `reflow.style` to the book style. Returns false, with no
// items, when the memory is not there.
bool AnalyseBook(ReflowData& reflow, const uint8_t* ink, int32_t width, int32_t height,
                 std::span<const TextWordBox> words);

}  // namespace quillet

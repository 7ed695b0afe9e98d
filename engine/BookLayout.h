#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ReflowData.h"

namespace quillet {

// Where the book style put one item on a screen (screen pixels, row 0 the top row).
struct PlacedItem {
  int32_t item = 0;            // index into ReflowData::items
  int32_t x = 0;               // left column
  int32_t y = 0;               // top row
  int32_t width = 0;           // columns covered
  int32_t height = 0;          // rows covered
  int32_t baseline = 0;        // screen row of the item's baseline
  bool scaled = false;         // shrunk to fit the view (area averaging)
  bool hyphenDropped = false;  // its line-end hyphen left out: the next word joins it
};

// Lays out one book-style screen of `reflow` (analysed by AnalyseBook) from its up marker on,
// copying the items' ink from `ink` (`width` x `height` bytes, row 0 the bottom row), and sets
// the down marker. Returns a new `viewWidth` x `viewHeight` luminance buffer (row stride =
// viewWidth, top row first, 255 white) owned by the caller: nothing is placed outside it, and
// an item too large for the view is scaled down whole. Null when the page was not analysed in
// the book style, the view is empty or the buffer cannot be allocated (markers unchanged).
// `placed`, when given, receives every item placed.
std::unique_ptr<uint8_t[]> LayoutBookItems(ReflowData& reflow, const uint8_t* ink, int32_t width,
                                           int32_t height, int32_t viewWidth, int32_t viewHeight,
                                           std::vector<PlacedItem>* placed = nullptr);

// Sets the up marker to the first item of the book-style screen before the one that starts at
// the up marker (the screens as paging forward from the first item makes them), and the down
// marker to the old up marker (the item count when it was not set).
void FitPreviousBookScreen(ReflowData& reflow, int32_t viewWidth, int32_t viewHeight);

// Whether shrunk pictures may be summed with the processor's 256-bit vector instructions where
// it has them (the default); off, the plain path runs. Not safe while a layout runs.
void AllowWideVectors(bool allowed);

}  // namespace quillet

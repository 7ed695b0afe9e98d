#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/BookLayout.h"
#include "engine/ReflowData.h"

namespace quillet {

class PageImage;

// Layout constants the viewer passes, in pixels.
inline constexpr int32_t kReflowGapLimit = 10;    // gap after a jump back towards the left margin
inline constexpr int32_t kReflowLineSpacing = 5;  // added below every line and after a line break

// Lays out one screen of `reflow.items` from the up marker on, copying their pixels from `ink`
// (`width` x `height` bytes, row 0 the bottom row, not owned), and sets the down marker.
// Returns a new width x height luminance buffer (row stride = width, top row first, 255 white)
// owned by the caller, or null when there is no ink or the buffer cannot be allocated (the
// markers then stay as they were). `usedWidth` and `usedHeight` receive the size the screen
// uses, at least the view's height and min(view width, width). Nothing is written outside the
// buffer, and every placed item is copied whole. `placed`, when given, receives every item
// placed (the columns and rows it covers in the buffer).
std::unique_ptr<uint8_t[]> LayoutReflowItems(ReflowData& reflow, const uint8_t* ink, int32_t width,
                                             int32_t height, int32_t viewWidth, int32_t viewHeight,
                                             int32_t gapLimit, int32_t lineSpacing,
                                             int32_t& usedWidth, int32_t& usedHeight,
                                             std::vector<PlacedItem>* placed = nullptr);

// Works backwards from the up marker and sets it to the first item of the previous screen
// of `viewWidth` x `viewHeight` pixels; the down marker takes the old up marker (the item
// count when it was not set). The previous screen always starts before the current one
// unless the current one starts at item 0.
void FitPreviousReflowScreen(ReflowData& reflow, int32_t viewWidth, int32_t viewHeight,
                             int32_t gapLimit, int32_t lineSpacing);

// The next screen of a page: LayoutReflowItems on the page's items and ink buffer. Null when
// the page has no reflow fields, no text tree or no ink buffer, or the buffer cannot be
// allocated. The buffer is the page's width x height bytes, owned by the caller.
std::unique_ptr<uint8_t[]> LayoutReflow(PageImage& page, int32_t viewWidth, int32_t viewHeight,
                                        int32_t gapLimit, int32_t lineSpacing, int32_t& usedWidth,
                                        int32_t& usedHeight,
                                        std::vector<PlacedItem>* placed = nullptr);

// FitPreviousReflowScreen on the page's items; nothing for a page without reflow fields.
void FitPreviousScreen(PageImage& page, int32_t viewWidth, int32_t viewHeight, int32_t gapLimit,
                       int32_t lineSpacing);

// One reflowed screen in either style.
struct ReflowScreen {
  std::unique_ptr<uint8_t[]> pixels;  // luminance, top row first, 255 white; null: no screen
  int32_t stride = 0;                 // bytes per row: the page's width (plain), the view's (book)
  int32_t rows = 0;                   // rows in the buffer
  int32_t usedWidth = 0;              // what the screen uses (always the view in the book style)
  int32_t usedHeight = 0;
};

// The next screen of a page in `style`, from the up marker on, with the viewer's constants in
// the plain style; the page is (re)analysed first when it was not analysed in that style.
// Markers set under the other style start the page at its first item. `placed` receives every
// item placed, in screen pixels.
ReflowScreen LayoutReflowScreen(PageImage& page, ReflowStyle style, int32_t viewWidth,
                                int32_t viewHeight, std::vector<PlacedItem>* placed = nullptr);

// FitPreviousScreen in `style` (the viewer's constants in the plain style).
void FitPreviousScreen(PageImage& page, ReflowStyle style, int32_t viewWidth, int32_t viewHeight);

}  // namespace quillet

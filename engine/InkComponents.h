#pragma once

#include <cstdint>
#include <vector>

namespace quillet {

// A horizontal run of ink on one row of an ink buffer (rows count from the bottom). Buffers
// are at most kMaxInkSide pixels wide and tall, so a run takes six bytes.
struct InkRun {
  int16_t y;
  int16_t x0;  // first column
  int16_t x1;  // last column (inclusive)
};

inline constexpr int32_t kMaxInkSide = 32767;

// A connected area of ink (eight-neighbour connectivity), with its runs.
struct InkComponent {
  int32_t xMin = 0;
  int32_t yMin = 0;
  int32_t xMax = 0;
  int32_t yMax = 0;
  int32_t pixels = 0;    // number of ink pixels
  int32_t firstRun = 0;  // its runs are runs[firstRun .. firstRun + runCount)
  int32_t runCount = 0;

  int32_t Width() const { return xMax - xMin + 1; }
  int32_t Height() const { return yMax - yMin + 1; }
};

// Every connected area of an ink buffer. Components are numbered by their lowest run (bottom
// of the page first, then left to right); the runs of each component lie together.
struct InkComponents {
  std::vector<InkComponent> components;
  std::vector<InkRun> runs;
};

// Finds the components of `ink` (`width` x `height` bytes, row 0 the bottom row; nonzero is
// ink). Returns false, with `out` empty, when the memory is not there or a side is not
// positive or larger than kMaxInkSide.
bool FindInkComponents(const uint8_t* ink, int32_t width, int32_t height, InkComponents& out);

// Letters that touch a rule (a table's lines, an underline) are part of the rule's component.
// This cuts a component wider than 8 x-heights that is either at most 3 x-heights tall (an
// underline) or sparse (under a fifth of its box inked: a grid) into its rule (rows of ink
// longer than 3 x-heights, with the thin uprights that hang on them) and the other pieces,
// which become components of their own (appended, with their runs), unless one of the pieces
// is itself large (a drawing stays whole). Returns false when the memory is not there; every
// component is whole either way.
bool SplitRules(InkComponents& ink, int32_t xHeight);

}  // namespace quillet

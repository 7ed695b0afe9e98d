#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/InkComponents.h"

namespace quillet::book {

// An inclusive rectangle in ink-buffer pixels, rows counting from the bottom.
struct Box {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;

  int32_t Width() const { return x1 - x0 + 1; }
  int32_t Height() const { return y1 - y0 + 1; }
  Box Union(const Box& o) const {
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
  Box Grown(int32_t d) const { return {x0 - d, y0 - d, x1 + d, y1 + d}; }
  bool Inside(const Box& o) const { return o.x0 <= x0 && x1 <= o.x1 && o.y0 <= y0 && y1 <= o.y1; }
};

// A word on its way to becoming an item: the components it is made of.
struct Word {
  std::vector<int32_t> comps;
  Box box;
  int32_t kind = 0;  // kReflowWord, kReflowPicture or kReflowInkWord
  // The text-layer box it was cut from (left and right columns), when it ends or starts it.
  int32_t boxLeft = -1;   // set on the first piece of a box
  int32_t boxRight = -1;  // set on the last piece of a box
};

// A line of the page (or a block set on its own, `block`), words left to right.
struct Line {
  std::vector<Word> words;
  Box box;
  int32_t baseline = 0;
  int32_t xHeight = 0;
  bool block = false;
};

// The value below which `percent` per cent of `values` lie (0 for none).
int32_t Percentile(std::vector<int32_t> values, int32_t percent);

// The same for (value, weight) pairs: the value where the running weight passes `percent`
// of the total, in value order. May reorder `values`.
int32_t WeightedPercentile(std::span<std::pair<int32_t, int32_t>> values, int32_t percent);

// The x-height of the text made of `comps`: a low percentile of the heights of letter-like
// components no taller than a fifteenth of `pageHeight` (at least 2; a hundredth of the page
// when there are none).
int32_t EstimateXHeight(const InkComponents& ink, std::span<const int32_t> comps,
                        int32_t pageHeight);

// Chains boxes into lines from left to right: a box joins the line whose last box shares at
// least half of the shorter one's rows and ends at most `maxGap` columns before it. Returns
// the members of each line, left to right.
std::vector<std::vector<int32_t>> ChainIntoLines(std::span<const Box> units, int32_t maxGap);

// Lines and words of a page without text, from its components alone: letters chained into
// lines, lines cut into words at the gaps wider than a letter gap. Components that are too
// small to lead a line (dots, accents, commas) or too large to be letters (pictures, rules)
// go to `leftovers`, for the caller to attach or set as blocks.
void FindInkLines(const InkComponents& ink, int32_t xHeight, std::vector<Line>& lines,
                  std::vector<int32_t>& leftovers);

}  // namespace quillet::book

// Page-mode paging that keeps text lines whole: the view moves so that its last row is a
// blank row of the page, by at least half a view and at most one.
#pragma once

#include <cstdint>
#include <vector>

namespace quillet {

// What a line-keeping step gives when it has no place to go: page as before.
inline constexpr int32_t kPageAsBefore = -1;

// True when the rows (1 = ink, top row first) have a blank row with ink above and below it.
bool HasLineGap(const std::vector<uint8_t>& inkRows);

// The new vertical position (rows from the top) of a view `viewHeight` rows high at
// `position` over a page of inkRows.size() rows, for one step down:
// - kPageAsBefore at the end of the page or when the page has no gap between lines;
// - the end of the page when it lies within one view and does not skip any part of a line
//   cut by the view's lower edge;
// - else the farthest position in [position + half a view, position + one view] whose last
//   row is blank and whose first row is not below the top of a line cut by the lower edge;
// - else, when that top lies at least half a view on, that top (the cut line starts the
//   next view);
// - else (a line or picture taller than half a view) one whole view on, at most to the end.
int32_t LineStepDown(const std::vector<uint8_t>& inkRows, int32_t position, int32_t viewHeight);

// The same one step up: kPageAsBefore at the top of the page or without a gap; the top of
// the page when it lies within one view and shows all of a line cut by the upper edge;
// else the farthest position in [position - one view, position - half a view] whose last
// row is blank and which shows all of a line cut by the upper edge; else the farthest one
// that shows that line whole, when it moves at least half a view; else one whole view back.
int32_t LineStepUp(const std::vector<uint8_t>& inkRows, int32_t position, int32_t viewHeight);

}  // namespace quillet

#include "viewer/LinePaging.h"

#include <algorithm>

namespace quillet {

bool HasLineGap(const std::vector<uint8_t>& rows) {
  bool inkAbove = false, gap = false;
  for (uint8_t ink : rows) {
    if (ink && gap) return true;
    if (ink) inkAbove = true;
    if (!ink && inkAbove) gap = true;
  }
  return false;
}

int32_t LineStepDown(const std::vector<uint8_t>& rows, int32_t position, int32_t viewHeight) {
  const auto height = static_cast<int32_t>(rows.size());
  const int32_t end = std::max(height - viewHeight, 0);
  if (viewHeight <= 0 || position >= end || !HasLineGap(rows)) return kPageAsBefore;
  position = std::max(position, 0);
  // A line cut by the lower edge must start the next view, or be shown whole in it.
  const int32_t edge = position + viewHeight;
  int32_t lineTop = edge;
  if (rows[static_cast<size_t>(edge - 1)] && rows[static_cast<size_t>(edge)]) {
    while (lineTop > 0 && rows[static_cast<size_t>(lineTop - 1)]) --lineTop;
  }
  const int32_t farthest = std::min(lineTop, edge);
  if (end <= farthest) return end;
  const int32_t nearest = position + (viewHeight + 1) / 2;
  for (int32_t p = farthest; p >= nearest; --p) {
    if (!rows[static_cast<size_t>(p + viewHeight - 1)]) return p;
  }
  // No blank row to end on: the cut line starts the next view, which then cuts another
  // line at its lower edge for the step after it to start with.
  if (farthest >= nearest) return farthest;
  return std::min(edge, end);
}

int32_t LineStepUp(const std::vector<uint8_t>& rows, int32_t position, int32_t viewHeight) {
  const auto height = static_cast<int32_t>(rows.size());
  if (viewHeight <= 0 || position <= 0 || !HasLineGap(rows)) return kPageAsBefore;
  position = std::min(position, std::max(height - viewHeight, 0));
  if (position <= 0) return kPageAsBefore;
  // A line cut by the upper edge must be shown whole by the view above.
  int32_t lineBottom = position;
  if (rows[static_cast<size_t>(position - 1)] && rows[static_cast<size_t>(position)]) {
    while (lineBottom < height && rows[static_cast<size_t>(lineBottom)]) ++lineBottom;
  }
  const int32_t farthest = std::max({position - viewHeight, lineBottom - viewHeight, 0});
  if (farthest == 0) return 0;
  const int32_t nearest = position - (viewHeight + 1) / 2;
  for (int32_t p = farthest; p <= nearest; ++p) {
    if (!rows[static_cast<size_t>(p + viewHeight - 1)]) return p;
  }
  // No blank row to end on: the line cut by the upper edge ends the view above.
  if (farthest <= nearest) return farthest;
  return std::max(position - viewHeight, 0);
}

}  // namespace quillet

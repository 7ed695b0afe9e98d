#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/LayoutAnalysis.h"
#include "engine/ReflowItem.h"

namespace quillet {

// The reflow fields of a rendered page: its items in reading order, its analysis and the
// markers of the reflowed screen shown. Kept with the page for as long as the page is cached.
struct ReflowData {
  std::vector<ReflowItem> items;             // reading order
  std::unique_ptr<LayoutAnalysis> analysis;  // null until analysed; null without a text tree
  int32_t bufferSize = 0;                    // ink-buffer width x height when analysed, in bytes
  int32_t upMarker = -1;                     // first item of the screen shown; -1 = not set
  int32_t downMarker = -1;                   // first item not shown; -1 = not set

  int32_t ItemCount() const { return static_cast<int32_t>(items.size()); }
};

}  // namespace quillet

#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/BookPage.h"
#include "engine/LayoutAnalysis.h"
#include "engine/ReflowItem.h"

namespace quillet {

// How a page is reflowed. Plain: the text layer's words and the residual pictures placed with
// the page's own spacing. Book: words cut at their ink, set on common baselines with even
// spacing into screens exactly the view's size; pages without words are read from their ink.
enum class ReflowStyle : int32_t { kPlain = 0, kBook = 1 };

// The reflow fields of a rendered page: its items in reading order, its analysis and the
// markers of the reflowed screen shown. Kept with the page for as long as the page is cached.
struct ReflowData {
  std::vector<ReflowItem> items;             // reading order
  std::unique_ptr<LayoutAnalysis> analysis;  // null until analysed; null without a text tree
  int32_t bufferSize = 0;                    // ink-buffer width x height when analysed, in bytes
  int32_t upMarker = -1;                     // first item of the screen shown; -1 = not set
  int32_t downMarker = -1;                   // first item not shown; -1 = not set
  // The style `items` were built for, and the style the markers were set under (a history
  // restores both). Markers of the other style do not index these items: the layout then
  // starts the page at its first item.
  ReflowStyle style = ReflowStyle::kPlain;
  ReflowStyle markerStyle = ReflowStyle::kPlain;
  std::unique_ptr<BookPage> book;  // the book style's structure; null in the plain style

  int32_t ItemCount() const { return static_cast<int32_t>(items.size()); }
};

}  // namespace quillet

#pragma once

#include <cstdint>

namespace quillet {

// What a page holds, as `quillet-render info` shows it.
struct PageInfo {
  int32_t width = 0;        // pixels at the page's own resolution, as shown (turned)
  int32_t height = 0;       //
  int32_t resolution = 0;   // dots per inch
  int32_t rotation = 0;     // degrees counter-clockwise the page is turned to be shown
  bool mask = false;        // a bilevel foreground
  bool background = false;  // a colour or gray background
  bool text = false;        // a hidden text layer
};

}  // namespace quillet

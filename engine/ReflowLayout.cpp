#include "engine/ReflowLayout.h"

#include "engine/PageImage.h"
#include "engine/ReflowAnalysis.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace quillet {

namespace {

// dst[i] = 255 - src[i] wherever src[i] is nonzero; eight bytes at a time, since every placed
// pixel passes here.
void CopyInkRow(const uint8_t* src, uint8_t* dst, int32_t n) {
  constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t v, d;
    std::memcpy(&v, src + i, 8);
    if (v == 0) continue;
    std::memcpy(&d, dst + i, 8);
    const uint64_t mask = (((v | ((v & kLow7) + kLow7)) & kHigh) >> 7) * 0xff;
    d = (~v & mask) | (d & ~mask);
    std::memcpy(dst + i, &d, 8);
  }
  for (; i < n; ++i)
    if (src[i] != 0) dst[i] = static_cast<uint8_t>(255 - src[i]);
}

}  // namespace

std::unique_ptr<uint8_t[]> LayoutReflowItems(ReflowData& reflow, const uint8_t* ink, int32_t width,
                                             int32_t height, int32_t viewWidth, int32_t viewHeight,
                                             int32_t gapLimit, int32_t lineSpacing,
                                             int32_t& usedWidth, int32_t& usedHeight,
                                             std::vector<PlacedItem>* placed) {
  if (ink == nullptr || width <= 0 || height <= 0) return nullptr;
  const size_t stride = static_cast<size_t>(width);
  const size_t size = stride * static_cast<size_t>(height);
  std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[size]);
  if (!out) return nullptr;
  std::memset(out.get(), 255, size);

  // Negative constants would move lines up past row 0.
  gapLimit = std::max(gapLimit, 0);
  lineSpacing = std::max(lineSpacing, 0);
  const int32_t c = std::min(viewWidth, width);
  usedWidth = c;
  usedHeight = viewHeight;
  if (reflow.upMarker < 0 && reflow.downMarker < 0) reflow.upMarker = 0;
  // A marker restored from a hand-edited history may be negative on its own.
  if (reflow.upMarker < 0) reflow.upMarker = 0;

  const int32_t count = reflow.ItemCount();
  const int32_t first = reflow.upMarker;
  int32_t x = 0;
  int32_t top = 0;
  int32_t bottom = 0;
  int32_t inkBottom = 0;  // first row below every pixel written so far
  int32_t i = first;
  bool stoppedEarly = false;
  while (i < count) {
    const ReflowItem& item = reflow.items[i];
    const int32_t w = item.x1 - item.x0;
    const int32_t h = item.y1 - item.y0;
    // The item covers w + 1 columns; testing w alone would let its last column fall
    // outside the view, or outside the row when the view is as wide as the page.
    if (w + 1 + x > c && x != 0) {
      top = bottom;
      x = 0;
    }
    // A line is as high as its tallest item plus the spacing. Growing only for items taller
    // than the line plus another spacing would let them run into the next line, and would
    // give a line that starts with an item of at most 5 rows no height at all.
    if (top + h + lineSpacing > bottom) bottom = top + h + lineSpacing;
    // The first item of a screen is always placed, so paging always moves on, even past an
    // item as tall as the page.
    if (i != first) {
      if (bottom > usedHeight && h < viewHeight / 3) {
        stoppedEarly = true;
        break;
      }
      // With a line spacing of 0 an item's last row is its line's bottom row; every row
      // written must stay in the buffer.
      if (bottom >= height || top + h >= height) {
        stoppedEarly = true;
        break;
      }
    }
    usedWidth = std::max(usedWidth, std::min(x + w + 1, width));
    usedHeight = std::max(usedHeight, std::max(bottom, top + h + 1));

    const int32_t rows = std::min(h, height - 1 - top);
    // Source columns outside the ink buffer are skipped, so are target columns past the row.
    const int32_t firstColumn = std::max(0, -item.x0);
    const int32_t lastColumn = std::min({w, width - 1 - x, width - 1 - item.x0});
    for (int32_t k = 0; k <= rows; ++k) {
      const int32_t sourceRow = item.y1 - k;
      if (sourceRow < 0 || sourceRow >= height) continue;
      const uint8_t* src = ink + static_cast<size_t>(sourceRow) * stride + item.x0;
      uint8_t* dst = out.get() + static_cast<size_t>(top + k) * stride + x;
      CopyInkRow(src + firstColumn, dst + firstColumn, lastColumn - firstColumn + 1);
    }
    inkBottom = std::max(inkBottom, top + rows + 1);
    if (placed != nullptr) {
      PlacedItem p;
      p.item = i;
      p.x = x;
      p.y = top;
      p.width = std::max(lastColumn + 1, 0);
      p.height = rows + 1;
      p.baseline = top + rows;
      placed->push_back(p);
    }

    if (i + 1 < count) {
      const ReflowItem& next = reflow.items[i + 1];
      int32_t gap = next.x0 - item.x1;
      // An item that starts left of this one's right edge is beside it only when the two
      // share rows on the page; otherwise it begins another line or block, and keeping the
      // negative gap would draw it over this one.
      const bool shareRows = next.y0 <= item.y1 && item.y0 <= next.y1;
      if (gap < -gapLimit || (gap < 0 && !shareRows)) gap = gapLimit;
      // A narrow item followed by one starting further left could put x before column 0;
      // holding it at 0 keeps every pixel of the next item on the screen.
      x = std::max(x + w + gap, 0);
    }
    ++i;
    if ((item.lineBreak & 0xff) != 0) {
      x = 0;
      top = bottom + lineSpacing;
    }
  }

  reflow.downMarker = i;
  if (!stoppedEarly) {
    // The rule starts below the lowest written row so it never covers a descender.
    const int32_t start = std::max(bottom, inkBottom);
    const int32_t end = std::min(viewHeight, height);
    for (int32_t r = std::max(start, 0); r < end; ++r) {
      const uint8_t level = (r < start + 2 || r > viewHeight - 3) ? 0 : 128;
      std::memset(out.get() + static_cast<size_t>(r) * stride, level, stride);
    }
  }
  return out;
}

void FitPreviousReflowScreen(ReflowData& reflow, int32_t viewWidth, int32_t viewHeight,
                             int32_t gapLimit, int32_t lineSpacing) {
  gapLimit = std::max(gapLimit, 0);
  lineSpacing = std::max(lineSpacing, 0);
  const int32_t count = reflow.ItemCount();
  int32_t start = reflow.upMarker;
  if (start < 0 || start > count) start = count;
  reflow.downMarker = start;

  int32_t x = 0;
  int32_t top = 0;
  int32_t bottom = 0;
  for (int32_t i = start; i >= 0; --i) {
    if (i == count) continue;
    const ReflowItem& item = reflow.items[i];
    const int32_t w = item.x1 - item.x0;
    const int32_t h = item.y1 - item.y0;
    if (w + x > viewWidth && x != 0) {
      top = bottom;
      x = 0;
    }
    if (top + h + lineSpacing > bottom) bottom = top + h + lineSpacing;
    if (bottom > viewHeight) {
      if (i == start && i > 0) {
        // The first item shown overflows the view on its own; fitting the screen before it
        // without it keeps the previous screen from being this same screen again.
        x = 0;
        top = 0;
        bottom = 0;
        continue;
      }
      reflow.upMarker = i;
      return;
    }
    x = x + w + gapLimit;
    if ((item.lineBreak & 0xff) != 0) {
      top = bottom + lineSpacing;
      x = 0;
    }
  }
  reflow.upMarker = 0;
}

std::unique_ptr<uint8_t[]> LayoutReflow(PageImage& page, int32_t viewWidth, int32_t viewHeight,
                                        int32_t gapLimit, int32_t lineSpacing, int32_t& usedWidth,
                                        int32_t& usedHeight, std::vector<PlacedItem>* placed) {
  if (!page.reflow || !page.text || page.ink.empty() || page.width <= 0 || page.height <= 0)
    return nullptr;
  if (page.ink.size() < static_cast<size_t>(page.width) * static_cast<size_t>(page.height))
    return nullptr;
  ReflowData& reflow = *page.reflow;
  if (reflow.style != ReflowStyle::kPlain) AnalysePage(page);
  if (reflow.markerStyle != ReflowStyle::kPlain) {
    reflow.upMarker = reflow.downMarker = -1;
    reflow.markerStyle = ReflowStyle::kPlain;
  }
  return LayoutReflowItems(*page.reflow, page.ink.data(), page.width, page.height, viewWidth,
                           viewHeight, gapLimit, lineSpacing, usedWidth, usedHeight, placed);
}

void FitPreviousScreen(PageImage& page, int32_t viewWidth, int32_t viewHeight, int32_t gapLimit,
                       int32_t lineSpacing) {
  if (!page.reflow) return;
  ReflowData& reflow = *page.reflow;
  if (reflow.markerStyle != ReflowStyle::kPlain) {
    reflow.upMarker = reflow.downMarker = -1;
    reflow.markerStyle = ReflowStyle::kPlain;
  }
  FitPreviousReflowScreen(*page.reflow, viewWidth, viewHeight, gapLimit, lineSpacing);
}

namespace {

// The ink buffer when it is complete, else null.
const uint8_t* CompleteInk(const PageImage& page) {
  if (page.ink.empty() || page.width <= 0 || page.height <= 0) return nullptr;
  const size_t size = static_cast<size_t>(page.width) * static_cast<size_t>(page.height);
  return page.ink.size() >= size ? page.ink.data() : nullptr;
}

}  // namespace

ReflowScreen LayoutReflowScreen(PageImage& page, ReflowStyle style, int32_t viewWidth,
                                int32_t viewHeight, std::vector<PlacedItem>* placed) {
  ReflowScreen screen;
  if (!page.reflow) return screen;
  if (style == ReflowStyle::kPlain) {
    screen.pixels = LayoutReflow(page, viewWidth, viewHeight, kReflowGapLimit, kReflowLineSpacing,
                                 screen.usedWidth, screen.usedHeight, placed);
    if (screen.pixels) {
      screen.stride = page.width;
      screen.rows = page.height;
    }
    return screen;
  }
  const uint8_t* ink = CompleteInk(page);
  if (ink == nullptr) return screen;
  ReflowData& reflow = *page.reflow;
  AnalysePage(page, style);  // nothing to do when the page was analysed in this style
  screen.pixels =
      LayoutBookItems(reflow, ink, page.width, page.height, viewWidth, viewHeight, placed);
  if (screen.pixels) {
    screen.stride = viewWidth;
    screen.rows = viewHeight;
    screen.usedWidth = viewWidth;
    screen.usedHeight = viewHeight;
  }
  return screen;
}

void FitPreviousScreen(PageImage& page, ReflowStyle style, int32_t viewWidth, int32_t viewHeight) {
  if (style == ReflowStyle::kPlain) {
    FitPreviousScreen(page, viewWidth, viewHeight, kReflowGapLimit, kReflowLineSpacing);
    return;
  }
  if (!page.reflow) return;
  AnalysePage(page, style);
  FitPreviousBookScreen(*page.reflow, viewWidth, viewHeight);
}

}  // namespace quillet

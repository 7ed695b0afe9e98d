#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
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

// A connected area of ink (eight-neighbour connectivity).
struct InkComponent {
  int32_t xMin = 0;
  int32_t yMin = 0;
  int32_t xMax = 0;
  int32_t yMax = 0;
  int32_t pixels = 0;    // number of ink pixels
  int32_t runCount = 0;  // number of its runs

  int32_t Width() const { return xMax - xMin + 1; }
  int32_t Height() const { return yMax - yMin + 1; }
};

// Allocates without filling: run buffers are written in full before they are read.
template <typename T>
struct UnfilledAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnfilledAllocator<U>;
  };
  UnfilledAllocator() = default;
  template <typename U>
  UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// Every connected area of an ink buffer, and every run of ink in row order (bottom row first,
// left to right in a row) with the component it belongs to. Components are numbered by their
// lowest run.
struct InkComponents {
  std::vector<InkComponent> components;
  std::vector<InkRun, UnfilledAllocator<InkRun>> runs;
  std::vector<int32_t, UnfilledAllocator<int32_t>> owner;  // component of each run
  std::vector<int32_t> rowStart;  // runs of row y: runs[rowStart[y] .. rowStart[y + 1])
};

// Calls f(run index) for every run of rows y0..y1 that reaches into columns x0..x1, row
// after row from y0, left to right in a row.
template <typename F>
void ForEachRunIn(const InkComponents& ink, int32_t x0, int32_t y0, int32_t x1, int32_t y1, F f) {
  const int32_t rows = static_cast<int32_t>(ink.rowStart.size()) - 1;
  y0 = std::max(y0, 0);
  y1 = std::min(y1, rows - 1);
  for (int32_t y = y0; y <= y1; ++y) {
    const InkRun* first = ink.runs.data() + ink.rowStart[y];
    const InkRun* last = ink.runs.data() + ink.rowStart[y + 1];
    // Runs of a row are apart, so their right ends rise with their left ends.
    const InkRun* r =
        std::partition_point(first, last, [x0](const InkRun& a) { return a.x1 < x0; });
    for (; r != last && r->x0 <= x1; ++r) f(static_cast<size_t>(r - ink.runs.data()));
  }
}

// Calls f(run) for every run of component c, bottom row first.
template <typename F>
void ForEachRunOf(const InkComponents& ink, int32_t c, F f) {
  const InkComponent& k = ink.components[c];
  ForEachRunIn(ink, k.xMin, k.yMin, k.xMax, k.yMax, [&](size_t r) {
    if (ink.owner[r] == c) f(ink.runs[r]);
  });
}

// Finds the components of `ink` (`width` x `height` bytes, row 0 the bottom row; nonzero is
// ink). Returns false, with `out` empty, when the memory is not there or a side is not
// positive or larger than kMaxInkSide.
bool FindInkComponents(const uint8_t* ink, int32_t width, int32_t height, InkComponents& out);

// Letters that touch a rule (a table's lines, an underline) are part of the rule's component.
// This cuts a component wider than 8 x-heights that is either at most 3 x-heights tall (an
// underline) or sparse (under a fifth of its box inked: a grid) into its rule (rows of ink
// longer than 3 x-heights, with the thin uprights that hang on them) and the other pieces,
// which become components of their own (appended; their runs change owner), unless one of the
// pieces is itself large (a drawing stays whole). Returns false when the memory is not there; every
// component is whole either way.
bool SplitRules(InkComponents& ink, int32_t xHeight);

}  // namespace quillet

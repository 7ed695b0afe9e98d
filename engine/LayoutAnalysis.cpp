#include "engine/LayoutAnalysis.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillet {

namespace {

// One run of set pixels on a row of the map, and the run it is joined to: its own index
// until it meets an earlier run of the same component.
struct Run {
  int32_t parent;
  int16_t x0, x1;  // first and last column
  int16_t y;
};

// Sets bit x % 64 of bits[x / 64] for every nonzero byte x of `row` (`width` bytes); bits
// past the row stay clear.
void RowBits(const uint8_t* row, size_t width, uint64_t* bits) {
  size_t x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; x + 16 <= width; x += 16) {
    if ((x & 63) == 0) bits[x / 64] = 0;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    const uint64_t set =
        ~static_cast<uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero))) & 0xffff;
    bits[x / 64] |= set << (x & 63);
  }
#endif
  for (; x < width; ++x) {
    if ((x & 63) == 0) bits[x / 64] = 0;
    bits[x / 64] |= static_cast<uint64_t>(row[x] != 0) << (x & 63);
  }
}

// The first run of `i`'s component (halving the path on the way).
int32_t Root(std::vector<Run>& runs, int32_t i) {
  while (runs[static_cast<size_t>(i)].parent != i) {
    Run& r = runs[static_cast<size_t>(i)];
    r.parent = runs[static_cast<size_t>(r.parent)].parent;
    i = r.parent;
  }
  return i;
}

// Joins the components of runs a and b under the earlier of their first runs.
void Join(std::vector<Run>& runs, int32_t a, int32_t b) {
  a = Root(runs, a);
  b = Root(runs, b);
  if (a < b) {
    runs[static_cast<size_t>(b)].parent = a;
  } else if (b < a) {
    runs[static_cast<size_t>(a)].parent = b;
  }
}

bool Inside(const Component& inner, const Component& outer) {
  return outer.xMin <= inner.xMin && inner.xMax <= outer.xMax && outer.yMin <= inner.yMin &&
         inner.yMax <= outer.yMax;
}

}  // namespace

bool LayoutAnalysis::FindComponents() {
  components.clear();
  if (data == nullptr || width < 3 || height < 3) return true;
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::unique_ptr<uint8_t[]> map(new (std::nothrow) uint8_t[size]);
  if (!map) return false;
  for (size_t p = 0; p < size; ++p) map[p] = data[p] > threshold ? 255 : 0;
  return FindInMap(map.get());
}

bool LayoutAnalysis::FindComponentsInPlace(uint8_t* residual) {
  components.clear();
  if (residual == nullptr || residual != data || width < 3 || height < 3) return true;
  return FindInMap(residual);
}

bool LayoutAnalysis::FindInMap(uint8_t* map) {
  if (width > INT16_MAX || height > INT16_MAX) return false;
  const size_t w = static_cast<size_t>(width);

  // Only the inner rows are scanned; their cleared first and last columns end every run
  // inside the row and keep the outermost columns out of every component.
  for (int32_t y = 1; y < height - 1; ++y) {
    map[y * w] = 0;
    map[y * w + w - 1] = 0;
  }

  // Four-connected components from the runs of set pixels: a run joins every run of the row
  // below that shares a column with it. Each component's first run in row order (bottom row
  // first, left to right) is its root, so components come out in the order a row-by-row scan
  // meets them.
  std::vector<Run> runs;
  std::vector<Component> found;
  try {
    const size_t words = (w + 63) / 64;
    std::vector<uint64_t> bits(words);
    size_t below = 0, belowEnd = 0;  // the runs of the row below
    for (int32_t y = 1; y < height - 1; ++y) {
      RowBits(map + static_cast<size_t>(y) * w, w, bits.data());
      const size_t rowStart = runs.size();
      size_t j = below;
      size_t k = 0;
      uint64_t word = bits[0];
      for (;;) {
        while (word == 0 && ++k < words) word = bits[k];
        if (word == 0) break;
        // A run starts at the lowest set bit and ends before the next clear one; the cleared
        // frame ends it inside the row.
        const int32_t x0 = static_cast<int32_t>(k * 64 + __builtin_ctzll(word));
        uint64_t clear = ~word & (~uint64_t{0} << __builtin_ctzll(word));
        while (clear == 0) {
          word = bits[++k];
          clear = ~word;
        }
        const int bit = __builtin_ctzll(clear);
        const int32_t x1 = static_cast<int32_t>(k * 64 + bit) - 1;
        word &= ~((uint64_t{1} << bit) - 1);
        const int32_t index = static_cast<int32_t>(runs.size());
        runs.push_back(
            {index, static_cast<int16_t>(x0), static_cast<int16_t>(x1), static_cast<int16_t>(y)});
        while (j < belowEnd && runs[j].x1 < x0) ++j;
        for (size_t n = j; n < belowEnd && runs[n].x0 <= x1; ++n) {
          Join(runs, index, static_cast<int32_t>(n));
        }
      }
      below = rowStart;
      belowEnd = runs.size();
    }

    // Boxes, in the order of the roots.
    std::vector<int32_t> slot(runs.size(), -1);
    for (size_t i = 0; i < runs.size(); ++i) {
      const Run& r = runs[i];
      const int32_t root = Root(runs, static_cast<int32_t>(i));
      if (root == static_cast<int32_t>(i)) {
        slot[i] = static_cast<int32_t>(found.size());
        Component c;
        c.xMin = r.x0;
        c.xMax = r.x1;
        c.yMin = r.y;
        c.yMax = r.y;
        found.push_back(c);
        continue;
      }
      Component& c = found[static_cast<size_t>(slot[static_cast<size_t>(root)])];
      c.xMin = std::min(c.xMin, r.x0);
      c.xMax = std::max(c.xMax, r.x1);
      c.yMax = std::max(c.yMax, r.y);
    }
    size_t kept = 0;
    for (Component& c : found) {
      c.width = static_cast<int16_t>(c.xMax - c.xMin + 1);
      c.height = static_cast<int16_t>(c.yMax - c.yMin + 1);
      if (c.width <= 1 && c.height <= 1) continue;  // a single pixel
      found[kept++] = c;
    }
    found.resize(kept);
    RemoveNestedComponents(found);
  } catch (const std::bad_alloc&) {
    components.clear();
    return false;
  }
  OrderComponentBands(found);
  components = std::move(found);
  return true;
}

void RemoveNestedComponents(std::vector<Component>& components) {
  const ptrdiff_t n = static_cast<ptrdiff_t>(components.size());
  std::vector<char> deleted(components.size(), 0);
  for (ptrdiff_t p = 0; p < n; ++p) {
    if (deleted[p]) continue;
    const Component& outer = components[p];
    for (ptrdiff_t q = p - 1; q >= 0; --q) {
      const Component& c = components[q];
      if (c.yMax + 10 < outer.yMin) break;
      if (Inside(c, outer)) deleted[q] = 1;
    }
    for (ptrdiff_t q = p + 1; q < n; ++q) {
      const Component& c = components[q];
      if (outer.yMax + 10 < c.yMin) break;
      if (Inside(c, outer)) deleted[q] = 1;
    }
  }
  size_t kept = 0;
  for (size_t i = 0; i < components.size(); ++i) {
    if (!deleted[i]) components[kept++] = components[i];
  }
  components.resize(kept);
}

void OrderComponentBands(std::vector<Component>& components) {
  const size_t n = components.size();
  // Every swap removes one inversion of the right edges, so the passes end.
  for (size_t i = 0; i + 1 < n; ++i) {
    bool swapped = true;
    while (swapped) {
      swapped = false;
      for (size_t j = i + 1; j < n; ++j) {
        Component& left = components[j - 1];
        Component& right = components[j];
        if (left.yMax < right.yMin) break;
        if (left.xMax < right.xMax) {
          std::swap(left, right);
          swapped = true;
        }
      }
    }
  }
}

}  // namespace quillet

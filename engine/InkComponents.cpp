#include "engine/InkComponents.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillet {

namespace {

// Root of a label in the union-find forest, halving the path on the way.
int32_t Root(std::vector<int32_t>& parent, int32_t i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

#if defined(__SSE2__)
// Bit i set when p[i] is zero, for the 16 bytes at p.
uint64_t Blank16(const uint8_t* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
}
#endif

// Bit i set when p[i] is ink, for the first n <= 64 bytes of p. With `readBack`, the 16 bytes
// before p + n may be read even where they start before p (a row at least 16 bytes wide), so
// a last piece shorter than 16 bytes is read in one go.
uint64_t InkBits(const uint8_t* p, int32_t n, bool readBack) {
  int32_t i = 0;
#if defined(__SSE2__)
  if (n == 64)
    return ~(Blank16(p) | Blank16(p + 16) << 16 | Blank16(p + 32) << 32 | Blank16(p + 48) << 48);
  uint64_t bits = 0;
  for (; i + 16 <= n; i += 16) bits |= (~Blank16(p + i) & 0xffffu) << i;
  const int32_t rest = n - i;
  if (rest > 0 && readBack) {
    // The 16 bytes ending at p + n; the first 16 - rest of them are counted already.
    const uint64_t blank = Blank16(p + n - 16) >> (16 - rest);
    return bits | (~blank & ((uint64_t{1} << rest) - 1)) << i;
  }
#else
  uint64_t bits = 0;
  static_cast<void>(readBack);
#endif
  for (; i < n; ++i) bits |= static_cast<uint64_t>(p[i] != 0) << i;
  return bits;
}

// True when the 64 bytes at p are all zero (most of a page of text is paper).
bool Blank64(const uint8_t* p) {
#if defined(__SSE2__)
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
  const __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xffff;
#else
  uint64_t any = 0;
  for (int32_t i = 0; i < 64; i += 8) {
    uint64_t v;
    std::memcpy(&v, p + i, 8);
    any |= v;
  }
  return any == 0;
#endif
}

// Writes the runs of one row to `out` (room for (width + 1) / 2 runs) and returns how many
// there are. The row becomes bits 64 pixels at a time; the edges of the runs are the bits
// that differ from their left neighbour.
int32_t RowRuns(const uint8_t* row, int32_t width, int16_t y, InkRun* out) {
  InkRun* o = out;
  uint64_t carry = 0;  // the pixel left of the current word
  int32_t start = 0;
  bool inside = false;
  for (int32_t base = 0; base < width; base += 64) {
    const int32_t n = std::min(64, width - base);
    const uint64_t ink = n == 64 && Blank64(row + base) ? 0 : InkBits(row + base, n, width >= 16);
    uint64_t edges = ink ^ ((ink << 1) | carry);
    carry = ink >> 63;
    if (edges == 0) continue;
    if (inside) {  // the first edge ends the run that came in from the left
      const int32_t x = base + std::countr_zero(edges);
      edges &= edges - 1;
      *o++ = {y, static_cast<int16_t>(start), static_cast<int16_t>(x - 1)};
      inside = false;
    }
    // Edges come in pairs, start and end, but for a run that goes on into the next word.
    while (edges != 0) {
      const int32_t x0 = base + std::countr_zero(edges);
      edges &= edges - 1;
      if (edges == 0) {
        start = x0;
        inside = true;
        break;
      }
      const int32_t x1 = base + std::countr_zero(edges);
      edges &= edges - 1;
      *o++ = {y, static_cast<int16_t>(x0), static_cast<int16_t>(x1 - 1)};
    }
  }
  if (inside) *o++ = {y, static_cast<int16_t>(start), static_cast<int16_t>(width - 1)};
  return static_cast<int32_t>(o - out);
}

// A run of the row above or below while runs are labelled.
struct RunSpan {
  int32_t x0;     // first column
  int32_t end;    // one past the last column
  int32_t label;  // of the run
};

// The runs of a label while runs are labelled: their bounds, and their pixels (low 32 bits)
// and number (high 32 bits) added up in one sum.
struct LabelBounds {
  int32_t xMin, yMin, xMax, yMax;
  uint64_t pixelsAndRuns;
};

// Makes `v` `size` long, keeping its first `used` elements: a new buffer, those elements
// copied as bytes, nothing else written (a vector's own growth would copy and construct every
// element one at a time).
template <typename T>
void Regrow(std::vector<T, UnfilledAllocator<T>>& v, size_t size, size_t used) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::vector<T, UnfilledAllocator<T>> bigger(size);
  if (used > 0) std::memcpy(bigger.data(), v.data(), used * sizeof(T));
  v.swap(bigger);
}

InkComponent ComponentOf(const LabelBounds& b) {
  return {b.xMin,
          b.yMin,
          b.xMax,
          b.yMax,
          static_cast<int32_t>(b.pixelsAndRuns & 0xffffffffu),
          static_cast<int32_t>(b.pixelsAndRuns >> 32)};
}

}  // namespace

bool FindInkComponents(const uint8_t* ink, int32_t width, int32_t height, InkComponents& out) {
  out.components.clear();
  out.runs.clear();
  out.owner.clear();
  out.rowStart.clear();
  if (ink == nullptr || width <= 0 || height <= 0 || width > kMaxInkSide || height > kMaxInkSide)
    return false;
  try {
    // Every run gets a label: the label of a run of the row below that it touches (columns
    // that overlap or meet at a corner), or a new one. Labels that meet are joined in a
    // union-find forest whose roots are always the oldest label of their set, and each label
    // gathers the bounds of its runs as they come. `owner` holds the labels until they are
    // numbered.
    const size_t rowRoom = static_cast<size_t>(width) / 2 + 1;
    // Buffers without zero filling, made for a run every 16 columns (pages of text have one
    // every 20 to 30), at least 32 a row; they grow when a row might not fit.
    const size_t perRow = std::max<size_t>(32, static_cast<size_t>(width) / 16);
    size_t room = std::max<size_t>(static_cast<size_t>(height) * perRow, 1024) + rowRoom;
    // A run starts at most one label, so the labels' buffers grow with the runs'.
    std::vector<int32_t, UnfilledAllocator<int32_t>> parent;          // of every label
    std::vector<LabelBounds, UnfilledAllocator<LabelBounds>> bounds;  // of the runs of every label
    int32_t labels = 0;
    size_t count = 0;
    auto grow = [&](size_t runs, int32_t used) {
      Regrow(out.runs, room, runs);
      Regrow(out.owner, room, runs);
      Regrow(parent, room, static_cast<size_t>(used));
      Regrow(bounds, room, static_cast<size_t>(used));
    };
    grow(0, 0);
    out.rowStart.resize(static_cast<size_t>(height) + 1);
    // The runs of the row below and of this row, each list closed by columns no run reaches,
    // so the scans over the row below need no bound.
    constexpr int32_t kPastAll = std::numeric_limits<int32_t>::max();
    std::vector<RunSpan> spansBelow(rowRoom + 1, {kPastAll, kPastAll, -1});
    std::vector<RunSpan> spansHere(rowRoom + 1, {kPastAll, kPastAll, -1});
    for (int32_t y = 0; y < height; ++y) {
      if (room - count < rowRoom) {
        room *= 2;
        grow(count, labels);
      }
      const size_t start = count;
      out.rowStart[y] = static_cast<int32_t>(start);
      count += RowRuns(ink + static_cast<size_t>(y) * width, width, static_cast<int16_t>(y),
                       out.runs.data() + start);
      int32_t* up = parent.data();
      LabelBounds* box = bounds.data();
      auto root = [up](int32_t i) {
        while (up[i] != i) {
          up[i] = up[up[i]];
          i = up[i];
        }
        return i;
      };
      const RunSpan* below = spansBelow.data();
      RunSpan* here = spansHere.data();
      const InkRun* run = out.runs.data() + start;
      const InkRun* const last = out.runs.data() + count;
      int32_t* label = out.owner.data() + start;
      for (; run != last; ++run, ++here, ++label) {
        const int32_t x0 = run->x0;
        const int32_t reach = run->x1 + 1;  // a run of the row below touches it up to here
        // Runs of the row below that end left of this one's reach touch none of the rest.
        while (below->end < x0) ++below;
        int32_t own = -1;
        if (below->x0 <= reach) {
          own = below->label;
          const RunSpan* q = below + 1;
          for (; q->x0 <= reach; ++q) {
            const int32_t other = q->label;
            if (other == own) continue;
            const int32_t a = root(own);
            const int32_t b = root(other);
            if (a < b)
              up[b] = a;
            else if (b < a)
              up[a] = b;
          }
          // The last run touched may reach on under the next run; those before it do not.
          below = q - 1;
        }
        if (own < 0) {
          own = labels++;
          up[own] = own;
          // Its columns come from the updates below, so a new box is the same all along the row.
          box[own] = {kPastAll, y, -1, y, 0};
        }
        *here = {x0, reach, own};
        *label = own;
        LabelBounds& b = box[own];
        b.xMin = std::min(b.xMin, x0);
        b.xMax = std::max(b.xMax, reach - 1);
        b.yMax = y;
        b.pixelsAndRuns += (uint64_t{1} << 32) + static_cast<uint32_t>(reach - x0);
      }
      *here = {kPastAll, kPastAll, -1};
      spansBelow.swap(spansHere);
    }
    out.rowStart[height] = static_cast<int32_t>(count);
    out.runs.resize(count);
    out.owner.resize(count);

    // Components are numbered by their oldest label, which holds their first run. A label's
    // parent is never younger than it, so one pass from the front numbers every label.
    std::vector<int32_t> number(static_cast<size_t>(labels));
    out.components.reserve(static_cast<size_t>(labels));
    for (int32_t l = 0; l < labels; ++l) {
      const int32_t up = parent[l];
      if (up == l) {
        number[l] = static_cast<int32_t>(out.components.size());
        out.components.push_back(ComponentOf(bounds[l]));
        continue;
      }
      const int32_t n = number[up];
      number[l] = n;
      InkComponent& c = out.components[n];
      const InkComponent b = ComponentOf(bounds[l]);
      c.xMin = std::min(c.xMin, b.xMin);
      c.xMax = std::max(c.xMax, b.xMax);
      c.yMin = std::min(c.yMin, b.yMin);
      c.yMax = std::max(c.yMax, b.yMax);
      c.pixels += b.pixels;
      c.runCount += b.runCount;
    }
    int32_t* owner = out.owner.data();
#pragma GCC unroll 4
    for (size_t i = 0; i < count; ++i) owner[i] = number[owner[i]];
  } catch (const std::bad_alloc&) {
    out.components.clear();
    out.runs.clear();
    out.owner.clear();
    out.rowStart.clear();
    return false;
  }
  return true;
}

namespace {

// Box of the runs of a label while runs are labelled.
struct LabelBox {
  int32_t x0, y0, x1, y1;
};

// Labels of runs sorted by row, then column: runs that touch share a label. Labels count from 0
// in the order of their first run; returns how many there are. Stops and returns -1 as soon as
// the runs of one label span a box for which large(width, height) holds; boxes only grow, so
// the complete labelling would have such a label too.
template <typename Large>
int32_t LabelRuns(const std::vector<InkRun>& runs, std::vector<int32_t>& labels,
                  std::vector<int32_t>& parent, std::vector<LabelBox>& box, Large large) {
  labels.assign(runs.size(), 0);
  parent.clear();
  box.clear();
  auto grown = [&](int32_t root, const LabelBox& add) {
    LabelBox& b = box[root];
    b.x0 = std::min(b.x0, add.x0);
    b.y0 = std::min(b.y0, add.y0);
    b.x1 = std::max(b.x1, add.x1);
    b.y1 = std::max(b.y1, add.y1);
    return large(b.x1 - b.x0 + 1, b.y1 - b.y0 + 1);
  };
  size_t previousStart = 0;
  size_t previousEnd = 0;
  for (size_t i = 0; i < runs.size();) {
    const int32_t y = runs[i].y;
    size_t end = i;
    while (end < runs.size() && runs[end].y == y) ++end;
    const bool above = previousEnd > previousStart && runs[previousStart].y == y - 1;
    size_t p = previousStart;
    for (size_t k = i; k < end; ++k) {
      const LabelBox run{runs[k].x0, y, runs[k].x1, y};
      int32_t own = -1;
      if (above) {
        while (p < previousEnd && runs[p].x1 + 1 < runs[k].x0) ++p;
        for (size_t q = p; q < previousEnd && runs[q].x0 <= runs[k].x1 + 1; ++q) {
          if (own < 0) {
            own = labels[q];
          } else if (labels[q] != own) {
            // The older root stays, so a label is numbered by its first run; it takes the
            // other's box.
            int32_t a = Root(parent, own);
            int32_t b = Root(parent, labels[q]);
            if (a == b) continue;
            if (b < a) std::swap(a, b);
            parent[b] = a;
            if (grown(a, box[b])) return -1;
          }
        }
      }
      if (own < 0) {
        own = static_cast<int32_t>(parent.size());
        parent.push_back(own);
        box.push_back(run);
        if (large(run.x1 - run.x0 + 1, 1)) return -1;
      } else if (grown(Root(parent, own), run)) {
        return -1;
      }
      labels[k] = own;
    }
    previousStart = i;
    previousEnd = end;
    i = end;
  }
  for (size_t i = 0; i < parent.size(); ++i) parent[i] = parent[parent[i]];
  std::vector<int32_t> number(parent.size(), -1);
  int32_t count = 0;
  for (int32_t& l : labels) {
    int32_t& n = number[parent[l]];
    if (n < 0) n = count++;
    l = n;
  }
  return count;
}

void Bounds(InkComponent& c, const InkRun* runs, int32_t count) {
  c.xMin = runs[0].x0;
  c.xMax = runs[0].x1;
  c.yMin = c.yMax = runs[0].y;
  c.pixels = 0;
  for (int32_t i = 0; i < count; ++i) {
    c.xMin = std::min<int32_t>(c.xMin, runs[i].x0);
    c.xMax = std::max<int32_t>(c.xMax, runs[i].x1);
    c.yMin = std::min<int32_t>(c.yMin, runs[i].y);
    c.yMax = std::max<int32_t>(c.yMax, runs[i].y);
    c.pixels += runs[i].x1 - runs[i].x0 + 1;
  }
}

}  // namespace

bool SplitRules(InkComponents& ink, int32_t xHeight) {
  const int32_t xh = std::max(xHeight, 2);
  try {
    // Buffers reused from component to component.
    std::vector<InkRun> rule, rest, grouped;
    std::vector<int32_t> restAt, groupedAt;  // where the runs of rest and grouped lie in ink.runs
    std::vector<int32_t> labels, parent, pieceStart, next;
    std::vector<LabelBox> labelBox;
    std::vector<InkComponent> kept;  // bounds of the pieces that become components
    std::vector<int32_t> keptPiece;  // their pieces
    const size_t original = ink.components.size();
    // The components that may be cut: an underline (a line's height) or a sparse grid.
    auto candidate = [&](const InkComponent& comp) {
      const bool sparse = int64_t{comp.pixels} * 5 < int64_t{comp.Width()} * comp.Height();
      return comp.Width() > 8 * xh && (sparse || comp.Height() <= 3 * xh);
    };
    // Their runs are found in the rows of their boxes, or, when those rows hold more runs than
    // the page (a map: hundreds of wide sparse components), in one pass over every run.
    std::vector<int32_t> slot;      // of each component: its place among the candidates, or -1
    std::vector<int32_t> runStart;  // runs of candidate k: runAt[runStart[k] .. runStart[k + 1])
    std::vector<int32_t> runAt;
    {
      size_t scanned = 0;
      for (size_t c = 0; c < original; ++c) {
        const InkComponent& comp = ink.components[c];
        if (!candidate(comp)) continue;
        scanned += ink.rowStart[comp.yMax + 1] - ink.rowStart[comp.yMin];
      }
      if (scanned > ink.runs.size()) {
        // Other components have the slot `spare` (one past the candidates).
        runStart.push_back(0);
        for (size_t c = 0; c < original; ++c) {
          if (!candidate(ink.components[c])) continue;
          runStart.push_back(runStart.back() + ink.components[c].runCount);
        }
        const int32_t spare = static_cast<int32_t>(runStart.size() - 1);
        slot.assign(original, spare);
        for (size_t c = 0, k = 0; c < original; ++c)
          if (candidate(ink.components[c])) slot[c] = static_cast<int32_t>(k++);
        // The candidates' runs are picked out first with one count kept in a register (a count
        // per candidate in memory makes every run wait for the one before; other runs are
        // written where the next one goes, or one place past the end), then sorted out by
        // candidate (there are at least two: one alone never has more runs in its rows).
        runAt.resize(static_cast<size_t>(runStart.back()) + 1);
        const int32_t* owner = ink.owner.data();
        size_t picked = 0;
        for (size_t r = 0; r < ink.runs.size(); ++r) {
          runAt[picked] = static_cast<int32_t>(r);
          picked += slot[owner[r]] != spare;
        }
        const std::vector<int32_t> mixed(runAt.begin(), runAt.begin() + runStart.back());
        std::vector<int32_t> fill(runStart.begin(), runStart.end() - 1);
        for (const int32_t r : mixed) runAt[fill[slot[owner[r]]]++] = r;
      }
    }
    for (size_t c = 0; c < original; ++c) {
      const InkComponent comp = ink.components[c];
      if (!candidate(comp)) continue;
      rule.clear();
      rest.clear();
      restAt.clear();
      // Every run of the component goes to one of them: room for all of them at once.
      rule.reserve(static_cast<size_t>(comp.runCount));
      rest.reserve(static_cast<size_t>(comp.runCount));
      restAt.reserve(static_cast<size_t>(comp.runCount));
      auto take = [&](size_t r) {
        const InkRun& run = ink.runs[r];
        if (run.x1 - run.x0 + 1 > 3 * xh) {
          rule.push_back(run);
        } else {
          rest.push_back(run);
          restAt.push_back(static_cast<int32_t>(r));
        }
      };
      if (slot.empty()) {
        ForEachRunIn(ink, comp.xMin, comp.yMin, comp.xMax, comp.yMax, [&](size_t r) {
          if (ink.owner[r] == static_cast<int32_t>(c)) take(r);
        });
      } else {
        for (int32_t k = runStart[slot[c]]; k < runStart[slot[c] + 1]; ++k) take(runAt[k]);
      }
      if (rule.empty() || rest.empty()) continue;
      // A large shape among the pieces makes it a drawing, which stays whole. Thin uprights
      // (the rule's own verticals) are not pieces, so a piece is large once it is more than 3
      // wide and 4 x-heights tall, or 15 x-heights wide.
      const int32_t count = LabelRuns(rest, labels, parent, labelBox, [xh](int32_t w, int32_t h) {
        return (w > 3 && h > 4 * xh) || w > 15 * xh;
      });
      if (count < 0) continue;
      // The runs of every piece together (piece p: grouped[pieceStart[p] .. pieceStart[p + 1])),
      // in the order they come in `rest`.
      pieceStart.assign(static_cast<size_t>(count) + 1, 0);
      for (int32_t l : labels) ++pieceStart[l + 1];
      for (int32_t p = 0; p < count; ++p) pieceStart[p + 1] += pieceStart[p];
      grouped.resize(rest.size());
      groupedAt.resize(rest.size());
      next.assign(pieceStart.begin(), pieceStart.end() - 1);
      for (size_t r = 0; r < rest.size(); ++r) {
        const int32_t at = next[labels[r]]++;
        grouped[at] = rest[r];
        groupedAt[at] = restAt[r];
      }
      kept.clear();
      keptPiece.clear();
      for (int32_t p = 0; p < count; ++p) {
        const InkRun* piece = grouped.data() + pieceStart[p];
        const int32_t n = pieceStart[p + 1] - pieceStart[p];
        InkComponent b;
        Bounds(b, piece, n);
        // Thin upright pieces are the rule's own verticals (a table's columns).
        if (b.Width() <= 3 && b.Height() > xh) {
          rule.insert(rule.end(), piece, piece + n);
        } else {
          b.runCount = n;
          kept.push_back(b);
          keptPiece.push_back(p);
        }
      }
      if (kept.empty()) continue;
      // Room first, so that a failure leaves this component as it was; it grows by half at
      // least, since a map may split hundreds of components.
      if (ink.components.capacity() - ink.components.size() < kept.size())
        ink.components.reserve(ink.components.size() +
                               std::max(kept.size(), ink.components.size() / 2));
      InkComponent& lines = ink.components[c];
      lines.runCount = static_cast<int32_t>(rule.size());
      Bounds(lines, rule.data(), lines.runCount);
      for (size_t k = 0; k < kept.size(); ++k) {
        const int32_t number = static_cast<int32_t>(ink.components.size());
        const int32_t from = pieceStart[keptPiece[k]];
        for (int32_t r = from; r < from + kept[k].runCount; ++r) ink.owner[groupedAt[r]] = number;
        ink.components.push_back(kept[k]);
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace quillet

#include "engine/BookAnalysis.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <numeric>
#include <utility>

#include "engine/InkWords.h"
#include "engine/TextTree.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillet {

using book::Box;
using book::Line;
using book::Word;

namespace {

int32_t Overlap(int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
  return std::max(0, std::min(a1, b1) - std::max(a0, b0) + 1);
}

// Bits set in a 4-bit mask (from a table: no popcount instruction is assumed).
size_t Ones4(uint32_t mask) {
  return static_cast<size_t>((0x4332322132212110ull >> (4 * mask)) & 0xf);
}

Box BoxOf(const InkComponent& c) {
  return {c.xMin, c.yMin, c.xMax, c.yMax};
}

// Components of every text word box, found through a coarse grid of the boxes. The boxes of
// each cell lie together in one array, in the order of the boxes.
class BoxGrid {
 public:
  BoxGrid(std::span<const Box> boxes, int32_t width, int32_t height) : boxes_(boxes) {
    columns_ = std::max(1, (width + kCell - 1) / kCell);
    rows_ = std::max(1, (height + kCell - 1) / kCell);
    start_.assign(static_cast<size_t>(columns_) * rows_ + 1, 0);
    for (const Box& b : boxes) ForCells(b, [&](size_t cell) { ++start_[cell + 1]; });
    for (size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
    members_.resize(static_cast<size_t>(start_.back()));
    std::vector<int32_t> fill(start_.begin(), start_.end() - 1);
    for (size_t i = 0; i < boxes.size(); ++i)
      ForCells(boxes[i], [&](size_t cell) { members_[fill[cell]++] = static_cast<int32_t>(i); });
  }

  // Calls f(box index) for every box whose cells meet `b` (a box may come more than once).
  template <typename F>
  void Near(const Box& b, F f) const {
    const int32_t cx0 = std::clamp(b.x0 / kCell, 0, columns_ - 1);
    const int32_t cx1 = std::clamp(b.x1 / kCell, 0, columns_ - 1);
    const int32_t cy0 = std::clamp(b.y0 / kCell, 0, rows_ - 1);
    const int32_t cy1 = std::clamp(b.y1 / kCell, 0, rows_ - 1);
    for (int32_t cy = cy0; cy <= cy1; ++cy) {
      for (int32_t cx = cx0; cx <= cx1; ++cx) {
        const size_t cell = static_cast<size_t>(cy) * columns_ + cx;
        for (int32_t k = start_[cell]; k < start_[cell + 1]; ++k) f(members_[k]);
      }
    }
  }

 private:
  static constexpr int32_t kCell = 48;

  template <typename F>
  void ForCells(const Box& b, F f) {
    const int32_t cx0 = std::clamp(b.x0 / kCell, 0, columns_ - 1);
    const int32_t cx1 = std::clamp(b.x1 / kCell, 0, columns_ - 1);
    const int32_t cy0 = std::clamp(b.y0 / kCell, 0, rows_ - 1);
    const int32_t cy1 = std::clamp(b.y1 / kCell, 0, rows_ - 1);
    for (int32_t cy = cy0; cy <= cy1; ++cy)
      for (int32_t cx = cx0; cx <= cx1; ++cx) f(static_cast<size_t>(cy) * columns_ + cx);
  }

  std::span<const Box> boxes_;
  int32_t columns_ = 1;
  int32_t rows_ = 1;
  std::vector<int32_t> start_;  // boxes of cell c: members_[start_[c] .. start_[c + 1])
  std::vector<int32_t> members_;
};

// Splits the components of one text box into `count` words at the widest gaps between the
// columns of its letters; marks too small to lead (dots, accents, commas) go with the piece
// nearest to them, so that an i's dot never stands as a word of its own.
// Buffers SplitBox reuses from box to box.
struct SplitScratch {
  std::vector<int32_t> letters;
  std::vector<int32_t> marks;
  std::vector<std::pair<int32_t, size_t>> gaps;
  std::vector<size_t> cuts;
};

void SplitBox(const InkComponents& ink, std::span<int32_t> comps, int32_t count, int32_t xHeight,
              std::vector<Word>& out, std::vector<int32_t>& loose, SplitScratch& scratch) {
  std::sort(comps.begin(), comps.end(),
            [&](int32_t a, int32_t b) { return ink.components[a].xMin < ink.components[b].xMin; });
  std::vector<int32_t>& letters = scratch.letters;
  std::vector<int32_t>& marks = scratch.marks;
  letters.clear();
  marks.clear();
  for (int32_t c : comps) {
    const InkComponent& k = ink.components[c];
    (k.Height() * 2 >= xHeight || k.Width() >= xHeight ? letters : marks).push_back(c);
  }
  if (letters.empty()) letters.swap(marks);
  // Gap before letters[i] (none when its columns meet the ones before it).
  std::vector<std::pair<int32_t, size_t>>& gaps = scratch.gaps;
  gaps.clear();
  int32_t reach = ink.components[letters[0]].xMax;
  for (size_t i = 1; i < letters.size(); ++i) {
    const InkComponent& c = ink.components[letters[i]];
    if (c.xMin > reach + 1) gaps.push_back({c.xMin - reach - 1, i});
    reach = std::max(reach, c.xMax);
  }
  std::vector<size_t>& cuts = scratch.cuts;
  cuts.clear();
  if (count > 1 && !gaps.empty()) {
    std::stable_sort(gaps.begin(), gaps.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // A gap no wider than letters stand apart is not cut even when the text layer counts
    // more words than there are wider gaps (words that touch at this resolution), unless it
    // is wider than the box's usual gap (tight type at a low resolution).
    const int32_t usual = gaps[gaps.size() / 2].first;
    const int32_t letterGap = std::max(2, xHeight * 3 / 10);
    for (size_t g = 0; g < gaps.size() && cuts.size() + 1 < static_cast<size_t>(count); ++g)
      if (gaps[g].first > letterGap || (gaps[g].first >= 2 && gaps[g].first > usual))
        cuts.push_back(gaps[g].second);
    std::sort(cuts.begin(), cuts.end());
  }
  cuts.push_back(letters.size());
  const size_t first = out.size();
  size_t begin = 0;
  for (size_t cut : cuts) {
    Word w;
    w.kind = kReflowWord;
    // Room for the marks too: most words with an i or a j get one.
    w.comps.reserve(cut - begin + marks.size());
    w.comps.assign(letters.begin() + begin, letters.begin() + cut);
    w.box = {ink.components[w.comps[0]].xMin, 0, ink.components[w.comps[0]].xMax, 0};
    for (int32_t c : w.comps) w.box.x1 = std::max(w.box.x1, ink.components[c].xMax);
    out.push_back(std::move(w));
    begin = cut;
  }
  for (int32_t m : marks) {
    const InkComponent& k = ink.components[m];
    size_t best = first;
    int32_t bestGap = INT32_MAX;
    for (size_t i = first; i < out.size(); ++i) {
      const int32_t gap = std::max({0, out[i].box.x0 - k.xMax, k.xMin - out[i].box.x1});
      if (gap < bestGap) {
        bestGap = gap;
        best = i;
      }
    }
    // A mark well apart from every letter of its box (a full stop the text layer gave to
    // the next word) is placed with the leftovers, beside whatever word it touches.
    if (bestGap > std::max(2, xHeight / 2)) {
      loose.push_back(m);
    } else {
      out[best].comps.push_back(m);
    }
  }
}

// Union-find over a small index range.
struct Sets {
  std::vector<int32_t> parent;
  explicit Sets(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  int32_t Find(int32_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  }
  void Join(int32_t a, int32_t b) {
    a = Find(a);
    b = Find(b);
    if (a != b) parent[std::max(a, b)] = std::min(a, b);
  }
};

// Leftover components near each other (within `reach` pixels) form one block.
std::vector<std::vector<int32_t>> Cluster(const InkComponents& ink, std::vector<int32_t> comps,
                                          int32_t reach) {
  std::sort(comps.begin(), comps.end(),
            [&](int32_t a, int32_t b) { return ink.components[a].yMin < ink.components[b].yMin; });
  Sets sets(comps.size());
  for (size_t i = 0; i < comps.size(); ++i) {
    const InkComponent& a = ink.components[comps[i]];
    for (size_t j = i + 1; j < comps.size(); ++j) {
      const InkComponent& b = ink.components[comps[j]];
      if (b.yMin > a.yMax + reach) break;
      if (b.xMin <= a.xMax + reach && a.xMin <= b.xMax + reach)
        sets.Join(static_cast<int32_t>(i), static_cast<int32_t>(j));
    }
  }
  std::vector<std::vector<int32_t>> groups(comps.size());
  for (size_t i = 0; i < comps.size(); ++i)
    groups[sets.Find(static_cast<int32_t>(i))].push_back(comps[i]);
  std::erase_if(groups, [](const auto& g) { return g.empty(); });
  return groups;
}

// Reading order of lines and blocks: cut the set where a clear column gutter or, failing
// that, the widest horizontal gap separates it, and read the parts left to right or top to
// bottom.
void ReadingOrder(const std::vector<Line>& lines, std::vector<int32_t> set, int32_t gutter,
                  std::vector<int32_t>& order, int depth) {
  if (set.size() <= 1 || depth > 200) {
    std::stable_sort(set.begin(), set.end(),
                     [&](int32_t a, int32_t b) { return lines[a].box.y1 > lines[b].box.y1; });
    order.insert(order.end(), set.begin(), set.end());
    return;
  }
  // Widest gap between the columns the parts cover.
  std::sort(set.begin(), set.end(),
            [&](int32_t a, int32_t b) { return lines[a].box.x0 < lines[b].box.x0; });
  int32_t bestV = 0;
  int32_t cutV = 0;
  int32_t reach = lines[set[0]].box.x1;
  for (size_t i = 1; i < set.size(); ++i) {
    const Box& b = lines[set[i]].box;
    if (b.x0 - reach - 1 > bestV) {
      bestV = b.x0 - reach - 1;
      cutV = b.x0;
    }
    reach = std::max(reach, b.x1);
  }
  if (bestV >= gutter) {
    std::vector<int32_t> left, right;
    for (int32_t i : set) (lines[i].box.x0 < cutV ? left : right).push_back(i);
    ReadingOrder(lines, std::move(left), gutter, order, depth + 1);
    ReadingOrder(lines, std::move(right), gutter, order, depth + 1);
    return;
  }
  std::sort(set.begin(), set.end(),
            [&](int32_t a, int32_t b) { return lines[a].box.y1 > lines[b].box.y1; });
  int32_t bestH = 0;
  int32_t cutH = 0;
  int32_t low = lines[set[0]].box.y0;
  for (size_t i = 1; i < set.size(); ++i) {
    const Box& b = lines[set[i]].box;
    if (low - b.y1 - 1 > bestH) {
      bestH = low - b.y1 - 1;
      cutH = b.y1;
    }
    low = std::min(low, b.y0);
  }
  if (bestH > 0) {
    std::vector<int32_t> upper, lower;
    for (int32_t i : set) (lines[i].box.y1 > cutH ? upper : lower).push_back(i);
    ReadingOrder(lines, std::move(upper), gutter, order, depth + 1);
    ReadingOrder(lines, std::move(lower), gutter, order, depth + 1);
    return;
  }
  // No cut: something reaches over the rest. A block that holds other parts (the rules of a
  // table) comes first and what it holds is read row by row, left to right; the others are
  // ordered again on their own, top first when nothing cuts them either.
  std::vector<int32_t> frames, held, others;
  for (int32_t i : set) {
    if (!lines[i].block) continue;
    int32_t inside = 0;
    for (int32_t k : set)
      if (k != i && lines[k].box.Inside(lines[i].box)) ++inside;
    if (inside >= 2) frames.push_back(i);
  }
  for (int32_t i : set) {
    if (std::find(frames.begin(), frames.end(), i) != frames.end()) continue;
    bool inFrame = false;
    for (int32_t f : frames) inFrame = inFrame || lines[i].box.Inside(lines[f].box);
    (inFrame ? held : others).push_back(i);
  }
  if (frames.empty()) {
    order.insert(order.end(), set.begin(), set.end());
    return;
  }
  order.insert(order.end(), frames.begin(), frames.end());
  // Rows: parts whose rows overlap the row's first part by half of the shorter one.
  for (size_t k = 0; k < held.size();) {
    const Box& first = lines[held[k]].box;
    size_t end = k + 1;
    while (end < held.size()) {
      const Box& b = lines[held[end]].box;
      const int32_t shared = Overlap(first.y0, first.y1, b.y0, b.y1);
      if (shared * 2 < std::min(first.Height(), b.Height())) break;
      ++end;
    }
    std::sort(held.begin() + k, held.begin() + end,
              [&](int32_t a, int32_t b) { return lines[a].box.x0 < lines[b].box.x0; });
    order.insert(order.end(), held.begin() + k, held.begin() + end);
    k = end;
  }
  if (!others.empty()) ReadingOrder(lines, std::move(others), gutter, order, depth + 1);
}

// A hyphen ending `word`: its rightmost component, a short dash at half the x-height.
int32_t FindHyphen(const InkComponents& ink, const Word& word, int32_t baseline, int32_t xh) {
  if (word.comps.size() < 2) return -1;
  int32_t last = word.comps[0];
  for (int32_t c : word.comps)
    if (ink.components[c].xMax > ink.components[last].xMax) last = c;
  const InkComponent& h = ink.components[last];
  for (int32_t c : word.comps)
    if (c != last && ink.components[c].xMax >= h.xMin) return -1;
  const double x = std::max(xh, 2);
  if (h.Height() > std::max(2.0, 0.45 * x)) return -1;
  if (h.Width() < std::max(2.0, 1.3 * h.Height()) || h.Width() > 1.3 * x + 1) return -1;
  if (h.yMin - baseline < 0.1 * x || h.yMax - baseline > 0.9 * x) return -1;
  return last;
}

}  // namespace

namespace book {

int32_t Percentile(std::vector<int32_t> values, int32_t percent) {
  if (values.empty()) return 0;
  const size_t k = std::min(values.size() - 1, values.size() * percent / 100);
  std::nth_element(values.begin(), values.begin() + k, values.end());
  return values[k];
}

int32_t WeightedPercentile(std::span<std::pair<int32_t, int32_t>> values, int32_t percent) {
  if (values.empty()) return 0;
  int64_t total = 0;
  int32_t smallest = values[0].first;
  int32_t largest = values[0].first;
  for (const auto& v : values) {
    total += v.second;
    smallest = std::min(smallest, v.first);
    largest = std::max(largest, v.first);
  }
  const int64_t target = total * percent / 100;
  // Values in a short range (heights of letters, rows of one line) have their weights added up
  // per value, and the values are walked in order.
  constexpr int64_t kCounted = 256;
  if (int64_t{largest} - smallest < kCounted) {
    const size_t range = static_cast<size_t>(largest - smallest) + 1;
    int64_t weight[kCounted];
    std::fill_n(weight, range, 0);
    for (const auto& v : values) weight[v.first - smallest] += v.second;
    int64_t before = 0;
    for (size_t i = 0; i < range; ++i) {
      before += weight[i];
      if (before > target) return smallest + static_cast<int32_t>(i);
    }
    return largest;
  }
  // The value where the running weight passes the target in value order does not depend on
  // how the weights of equal values are ordered, so a selection narrows down the range that
  // holds it and only that range is sorted.
  auto byValue = [](const auto& a, const auto& b) { return a.first < b.first; };
  auto lo = values.begin();
  auto hi = values.end();
  int64_t before = 0;  // weight of the values that come before lo
  while (hi - lo > 16) {
    const auto mid = lo + (hi - lo) / 2;
    std::nth_element(lo, mid, hi, byValue);
    int64_t left = 0;
    for (auto it = lo; it != mid; ++it) left += it->second;
    if (before + left > target) {
      hi = mid;
    } else if (before + left + mid->second > target) {
      return mid->first;
    } else {
      before += left + mid->second;
      lo = mid + 1;
    }
  }
  std::sort(lo, hi, byValue);
  for (auto it = lo; it != hi; ++it) {
    before += it->second;
    if (before > target) return it->first;
  }
  return largest;
}

int32_t EstimateXHeight(const InkComponents& ink, std::span<const int32_t> comps,
                        int32_t pageHeight) {
  // Letters are small beside the page: a picture alone must not pass for text.
  const int32_t tallest = std::max(8, pageHeight / 15);
  std::vector<int32_t> heights;
  for (int32_t i : comps) {
    const InkComponent& c = ink.components[i];
    if (c.pixels >= 3 && c.Height() >= 2 && c.Height() <= tallest && c.Width() <= 4 * c.Height())
      heights.push_back(c.Height());
  }
  if (heights.empty()) return std::max(2, pageHeight / 100);
  return std::max(2, Percentile(std::move(heights), 35));
}

std::vector<std::vector<int32_t>> ChainIntoLines(std::span<const Box> units, int32_t maxGap) {
  std::vector<int32_t> byLeft(units.size());
  std::iota(byLeft.begin(), byLeft.end(), 0);
  std::stable_sort(byLeft.begin(), byLeft.end(),
                   [&](int32_t a, int32_t b) { return units[a].x0 < units[b].x0; });
  std::vector<int32_t> lineOf(units.size());  // line of each unit
  std::vector<int32_t> members;               // of each line
  // The lines that may still grow, in the order they were started, each with the rows of its
  // last member at least half as tall as its tallest (rows are compared with it, so that a dot
  // or a comma at a line's end does not decide where the line goes), the tallest height and
  // the rightmost column reached. One array per field, four lines compared at a time; the
  // arrays run on to a multiple of four with entries that never meet a unit.
  std::vector<int32_t> line, y0, y1, tallest, reach;
  size_t open = 0;
  auto pad = [&] {
    const size_t size = (open + 3) / 4 * 4;
    line.resize(size);
    y0.resize(size);
    y1.resize(size);
    tallest.resize(size);
    reach.resize(size);
    std::fill(y0.begin() + open, y0.end(), INT32_MAX);
    std::fill(y1.begin() + open, y1.end(), INT32_MIN);
    std::fill(reach.begin() + open, reach.end(), INT32_MAX);
  };
  for (int32_t u : byLeft) {
    const Box& b = units[u];
    // Lines that end before `limit` are left behind for good: units come by left edge.
    const int32_t limit = b.x0 - maxGap;
    int32_t best = -1;
    size_t bestAt = 0;
    double bestScore = 0;
    size_t stale = 0;        // lines left behind
    size_t staleBefore = 0;  // of them, those before the best line
    auto consider = [&](size_t k) {
      const int32_t ov = Overlap(b.y0, b.y1, y0[k], y1[k]);
      const int32_t anchorHeight = y1[k] - y0[k] + 1;
      const int32_t shorter = std::min(b.Height(), anchorHeight);
      if (ov * 2 < shorter) return;
      const double score = static_cast<double>(ov) / std::max(b.Height(), anchorHeight);
      if (score > bestScore) {
        bestScore = score;
        best = line[k];
        bestAt = k;
        staleBefore = stale;
      }
    };
    // Each open line is left behind, or a candidate when it shares a row with the unit.
    for (size_t k = 0; k < open; k += 4) {
      uint32_t behind = 0;
      uint32_t candidates = 0;
#if defined(__SSE2__)
      const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(reach.data() + k));
      const __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y1.data() + k));
      const __m128i bottom = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y0.data() + k));
      const __m128i gone = _mm_cmplt_epi32(r, _mm_set1_epi32(limit));
      const __m128i apart = _mm_or_si128(_mm_cmplt_epi32(top, _mm_set1_epi32(b.y0)),
                                         _mm_cmpgt_epi32(bottom, _mm_set1_epi32(b.y1)));
      behind = static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(gone)));
      candidates =
          ~static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(gone, apart)))) &
          0xfu;
#else
      for (size_t i = 0; i < 4; ++i) {
        const bool gone = reach[k + i] < limit;
        const bool apart = y1[k + i] < b.y0 || y0[k + i] > b.y1;
        behind |= static_cast<uint32_t>(gone) << i;
        candidates |= static_cast<uint32_t>(!gone && !apart) << i;
      }
#endif
      // In order, counting the lines left behind before each candidate.
      while (candidates != 0) {
        const uint32_t i = static_cast<uint32_t>(std::countr_zero(candidates));
        candidates &= candidates - 1;
        const uint32_t before = behind & ((1u << i) - 1);
        stale += Ones4(before);
        behind &= ~before;
        consider(k + i);
      }
      stale += Ones4(behind);
    }
    if (stale > 0) {
      // Drop the lines left behind, keeping the order of the others.
      size_t keep = 0;
      for (size_t k = 0; k < open; ++k) {
        if (reach[k] < limit) continue;
        line[keep] = line[k];
        y0[keep] = y0[k];
        y1[keep] = y1[k];
        tallest[keep] = tallest[k];
        reach[keep] = reach[k];
        ++keep;
      }
      open = keep;
      bestAt -= staleBefore;
      pad();
    }
    if (best < 0) {
      best = static_cast<int32_t>(members.size());
      members.push_back(0);
      bestAt = open++;
      pad();
      line[bestAt] = best;
      y0[bestAt] = b.y0;
      y1[bestAt] = b.y1;
      tallest[bestAt] = b.Height();
      reach[bestAt] = b.x1;
    }
    lineOf[u] = best;
    ++members[best];
    reach[bestAt] = std::max(reach[bestAt], b.x1);
    tallest[bestAt] = std::max(tallest[bestAt], b.Height());
    if (b.Height() * 2 >= tallest[bestAt]) {
      y0[bestAt] = b.y0;
      y1[bestAt] = b.y1;
    }
  }
  // Each line's units in the order they joined it, each list made at its size.
  std::vector<std::vector<int32_t>> lines(members.size());
  for (size_t l = 0; l < lines.size(); ++l) lines[l].reserve(static_cast<size_t>(members[l]));
  for (int32_t u : byLeft) lines[lineOf[u]].push_back(u);
  return lines;
}

}  // namespace book

std::vector<TextWordBox> CollectTextWordBoxes(const TextTree* text) {
  std::vector<TextWordBox> boxes;
  if (text == nullptr) return boxes;
  try {
    for (const TextZone* zone = text->Root(); zone != nullptr; zone = zone->Next()) {
      if (zone->kind != kZoneWord) continue;
      TextWordBox b{std::min(zone->xMin, zone->xMax), std::min(zone->yMin, zone->yMax),
                    std::max(zone->xMin, zone->xMax), std::max(zone->yMin, zone->yMax), 1};
      if (!boxes.empty() && boxes.back().xMin == b.xMin && boxes.back().yMin == b.yMin &&
          boxes.back().xMax == b.xMax && boxes.back().yMax == b.yMax) {
        ++boxes.back().words;
      } else {
        boxes.push_back(b);
      }
    }
  } catch (const std::bad_alloc&) {
    boxes.clear();
  }
  return boxes;
}

namespace {

// Everything after the words are known: lines, leftovers, order, paragraphs, items.
class PageBuilder {
 public:
  PageBuilder(BookPage& page, int32_t width, int32_t height)
      : page_(page), ink_(page.ink), width_(width), height_(height) {}

  void Run(std::vector<Line> lines, std::vector<int32_t> leftovers, bool mergeFragments);
  std::vector<ReflowItem> items;

 private:
  void Finish(Line& line, bool mergeFragments);
  void PlaceLeftovers(std::vector<Line>& lines, std::vector<int32_t> leftovers);
  void Emit(const std::vector<Line>& lines, const std::vector<int32_t>& order);

  // The row most of the ink of `comps` stands on: the width-weighted median of the bottoms of
  // the components at least half an x-height tall.
  int32_t LineBaseline(const std::vector<int32_t>& comps, int32_t xh) const {
    std::vector<std::pair<int32_t, int32_t>>& bottoms = bottoms_;
    bottoms.clear();
    for (int32_t c : comps) {
      const InkComponent& k = ink_.components[c];
      if (k.Height() * 2 >= xh) bottoms.push_back({k.yMin, k.Width()});
    }
    if (bottoms.empty())
      for (int32_t c : comps) bottoms.push_back({ink_.components[c].yMin, 1});
    return book::WeightedPercentile(bottoms, 50);
  }

  Box BoxOfComps(const std::vector<int32_t>& comps) const {
    Box b = BoxOf(ink_.components[comps[0]]);
    for (int32_t c : comps) b = b.Union(BoxOf(ink_.components[c]));
    return b;
  }

  BookPage& page_;
  const InkComponents& ink_;
  int32_t width_;
  int32_t height_;
  mutable std::vector<std::pair<int32_t, int32_t>> bottoms_;  // LineBaseline's, kept for reuse
};

void PageBuilder::Finish(Line& line, bool mergeFragments) {
  for (Word& w : line.words) w.box = BoxOfComps(w.comps);
  std::sort(line.words.begin(), line.words.end(),
            [](const Word& a, const Word& b) { return a.box.x0 < b.box.x0; });
  size_t comps = 0;
  for (const Word& w : line.words) comps += w.comps.size();
  std::vector<int32_t> all;
  all.reserve(comps);
  for (const Word& w : line.words) all.insert(all.end(), w.comps.begin(), w.comps.end());
  // Weighted by width: at low resolutions letters touch and become one wide component, and a
  // few narrow quotes or dots must not outvote them.
  std::vector<std::pair<int32_t, int32_t>> heights;
  heights.reserve(all.size());
  for (int32_t c : all) {
    const InkComponent& k = ink_.components[c];
    if (k.Height() * 5 >= page_.xHeight * 2) heights.push_back({k.Height(), k.Width()});
  }
  line.xHeight = std::max(2, book::WeightedPercentile(heights, 35));
  line.baseline = LineBaseline(all, line.xHeight);
  // Pieces of one word the text layer split into several zones or lines ("R" "elease",
  // "well" "-" "chosen") sit closer than a word space: they join.
  if (mergeFragments && line.words.size() > 1) {
    const int32_t close = std::max(1, line.xHeight * 3 / 10);
    std::vector<Word> merged;
    merged.reserve(line.words.size());
    merged.push_back(std::move(line.words[0]));
    for (size_t i = 1; i < line.words.size(); ++i) {
      Word& w = line.words[i];
      Word& prev = merged.back();
      // Boxes of the text layer that meet end to start cut one word in two ("necessaril" "y").
      const bool boxesMeet =
          prev.boxRight >= 0 && w.boxLeft >= 0 && std::abs(w.boxLeft - prev.boxRight) <= 1;
      const int32_t gap = w.box.x0 - prev.box.x1 - 1;
      if (w.kind == prev.kind && (gap < close || (boxesMeet && gap * 20 < line.xHeight * 9))) {
        prev.comps.insert(prev.comps.end(), w.comps.begin(), w.comps.end());
        prev.box = prev.box.Union(w.box);
        prev.boxRight = w.boxRight;
      } else {
        merged.push_back(std::move(w));
      }
    }
    line.words = std::move(merged);
  }
  line.box = line.words[0].box;
  for (const Word& w : line.words) line.box = line.box.Union(w.box);
}

void PageBuilder::PlaceLeftovers(std::vector<Line>& lines, std::vector<int32_t> leftovers) {
  const int32_t xh = page_.xHeight;
  std::vector<Box> areas;
  for (const Line& l : lines) {
    areas.push_back({l.box.x0 - l.xHeight, l.baseline - l.xHeight * 6 / 10, l.box.x1 + l.xHeight,
                     std::max(l.box.y1, l.baseline + l.xHeight) + l.xHeight * 9 / 10});
  }
  BoxGrid grid(areas, width_, height_);
  std::vector<int32_t> rest;
  std::vector<bool> touched(lines.size(), false);
  for (int32_t c : leftovers) {
    const InkComponent& k = ink_.components[c];
    const int32_t cx = (k.xMin + k.xMax) / 2;
    const int32_t cy = (k.yMin + k.yMax) / 2;
    int32_t best = -1;
    int32_t bestDistance = 0;
    grid.Near({cx, cy, cx, cy}, [&](int32_t l) {
      const Box& a = areas[l];
      if (cx < a.x0 || cx > a.x1 || cy < a.y0 || cy > a.y1) return;
      const Line& line = lines[l];
      if (k.Height() > 2 * line.box.Height() || k.Width() > 4 * line.xHeight) return;
      const int32_t d = std::abs(cy - (line.baseline + line.xHeight / 2));
      if (best < 0 || d < bestDistance) {
        best = l;
        bestDistance = d;
      }
    });
    if (best < 0) {
      rest.push_back(c);
      continue;
    }
    // Onto the word it touches or lies next to (a dot, an accent, a comma); a mark further
    // from every word stands as a piece of its own in the line.
    Line& line = lines[best];
    Word* nearest = nullptr;
    int32_t nearestGap = 0;
    for (Word& w : line.words) {
      const int32_t gap = std::max({0, w.box.x0 - k.xMax, k.xMin - w.box.x1});
      if (nearest == nullptr || gap < nearestGap) {
        nearest = &w;
        nearestGap = gap;
      }
    }
    if (nearest != nullptr && nearestGap <= line.xHeight) {
      nearest->comps.push_back(c);
      nearest->box = nearest->box.Union(BoxOf(k));
    } else {
      Word w;
      w.kind = kReflowPicture;
      w.comps.push_back(c);
      w.box = BoxOf(k);
      line.words.push_back(std::move(w));
    }
    touched[best] = true;
  }
  for (size_t l = 0; l < lines.size(); ++l) {
    if (!touched[l]) continue;
    std::sort(lines[l].words.begin(), lines[l].words.end(),
              [](const Word& a, const Word& b) { return a.box.x0 < b.box.x0; });
    for (const Word& w : lines[l].words) lines[l].box = lines[l].box.Union(w.box);
  }

  // Dust: small, and not near any word.
  std::vector<int32_t> content;
  const int32_t speck = std::max(1, xh / 2);
  for (int32_t c : rest) {
    const InkComponent& k = ink_.components[c];
    if (k.Width() <= speck && k.Height() <= speck) {
      ++page_.specks;
    } else {
      content.push_back(c);
    }
  }
  if (content.empty()) return;

  // The rest forms blocks: pictures, rules, formulas, ornaments.
  std::vector<std::vector<int32_t>> groups = Cluster(ink_, std::move(content), std::max(2, xh));
  std::vector<bool> absorbed(lines.size(), false);
  for (std::vector<int32_t>& g : groups) {
    Box b = BoxOfComps(g);
    // A drawing carries its labels along: lines found in the ink inside it belong to it,
    // unless they fill a tenth of it or more (a frame around text, the rules of a table).
    // Words of a text layer stay words.
    if (page_.fromInk && b.Height() > 3 * xh) {
      std::vector<size_t> inside;
      int64_t covered = 0;
      for (size_t l = 0; l < lines.size(); ++l) {
        if (absorbed[l] || lines[l].block || !lines[l].box.Inside(b.Grown(xh / 2))) continue;
        inside.push_back(l);
        covered += int64_t{lines[l].box.Width()} * lines[l].box.Height();
      }
      if (covered * 10 < int64_t{b.Width()} * b.Height()) {
        for (size_t l : inside) {
          absorbed[l] = true;
          for (const Word& w : lines[l].words) g.insert(g.end(), w.comps.begin(), w.comps.end());
        }
      }
    }
    // Beside the words of a line and no taller than it: a piece of that line.
    int32_t host = -1;
    if (b.Height() <= 3 * xh) {
      for (size_t l = 0; l < lines.size() && host < 0; ++l) {
        const Line& line = lines[l];
        if (absorbed[l] || line.block) continue;
        const int32_t ov = Overlap(b.y0, b.y1, line.box.y0, line.box.y1);
        const int32_t gap = std::max({0, line.box.x0 - b.x1, b.x0 - line.box.x1});
        if (ov * 10 >= b.Height() * 6 && b.Height() <= 2 * line.box.Height() + 2 &&
            gap <= 2 * line.xHeight)
          host = static_cast<int32_t>(l);
      }
    }
    Word w;
    w.kind = kReflowPicture;
    w.comps = std::move(g);
    w.box = b;
    if (host >= 0) {
      Line& line = lines[host];
      line.words.push_back(std::move(w));
      std::sort(line.words.begin(), line.words.end(),
                [](const Word& a, const Word& c) { return a.box.x0 < c.box.x0; });
      line.box = line.box.Union(b);
    } else {
      Line block;
      block.block = true;
      block.box = w.box;
      block.baseline = w.box.y0;
      block.xHeight = xh;
      block.words.push_back(std::move(w));
      lines.push_back(std::move(block));
      absorbed.push_back(false);
    }
  }
  std::vector<Line> kept;
  for (size_t l = 0; l < lines.size(); ++l)
    if (!absorbed[l]) kept.push_back(std::move(lines[l]));
  lines = std::move(kept);
  for (Line& l : lines)
    if (l.block)
      l.box = BoxOfComps(l.words[0].comps), l.words[0].box = l.box, l.baseline = l.box.y0;
}

void PageBuilder::Emit(const std::vector<Line>& lines, const std::vector<int32_t>& order) {
  // Line pitch: baseline to baseline between successive lines of one column.
  std::vector<int32_t> steps;
  for (size_t k = 0; k + 1 < order.size(); ++k) {
    const Line& a = lines[order[k]];
    const Line& b = lines[order[k + 1]];
    if (a.block || b.block) continue;
    const int32_t d = a.baseline - b.baseline;
    if (d > 0 && d < 5 * a.xHeight && Overlap(a.box.x0, a.box.x1, b.box.x0, b.box.x1) > 0)
      steps.push_back(d);
  }
  page_.linePitch = steps.empty() ? 0 : book::Percentile(steps, 50);
  const int32_t pitch = page_.linePitch > 0 ? page_.linePitch : 2 * page_.xHeight + 2;

  // Runs of lines that follow each other down one column, and the column's edges.
  const size_t n = order.size();
  std::vector<bool> continues(n, false);  // line k continues the run of line k - 1
  for (size_t k = 1; k < n; ++k) {
    const Line& a = lines[order[k - 1]];
    const Line& b = lines[order[k]];
    if (a.block || b.block) continue;
    const int32_t d = a.baseline - b.baseline;
    continues[k] =
        d > 0 && d * 10 <= pitch * 17 && Overlap(a.box.x0, a.box.x1, b.box.x0, b.box.x1) > 0;
  }
  std::vector<bool> paragraph(n, true);
  for (size_t k = 0; k < n;) {
    size_t end = k + 1;
    while (end < n && continues[end]) ++end;
    int32_t left = lines[order[k]].box.x0;
    int32_t right = lines[order[k]].box.x1;
    for (size_t j = k; j < end; ++j) {
      left = std::min(left, lines[order[j]].box.x0);
      right = std::max(right, lines[order[j]].box.x1);
    }
    for (size_t j = k + 1; j < end; ++j) {
      const Line& a = lines[order[j - 1]];
      const Line& b = lines[order[j]];
      const int32_t xh = std::max(a.xHeight, 2);
      const bool indented = b.box.x0 > left + xh;
      // Ends short: the next line's first word would have fitted after it.
      const int32_t space = std::max(2, xh * 6 / 10);
      const bool shortLine = a.box.x1 + space + b.words[0].box.Width() < right - xh / 2;
      const bool apart = (a.baseline - b.baseline) * 10 > pitch * 13;
      paragraph[j] = indented || shortLine || apart;
    }
    k = end;
  }

  size_t words = 0;
  size_t pieces = 0;
  for (size_t k = 0; k < n; ++k) {
    for (const Word& w : lines[order[k]].words) pieces += w.comps.size();
    words += lines[order[k]].words.size();
  }
  page_.items.reserve(page_.items.size() + words);
  page_.pieces.reserve(page_.pieces.size() + pieces);
  items.reserve(items.size() + words);
  for (size_t k = 0; k < n; ++k) {
    const Line& line = lines[order[k]];
    const bool joinsNext = k + 1 < n && !paragraph[k + 1];
    for (size_t wi = 0; wi < line.words.size(); ++wi) {
      const Word& w = line.words[wi];
      BookItem bi;
      bi.firstPiece = static_cast<int32_t>(page_.pieces.size());
      bi.pieceCount = static_cast<int32_t>(w.comps.size());
      page_.pieces.insert(page_.pieces.end(), w.comps.begin(), w.comps.end());
      bi.xHeight = line.xHeight;
      bi.baseline = line.baseline;
      if (!line.block && w.kind != kReflowPicture) {
        // A word slightly off its line (a skewed scan) keeps its own baseline; a word of
        // descenders only ("gyp") takes the line's.
        const int32_t own = LineBaseline(w.comps, line.xHeight);
        if (std::abs(own - line.baseline) <= std::max(1, line.xHeight / 6)) bi.baseline = own;
      }
      if (line.block) bi.baseline = w.box.y0;
      if (wi == 0) bi.flags |= kBookLineStart;
      if (wi == 0 && paragraph[k]) bi.flags |= kBookParagraphStart;
      if (line.block) bi.flags |= kBookBlock;
      if (wi + 1 == line.words.size() && joinsNext && w.kind != kReflowPicture)
        bi.hyphen = FindHyphen(ink_, w, bi.baseline, line.xHeight);
      page_.items.push_back(bi);
      ReflowItem item;
      item.kind = w.kind;
      item.lineBreak = (wi + 1 == line.words.size() && !joinsNext) ? 1 : 0;
      item.x0 = w.box.x0;
      item.y0 = w.box.y0;
      item.x1 = w.box.x1;
      item.y1 = w.box.y1;
      items.push_back(item);
    }
  }
}

void PageBuilder::Run(std::vector<Line> lines, std::vector<int32_t> leftovers,
                      bool mergeFragments) {
  std::erase_if(lines, [](const Line& l) { return l.words.empty(); });
  // A "line" of marks alone (a dot, a comma that chained to nothing) is no line: its marks
  // are placed like any other leftover.
  std::erase_if(lines, [&](const Line& l) {
    for (const Word& w : l.words)
      for (int32_t c : w.comps)
        if (ink_.components[c].Height() * 2 >= page_.xHeight) return false;
    for (const Word& w : l.words) leftovers.insert(leftovers.end(), w.comps.begin(), w.comps.end());
    return true;
  });
  for (Line& l : lines) Finish(l, mergeFragments);
  PlaceLeftovers(lines, std::move(leftovers));
  std::vector<int32_t> all(lines.size());
  std::iota(all.begin(), all.end(), 0);
  std::vector<int32_t> order;
  ReadingOrder(lines, std::move(all), std::max(3, page_.xHeight * 3 / 2), order, 0);
  Emit(lines, order);
}

}  // namespace

bool AnalyseBook(ReflowData& reflow, const uint8_t* ink, int32_t width, int32_t height,
                 std::span<const TextWordBox> words) {
  reflow.items.clear();
  reflow.book.reset();
  reflow.analysis.reset();
  reflow.style = ReflowStyle::kBook;
  const int64_t area = width > 0 && height > 0 ? int64_t{width} * height : 0;
  reflow.bufferSize = area <= INT32_MAX ? static_cast<int32_t>(area) : 0;
  try {
    auto page = std::make_unique<BookPage>();
    if (ink != nullptr && reflow.bufferSize > 0 && width <= 32767 && height <= 32767 &&
        !FindInkComponents(ink, width, height, page->ink))
      return false;
    const InkComponents& comps = page->ink;
    std::vector<int32_t> everything(comps.components.size());
    std::iota(everything.begin(), everything.end(), 0);
    page->xHeight = book::EstimateXHeight(comps, everything, height);
    if (!SplitRules(page->ink, page->xHeight)) return false;

    std::vector<Line> lines;
    std::vector<int32_t> leftovers;
    bool merge = false;
    if (!words.empty()) {
      // Each component goes to the word box it overlaps most, unless it is far larger than
      // the box (a figure that a caption's box grazes, a rule under a word) and lies mostly
      // outside it.
      std::vector<Box> boxes;
      for (const TextWordBox& w : words) boxes.push_back({w.xMin, w.yMin, w.xMax, w.yMax});
      BoxGrid grid(boxes, width, height);
      // The box each component goes to (-1: a leftover), then the components of every box
      // together, in the order of the components.
      std::vector<int32_t> owner(comps.components.size(), -1);
      for (size_t i = 0; i < comps.components.size(); ++i) {
        const InkComponent& c = comps.components[i];
        const Box cb = BoxOf(c);
        int32_t best = -1;
        int64_t bestArea = 0;
        grid.Near(cb, [&](int32_t b) {
          const Box& wb = boxes[b];
          const int64_t a =
              int64_t{Overlap(cb.x0, cb.x1, wb.x0, wb.x1)} * Overlap(cb.y0, cb.y1, wb.y0, wb.y1);
          if (a > bestArea) {
            bestArea = a;
            best = b;
          }
        });
        if (best >= 0) {
          const Box& wb = boxes[best];
          const bool huge = c.Height() > 3 * wb.Height() || c.Width() > 2 * wb.Width() ||
                            int64_t{c.Width()} * c.Height() > 4 * int64_t{wb.Width()} * wb.Height();
          if (huge && bestArea * 3 < int64_t{c.Width()} * c.Height()) best = -1;
        }
        if (best >= 0)
          owner[i] = best;
        else
          leftovers.push_back(static_cast<int32_t>(i));
      }
      std::vector<int32_t> ownedStart(boxes.size() + 1, 0);
      for (int32_t b : owner)
        if (b >= 0) ++ownedStart[b + 1];
      for (size_t b = 1; b < ownedStart.size(); ++b) ownedStart[b] += ownedStart[b - 1];
      std::vector<int32_t> owned(static_cast<size_t>(ownedStart.back()));
      {
        std::vector<int32_t> fill(ownedStart.begin(), ownedStart.end() - 1);
        for (size_t i = 0; i < owner.size(); ++i)
          if (owner[i] >= 0) owned[fill[owner[i]]++] = static_cast<int32_t>(i);
      }
      SplitScratch scratch;
      std::vector<Word> found;
      found.reserve(boxes.size());
      for (size_t b = 0; b < boxes.size(); ++b) {
        if (ownedStart[b] == ownedStart[b + 1]) continue;
        const size_t first = found.size();
        SplitBox(comps,
                 std::span<int32_t>(owned.data() + ownedStart[b],
                                    static_cast<size_t>(ownedStart[b + 1] - ownedStart[b])),
                 std::max(1, words[b].words), page->xHeight, found, leftovers, scratch);
        found[first].boxLeft = words[b].xMin;
        found.back().boxRight = words[b].xMax;
      }
      for (Word& w : found) {
        w.box = BoxOf(comps.components[w.comps[0]]);
        for (int32_t c : w.comps) w.box = w.box.Union(BoxOf(comps.components[c]));
      }
      std::vector<Box> units;
      units.reserve(found.size());
      for (const Word& w : found) units.push_back(w.box);
      for (const std::vector<int32_t>& members :
           book::ChainIntoLines(units, std::max(4, page->xHeight * 5 / 2))) {
        Line line;
        line.words.reserve(members.size());
        for (int32_t m : members) line.words.push_back(std::move(found[m]));
        lines.push_back(std::move(line));
      }
      merge = true;
    } else {
      page->fromInk = true;
      book::FindInkLines(comps, page->xHeight, lines, leftovers);
    }

    PageBuilder builder(*page, width, height);
    builder.Run(std::move(lines), std::move(leftovers), merge);
    for (ReflowItem& item : builder.items) {
      item.x0 = std::clamp(item.x0, 0, std::max(width - 1, 0));
      item.x1 = std::clamp(item.x1, 0, std::max(width - 1, 0));
      item.y0 = std::clamp(item.y0, 0, std::max(height - 1, 0));
      item.y1 = std::clamp(item.y1, 0, std::max(height - 1, 0));
    }
    reflow.items = std::move(builder.items);
    reflow.book = std::move(page);
  } catch (const std::bad_alloc&) {
    reflow.items.clear();
    reflow.book.reset();
    return false;
  }
  return true;
}

}  // namespace quillet

#include "engine/BookLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace quillet {

namespace {

// dst[x] += weight * src[x] for x < n: the bulk of shrinking a picture, built for the
// processor it runs on.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void AddWeighted(uint32_t* dst, const uint8_t* src, int32_t n, uint32_t weight) {
  for (int32_t x = 0; x < n; ++x) dst[x] += weight * src[x];
}

// One item set on the line being built.
struct Slot {
  int32_t item = 0;
  int32_t x = 0;
  int32_t width = 0;   // destination columns
  int32_t height = 0;  // destination rows
  int32_t ascent = 0;  // destination rows above the baseline row
  double scale = 1.0;
  bool dropHyphen = false;
};

class ScreenBuilder {
 public:
  ScreenBuilder(const ReflowData& reflow, const uint8_t* ink, int32_t width, int32_t height,
                int32_t viewWidth, int32_t viewHeight, uint8_t* out,
                std::vector<PlacedItem>* placed)
      : items_(reflow.items),
        book_(*reflow.book),
        ink_(ink),
        width_(width),
        height_(height),
        viewWidth_(viewWidth),
        viewHeight_(viewHeight),
        out_(out),
        placed_(placed) {
    // Margins shrink away on views of a few pixels.
    marginX_ = std::min(std::clamp(viewWidth / 60, 1, 8), (viewWidth - 1) / 2);
    marginY_ = std::min(std::clamp(viewHeight / 100, 1, 6), (viewHeight - 1) / 2);
    availWidth_ = std::max(1, viewWidth - 2 * marginX_);
    availHeight_ = std::max(1, viewHeight - 2 * marginY_);
    const int32_t xh = std::max(book_.xHeight, 2);
    lead_ = std::max(1, xh / 3);
    pitch_ = book_.linePitch;
  }

  // Sets the screen that starts at `start`; returns the first item not on it.
  int32_t Run(int32_t start);

 private:
  // Right edge of item i's ink without its line-end hyphen.
  int32_t RightWithoutHyphen(int32_t i) const {
    const BookItem& b = book_.items[i];
    int32_t right = items_[i].x0;
    for (int32_t p = 0; p < b.pieceCount; ++p) {
      const int32_t c = book_.pieces[b.firstPiece + p];
      if (c != b.hyphen) right = std::max(right, book_.ink.components[c].xMax);
    }
    return right;
  }

  Slot Measure(int32_t i, double limitScale) const {
    const ReflowItem& r = items_[i];
    const BookItem& b = book_.items[i];
    const int32_t w = r.x1 - r.x0 + 1;
    const int32_t h = r.y1 - r.y0 + 1;
    Slot s;
    s.item = i;
    s.scale = std::min(
        {limitScale, static_cast<double>(availWidth_) / w, static_cast<double>(availHeight_) / h});
    if (s.scale >= 1.0) {
      s.scale = 1.0;
      s.width = w;
      s.height = h;
      s.ascent = r.y1 - b.baseline;
    } else {
      s.width = std::clamp(static_cast<int32_t>(std::lround(w * s.scale)), 1, availWidth_);
      s.height = std::clamp(static_cast<int32_t>(std::lround(h * s.scale)), 1, availHeight_);
      s.ascent = static_cast<int32_t>(std::lround((r.y1 - b.baseline) * s.scale));
    }
    return s;
  }

  void Draw(const Slot& s, int32_t baselineRow);
  // The columns of a shrunk item's screen rows (see Draw).
  template <typename Sum>
  void SumColumns(const std::vector<uint32_t>& rows, int32_t w, const std::vector<int32_t>& inkLeft,
                  const std::vector<int32_t>& inkRight, const std::vector<int32_t>& firstColumn,
                  const std::vector<uint32_t>& share, int32_t per, int32_t dx0, int32_t dx1,
                  int32_t columnUnits, int32_t firstRow, int32_t x, double area);
  void DrawEndMark(int32_t row);

  const std::vector<ReflowItem>& items_;
  const BookPage& book_;
  const uint8_t* ink_;
  int32_t width_;
  int32_t height_;
  int32_t viewWidth_;
  int32_t viewHeight_;
  uint8_t* out_;  // null: measure only
  std::vector<PlacedItem>* placed_;
  int32_t marginX_ = 0;
  int32_t marginY_ = 0;
  int32_t availWidth_ = 0;
  int32_t availHeight_ = 0;
  int32_t lead_ = 1;
  int32_t pitch_ = 0;
};

int32_t ScreenBuilder::Run(int32_t start) {
  const int32_t count = static_cast<int32_t>(items_.size());
  const int32_t bottomLimit = viewHeight_ - marginY_;  // rows from here on stay blank
  int32_t i = start;
  bool first = true;
  int32_t previousBaseline = 0;
  int32_t previousDescent = 0;
  bool previousBlock = false;
  std::vector<Slot> slots;
  while (i < count) {
    slots.clear();
    const BookItem& lead = book_.items[i];
    const bool block = (lead.flags & kBookBlock) != 0;
    int32_t j = i;
    if (block) {
      Slot s = Measure(i, 1.0);
      s.x = marginX_ + (availWidth_ - s.width) / 2;
      slots.push_back(s);
      j = i + 1;
    } else {
      int32_t x = marginX_;
      if ((lead.flags & kBookParagraphStart) != 0)
        x += std::min(2 * std::max(lead.xHeight, 2), availWidth_ / 4);
      for (; j < count; ++j) {
        const BookItem& b = book_.items[j];
        if (j > i && (b.flags & (kBookParagraphStart | kBookBlock)) != 0) break;
        Slot s = Measure(j, 1.0);
        if (j == i) {
          s.x = std::min(x, marginX_ + availWidth_ - s.width);
          slots.push_back(s);
          continue;
        }
        Slot& previous = slots.back();
        const BookItem& pb = book_.items[previous.item];
        if (pb.hyphen >= 0 && previous.scale == 1.0 && s.scale == 1.0) {
          // The halves of a hyphenated word meet when both fit on this line.
          const int32_t joined = RightWithoutHyphen(previous.item) - items_[previous.item].x0 + 1;
          const int32_t at = previous.x + joined + std::max(1, b.xHeight / 8);
          if (at + s.width <= marginX_ + availWidth_) {
            previous.dropHyphen = true;
            previous.width = joined;
            s.x = at;
            slots.push_back(s);
            continue;
          }
          break;
        }
        const int32_t space = std::max(2, (std::max(b.xHeight, 2) * 6 + 5) / 10);
        const int32_t at = previous.x + previous.width + space;
        if (at + s.width > marginX_ + availWidth_) break;
        s.x = at;
        slots.push_back(s);
      }
    }

    int32_t ascent = 0;
    int32_t descent = 0;
    auto extent = [&] {
      ascent = 0;
      descent = 0;
      for (const Slot& s : slots) {
        ascent = std::max(ascent, s.ascent);
        descent = std::max(descent, s.height - 1 - s.ascent);
      }
    };
    extent();
    if (slots.size() > 1 && ascent + descent + 1 > availHeight_) {
      // Items that each fit the view but not together (one reaching high, one low) on a view
      // this short: the first goes alone, scaled to the view if need be.
      slots.resize(1);
      slots[0].dropHyphen = false;
      slots[0].width = Measure(i, 1.0).width;
      j = i + 1;
      extent();
    }
    if (ascent + descent + 1 > availHeight_) {
      // One item far off its line's baseline: it hangs from its own rows instead.
      slots[0].ascent = std::clamp(slots[0].ascent, 0, slots[0].height - 1);
      extent();
    }
    int32_t baseline;
    if (first) {
      baseline = marginY_ + ascent;
    } else {
      const int32_t extra = (block || previousBlock) ? std::max(lead_, pitch_ / 3) : 0;
      baseline = previousBaseline + previousDescent + ascent + lead_ + 1 + extra;
      if (!block && !previousBlock && pitch_ > 0)
        baseline = std::max(baseline, previousBaseline + pitch_);
      if (baseline + descent >= bottomLimit) {
        // A picture shrinks into the rest of the view when that keeps at least half of it.
        const int32_t room = bottomLimit - (previousBaseline + previousDescent + lead_ + 1 + extra);
        if (!block || room * 2 < slots[0].height || room < 8) break;
        Slot s = Measure(i, static_cast<double>(room) / (items_[i].y1 - items_[i].y0 + 1));
        s.x = marginX_ + (availWidth_ - s.width) / 2;
        slots[0] = s;
        ascent = s.ascent;
        descent = s.height - 1 - s.ascent;
        baseline = previousBaseline + previousDescent + ascent + lead_ + 1 + extra;
      }
    }
    for (const Slot& s : slots) Draw(s, baseline);
    previousBaseline = baseline;
    previousDescent = descent;
    previousBlock = block;
    first = false;
    i = j;
  }
  if (i >= count && out_ != nullptr) {
    DrawEndMark(first ? marginY_ : previousBaseline + previousDescent + lead_ + 2);
  }
  return i;
}

void ScreenBuilder::Draw(const Slot& s, int32_t baselineRow) {
  const int32_t top = baselineRow - s.ascent;
  if (placed_ != nullptr) {
    placed_->push_back(
        {s.item, s.x, top, s.width, s.height, baselineRow, s.scale < 1.0, s.dropHyphen});
  }
  if (out_ == nullptr) return;
  const ReflowItem& r = items_[s.item];
  const BookItem& b = book_.items[s.item];
  const int32_t w = r.x1 - r.x0 + 1;
  const int32_t h = r.y1 - r.y0 + 1;
  if (s.scale == 1.0) {
    for (int32_t p = 0; p < b.pieceCount; ++p) {
      const int32_t c = book_.pieces[b.firstPiece + p];
      if (s.dropHyphen && c == b.hyphen) continue;
      const InkComponent& k = book_.ink.components[c];
      for (int32_t q = 0; q < k.runCount; ++q) {
        const InkRun& run = book_.ink.runs[k.firstRun + q];
        const int32_t row = top + (r.y1 - run.y);
        if (row < 0 || row >= viewHeight_) continue;
        // Columns of the run that land on the screen.
        const int32_t shift = s.x - r.x0;
        const int32_t x0 = std::max<int32_t>(run.x0, -shift);
        const int32_t x1 = std::min<int32_t>(run.x1, viewWidth_ - 1 - shift);
        const uint8_t* src = ink_ + static_cast<size_t>(run.y) * width_;
        uint8_t* dst = out_ + static_cast<size_t>(row) * viewWidth_ + shift;
        for (int32_t x = x0; x <= x1; ++x)
          dst[x] = std::min<uint8_t>(dst[x], static_cast<uint8_t>(255 - src[x]));
      }
    }
    return;
  }
  // Shrunk: every screen pixel is the mean of the page pixels it covers, in whole numbers.
  // Along one axis a page pixel is `screen` units long and a screen pixel `page` units, so
  // every overlap is a whole number of units and the shares of a screen pixel add up to
  // `page`. Rows first: the ink of each run goes into the one or two screen rows its page row
  // overlaps (the order of the runs does not matter: the sums are exact), then each screen
  // row's columns are summed the same way.
  const int32_t dy0 = std::max(0, -top);
  const int32_t dy1 = std::min(s.height, viewHeight_ - top);
  const int32_t dx0 = std::max(0, -s.x);
  const int32_t dx1 = std::min(s.width, viewWidth_ - s.x);
  if (dy0 >= dy1 || dx0 >= dx1) return;
  const int32_t rowsShown = dy1 - dy0;
  // Sums of one screen row per page column, at most 255 * h: they fit 32 bits.
  std::vector<uint32_t> rows(static_cast<size_t>(rowsShown) * w, 0);
  std::vector<int32_t> inkLeft(static_cast<size_t>(rowsShown), w);
  std::vector<int32_t> inkRight(static_cast<size_t>(rowsShown), -1);
  // For each row of the item (top first): the first screen row it reaches and how many of its
  // s.height units lie there; the rest go to the next screen row.
  const uint32_t rowUnits = static_cast<uint32_t>(s.height);
  std::vector<int32_t> firstRow(static_cast<size_t>(h));
  std::vector<uint32_t> inFirst(static_cast<size_t>(h));
  for (int32_t j = 0; j < h; ++j) {
    const int64_t from = int64_t{j} * rowUnits;  // the row's first unit
    firstRow[j] = static_cast<int32_t>(from / h);
    inFirst[j] =
        static_cast<uint32_t>(std::min<int64_t>(int64_t{firstRow[j] + 1} * h - from, rowUnits));
  }
  for (int32_t p = 0; p < b.pieceCount; ++p) {
    const InkComponent& k = book_.ink.components[book_.pieces[b.firstPiece + p]];
    for (int32_t q = 0; q < k.runCount; ++q) {
      const InkRun& run = book_.ink.runs[k.firstRun + q];
      const int32_t j = r.y1 - run.y;
      const uint8_t* src = ink_ + static_cast<size_t>(run.y) * width_ + run.x0;
      const int32_t c0 = run.x0 - r.x0;
      const int32_t n = run.x1 - run.x0 + 1;
      for (int32_t e = firstRow[j], part = 0; part < 2; ++e, ++part) {
        const uint32_t weight = part == 0 ? inFirst[j] : rowUnits - inFirst[j];
        if (weight == 0 || e < dy0 || e >= dy1) continue;
        const size_t row = static_cast<size_t>(e - dy0);
        uint32_t* dst = rows.data() + row * w + c0;
        if (n >= 16) {
          AddWeighted(dst, src, n, weight);
        } else {
          for (int32_t x = 0; x < n; ++x) dst[x] += weight * src[x];
        }
        inkLeft[row] = std::min(inkLeft[row], c0);
        inkRight[row] = std::max(inkRight[row], c0 + n - 1);
      }
    }
  }
  // Columns: screen column d covers units [d * w, (d + 1) * w) of the item's columns, each
  // page column s.width units; its shares are padded to `per` with empty ones.
  const int32_t columnUnits = s.width;
  int32_t per = 1;
  for (int32_t d = dx0; d < dx1; ++d) {
    const int32_t c0 = static_cast<int32_t>(int64_t{d} * w / columnUnits);
    const int32_t c1 = static_cast<int32_t>((int64_t{d + 1} * w - 1) / columnUnits);
    per = std::max(per, c1 - c0 + 1);
  }
  const int32_t shown = dx1 - dx0;
  std::vector<int32_t> firstColumn(static_cast<size_t>(shown));
  std::vector<uint32_t> share(static_cast<size_t>(shown) * per, 0);
  for (int32_t d = dx0; d < dx1; ++d) {
    const int64_t a = int64_t{d} * w;
    const int64_t e = a + w;
    const int32_t c0 = static_cast<int32_t>(a / columnUnits);
    // Padding reads columns after the last, so every share list starts early enough that
    // all of it lies inside the item.
    const int32_t start = std::min(c0, w - per);
    firstColumn[d - dx0] = start;
    for (int32_t c = c0; c < w && int64_t{c} * columnUnits < e; ++c) {
      const int64_t lo = std::max(a, int64_t{c} * columnUnits);
      const int64_t hi = std::min(e, int64_t{c + 1} * columnUnits);
      share[static_cast<size_t>(d - dx0) * per + (c - start)] = static_cast<uint32_t>(hi - lo);
    }
  }
  // Every screen pixel's sum is over w * h units of area, at most 255 * w * h: in 31 bits
  // unless the item is very large.
  const double area = static_cast<double>(w) * static_cast<double>(h);
  if (area * 255 <= INT32_MAX) {
    SumColumns<uint32_t>(rows, w, inkLeft, inkRight, firstColumn, share, per, dx0, dx1, columnUnits,
                         top + dy0, s.x, area);
  } else {
    SumColumns<uint64_t>(rows, w, inkLeft, inkRight, firstColumn, share, per, dx0, dx1, columnUnits,
                         top + dy0, s.x, area);
  }
}

template <typename Sum>
void ScreenBuilder::SumColumns(const std::vector<uint32_t>& rows, int32_t w,
                               const std::vector<int32_t>& inkLeft,
                               const std::vector<int32_t>& inkRight,
                               const std::vector<int32_t>& firstColumn,
                               const std::vector<uint32_t>& share, int32_t per, int32_t dx0,
                               int32_t dx1, int32_t columnUnits, int32_t firstRow, int32_t x,
                               double area) {
  const int32_t rowsShown = static_cast<int32_t>(inkLeft.size());
  std::vector<Sum> totals(static_cast<size_t>(dx1 - dx0));
  const float perUnitF = static_cast<float>(1.0 / area);
  const double perUnit = 1.0 / area;
  for (int32_t row = 0; row < rowsShown; ++row) {
    if (inkRight[row] < 0) continue;
    const uint32_t* sums = rows.data() + static_cast<size_t>(row) * w;
    // Only the screen columns that reach the row's ink.
    const int32_t from =
        std::max(dx0, static_cast<int32_t>(int64_t{inkLeft[row]} * columnUnits / w));
    const int32_t to =
        std::min(dx1, static_cast<int32_t>(int64_t{inkRight[row] + 1} * columnUnits / w) + 1);
    auto sum = [&]<int32_t kPer>() {
      const int32_t n = kPer > 0 ? kPer : per;
      for (int32_t d = from; d < to; ++d) {
        const uint32_t* part = share.data() + static_cast<size_t>(d - dx0) * n;
        const uint32_t* v = sums + firstColumn[d - dx0];
        Sum total = 0;
#pragma GCC unroll 4
        for (int32_t k = 0; k < n; ++k) total += Sum{part[k]} * v[k];
        totals[d - dx0] = total;
      }
    };
    switch (per) {
      case 2:
        sum.template operator()<2>();
        break;
      case 3:
        sum.template operator()<3>();
        break;
      case 4:
        sum.template operator()<4>();
        break;
      default:
        sum.template operator()<0>();
        break;
    }
    uint8_t* o = out_ + static_cast<size_t>(firstRow + row) * viewWidth_ + x;
    for (int32_t d = from; d < to; ++d) {
      // Rounded to the nearest level; float keeps 24 bits, far more than the 8 needed.
      const Sum total = totals[d - dx0];
      const int32_t level =
          std::is_same_v<Sum, uint32_t>
              ? static_cast<int32_t>(static_cast<float>(static_cast<int32_t>(total)) * perUnitF +
                                     0.5f)
              : static_cast<int32_t>(static_cast<double>(total) * perUnit + 0.5);
      o[d] = static_cast<uint8_t>(std::min<int32_t>(o[d], 255 - std::min(level, 255)));
    }
  }
}

// The end of a page: a short centred rule under its last line.
void ScreenBuilder::DrawEndMark(int32_t row) {
  if (row < 0 || row + 1 >= viewHeight_) return;
  const int32_t length = viewWidth_ / 3;
  const int32_t left = (viewWidth_ - length) / 2;
  for (int32_t r = row; r < row + 2; ++r)
    std::memset(out_ + static_cast<size_t>(r) * viewWidth_ + left, 160, length);
}

bool Analysed(const ReflowData& reflow) {
  return reflow.style == ReflowStyle::kBook && reflow.book != nullptr &&
         reflow.book->items.size() == reflow.items.size();
}

}  // namespace

std::unique_ptr<uint8_t[]> LayoutBookItems(ReflowData& reflow, const uint8_t* ink, int32_t width,
                                           int32_t height, int32_t viewWidth, int32_t viewHeight,
                                           std::vector<PlacedItem>* placed) {
  if (!Analysed(reflow) || ink == nullptr || width <= 0 || height <= 0 || viewWidth <= 0 ||
      viewHeight <= 0)
    return nullptr;
  const size_t size = static_cast<size_t>(viewWidth) * static_cast<size_t>(viewHeight);
  std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[size]);
  if (!out) return nullptr;
  std::memset(out.get(), 255, size);
  if (reflow.markerStyle != ReflowStyle::kBook) {
    // Markers of the other style index other items.
    reflow.upMarker = reflow.downMarker = -1;
    reflow.markerStyle = ReflowStyle::kBook;
  }
  const int32_t count = reflow.ItemCount();
  if (reflow.upMarker < 0) reflow.upMarker = 0;
  if (reflow.upMarker > count) reflow.upMarker = count;
  try {
    ScreenBuilder builder(reflow, ink, width, height, viewWidth, viewHeight, out.get(), placed);
    int32_t next = builder.Run(reflow.upMarker);
    // The first item of a screen is always placed, so paging always moves on.
    if (next == reflow.upMarker && next < count) next = reflow.upMarker + 1;
    reflow.downMarker = next;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return out;
}

void FitPreviousBookScreen(ReflowData& reflow, int32_t viewWidth, int32_t viewHeight) {
  const int32_t count = reflow.ItemCount();
  if (reflow.markerStyle != ReflowStyle::kBook) {
    reflow.upMarker = reflow.downMarker = -1;
    reflow.markerStyle = ReflowStyle::kBook;
  }
  int32_t current = reflow.upMarker;
  if (current < 0 || current > count) current = count;
  reflow.downMarker = current;
  reflow.upMarker = 0;
  if (!Analysed(reflow) || viewWidth <= 0 || viewHeight <= 0 || current == 0) return;
  try {
    ScreenBuilder builder(reflow, nullptr, 0, 0, viewWidth, viewHeight, nullptr, nullptr);
    int32_t start = 0;
    while (start < count) {
      int32_t next = builder.Run(start);
      if (next <= start) next = start + 1;
      if (next >= current) break;
      start = next;
    }
    reflow.upMarker = start;
  } catch (const std::bad_alloc&) {
    reflow.upMarker = 0;
  }
}

}  // namespace quillet

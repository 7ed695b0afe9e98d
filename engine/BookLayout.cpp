#include "engine/BookLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace quillet {

namespace {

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
  std::vector<uint8_t> scratch_;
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
  // Shrunk: the item's ink at full size, then every screen pixel the mean of the page
  // pixels it covers.
  scratch_.assign(static_cast<size_t>(w) * h, 0);
  std::vector<uint8_t> inked(static_cast<size_t>(h), 0);  // rows of scratch_ with ink
  for (int32_t p = 0; p < b.pieceCount; ++p) {
    const InkComponent& k = book_.ink.components[book_.pieces[b.firstPiece + p]];
    for (int32_t q = 0; q < k.runCount; ++q) {
      const InkRun& run = book_.ink.runs[k.firstRun + q];
      const uint8_t* src = ink_ + static_cast<size_t>(run.y) * width_;
      const int32_t row = r.y1 - run.y;
      uint8_t* dst = scratch_.data() + static_cast<size_t>(row) * w;
      std::memcpy(dst + (run.x0 - r.x0), src + run.x0, static_cast<size_t>(run.x1 - run.x0 + 1));
      inked[row] = 1;
    }
  }
  // Which page pixels cover which screen pixel, and by how much, along one axis: screen
  // pixel d gets the shares [d * per, (d + 1) * per), padded with empty shares of pixel 0
  // (adding nothing to a sum of products of non-negative numbers changes no bit).
  struct Shares {
    int32_t per = 1;
    std::vector<int32_t> from;  // page pixel
    std::vector<float> part;    // of the page pixel inside the screen pixel
  };
  auto shares = [](int32_t n, int32_t m) {
    Shares list;
    const double f = static_cast<double>(n) / m;
    std::vector<int32_t> count(static_cast<size_t>(m), 0);
    for (int32_t pass = 0; pass < 2; ++pass) {
      if (pass == 1) {
        list.per = std::max(1, *std::max_element(count.begin(), count.end()));
        list.from.assign(static_cast<size_t>(m) * list.per, 0);
        list.part.assign(static_cast<size_t>(m) * list.per, 0.0f);
      }
      for (int32_t d = 0; d < m; ++d) {
        const double a = d * f;
        const double e = std::min<double>(n, (d + 1) * f);
        int32_t k = 0;
        for (int32_t i = static_cast<int32_t>(a); i < n && i < e; ++i, ++k) {
          if (pass == 0) continue;
          list.from[static_cast<size_t>(d) * list.per + k] = i;
          list.part[static_cast<size_t>(d) * list.per + k] =
              static_cast<float>(std::min<double>(i + 1, e) - std::max<double>(i, a));
        }
        count[d] = k;
      }
    }
    return list;
  };
  // Sums start at zero and add the shares in order; blank pixels add nothing, so rows
  // without ink are skipped.
  const Shares across = shares(w, s.width);
  const Shares down = shares(h, s.height);
  // Screen pixels whose shares all lie left or right of a row's ink sum to zero and stay so.
  std::vector<int32_t> inkLeft(static_cast<size_t>(h), w), inkRight(static_cast<size_t>(h), -1);
  for (int32_t p = 0; p < b.pieceCount; ++p) {
    const InkComponent& k = book_.ink.components[book_.pieces[b.firstPiece + p]];
    for (int32_t q = 0; q < k.runCount; ++q) {
      const InkRun& run = book_.ink.runs[k.firstRun + q];
      const size_t row = static_cast<size_t>(r.y1 - run.y);
      inkLeft[row] = std::min(inkLeft[row], run.x0 - r.x0);
      inkRight[row] = std::max(inkRight[row], run.x1 - r.x0);
    }
  }
  std::vector<float> rows(static_cast<size_t>(h) * s.width, 0.0f);
  auto sumRow = [&]<int32_t kPer>(const uint8_t* src, float* dst, int32_t d0, int32_t d1) {
    const int32_t per = kPer > 0 ? kPer : across.per;
    const int32_t* from = across.from.data() + static_cast<size_t>(d0) * per;
    const float* part = across.part.data() + static_cast<size_t>(d0) * per;
    for (int32_t d = d0; d < d1; ++d, from += per, part += per) {
      float sum = 0.0f;
#pragma GCC unroll 8
      for (int32_t k = 0; k < per; ++k) sum += part[k] * src[from[k]];
      dst[d] = sum;
    }
  };
  // Only the screen pixels that the columns from a row's first to its last ink reach.
  const double f = static_cast<double>(w) / s.width;
  for (int32_t y = 0; y < h; ++y) {
    if (!inked[y]) continue;
    const uint8_t* src = scratch_.data() + static_cast<size_t>(y) * w;
    float* dst = rows.data() + static_cast<size_t>(y) * s.width;
    const int32_t d0 = std::clamp(static_cast<int32_t>(inkLeft[y] / f) - 1, 0, s.width);
    const int32_t d1 = std::clamp(static_cast<int32_t>((inkRight[y] + 1) / f) + 2, d0, s.width);
    switch (across.per) {
      case 1:
        sumRow.template operator()<1>(src, dst, d0, d1);
        break;
      case 2:
        sumRow.template operator()<2>(src, dst, d0, d1);
        break;
      case 3:
        sumRow.template operator()<3>(src, dst, d0, d1);
        break;
      case 4:
        sumRow.template operator()<4>(src, dst, d0, d1);
        break;
      case 5:
        sumRow.template operator()<5>(src, dst, d0, d1);
        break;
      case 6:
        sumRow.template operator()<6>(src, dst, d0, d1);
        break;
      default:
        sumRow.template operator()<0>(src, dst, d0, d1);
        break;
    }
  }
  std::vector<float> screen(static_cast<size_t>(s.height) * s.width, 0.0f);
  for (int32_t d = 0; d < s.height; ++d) {
    float* dst = screen.data() + static_cast<size_t>(d) * s.width;
    for (int32_t k = 0; k < down.per; ++k) {
      const int32_t from = down.from[static_cast<size_t>(d) * down.per + k];
      const float part = down.part[static_cast<size_t>(d) * down.per + k];
      if (!inked[from] || part == 0.0f) continue;
      const float* src = rows.data() + static_cast<size_t>(from) * s.width;
      int32_t x = 0;
#if defined(__SSE2__)
      const __m128 p4 = _mm_set1_ps(part);
      for (; x + 4 <= s.width; x += 4) {
        const __m128 v = _mm_add_ps(_mm_loadu_ps(dst + x), _mm_mul_ps(p4, _mm_loadu_ps(src + x)));
        _mm_storeu_ps(dst + x, v);
      }
#endif
      for (; x < s.width; ++x) dst[x] += part * src[x];
    }
  }
  // Only the part of the item inside the view is written.
  const double area = (static_cast<double>(w) / s.width) * (static_cast<double>(h) / s.height);
  const int32_t dy0 = std::max(0, -top);
  const int32_t dy1 = std::min(s.height, viewHeight_ - top);
  const int32_t dx0 = std::max(0, -s.x);
  const int32_t dx1 = std::min(s.width, viewWidth_ - s.x);
  for (int32_t dy = dy0; dy < dy1; ++dy) {
    const float* mean = screen.data() + static_cast<size_t>(dy) * s.width;
    uint8_t* o = out_ + static_cast<size_t>(top + dy) * viewWidth_ + s.x;
    for (int32_t dx = dx0; dx < dx1; ++dx) {
      if (mean[dx] == 0.0f) continue;
      const double m = mean[dx] / area;
      // Rounded half away from zero; the means are never negative.
      int32_t level = static_cast<int32_t>(m);
      if (m - level >= 0.5) ++level;
      level = std::clamp(level, 0, 255);
      if (level > 0) o[dx] = std::min<uint8_t>(o[dx], static_cast<uint8_t>(255 - level));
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

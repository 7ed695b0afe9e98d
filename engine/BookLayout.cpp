#include "engine/BookLayout.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QUILLET_WIDE_VECTORS 1
#endif

namespace quillet {

namespace {

// dst[x] += weight * src[x] for x < n: the bulk of shrinking a picture. Eight pixels at a
// time: the 16-bit halves of each product come from two multiplies and are put together.
void AddWeighted(uint32_t* dst, const uint8_t* src, int32_t n, uint32_t weight) {
  int32_t x = 0;
#if defined(__SSE2__)
  if (weight <= 0xffff) {
    const __m128i w = _mm_set1_epi16(static_cast<int16_t>(static_cast<uint16_t>(weight)));
    const __m128i zero = _mm_setzero_si128();
    for (; x + 8 <= n; x += 8) {
      const __m128i v =
          _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + x)), zero);
      const __m128i lo = _mm_mullo_epi16(v, w);
      const __m128i hi = _mm_mulhi_epu16(v, w);
      __m128i* d = reinterpret_cast<__m128i*>(dst + x);
      _mm_storeu_si128(d, _mm_add_epi32(_mm_loadu_si128(d), _mm_unpacklo_epi16(lo, hi)));
      _mm_storeu_si128(d + 1, _mm_add_epi32(_mm_loadu_si128(d + 1), _mm_unpackhi_epi16(lo, hi)));
    }
  }
#endif
  for (; x < n; ++x) dst[x] += weight * src[x];
}

// AddWeighted into two rows at once: a[x] += weightA * src[x] and b[x] += weightB * src[x].
void AddWeightedTwice(uint32_t* a, uint32_t* b, const uint8_t* src, int32_t n, uint32_t weightA,
                      uint32_t weightB) {
  int32_t x = 0;
#if defined(__SSE2__)
  if (weightA <= 0xffff && weightB <= 0xffff) {
    const __m128i wa = _mm_set1_epi16(static_cast<int16_t>(static_cast<uint16_t>(weightA)));
    const __m128i wb = _mm_set1_epi16(static_cast<int16_t>(static_cast<uint16_t>(weightB)));
    const __m128i zero = _mm_setzero_si128();
    auto add = [](uint32_t* dst, __m128i v, __m128i weight) {
      const __m128i lo = _mm_mullo_epi16(v, weight);
      const __m128i hi = _mm_mulhi_epu16(v, weight);
      __m128i* d = reinterpret_cast<__m128i*>(dst);
      _mm_storeu_si128(d, _mm_add_epi32(_mm_loadu_si128(d), _mm_unpacklo_epi16(lo, hi)));
      _mm_storeu_si128(d + 1, _mm_add_epi32(_mm_loadu_si128(d + 1), _mm_unpackhi_epi16(lo, hi)));
    };
    for (; x + 8 <= n; x += 8) {
      const __m128i v =
          _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + x)), zero);
      add(a + x, v, wa);
      add(b + x, v, wb);
    }
  }
#endif
  for (; x < n; ++x) {
    a[x] += weightA * src[x];
    b[x] += weightB * src[x];
  }
}

// dst[x] = min(dst[x], 255 - src[x]) for x < n: ink drawn at its own size. With `wholeBlocks`,
// 16 bytes can be read from src and read and written at dst from every x < n on, so a last
// piece shorter than 16 is done in one go, leaving the bytes past n as they are.
void Darken(uint8_t* dst, const uint8_t* src, int32_t n, bool wholeBlocks) {
  int32_t x = 0;
#if defined(__SSE2__)
  const __m128i ones = _mm_set1_epi8(-1);
  for (; x + 16 <= n; x += 16) {
    __m128i* d = reinterpret_cast<__m128i*>(dst + x);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
    _mm_storeu_si128(d, _mm_min_epu8(_mm_loadu_si128(d), _mm_xor_si128(v, ones)));
  }
  if (x < n && wholeBlocks) {
    // Bytes from n on are darkened by nothing (255).
    const __m128i inRun =
        _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(n - x)),
                       _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    __m128i* d = reinterpret_cast<__m128i*>(dst + x);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
    _mm_storeu_si128(
        d, _mm_min_epu8(_mm_loadu_si128(d), _mm_xor_si128(_mm_and_si128(v, inRun), ones)));
    return;
  }
#else
  static_cast<void>(wholeBlocks);
#endif
  for (; x < n; ++x) dst[x] = std::min<uint8_t>(dst[x], static_cast<uint8_t>(255 - src[x]));
}

bool wideVectorsAllowed = true;

// Whether the 256-bit path below may run: the processor has it and it is not turned off.
bool UseWideVectors() {
#if defined(QUILLET_WIDE_VECTORS)
  static const bool present = __builtin_cpu_supports("avx2") != 0;
  return present && wideVectorsAllowed;
#else
  return false;
#endif
}

#if defined(QUILLET_WIDE_VECTORS)
// AddWeighted (into a) or AddWeightedTwice (into a and b) eight pixels at a time; the last
// piece of fewer than eight is masked when eight bytes can be read from src there (`readable`
// bytes can be read from src on).
template <bool kTwo>
__attribute__((target("avx2"))) void AddWeightedWide(uint32_t* a, uint32_t* b, const uint8_t* src,
                                                     int32_t n, size_t readable, uint32_t weightA,
                                                     uint32_t weightB) {
  const __m256i wa = _mm256_set1_epi32(static_cast<int32_t>(weightA));
  const __m256i wb = _mm256_set1_epi32(static_cast<int32_t>(weightB));
  int32_t x = 0;
  for (; x + 8 <= n; x += 8) {
    const __m256i v =
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + x)));
    __m256i* da = reinterpret_cast<__m256i*>(a + x);
    _mm256_storeu_si256(da, _mm256_add_epi32(_mm256_loadu_si256(da), _mm256_mullo_epi32(v, wa)));
    if constexpr (kTwo) {
      __m256i* db = reinterpret_cast<__m256i*>(b + x);
      _mm256_storeu_si256(db, _mm256_add_epi32(_mm256_loadu_si256(db), _mm256_mullo_epi32(v, wb)));
    }
  }
  if (x < n && static_cast<size_t>(x) + 8 <= readable) {
    const __m256i mask =
        _mm256_cmpgt_epi32(_mm256_set1_epi32(n - x), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i v =
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + x)));
    int* da = reinterpret_cast<int*>(a + x);
    _mm256_maskstore_epi32(
        da, mask, _mm256_add_epi32(_mm256_maskload_epi32(da, mask), _mm256_mullo_epi32(v, wa)));
    if constexpr (kTwo) {
      int* db = reinterpret_cast<int*>(b + x);
      _mm256_maskstore_epi32(
          db, mask, _mm256_add_epi32(_mm256_maskload_epi32(db, mask), _mm256_mullo_epi32(v, wb)));
    }
    return;
  }
  for (; x < n; ++x) {
    a[x] += weightA * src[x];
    if constexpr (kTwo) b[x] += weightB * src[x];
  }
}

// Products of screen column i for SumColumnsWide: row a's four in the low half, row b's in the
// high half.
__attribute__((target("avx2"), always_inline)) inline __m256i ColumnProducts(
    const uint32_t* share4, const int32_t* first, const uint32_t* a, const uint32_t* b, int32_t i) {
  const __m256i part = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(share4 + 4 * static_cast<size_t>(i))));
  const __m256i v = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + first[i]))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + first[i])), 1);
  return _mm256_mullo_epi32(part, v);
}

// Column sums of two screen rows of a shrunk item whose screen columns have at most four
// shares, for screen columns from .. to - 1, eight at a time: totals[d - dx0] = sum over k < 4
// of share4[4 * (d - dx0) + k] * a[first[d - dx0] + k], and the same from b into
// totals[shown + d - dx0]. Shares past a column's own are 0, and the rows can be read four
// values past their last page column. Every total fits 32 bits. Returns the first column not
// done.
__attribute__((target("avx2"))) int32_t SumColumnsWide(const uint32_t* share4, const int32_t* first,
                                                       int32_t shown, int32_t dx0,
                                                       const uint32_t* a, const uint32_t* b,
                                                       int32_t from, int32_t to, uint32_t* totals) {
  int32_t d = from;
  for (; d + 8 <= to; d += 8) {
    const int32_t i = d - dx0;
    const __m256i low =
        _mm256_hadd_epi32(_mm256_hadd_epi32(ColumnProducts(share4, first, a, b, i),
                                            ColumnProducts(share4, first, a, b, i + 1)),
                          _mm256_hadd_epi32(ColumnProducts(share4, first, a, b, i + 2),
                                            ColumnProducts(share4, first, a, b, i + 3)));
    const __m256i high =
        _mm256_hadd_epi32(_mm256_hadd_epi32(ColumnProducts(share4, first, a, b, i + 4),
                                            ColumnProducts(share4, first, a, b, i + 5)),
                          _mm256_hadd_epi32(ColumnProducts(share4, first, a, b, i + 6),
                                            ColumnProducts(share4, first, a, b, i + 7)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(totals + i),
                        _mm256_permute2x128_si256(low, high, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(totals + shown + i),
                        _mm256_permute2x128_si256(low, high, 0x31));
  }
  return d;
}
#endif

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
    if (out_ != nullptr) inItem_.assign(book_.ink.components.size(), 0);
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

  // How the page columns of a shrunk item add up to screen columns dx0 .. dx1 - 1 (see Draw).
  struct ColumnShares {
    int32_t w = 0;      // page columns of the item
    int32_t units = 0;  // units of a page column: the item's width on the screen
    int32_t dx0 = 0;
    int32_t dx1 = 0;
    int32_t per = 1;                   // shares per screen column
    std::vector<int32_t> firstColumn;  // of each screen column's shares
    std::vector<uint32_t> share;       // `per` for each screen column
    std::vector<uint32_t> share4;      // the same padded to four (at most four shares)
    std::vector<uint32_t> totals32;    // of two screen rows, scratch, when sums fit 32 bits
    std::vector<uint64_t> totals64;    // the same when they do not
    // The first and last screen column that each page column reaches.
    std::vector<int32_t> firstScreen;
    std::vector<int32_t> lastScreen;
    // Screen columns dx0 .. dx1 - 1 in at most 64 groups of 8 << groupShift: a screen row's
    // sums mark the groups its ink reaches (GroupsOf), and only those are summed.
    int32_t groupShift = 3;

    // The groups that ink over page columns c0 .. c1 reaches.
    uint64_t GroupsOf(int32_t c0, int32_t c1) const {
      const int32_t g0 = (firstScreen[c0] - dx0) >> groupShift;
      const int32_t g1 = (lastScreen[c1] - dx0) >> groupShift;
      return (~uint64_t{0} << g0) & (~uint64_t{0} >> (63 - g1));
    }
  };

  // A complete screen row of a shrunk item: its sums per page column, the page columns its ink
  // reaches, the groups of screen columns it reaches, and where it is drawn.
  struct RowSums {
    const uint32_t* sums;
    int32_t inkLeft;
    int32_t inkRight;
    uint64_t groups;
    uint8_t* o;
  };

  void Draw(const Slot& s, int32_t baselineRow);
  // Writes `count` (1 or 2) screen rows of a shrunk item; two rows share each screen column's
  // shares as they are read.
  template <typename Sum>
  static void SumRows(ColumnShares& cols, const RowSums* rows, int32_t count, double area);
  template <typename Sum>
  static void WriteLevels(const Sum* totals, int32_t dx0, int32_t from, int32_t to, float perUnitF,
                          double perUnit, uint8_t* o);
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
  std::vector<uint8_t> inItem_;  // components of the item being drawn (see Draw)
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
  // The runs drawn are those of the item's components (marked in inItem_, cleared again when
  // the item is drawn), found row by row in the box the components cover.
  const InkComponents& ink = book_.ink;
  int32_t boxX0 = INT32_MAX, boxY0 = INT32_MAX, boxX1 = -1, boxY1 = -1;
  for (int32_t p = 0; p < b.pieceCount; ++p) {
    const int32_t c = book_.pieces[b.firstPiece + p];
    if (s.dropHyphen && c == b.hyphen) continue;
    const InkComponent& k = ink.components[c];
    inItem_[c] = 1;
    boxX0 = std::min(boxX0, k.xMin);
    boxY0 = std::min(boxY0, k.yMin);
    boxX1 = std::max(boxX1, k.xMax);
    boxY1 = std::max(boxY1, k.yMax);
  }
  struct Unmark {
    const BookItem& b;
    const BookPage& page;
    std::vector<uint8_t>& marks;
    ~Unmark() {
      for (int32_t p = 0; p < b.pieceCount; ++p) marks[page.pieces[b.firstPiece + p]] = 0;
    }
  } unmark{b, book_, inItem_};
  if (s.scale == 1.0) {
    // Only the page rows that land on the screen.
    const int32_t y0 = std::max(boxY0, r.y1 + top - viewHeight_ + 1);
    const int32_t y1 = std::min(boxY1, r.y1 + top);
    const int32_t shift = s.x - r.x0;
    // Blocks of 16 bytes from a run's first column on stay inside both buffers, unless the
    // item's last columns come within 16 of a buffer's end.
    const int64_t lastColumn = std::min(boxX1, viewWidth_ - 1 - shift);
    const bool wholeBlocks = int64_t{y1} * width_ + lastColumn + 16 <= int64_t{width_} * height_ &&
                             int64_t{top + r.y1 - y0} * viewWidth_ + shift + lastColumn + 16 <=
                                 int64_t{viewWidth_} * viewHeight_;
    ForEachRunIn(ink, boxX0, y0, boxX1, y1, [&](size_t i) {
      if (inItem_[ink.owner[i]] == 0) return;
      const InkRun& run = ink.runs[i];
      const int32_t row = top + (r.y1 - run.y);
      // Columns of the run that land on the screen.
      const int32_t x0 = std::max<int32_t>(run.x0, -shift);
      const int32_t x1 = std::min<int32_t>(run.x1, viewWidth_ - 1 - shift);
      const size_t from = static_cast<size_t>(run.y) * width_ + x0;
      const size_t to = static_cast<size_t>(row) * viewWidth_ + shift + x0;
      const int32_t n = x1 - x0 + 1;
      Darken(out_ + to, ink_ + from, n, wholeBlocks);
    });
    return;
  }
  // Shrunk: every screen pixel is the mean of the page pixels it covers, in whole numbers.
  // Along one axis a page pixel is `screen` units long and a screen pixel `page` units, so
  // every overlap is a whole number of units and the shares of a screen pixel add up to
  // `page`. Rows first: the ink of each page row goes into the one or two screen rows it
  // overlaps; page rows come bottom first, so a screen row is complete once a page row starts
  // below the next one, and only two screen rows are summed at a time. Then each complete
  // screen row's columns are summed the same way.
  const int32_t dy0 = std::max(0, -top);
  const int32_t dy1 = std::min(s.height, viewHeight_ - top);
  const int32_t dx0 = std::max(0, -s.x);
  const int32_t dx1 = std::min(s.width, viewWidth_ - s.x);
  if (dy0 >= dy1 || dx0 >= dx1 || boxY0 > boxY1) return;
  // For each row of the item (top first): the first screen row it reaches and how many of its
  // s.height units lie there; the rest go to the next screen row. Row j's first unit is
  // j * s.height, in screen row (j * s.height) / h: stepped along rather than divided.
  const uint32_t rowUnits = static_cast<uint32_t>(s.height);
  std::vector<int32_t> firstRow(static_cast<size_t>(h));
  std::vector<uint32_t> inFirst(static_cast<size_t>(h));
  {
    int64_t from = 0;  // the row's first unit
    int32_t row = 0;
    int64_t rowEnd = h;  // units up to the end of screen row `row`
    for (int32_t j = 0; j < h; ++j, from += rowUnits) {
      for (; rowEnd <= from; rowEnd += h) ++row;
      firstRow[j] = row;
      inFirst[j] = static_cast<uint32_t>(std::min<int64_t>(rowEnd - from, rowUnits));
    }
  }
  // Columns: screen column d covers units [d * w, (d + 1) * w) of the item's columns, each
  // page column s.width units; its shares are padded to `per` with empty ones. Its first page
  // column (d * w) / units and last ((d + 1) * w - 1) / units are stepped along too.
  ColumnShares cols;
  cols.w = w;
  cols.units = s.width;
  cols.dx0 = dx0;
  cols.dx1 = dx1;
  const int32_t shown = dx1 - dx0;
  cols.firstColumn.resize(static_cast<size_t>(shown));
  {
    int64_t a = int64_t{dx0} * w;
    int32_t c0 = static_cast<int32_t>(a / cols.units);
    int64_t c0End = int64_t{c0 + 1} * cols.units;  // units up to the end of page column c0
    int32_t c1 = c0;
    int64_t c1End = c0End;
    for (int32_t d = dx0; d < dx1; ++d, a += w) {
      for (; c0End <= a; c0End += cols.units) ++c0;
      for (; c1End < a + w; c1End += cols.units) ++c1;
      cols.firstColumn[d - dx0] = c0;
      cols.per = std::max(cols.per, c1 - c0 + 1);
    }
  }
  const int32_t per = cols.per;
  cols.share.assign(static_cast<size_t>(shown) * per, 0);
  // The screen columns each page column reaches, found with its shares. Page columns of no
  // shown screen column are given them all.
  cols.firstScreen.assign(static_cast<size_t>(w), dx0);
  cols.lastScreen.assign(static_cast<size_t>(w), dx1 - 1);
  while ((int64_t{64} << cols.groupShift) < shown) ++cols.groupShift;
  int32_t reached = -1;  // the last page column that has its first screen column
  for (int32_t d = dx0; d < dx1; ++d) {
    const int64_t a = int64_t{d} * w;
    const int64_t e = a + w;
    const int32_t c0 = cols.firstColumn[d - dx0];
    // Padding reads columns after the last, so every share list starts early enough that
    // all of it lies inside the item.
    const int32_t start = std::min(c0, w - per);
    cols.firstColumn[d - dx0] = start;
    for (int32_t c = c0; c < w && int64_t{c} * cols.units < e; ++c) {
      const int64_t lo = std::max(a, int64_t{c} * cols.units);
      const int64_t hi = std::min(e, int64_t{c + 1} * cols.units);
      cols.share[static_cast<size_t>(d - dx0) * per + (c - start)] = static_cast<uint32_t>(hi - lo);
      if (c > reached) {
        cols.firstScreen[c] = d;
        reached = c;
      }
      cols.lastScreen[c] = d;
    }
  }
  // Every screen pixel's sum is over w * h units of area, at most 255 * w * h: in 31 bits
  // unless the item is very large.
  const double area = static_cast<double>(w) * static_cast<double>(h);
  const bool narrow = area * 255 <= INT32_MAX;
  if (narrow) {
    cols.totals32.resize(static_cast<size_t>(2) * shown);
  } else {
    cols.totals64.resize(static_cast<size_t>(2) * shown);
  }
  if (narrow && UseWideVectors()) {
    if (per <= 4) {
      cols.share4.assign(static_cast<size_t>(shown) * 4, 0);
      for (int32_t i = 0; i < shown; ++i)
        for (int32_t k = 0; k < per; ++k)
          cols.share4[static_cast<size_t>(i) * 4 + k] =
              cols.share[static_cast<size_t>(i) * per + k];
    }
  }
  // Sums of screen rows per page column (screen row e in slot e & 3), at most 255 * h: they
  // fit 32 bits. Each slot keeps the columns its ink reaches; only shown rows get ink.
  // Four values more: column sums may read that far past a row's last page column.
  std::vector<uint32_t> rows(static_cast<size_t>(4) * w + 4, 0);
  int32_t inkLeft[4] = {w, w, w, w};
  int32_t inkRight[4] = {-1, -1, -1, -1};
  uint64_t inkGroups[4] = {0, 0, 0, 0};
  // Complete rows are written two at a time: one waits (`pending`) for the next. Rows come
  // complete from the top down, and when one waits the rows still summed are the two below
  // it, so four slots keep them apart.
  int32_t pending = -1;
  auto draw = [&](int32_t a, int32_t b) {
    RowSums both[2];
    int32_t count = 0;
    for (int32_t e : {a, b}) {
      if (e < 0) continue;
      const int32_t slot = e & 3;
      both[count++] = {rows.data() + static_cast<size_t>(slot) * w, inkLeft[slot], inkRight[slot],
                       inkGroups[slot], out_ + static_cast<size_t>(top + e) * viewWidth_ + s.x};
    }
    if (narrow) {
      SumRows<uint32_t>(cols, both, count, area);
    } else {
      SumRows<uint64_t>(cols, both, count, area);
    }
    for (int32_t e : {a, b}) {
      if (e < 0) continue;
      const int32_t slot = e & 3;
      uint32_t* sums = rows.data() + static_cast<size_t>(slot) * w;
      std::fill(sums + inkLeft[slot], sums + inkRight[slot] + 1, 0u);
      inkLeft[slot] = w;
      inkRight[slot] = -1;
      inkGroups[slot] = 0;
    }
  };
  auto flush = [&](int32_t e) {
    if (inkRight[e & 3] < 0) {
      // Nothing to draw here; a waiting row goes alone, before its slot comes round again.
      if (pending >= 0) draw(pending, -1);
      pending = -1;
      return;
    }
    if (pending < 0) {
      pending = e;
      return;
    }
    draw(pending, e);
    pending = -1;
  };
  [[maybe_unused]] const bool wide = UseWideVectors();
  constexpr int32_t kJoinedGap = 16;
  // The item's runs of a row, picked out of the runs in its box before they are added up
  // (other items' runs in the box come between them in no set pattern, and skipping each in
  // turn would be guessed wrong often). A row holds at most this many runs in the box's columns.
  const InkRun* const allRuns = ink.runs.data();
  const int32_t* const owner = ink.owner.data();
  const uint8_t* const marked = inItem_.data();
  std::vector<const InkRun*> own(static_cast<size_t>(boxX1 - boxX0) / 2 + 2);
  // The highest screen row that may still get ink (page rows come bottom first).
  int32_t open = firstRow[r.y1 - boxY0] + 1;
  for (int32_t y = std::max(boxY0, 0); y <= std::min(boxY1, height_ - 1); ++y) {
    const int32_t j = r.y1 - y;
    const int32_t e0 = firstRow[j];
    for (; open > e0 + 1; --open) flush(open);
    const InkRun* first = allRuns + ink.rowStart[y];
    const InkRun* last = allRuns + ink.rowStart[y + 1];
    size_t owned = 0;
    for (const InkRun* run =
             std::partition_point(first, last, [x = boxX0](const InkRun& a) { return a.x1 < x; });
         run != last && run->x0 <= boxX1; ++run) {
      own[owned] = run;
      owned += marked[owner[run - allRuns]];
    }
    if (owned == 0) continue;
    // The weights of the row in its two screen rows; zero where a screen row is not shown.
    const uint32_t weight0 = e0 >= dy0 && e0 < dy1 ? inFirst[j] : 0;
    const uint32_t weight1 = e0 + 1 >= dy0 && e0 + 1 < dy1 ? rowUnits - inFirst[j] : 0;
    uint32_t* const dst0 = rows.data() + static_cast<size_t>(e0 & 3) * w;
    uint32_t* const dst1 = rows.data() + static_cast<size_t>((e0 + 1) & 3) * w;
    const uint8_t* const line = ink_ + static_cast<size_t>(y) * width_;
    const size_t lineReadable = static_cast<size_t>(height_ - y) * width_;  // bytes from line on
    // Page columns of the item's first and last runs on this row (runs come left to right).
    const int32_t left = own[0]->x0 - r.x0;
    const int32_t right = own[owned - 1]->x1 - r.x0;
    uint64_t groups = 0;
    for (size_t k = 0; k < owned;) {
      const InkRun* run = own[k];
      // Runs that follow each other on the row with a short gap are added as one: the page
      // has no ink between them.
      int32_t x1 = run->x1;
      for (++k; k < owned && own[k] == own[k - 1] + 1 && own[k]->x0 - x1 <= kJoinedGap; ++k)
        x1 = own[k]->x1;
      const uint8_t* src = line + run->x0;
      const int32_t c0 = run->x0 - r.x0;
      const int32_t n = x1 - run->x0 + 1;
      groups |= cols.GroupsOf(c0, c0 + n - 1);
#if defined(QUILLET_WIDE_VECTORS)
      if (wide) {
        const size_t readable = lineReadable - run->x0;
        if (weight0 != 0 && weight1 != 0) {
          AddWeightedWide<true>(dst0 + c0, dst1 + c0, src, n, readable, weight0, weight1);
        } else if (weight0 != 0) {
          AddWeightedWide<false>(dst0 + c0, nullptr, src, n, readable, weight0, 0);
        } else if (weight1 != 0) {
          AddWeightedWide<false>(dst1 + c0, nullptr, src, n, readable, weight1, 0);
        }
        continue;
      }
#endif
      if (weight0 != 0 && weight1 != 0) {
        AddWeightedTwice(dst0 + c0, dst1 + c0, src, n, weight0, weight1);
      } else if (weight0 != 0) {
        AddWeighted(dst0 + c0, src, n, weight0);
      } else if (weight1 != 0) {
        AddWeighted(dst1 + c0, src, n, weight1);
      }
    }
    if (weight0 != 0) {
      inkLeft[e0 & 3] = std::min(inkLeft[e0 & 3], left);
      inkRight[e0 & 3] = std::max(inkRight[e0 & 3], right);
      inkGroups[e0 & 3] |= groups;
    }
    if (weight1 != 0) {
      inkLeft[(e0 + 1) & 3] = std::min(inkLeft[(e0 + 1) & 3], left);
      inkRight[(e0 + 1) & 3] = std::max(inkRight[(e0 + 1) & 3], right);
      inkGroups[(e0 + 1) & 3] |= groups;
    }
  }
  for (; open >= 0 && open >= firstRow[r.y1 - std::min(boxY1, height_ - 1)]; --open) flush(open);
  if (pending >= 0) draw(pending, -1);
}

template <typename Sum>
void ScreenBuilder::SumRows(ColumnShares& cols, const RowSums* rows, int32_t count, double area) {
  const int32_t dx0 = cols.dx0;
  const int32_t per = cols.per;
  const int32_t shown = cols.dx1 - dx0;
  const float perUnitF = static_cast<float>(1.0 / area);
  const double perUnit = 1.0 / area;
  // Only the screen columns that reach a row's ink.
  int32_t rowFrom[2] = {0, 0};
  int32_t rowTo[2] = {0, 0};
  for (int32_t i = 0; i < count; ++i) {
    rowFrom[i] = cols.firstScreen[rows[i].inkLeft];
    rowTo[i] = cols.lastScreen[rows[i].inkRight] + 1;
  }
  const int32_t from = count == 2 ? std::min(rowFrom[0], rowFrom[1]) : rowFrom[0];
  const int32_t to = count == 2 ? std::max(rowTo[0], rowTo[1]) : rowTo[0];
  Sum* const totals = [&] {
    if constexpr (std::is_same_v<Sum, uint32_t>) {
      return cols.totals32.data();
    } else {
      return cols.totals64.data();
    }
  }();
  // Calls f(a, b) for the screen columns a .. b - 1 of every stretch of groups in `groups`,
  // within lo .. hi - 1. Columns of other groups have no ink: their totals are 0, which leaves
  // the screen as it is.
  auto stretches = [&](uint64_t groups, int32_t lo, int32_t hi, auto f) {
    while (groups != 0) {
      const int32_t g0 = std::countr_zero(groups);
      const int32_t g1 = g0 + std::countr_one(groups >> g0);
      groups = g1 >= 64 ? 0 : groups & (~uint64_t{0} << g1);
      const int32_t a =
          static_cast<int32_t>(std::max<int64_t>(lo, dx0 + (int64_t{g0} << cols.groupShift)));
      const int32_t b =
          static_cast<int32_t>(std::min<int64_t>(hi, dx0 + (int64_t{g1} << cols.groupShift)));
      if (a < b) f(a, b);
    }
  };
  auto sum = [&]<int32_t kPer>(int32_t start, int32_t end) {
    const int32_t n = kPer > 0 ? kPer : per;
    const uint32_t* sa = rows[0].sums;
    if (count == 1) {
      for (int32_t d = start; d < end; ++d) {
        const uint32_t* part = cols.share.data() + static_cast<size_t>(d - dx0) * n;
        const uint32_t* v = sa + cols.firstColumn[d - dx0];
        Sum total = 0;
#pragma GCC unroll 4
        for (int32_t k = 0; k < n; ++k) total += Sum{part[k]} * v[k];
        totals[d - dx0] = total;
      }
      return;
    }
    const uint32_t* sb = rows[1].sums;
    for (int32_t d = start; d < end; ++d) {
      const uint32_t* part = cols.share.data() + static_cast<size_t>(d - dx0) * n;
      const int32_t first = cols.firstColumn[d - dx0];
      const uint32_t* va = sa + first;
      const uint32_t* vb = sb + first;
      Sum a = 0;
      Sum b = 0;
#pragma GCC unroll 4
      for (int32_t k = 0; k < n; ++k) {
        a += Sum{part[k]} * va[k];
        b += Sum{part[k]} * vb[k];
      }
      totals[d - dx0] = a;
      totals[shown + d - dx0] = b;
    }
  };
  const uint64_t groups = count == 2 ? rows[0].groups | rows[1].groups : rows[0].groups;
  stretches(groups, from, to, [&](int32_t a, int32_t b) {
    // Eight screen columns at a time where the processor can (the rest below).
    int32_t start = a;
#if defined(QUILLET_WIDE_VECTORS)
    if constexpr (std::is_same_v<Sum, uint32_t>) {
      if (!cols.share4.empty()) {
        // A single row is summed as both rows; the second half is not used.
        start = SumColumnsWide(cols.share4.data(), cols.firstColumn.data(), shown, dx0,
                               rows[0].sums, rows[count - 1].sums, a, b, totals);
      }
    }
#endif
    switch (per) {
      case 2:
        sum.template operator()<2>(start, b);
        break;
      case 3:
        sum.template operator()<3>(start, b);
        break;
      case 4:
        sum.template operator()<4>(start, b);
        break;
      default:
        sum.template operator()<0>(start, b);
        break;
    }
    // A group of one row's stretch may have no ink in the other row: its totals there are 0.
    for (int32_t i = 0; i < count; ++i) {
      WriteLevels<Sum>(totals + static_cast<size_t>(i) * shown, dx0, std::max(a, rowFrom[i]),
                       std::min(b, rowTo[i]), perUnitF, perUnit, rows[i].o);
    }
  });
}

// Writes screen columns from .. to - 1 of a row (o[d]) from their totals (totals[d - dx0]).
template <typename Sum>
void ScreenBuilder::WriteLevels(const Sum* totals, int32_t dx0, int32_t from, int32_t to,
                                float perUnitF, double perUnit, uint8_t* o) {
  // Rounded to the nearest level; float keeps 24 bits, far more than the 8 needed.
  int32_t d = from;
#if defined(__SSE2__)
  if constexpr (std::is_same_v<Sum, uint32_t>) {
    // Eight at a time, with the same float operations; totals fit 31 bits here.
    const __m128 scale = _mm_set1_ps(perUnitF);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128i top = _mm_set1_epi16(255);
    auto levels = [&](int32_t at) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(totals + (at - dx0)));
      return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(v), scale), half));
    };
    for (; d + 8 <= to; d += 8) {
      const __m128i level = _mm_min_epi16(_mm_packs_epi32(levels(d), levels(d + 4)), top);
      const __m128i shade = _mm_packus_epi16(_mm_sub_epi16(top, level), level);
      __m128i* at = reinterpret_cast<__m128i*>(o + d);
      _mm_storel_epi64(at, _mm_min_epu8(_mm_loadl_epi64(at), shade));
    }
  }
#endif
  for (; d < to; ++d) {
    const Sum total = static_cast<Sum>(totals[d - dx0]);
    const int32_t level =
        std::is_same_v<Sum, uint32_t>
            ? static_cast<int32_t>(static_cast<float>(static_cast<int32_t>(total)) * perUnitF +
                                   0.5f)
            : static_cast<int32_t>(static_cast<double>(total) * perUnit + 0.5);
    o[d] = static_cast<uint8_t>(std::min<int32_t>(o[d], 255 - std::min(level, 255)));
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

void AllowWideVectors(bool allowed) {
  wideVectorsAllowed = allowed;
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

#include "engine/ReflowAnalysis.h"

#include "engine/BookAnalysis.h"
#include "engine/PageImage.h"
#include "engine/TextTree.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace quillet {

namespace {

int32_t Clamp(int32_t v, int32_t limit) {
  return std::clamp(v, 0, std::max(limit - 1, 0));
}

void Append(std::vector<ReflowItem>& items, int32_t kind, bool lineBreak, int32_t x0, int32_t y0,
            int32_t x1, int32_t y1, int32_t width, int32_t height) {
  ReflowItem item;
  item.kind = kind;
  item.lineBreak = lineBreak ? 1 : 0;
  item.x0 = Clamp(std::min(x0, x1), width);
  item.y0 = Clamp(std::min(y0, y1), height);
  item.x1 = Clamp(std::max(x0, x1), width);
  item.y1 = Clamp(std::max(y0, y1), height);
  items.push_back(item);
}

// out[p] = 255 where in[p] is nonzero, else 0; eight bytes at a time, since this pass runs
// over the whole page.
void MarkInk(const uint8_t* in, uint8_t* out, size_t size) {
  constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  size_t p = 0;
  for (; p + 8 <= size; p += 8) {
    uint64_t x;
    std::memcpy(&x, in + p, 8);
    // The high bit of each byte ends up set exactly when the byte is nonzero.
    const uint64_t nonzero = (x | ((x & kLow7) + kLow7)) & kHigh;
    const uint64_t mask = (nonzero >> 7) * 0xff;
    std::memcpy(out + p, &mask, 8);
  }
  for (; p < size; ++p) out[p] = in[p] != 0 ? 255 : 0;
}

}  // namespace

bool CollectReflowItems(ReflowData& reflow, std::span<const WordBox> words,
                        const LayoutAnalysis* analysis, int32_t width, int32_t height) {
  reflow.items.clear();
  if (words.empty()) return true;
  const std::vector<Component>* components = analysis ? &analysis->components : nullptr;
  const size_t componentCount = components ? components->size() : 0;
  try {
    reflow.items.reserve(words.size() + componentCount);
  } catch (const std::bad_alloc&) {
    return false;
  }

  ptrdiff_t k = static_cast<ptrdiff_t>(componentCount) - 1;
  for (WordBox word : words) {
    // A text layer is outside input: a zone may give its corners in either order.
    if (word.xMin > word.xMax) std::swap(word.xMin, word.xMax);
    if (word.yMin > word.yMax) std::swap(word.yMin, word.yMax);
    while (k >= 0) {
      const Component& c = (*components)[k];
      if (c.yMax < word.yMin) break;
      // Taken when wholly above the word, or in its rows but not to its right.
      if (c.yMin >= word.yMax || c.xMin <= word.xMax) {
        Append(reflow.items, kReflowPicture, false, c.xMin, c.yMin, c.xMax, c.yMax, width, height);
        --k;
      } else {
        break;
      }
    }
    const bool shortLine = static_cast<int64_t>(word.xMax) * 10 < static_cast<int64_t>(width) * 8;
    Append(reflow.items, kReflowWord, word.endsLine && shortLine, word.xMin, word.yMin, word.xMax,
           word.yMax, width, height);
    // Some text layers give every word of a line the line's rectangle; copying those pixels
    // once per word would repeat the line, so a word on the very rectangle of the word just
    // before it joins that item.
    const size_t n = reflow.items.size();
    if (n >= 2) {
      ReflowItem& previous = reflow.items[n - 2];
      const ReflowItem& added = reflow.items[n - 1];
      if (previous.kind == kReflowWord && previous.x0 == added.x0 && previous.y0 == added.y0 &&
          previous.x1 == added.x1 && previous.y1 == added.y1) {
        previous.lineBreak |= added.lineBreak;
        reflow.items.pop_back();
      }
    }
  }
  return true;
}

bool AnalyseInk(ReflowData& reflow, const uint8_t* ink, int32_t width, int32_t height,
                std::span<const WordBox> words) {
  reflow.analysis.reset();
  const int64_t area = width > 0 && height > 0 ? int64_t{width} * height : 0;
  // No DjVu page comes near this; a larger buffer is not analysed (its words are kept).
  reflow.bufferSize = area <= INT32_MAX ? static_cast<int32_t>(area) : 0;
  std::unique_ptr<LayoutAnalysis> analysis(new (std::nothrow) LayoutAnalysis);
  if (!analysis) {
    CollectReflowItems(reflow, words, nullptr, width, height);
    return false;
  }
  if (!CollectReflowItems(reflow, words, nullptr, width, height)) {
    reflow.analysis = std::move(analysis);
    return false;
  }
  // Components are only ever placed before a word, so a page without words needs none.
  if (ink == nullptr || reflow.bufferSize == 0 || words.empty()) {
    reflow.analysis = std::move(analysis);
    return true;
  }

  const size_t size = static_cast<size_t>(reflow.bufferSize);
  std::unique_ptr<uint8_t[]> work(new (std::nothrow) uint8_t[size]);
  if (!work) {
    reflow.analysis = std::move(analysis);
    return false;
  }
  MarkInk(ink, work.get(), size);
  for (const ReflowItem& item : reflow.items) {
    for (int32_t y = item.y0; y <= item.y1; ++y) {
      std::memset(work.get() + static_cast<size_t>(y) * width + item.x0, 0,
                  static_cast<size_t>(item.x1 - item.x0 + 1));
    }
  }

  analysis->data = work.get();
  analysis->width = width;
  analysis->height = height;
  analysis->threshold = 128;
  // The residual holds only 0 and 255, so it is its own set/clear map.
  const bool found = analysis->FindComponentsInPlace(work.get());
  analysis->data = nullptr;
  bool ok = found;
  if (found && !CollectReflowItems(reflow, words, analysis.get(), width, height)) {
    // The first list was dropped by the failed rebuild; words alone need less room.
    ok = false;
    analysis->components.clear();
    CollectReflowItems(reflow, words, nullptr, width, height);
  }
  reflow.analysis = std::move(analysis);
  return ok;
}

std::vector<WordBox> CollectWords(const TextTree* text) {
  std::vector<WordBox> words;
  if (text == nullptr) return words;
  try {
    words.reserve(text->Count(kZoneWord));
    for (const TextZone* zone = text->Root(); zone != nullptr; zone = zone->Next()) {
      if (zone->kind != kZoneWord) continue;
      words.push_back(
          {zone->xMin, zone->yMin, zone->xMax, zone->yMax, zone->nextSibling == nullptr});
    }
  } catch (const std::bad_alloc&) {
    words.clear();
  }
  return words;
}

namespace {

// The ink buffer when it is complete, else null.
const uint8_t* InkOf(const PageImage& page) {
  if (page.ink.empty() || page.width <= 0 || page.height <= 0) return nullptr;
  const size_t size = static_cast<size_t>(page.width) * static_cast<size_t>(page.height);
  return page.ink.size() >= size ? page.ink.data() : nullptr;
}

}  // namespace

bool AnalysePage(PageImage& page) {
  if (!page.reflow) return true;
  ReflowData& reflow = *page.reflow;
  if (reflow.style != ReflowStyle::kPlain) {
    reflow.items.clear();
    reflow.book.reset();
    reflow.analysis.reset();
    reflow.style = ReflowStyle::kPlain;
  }
  if (!page.text) {
    reflow.analysis.reset();
    return true;
  }
  const uint8_t* ink = InkOf(page);
  if (reflow.analysis || ink == nullptr) return true;
  const std::vector<WordBox> words = CollectWords(page.text.get());
  if (words.empty() && page.text->Count(kZoneWord) > 0) return false;
  return AnalyseInk(reflow, ink, page.width, page.height, words);
}

bool AnalysePage(PageImage& page, ReflowStyle style) {
  if (style == ReflowStyle::kPlain) return AnalysePage(page);
  if (!page.reflow) return true;
  ReflowData& reflow = *page.reflow;
  // Items rebuilt since (CollectItems) no longer match the book structure: analyse again.
  if (reflow.style == ReflowStyle::kBook && reflow.book &&
      reflow.book->items.size() == reflow.items.size())
    return true;
  const uint8_t* ink = InkOf(page);
  if (ink == nullptr) return true;
  const std::vector<TextWordBox> words = CollectTextWordBoxes(page.text.get());
  return AnalyseBook(reflow, ink, page.width, page.height, words);
}

bool CollectItems(PageImage& page) {
  if (!page.reflow) return true;
  ReflowData& reflow = *page.reflow;
  if (!page.text) {
    reflow.items.clear();
    return true;
  }
  const std::vector<WordBox> words = CollectWords(page.text.get());
  if (words.empty() && page.text->Count(kZoneWord) > 0) {
    reflow.items.clear();
    return false;
  }
  return CollectReflowItems(reflow, words, reflow.analysis.get(), page.width, page.height);
}

}  // namespace quillet

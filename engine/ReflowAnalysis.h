#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/LayoutAnalysis.h"
#include "engine/ReflowData.h"

namespace quillet {

class PageImage;
class TextTree;

// A word zone of the text layer in ink-buffer pixels (rows count from the bottom),
// as the reflow analysis reads it.
struct WordBox {
  int32_t xMin = 0;
  int32_t yMin = 0;
  int32_t xMax = 0;
  int32_t yMax = 0;
  bool endsLine = false;  // the zone has no next sibling: it is the last word of its line
};

// Rebuilds `reflow.items` from `words` (pre-order of the text tree) and, when `analysis` is
// given, its components, merged between the words in reading order. `width` x `height` is the
// ink buffer's size in pixels; rectangles are clamped into it. Returns false, with no items,
// only when the list cannot be allocated.
bool CollectReflowItems(ReflowData& reflow, std::span<const WordBox> words,
                        const LayoutAnalysis* analysis, int32_t width, int32_t height);

// Analyses an ink buffer (`width` x `height` bytes, row 0 the bottom row, not owned) against
// the words that cover it and fills `reflow` (items, analysis, buffer size). Returns false
// when the work buffers cannot be allocated: the page then keeps its word items, without
// picture blocks, and an analysis without components, so its markers stay valid.
bool AnalyseInk(ReflowData& reflow, const uint8_t* ink, int32_t width, int32_t height,
                std::span<const WordBox> words);

// The word zones of `text` in pre-order, with their rectangles as the tree holds them.
// Empty for a null tree or when the list cannot be allocated.
std::vector<WordBox> CollectWords(const TextTree* text);

// Analyses a page for reflow once: when it has reflow fields, a text tree, an ink buffer and
// no analysis yet, builds its analysis and its final item list. A page without a text tree
// loses its analysis and keeps nothing else to analyse. Returns false only when a work
// buffer could not be allocated (the page then keeps its word items, see AnalyseInk).
bool AnalysePage(PageImage& page);

// AnalysePage in the given style. The plain style is AnalysePage above. The book style
// (AnalyseBook) needs only the ink buffer: a page without words in its text layer is read from
// its ink. A page analysed in the other style is analysed again, its markers then belong to the
// other style's items (see ReflowData::markerStyle). Returns false only when the memory is not
// there.
bool AnalysePage(PageImage& page, ReflowStyle style);

// Rebuilds the page's item list from its text tree and, if it has one, its analysis.
// No text tree gives no items; a page without reflow fields is left alone.
// Returns false when the list cannot be allocated (the page then has no items).
bool CollectItems(PageImage& page);

}  // namespace quillet

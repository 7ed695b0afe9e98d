#pragma once

#include <cstdint>
#include <vector>

#include "engine/InkComponents.h"

namespace quillet {

// Flags of a BookItem.
inline constexpr uint32_t kBookLineStart = 1;       // first item of a line of the page
inline constexpr uint32_t kBookParagraphStart = 2;  // first item of a paragraph
inline constexpr uint32_t kBookBlock = 4;           // a picture set on a line of its own

// What the book style knows about one item beyond its ReflowItem: the ink it is made of and
// where its baseline lies.
struct BookItem {
  int32_t firstPiece = 0;  // its components are BookPage::pieces[firstPiece .. + pieceCount)
  int32_t pieceCount = 0;
  int32_t baseline = 0;  // ink-buffer row the item's letters stand on (rows from the bottom)
  int32_t xHeight = 0;   // x-height of the item's line on the page, pixels
  int32_t hyphen = -1;   // component of a hyphen that ends the item at a line end, else -1
  uint32_t flags = 0;    // kBookLineStart | kBookParagraphStart | kBookBlock
};

// The book style's view of an analysed page. Items parallel ReflowData::items.
struct BookPage {
  InkComponents ink;
  std::vector<int32_t> pieces;  // component numbers, item after item
  std::vector<BookItem> items;
  int32_t xHeight = 0;    // median x-height of the page's text, pixels
  int32_t linePitch = 0;  // baseline to baseline of the page's text lines, pixels
  int32_t specks = 0;     // components dropped as dust
  bool fromInk = false;   // words found in the ink (the page has no words in its text layer)
};

}  // namespace quillet

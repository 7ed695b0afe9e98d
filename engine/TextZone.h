#pragma once

#include <cstdint>

namespace quillet {

// Zone kinds of a page's hidden text, with the library's numbers.
inline constexpr int32_t kZonePage = 1;
inline constexpr int32_t kZoneColumn = 2;
inline constexpr int32_t kZoneRegion = 3;
inline constexpr int32_t kZoneParagraph = 4;
inline constexpr int32_t kZoneLine = 5;
inline constexpr int32_t kZoneWord = 6;
inline constexpr int32_t kZoneCharacter = 7;

// One node of a page's text tree. Nodes are owned by their TextTree; the links point into
// it. Rectangles are in page pixels (origin bottom-left, y upwards) until the tree is scaled
// to a rendering, then in ink-buffer pixels.
struct TextZone {
  TextZone* firstChild = nullptr;   // null for a leaf
  TextZone* nextSibling = nullptr;  // null for the last child
  TextZone* parent = nullptr;       // null for top-level zones
  int32_t kind = 0;                 // kZonePage ... kZoneCharacter
  int32_t textStart = 0;            // byte offset into TextTree::Text()
  int32_t textLength = 0;           // bytes
  int32_t xMin = 0;
  int32_t yMin = 0;
  int32_t xMax = 0;
  int32_t yMax = 0;

  // The next zone of a pre-order walk (first child, next sibling, or the next sibling of
  // the nearest ancestor that has one); null after the last zone.
  const TextZone* Next() const;
};

}  // namespace quillet

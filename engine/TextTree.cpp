/*
 * Turns a flat pre-order list of zones into a linked tree, walks it and maps its rectangles to
 * rendered pixels. Build stores the nodes in one vector and links them by pointers into it, so
 * anything that reallocates that vector breaks the links that Next follows. Scale overwrites the
 * stored rectangles, while ZoneInPicture leaves its zone untouched and expects unscaled
 * coordinates.
 */
#include "engine/TextTree.h"

#include <new>
#include <utility>

namespace quillet {

const TextZone* TextZone::Next() const {
  if (firstChild != nullptr) return firstChild;
  for (const TextZone* z = this; z != nullptr; z = z->parent) {
    if (z->nextSibling != nullptr) return z->nextSibling;
  }
  return nullptr;
}

bool TextTree::Build(const std::vector<Entry>& entries, std::string text) {
  zones_.clear();
  text_.clear();
  try {
    // Reserving up front keeps push_back from moving nodes that earlier links already point to.
    zones_.reserve(entries.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The last node seen at each depth: a new node at depth d hangs under last[d - 1] and
  // follows last[d] when that node has the same parent.
  std::vector<TextZone*> last;
  try {
    for (const Entry& e : entries) {
      zones_.push_back(e.zone);
      TextZone* z = &zones_.back();
      z->firstChild = z->nextSibling = z->parent = nullptr;
      size_t depth = e.depth < 0 ? 0 : static_cast<size_t>(e.depth);
      if (depth > last.size()) depth = last.size();
      // Shrinking forgets deeper nodes of a finished branch: after depths 0, 1, 0, a new depth 1
      // finds null here and becomes a first child.
      last.resize(depth + 1, nullptr);
      z->parent = depth > 0 ? last[depth - 1] : nullptr;
      TextZone* before = last[depth];
      if (before != nullptr && before->parent == z->parent) {
        before->nextSibling = z;
      } else if (z->parent != nullptr) {
        z->parent->firstChild = z;
      }
      last[depth] = z;
    }
  } catch (const std::bad_alloc&) {
    zones_.clear();
    return false;
  }
  text_ = std::move(text);
  return true;
}

size_t TextTree::Count(int32_t kind) const {
  size_t n = 0;
  for (const TextZone& z : zones_) n += z.kind == kind ? 1 : 0;
  return n;
}

namespace {

int32_t FloorDiv(int32_t a, int32_t b) {
  // Rounds towards minus infinity, where plain division would give 0 for -1 / 4; this gives -1.
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

PictureBox ZoneInPicture(const TextZone& zone, int32_t s, int32_t alignX, int32_t alignY,
                         int32_t originX, int32_t originY, int32_t height) {
  if (s < 1) s = 1;
  const int32_t left = FloorDiv(zone.xMin + alignX, s) - originX;
  // The maximum is exclusive, so the last covered pixel is one less: with s = 4, xMax 8 ends in
  // block 1, not 2.
  const int32_t right = FloorDiv(zone.xMax - 1 + alignX, s) - originX;
  const int32_t bottom = FloorDiv(zone.yMin + alignY, s) - originY;
  const int32_t top = FloorDiv(zone.yMax - 1 + alignY, s) - originY;
  return {left, height - 1 - top, right, height - 1 - bottom};
}

void TextTree::Scale(int32_t s, int32_t alignX, int32_t alignY, int32_t cropX, int32_t cropY) {
  for (TextZone& z : zones_) {
    z.xMin = ScaleToRendering(z.xMin, s, alignX, cropX);
    z.yMin = ScaleToRendering(z.yMin, s, alignY, cropY);
    z.xMax = ScaleToRendering(z.xMax, s, alignX, cropX);
    z.yMax = ScaleToRendering(z.yMax, s, alignY, cropY);
  }
}

}  // namespace quillet

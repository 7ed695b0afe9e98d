/*
 * Keeps a pixel set as a list of disjoint heap rectangles. Adding first cuts the new area out of
 * what is held and then appends it whole, so no pixel is ever covered twice. Subtraction replaces
 * each rectangle it hits with the pieces left around the hole. The operations on whole regions
 * repeat the single-rectangle ones, with the region itself as argument handled separately.
 */
#include "toolkit/graphics/Region.h"

#include <algorithm>

namespace quillet {

Region::Region(const Region& other) {
  Add(other);
}

Region::Region(const Rect& r) {
  Add(r);
}

Region& Region::operator=(const Region& other) {
  if (this != &other) Assign(other);
  return *this;
}

void Region::Assign(const Region& other) {
  // Without this check, Clear would empty the source before it is copied.
  if (this == &other) return;
  Clear();
  Add(other);
}

void Region::RemoveAt(uint16_t i) {
  delete rects_.RemoveAt(i);
}

void Region::Append(int left, int top, int right, int bottom) {
  Rect* piece = new Rect(left, top, right - left + 1, bottom - top + 1);
  // A failed Add leaves the piece without an owner, so it is deleted here.
  if (piece && !rects_.Add(piece)) delete piece;
}

void Region::Add(const Rect& r) {
  for (uint16_t i = 0; i < rects_.Count(); ++i)
    if (rects_.Item(i)->ContainsRect(r)) return;
  Subtract(r);
  Rect* copy = new Rect(r);
  if (copy && !rects_.Add(copy)) delete copy;
}

void Region::Add(const Region& other) {
  if (this == &other) return;
  for (uint16_t i = 0; i < other.Count(); ++i) Add(*other.Item(i));
}

void Region::Subtract(const Rect& r) {
  int left = r.Left(), right = r.Right(), top = r.Top(), bottom = r.Bottom();
  // Only the rectangles held when the walk began are visited; pieces go to the
  // end of the list, behind them.
  uint16_t remaining = rects_.Count();
  uint16_t i = 0;
  for (; remaining > 0; --remaining) {
    Rect* o = rects_.Item(i);
    int oL = o->Left(), oR = o->Right(), oT = o->Top(), oB = o->Bottom();
    if (oR < left || right < oL || oB < top || bottom < oT) {
      ++i;
      continue;
    }
    // Takes the rectangle out without deleting it, as its edges are still needed. The next one
    // moves into slot i, so i stays put.
    rects_.RemoveAt(i);
    int bandTop = std::max(oT, top);
    int bandBottom = std::min(oB, bottom);
    // Full-width strips go above and below, and the side pieces span only the shared rows, so
    // pieces never overlap. Cutting (3, 3, 4, 4) from (0, 0, 10, 10) leaves 30 + 12 + 12 + 30 = 84
    // pixels, which is 100 - 16.
    if (oT < top) Append(oL, oT, oR, top - 1);
    if (oL < left) Append(oL, bandTop, left - 1, bandBottom);
    if (right < oR) Append(right + 1, bandTop, oR, bandBottom);
    if (bottom < oB) Append(oL, bottom + 1, oR, oB);
    delete o;
  }
}

void Region::Subtract(const Region& other) {
  if (this == &other) {
    // Walking its own list while Subtract changes it would go wrong, and the result is empty
    // anyway.
    Clear();
    return;
  }
  for (uint16_t i = 0; i < other.Count(); ++i) Subtract(*other.Item(i));
}

void Region::IntersectWith(const Rect& r) {
  uint16_t i = 0;
  while (i < rects_.Count()) {
    Rect* rect = rects_.Item(i);
    if (rect->Intersect(r)) {
      ++i;
    } else {
      RemoveAt(i);
    }
  }
}

Region Region::Union(const Region& a, const Region& b) {
  Region result(a);
  result.Add(b);
  return result;
}

Region Region::Difference(const Region& a, const Region& b) {
  Region result(a);
  result.Subtract(b);
  return result;
}

int32_t Region::TotalArea() const {
  int32_t total = 0;
  for (uint16_t i = 0; i < rects_.Count(); ++i) total += rects_.Item(i)->Area();
  return total;
}

void Region::SortByArea() {
  rects_.Sort([](const Rect* a, const Rect* b) {
    int32_t x = a->Area(), y = b->Area();
    return x > y ? -1 : (x < y ? 1 : 0);
  });
}

}  // namespace quillet

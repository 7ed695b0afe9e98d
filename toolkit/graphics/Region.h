// A set of pixels held as non-overlapping rectangles.
#pragma once

#include <cstdint>

#include "toolkit/graphics/Rect.h"
#include "toolkit/runtime/HeapObject.h"
#include "toolkit/runtime/PtrArray.h"

namespace quillet {

// Owns heap copies of its rectangles; no two share a pixel (an empty
// rectangle added with Add is kept and covers nothing). No merging: order
// means nothing except right after SortByArea. Memory failures drop the piece
// being added; there are no error results.
class Region : public HeapObject {
 public:
  Region() = default;
  // Each rectangle of other added in its order.
  Region(const Region& other);
  // Add(r).
  explicit Region(const Rect& r);
  Region(Region&& other) noexcept = default;
  // Clear(), then each rectangle of other added in its order.
  Region& operator=(const Region& other);
  virtual ~Region() = default;

  // Deletes all rectangles; capacity kept.
  void Clear() { rects_.Clear(); }
  // Clear(), then each rectangle of other added in its order.
  void Assign(const Region& other);
  uint16_t Count() const { return rects_.Count(); }
  // Rectangle i (owned by the region), or null when i is out of range.
  const Rect* Item(uint16_t i) const { return rects_.Item(i); }
  // Deletes rectangle i; ignored when i is out of range.
  void RemoveAt(uint16_t i);

  // Adds the pixels of r (nothing when a held rectangle already contains it).
  void Add(const Rect& r);
  // Adds each rectangle of other in its order.
  void Add(const Region& other);
  // Removes the pixels of r, splitting held rectangles into at most four pieces.
  void Subtract(const Rect& r);
  // Subtracts each rectangle of other in its order.
  void Subtract(const Region& other);
  // Keeps only the pixels inside r.
  void IntersectWith(const Rect& r);

  // Copy of a with b added.
  static Region Union(const Region& a, const Region& b);
  // Copy of a with b subtracted.
  static Region Difference(const Region& a, const Region& b);

  // Sum of the rectangles' areas, in pixels.
  int32_t TotalArea() const;
  // Larger areas first (not stable).
  void SortByArea();

 private:
  // Appends a heap copy of (left..right, top..bottom); dropped on memory failure.
  void Append(int left, int top, int right, int bottom);

  PtrArray<Rect> rects_{true};
};

}  // namespace quillet

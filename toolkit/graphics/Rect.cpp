/*
 * Does the arithmetic of pixel rectangles: containment, overlap, union, margins, centring and
 * streaming. Overlap and union work on exclusive edges (origin plus size) in int and store the
 * result through Set, which narrows the size to 16 bits. OverlapArea runs Intersect on a copy, so
 * its own rectangle stays unchanged. Nothing here clamps a size, so shrinking can leave it
 * negative.
 */
#include "toolkit/graphics/Rect.h"

#include <algorithm>

#include "toolkit/graphics/Margins.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/Stream.h"

namespace quillet {

Rect::~Rect() = default;

bool Rect::Read(Stream& stream) {
  bool ok = origin.Read(stream);
  // The size is read first in this expression so that a failed origin read cannot short-circuit
  // it.
  return size.Read(stream) && ok;
}

bool Rect::Write(Stream& stream) const {
  bool ok = origin.Write(stream);
  return size.Write(stream) && ok;
}

bool Rect::ContainsPoint(const Point& p) const {
  return p.x >= origin.x && p.x < origin.x + size.width && p.y >= origin.y &&
         p.y < origin.y + size.height;
}

bool Rect::ContainsRect(const Rect& other) const {
  return other.origin.x >= origin.x && other.Right() < origin.x + size.width &&
         other.origin.y >= origin.y && other.Bottom() < origin.y + size.height;
}

bool Rect::Intersects(const Rect& other) const {
  // Rectangles that only touch do not intersect: columns 0..9 and 10..19 give min(10, 20) - max(0,
  // 10) = 0.
  int w = std::min(origin.x + size.width, other.origin.x + other.size.width) -
          std::max<int>(origin.x, other.origin.x);
  int h = std::min(origin.y + size.height, other.origin.y + other.size.height) -
          std::max<int>(origin.y, other.origin.y);
  return w > 0 && h > 0;
}

int32_t Rect::OverlapArea(const Rect& other) const {
  Rect overlap(*this);
  return overlap.Intersect(other) ? overlap.Area() : 0;
}

bool Rect::Intersect(const Rect& other) {
  int left = std::max<int>(origin.x, other.origin.x);
  int top = std::max<int>(origin.y, other.origin.y);
  int right = std::min(origin.x + size.width, other.origin.x + other.size.width);
  int bottom = std::min(origin.y + size.height, other.origin.y + other.size.height);
  // All four edges are computed before this, since Set overwrites the origin and size they come
  // from.
  Set(left, top, right - left, bottom - top);
  return right > left && bottom > top;
}

// An empty rectangle still stretches the result: (10, 10, 5, 5) united with (0, 0, 0, 0) becomes
// (0, 0, 15, 15).
void Rect::Unite(const Rect& other) {
  int left = std::min<int>(origin.x, other.origin.x);
  int top = std::min<int>(origin.y, other.origin.y);
  int right = std::max(origin.x + size.width, other.origin.x + other.size.width);
  int bottom = std::max(origin.y + size.height, other.origin.y + other.size.height);
  Set(left, top, right - left, bottom - top);
}

void Rect::Deflate(int n) {
  Set(origin.x + n, origin.y + n, size.width - 2 * n, size.height - 2 * n);
}

void Rect::Inflate(int n) {
  Deflate(-n);
}

void Rect::Deflate(const Margins& m) {
  origin += m.leftTop;
  size -= m.Total();
}

void Rect::Inflate(const Margins& m) {
  origin -= m.leftTop;
  size += m.Total();
}

void Rect::CenterOn(const Point& center) {
  origin = center - size / 2;
}

Rect Rect::Centered(const Point& center, const Size& s) {
  // Halves truncate: centre x 10 with width 5 gives x = 8, covering columns 8..12.
  return Rect(center.x - s.width / 2, center.y - s.height / 2, s.width, s.height);
}

void Rect::SetFromEntry(const DescriptionNode& entry) {
  if (entry.ValueCount() >= 4) {
    Set(entry.ShortValue(0), entry.ShortValue(1), entry.ShortValue(2), entry.ShortValue(3));
  } else {
    Set(0, 0, entry.ShortValue(0, 0), entry.ShortValue(1, 0));
  }
}

}  // namespace quillet

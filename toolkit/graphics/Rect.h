// A rectangle of pixels: an origin and a size.
#pragma once

#include <cstdint>

#include "toolkit/runtime/HeapObject.h"
#include "toolkit/runtime/Streamable.h"

#include "toolkit/graphics/Point.h"
#include "toolkit/graphics/Size.h"

namespace quillet {

class DescriptionNode;
class Margins;
class Stream;

// Covers columns x .. x+width-1 and rows y .. y+height-1 (pixels). Right() and
// Bottom() are those inclusive last column and row.
class Rect : public Streamable, public HeapObject {
 public:
  Point origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(int x, int y, int w, int h) : origin(x, y), size(w, h) {}
  constexpr Rect(const Point& p, const Size& s) : origin(p), size(s) {}
  constexpr explicit Rect(const Size& s) : size(s) {}
  ~Rect() override;
  constexpr Rect(const Rect&) = default;
  Rect& operator=(const Rect&) = default;

  // Reads the origin then the size, each through its own Read.
  bool Read(Stream& stream) override;
  // Writes the origin then the size, each through its own Write.
  bool Write(Stream& stream) const override;

  void Set(int x, int y, int w, int h) {
    origin.Set(x, y);
    size.Set(w, h);
  }
  // (0, 0, s.width, s.height).
  void Set(const Size& s) { Set(0, 0, s.width, s.height); }
  void Set(const Point& p, const Size& s) {
    origin = p;
    size = s;
  }
  // (0, 0, 0, 0).
  void Reset() { Set(0, 0, 0, 0); }

  int Left() const { return origin.x; }
  int Top() const { return origin.y; }
  // Inclusive last column: x + width - 1.
  int Right() const { return origin.x + size.width - 1; }
  // Inclusive last row: y + height - 1.
  int Bottom() const { return origin.y + size.height - 1; }
  int Width() const { return size.width; }
  int Height() const { return size.height; }
  Point TopLeft() const { return origin; }
  Point TopRight() const { return Point(Right(), Top()); }
  Point BottomLeft() const { return Point(Left(), Bottom()); }
  Point BottomRight() const { return Point(Right(), Bottom()); }
  // (x + width/2, y + height/2).
  Point Center() const { return Point(origin.x + size.width / 2, origin.y + size.height / 2); }

  // True when the size is empty (width <= 0 or height <= 0).
  bool IsEmpty() const { return size.IsEmpty(); }
  // Pixels covered; 0 when a side is negative.
  int32_t Area() const { return size.Area(); }
  // True when x <= p.x < x+width and y <= p.y < y+height.
  bool ContainsPoint(const Point& p) const;
  // True when other lies wholly inside this rectangle (an empty other inside counts).
  bool ContainsRect(const Rect& other) const;
  // True when the overlap is strictly positive along both axes.
  bool Intersects(const Rect& other) const;
  // Pixels shared with other; 0 when they do not overlap.
  int32_t OverlapArea(const Rect& other) const;

  // Becomes the overlap with other; false when that is empty (its size may then be negative).
  bool Intersect(const Rect& other);
  // Becomes the smallest rectangle holding both, empty ones included.
  void Unite(const Rect& other);
  void Offset(const Point& delta) { origin += delta; }
  Rect operator+(const Point& delta) const { return Rect(origin + delta, size); }
  Rect operator-(const Point& delta) const { return Rect(origin - delta, size); }

  // (x+n, y+n, w-2n, h-2n).
  void Deflate(int n);
  // (x-n, y-n, w+2n, h+2n).
  void Inflate(int n);
  // Origin moves by left-top; the size shrinks by left+right and top+bottom.
  void Deflate(const Margins& m);
  // The reverse of Deflate(m).
  void Inflate(const Margins& m);
  // Moves the origin to center - size/2.
  void CenterOn(const Point& center);
  // A rectangle of size s centred on center: x = cx - w/2, y = cy - h/2.
  static Rect Centered(const Point& center, const Size& s);

  bool operator==(const Rect& r) const { return origin == r.origin && size == r.size; }
  bool operator!=(const Rect& r) const { return !(*this == r); }

  // From a description entry: four or more numbers give (x, y, w, h); fewer
  // give (0, 0, first, second), a missing number reading as 0.
  void SetFromEntry(const DescriptionNode& entry);
};

}  // namespace quillet

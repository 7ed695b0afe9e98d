// A position in pixels, signed 16-bit per axis.
#pragma once

#include <cstdint>

#include "toolkit/runtime/Streamable.h"

namespace quillet {

class DescriptionNode;
class Size;
class Stream;

// Position in pixels. Arithmetic is done in int and wraps to 16 bits when stored.
class Point : public Streamable {
 public:
  int16_t x = 0;
  int16_t y = 0;

  constexpr Point() = default;
  constexpr Point(int px, int py) : x(static_cast<int16_t>(px)), y(static_cast<int16_t>(py)) {}
  ~Point() override;
  constexpr Point(const Point&) = default;
  Point& operator=(const Point&) = default;

  // Reads x then y as 16-bit little-endian values; false when the stream ran short.
  bool Read(Stream& stream) override;
  // Writes x then y as 16-bit little-endian values.
  bool Write(Stream& stream) const override;

  void Set(int px, int py) {
    x = static_cast<int16_t>(px);
    y = static_cast<int16_t>(py);
  }

  Point& operator+=(const Point& p);
  Point& operator-=(const Point& p);
  Point& operator+=(const Size& s);
  Point& operator-=(const Size& s);
  // Scales both components.
  Point& operator*=(int factor);
  // Divides both components, truncating toward zero; a divisor of 0 leaves the point unchanged.
  Point& operator/=(int divisor);

  Point operator+(const Point& p) const;
  Point operator-(const Point& p) const;
  Point operator+(const Size& s) const;
  Point operator-(const Size& s) const;
  Point operator*(int factor) const;
  // Truncates toward zero; a divisor of 0 gives the point unchanged.
  Point operator/(int divisor) const;
  Point operator-() const { return Point(-x, -y); }

  bool operator==(const Point& p) const { return x == p.x && y == p.y; }
  bool operator!=(const Point& p) const { return !(*this == p); }

  // dx*dx + dy*dy in square pixels (32-bit, wraps for points 46341+ pixels apart).
  uint32_t SquaredDistance(const Point& p) const;

  // From a description entry holding x and y; a missing number reads as 0.
  void SetFromEntry(const DescriptionNode& entry);
};

}  // namespace quillet

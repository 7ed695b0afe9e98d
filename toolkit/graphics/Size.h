// An extent in pixels, signed 16-bit per axis (negative values may be stored).
#pragma once

#include <cstdint>

#include "toolkit/runtime/Streamable.h"

namespace quillet {

class DescriptionNode;
class Point;
class Stream;

// Width and height in pixels. Arithmetic is done in int and wraps to 16 bits when stored.
class Size : public Streamable {
 public:
  int16_t width = 0;
  int16_t height = 0;

  constexpr Size() = default;
  constexpr Size(int w, int h) : width(static_cast<int16_t>(w)), height(static_cast<int16_t>(h)) {}
  ~Size() override;
  constexpr Size(const Size&) = default;
  Size& operator=(const Size&) = default;

  // Reads width then height as 16-bit little-endian values.
  bool Read(Stream& stream) override;
  // Writes width then height as 16-bit little-endian values.
  bool Write(Stream& stream) const override;

  void Set(int w, int h) {
    width = static_cast<int16_t>(w);
    height = static_cast<int16_t>(h);
  }
  void Clear() { width = height = 0; }
  // Negative components become 0.
  void ClampToZero();
  // True when width <= 0 or height <= 0.
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  // width*height in pixels; 0 when either is negative.
  int32_t Area() const;
  // Each component divided by 2 (toward zero).
  Size Half() const { return Size(width / 2, height / 2); }
  // True when 0 <= x < width and 0 <= y < height.
  bool ContainsPoint(const Point& p) const;

  Size& operator+=(const Size& s);
  Size& operator-=(const Size& s);
  Size& operator+=(const Point& p);
  Size& operator-=(const Point& p);
  Size& operator*=(int factor);
  // Truncates toward zero; a divisor of 0 leaves the size unchanged.
  Size& operator/=(int divisor);

  Size operator+(const Size& s) const;
  Size operator-(const Size& s) const;
  Size operator+(const Point& p) const;
  Size operator-(const Point& p) const;
  Size operator*(int factor) const;
  // Truncates toward zero; a divisor of 0 gives the size unchanged.
  Size operator/(int divisor) const;
  Size operator-() const { return Size(-width, -height); }

  bool operator==(const Size& s) const { return width == s.width && height == s.height; }
  bool operator!=(const Size& s) const { return !(*this == s); }

  // From a description entry: one number n gives (n, n), two give (w, h), any other count (0, 0).
  void SetFromEntry(const DescriptionNode& entry);
};

}  // namespace quillet

/*
 * Implements arithmetic and streaming for a 16-bit width and height. The compound operators
 * compute in int and store through Set, which narrows the result; the binary operators apply them
 * to a temporary copy, leaving the operands unchanged. Negative values are kept until ClampToZero
 * is called.
 */
#include "toolkit/graphics/Size.h"

#include "toolkit/graphics/Point.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/Stream.h"

namespace quillet {

Size::~Size() = default;

bool Size::Read(Stream& stream) {
  bool ok = stream.Read16(width);
  // The height is read even after the width failed, so both reads are always attempted.
  return stream.Read16(height) && ok;
}

bool Size::Write(Stream& stream) const {
  bool ok = stream.Write16(static_cast<uint16_t>(width));
  return stream.Write16(static_cast<uint16_t>(height)) && ok;
}

void Size::ClampToZero() {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
}

int32_t Size::Area() const {
  // Without this test, two negative sides would multiply to a positive area.
  if (width < 0 || height < 0) return 0;
  // Widening first keeps the product in 32 bits; the largest, 32767 * 32767, still fits.
  return int32_t{width} * height;
}

bool Size::ContainsPoint(const Point& p) const {
  return p.x >= 0 && p.x < width && p.y >= 0 && p.y < height;
}

Size& Size::operator+=(const Size& s) {
  Set(width + s.width, height + s.height);
  return *this;
}

Size& Size::operator-=(const Size& s) {
  Set(width - s.width, height - s.height);
  return *this;
}

Size& Size::operator+=(const Point& p) {
  Set(width + p.x, height + p.y);
  return *this;
}

Size& Size::operator-=(const Point& p) {
  Set(width - p.x, height - p.y);
  return *this;
}

Size& Size::operator*=(int factor) {
  // Large products wrap: 300 * 200 = 60000 is stored as -5536.
  Set(width * factor, height * factor);
  return *this;
}

Size& Size::operator/=(int divisor) {
  if (divisor != 0) Set(width / divisor, height / divisor);
  return *this;
}

Size Size::operator+(const Size& s) const {
  return Size(*this) += s;
}
Size Size::operator-(const Size& s) const {
  return Size(*this) -= s;
}
Size Size::operator+(const Point& p) const {
  return Size(*this) += p;
}
Size Size::operator-(const Point& p) const {
  return Size(*this) -= p;
}
Size Size::operator*(int factor) const {
  return Size(*this) *= factor;
}
Size Size::operator/(int divisor) const {
  return Size(*this) /= divisor;
}

void Size::SetFromEntry(const DescriptionNode& entry) {
  switch (entry.ValueCount()) {
    case 1:
      Set(entry.ShortValue(0), entry.ShortValue(0));
      break;
    case 2:
      Set(entry.ShortValue(0), entry.ShortValue(1));
      break;
    default:
      // Three or more numbers also end here, so extra values clear the size instead of being
      // ignored.
      Clear();
      break;
  }
}

}  // namespace quillet

/*
 * Does point arithmetic in int and narrows to 16 bits only when Set stores the result. The binary
 * operators copy the point and apply the matching compound operator, so the wrapping and
 * zero-divisor rules live in one place.
 */
#include "toolkit/graphics/Point.h"

#include "toolkit/graphics/Size.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/Stream.h"

namespace quillet {

Point::~Point() = default;

bool Point::Read(Stream& stream) {
  bool ok = stream.Read16(x);
  // y is read even when x failed; success needs both.
  return stream.Read16(y) && ok;
}

bool Point::Write(Stream& stream) const {
  bool ok = stream.Write16(static_cast<uint16_t>(x));
  return stream.Write16(static_cast<uint16_t>(y)) && ok;
}

Point& Point::operator+=(const Point& p) {
  // With x at 32767, adding 1 gives 32768 in int, which is stored as -32768.
  Set(x + p.x, y + p.y);
  return *this;
}

Point& Point::operator-=(const Point& p) {
  Set(x - p.x, y - p.y);
  return *this;
}

Point& Point::operator+=(const Size& s) {
  Set(x + s.width, y + s.height);
  return *this;
}

Point& Point::operator-=(const Size& s) {
  Set(x - s.width, y - s.height);
  return *this;
}

Point& Point::operator*=(int factor) {
  Set(x * factor, y * factor);
  return *this;
}

Point& Point::operator/=(int divisor) {
  // A zero divisor would trap; geometry keeps its value instead.
  if (divisor != 0) Set(x / divisor, y / divisor);
  return *this;
}

Point Point::operator+(const Point& p) const {
  // The compound operator changes only the temporary copy, whose value is copied out before it
  // ends.
  return Point(*this) += p;
}
Point Point::operator-(const Point& p) const {
  return Point(*this) -= p;
}
Point Point::operator+(const Size& s) const {
  return Point(*this) += s;
}
Point Point::operator-(const Size& s) const {
  return Point(*this) -= s;
}
Point Point::operator*(int factor) const {
  return Point(*this) *= factor;
}
Point Point::operator/(int divisor) const {
  return Point(*this) /= divisor;
}

uint32_t Point::SquaredDistance(const Point& p) const {
  // Unsigned arithmetic: squares of 16-bit differences overflow a signed int.
  int dx = p.x - x;
  int dy = p.y - y;
  uint32_t ux = static_cast<uint32_t>(dx < 0 ? -dx : dx);
  uint32_t uy = static_cast<uint32_t>(dy < 0 ? -dy : dy);
  // A difference reaches at most 65535, whose square still fits in 32 bits; only the sum can wrap.
  // Differences of 3 and -4 give 9 + 16 = 25.
  return ux * ux + uy * uy;
}

void Point::SetFromEntry(const DescriptionNode& entry) {
  Set(entry.ShortValue(0, 0), entry.ShortValue(1, 0));
}

}  // namespace quillet

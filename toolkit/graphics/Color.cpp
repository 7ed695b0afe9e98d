/*
 * Keeps a colour as three 8-bit components together with its packed 565 pixel. Arithmetic works on
 * the components and finishes in Set, which repacks the pixel so both forms agree. Read and Write
 * carry both forms through the stream.
 */
#include "toolkit/graphics/Color.h"

#include <algorithm>
#include <cstring>

#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/Stream.h"

namespace quillet {

Color::~Color() = default;

bool Color::Read(Stream& stream) {
  bool ok = stream.Read8(red_);
  // The read stands before && so that it still runs after an earlier failure.
  ok = stream.Read8(green_) && ok;
  ok = stream.Read8(blue_) && ok;
  return stream.Read16(pixel_) && ok;
}

bool Color::Write(Stream& stream) const {
  bool ok = stream.Write8(red_);
  ok = stream.Write8(green_) && ok;
  ok = stream.Write8(blue_) && ok;
  return stream.Write16(pixel_) && ok;
}

void Color::Set(uint8_t r, uint8_t g, uint8_t b) {
  red_ = r;
  green_ = g;
  blue_ = b;
  pixel_ = PackPixel(r, g, b);
}

void Color::SetPixel(Pixel565 p) {
  *this = Color(p);
}

uint8_t Color::Brightness() const {
  return static_cast<uint8_t>((red_ + green_ + blue_) / 3);
}

void Color::Add(const Color& c) {
  // The sums are computed as int, so 200 + 100 reaches 300 and is cut to 255 instead of wrapping
  // to 44.
  Set(static_cast<uint8_t>(std::min(red_ + c.red_, 255)),
      static_cast<uint8_t>(std::min(green_ + c.green_, 255)),
      static_cast<uint8_t>(std::min(blue_ + c.blue_, 255)));
}

void Color::Subtract(const Color& c) {
  Set(static_cast<uint8_t>(std::max(red_ - c.red_, 0)),
      static_cast<uint8_t>(std::max(green_ - c.green_, 0)),
      static_cast<uint8_t>(std::max(blue_ - c.blue_, 0)));
}

void Color::Average(const Color& c) {
  // Each half is rounded down before adding, so averaging 255 with 255 gives 254.
  Set(static_cast<uint8_t>(red_ / 2 + c.red_ / 2), static_cast<uint8_t>(green_ / 2 + c.green_ / 2),
      static_cast<uint8_t>(blue_ / 2 + c.blue_ / 2));
}

// Names match exactly, including case; c is left untouched when the result is false.
bool Color::FromName(const char* name, Color& c) {
  if (!name) return false;
  static const struct {
    const char* name;
    Color color;
  } kNamed[] = {
      {"clBlack", Color(0, 0, 0)},
      {"clWhite", Color(255, 255, 255)},
      {"clGray", Color(128, 128, 128)},
  };
  for (const auto& named : kNamed) {
    if (std::strcmp(named.name, name) == 0) {
      c = named.color;
      return true;
    }
  }
  return false;
}

const Color& Color::Black() {
  static const Color black(0, 0, 0);
  return black;
}

const Color& Color::White() {
  static const Color white(255, 255, 255);
  return white;
}

void Color::SetFromEntry(const DescriptionNode& entry) {
  switch (entry.ValueCount()) {
    case 1:
      // The result is ignored, so an unknown name keeps the current colour.
      FromName(entry.Value(0), *this);
      break;
    case 3:
      // The casts keep the low 8 bits, so 256 becomes 0.
      Set(static_cast<uint8_t>(entry.IntValue(0)), static_cast<uint8_t>(entry.IntValue(1)),
          static_cast<uint8_t>(entry.IntValue(2)));
      break;
    default:
      *this = Color();
      break;
  }
}

}  // namespace quillet

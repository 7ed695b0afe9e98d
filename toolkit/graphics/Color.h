// An RGB colour: 8-bit components and the same colour packed as a 565 pixel.
#pragma once

#include <cstdint>

#include "toolkit/graphics/Pixel565.h"
#include "toolkit/runtime/Streamable.h"

namespace quillet {

class DescriptionNode;
class Stream;

// Components and packed pixel are kept together: every change of the
// components repacks the pixel, and setting the pixel unpacks the components.
class Color : public Streamable {
 public:
  // Black.
  constexpr Color() = default;
  constexpr Color(uint8_t r, uint8_t g, uint8_t b)
      : red_(r), green_(g), blue_(b), pixel_(PackPixel(r, g, b)) {}
  // Unpacked from a 565 pixel (low bits of each component zero).
  constexpr explicit Color(Pixel565 p)
      : red_(PixelRed(p)), green_(PixelGreen(p)), blue_(PixelBlue(p)), pixel_(p) {}
  constexpr Color(const Color&) = default;
  Color& operator=(const Color&) = default;
  ~Color() override;

  // Reads red, green, blue (one byte each) then the pixel (16-bit); false when the stream ran
  // short.
  bool Read(Stream& stream) override;
  // Writes red, green, blue (one byte each) then the pixel (16-bit).
  bool Write(Stream& stream) const override;

  uint8_t Red() const { return red_; }
  uint8_t Green() const { return green_; }
  uint8_t Blue() const { return blue_; }
  Pixel565 Pixel() const { return pixel_; }

  void Set(uint8_t r, uint8_t g, uint8_t b);
  void SetPixel(Pixel565 p);

  // Components compared; the pixel is not.
  bool operator==(const Color& c) const {
    return red_ == c.red_ && green_ == c.green_ && blue_ == c.blue_;
  }
  bool operator!=(const Color& c) const { return !(*this == c); }

  // (red + green + blue) / 3.
  uint8_t Brightness() const;
  // Per component, saturating at 255.
  void Add(const Color& c);
  // Per component, saturating at 0.
  void Subtract(const Color& c);
  // Per component c/2 + d/2.
  void Average(const Color& c);

  // From a colour-valued description entry: one value names a colour
  // ("clBlack", "clWhite", "clGray"; any other name leaves the colour as it
  // was); three values are red, green, blue (decimal, each cut to 8 bits);
  // any other count gives black.
  void SetFromEntry(const DescriptionNode& entry);
  // Looks up one of the named colours; false (and c unchanged) for any other name or null.
  static bool FromName(const char* name, Color& c);

  // Process-wide constants.
  static const Color& Black();
  static const Color& White();

 private:
  uint8_t red_ = 0;
  uint8_t green_ = 0;
  uint8_t blue_ = 0;
  Pixel565 pixel_ = 0;
};

}  // namespace quillet

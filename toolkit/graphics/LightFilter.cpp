#include "toolkit/graphics/LightFilter.h"

namespace quillet {

namespace {

inline uint8_t Lighten(uint8_t v) {
  return v >= 128 ? 255 : static_cast<uint8_t>(v * 2);
}

// Doubles one field (values in place under mask); a field whose top bit is
// set would overflow and saturates to the mask instead.
inline unsigned LightenField(unsigned p, unsigned mask, unsigned topBit) {
  unsigned field = p & mask;
  return (field & topBit) ? mask : (field << 1) & mask;
}

}  // namespace

Filter* LightFilter::Clone() const {
  return new LightFilter();
}

void LightFilter::FilterColor(Color& c) {
  c.Set(Lighten(c.Red()), Lighten(c.Green()), Lighten(c.Blue()));
}

void LightFilter::FilterPixel(Pixel565* p) {
  unsigned v = *p;
  *p = static_cast<Pixel565>(LightenField(v, 0xF800, 0x8000) | LightenField(v, 0x07E0, 0x0400) |
                             LightenField(v, 0x001F, 0x0010));
}

}  // namespace quillet

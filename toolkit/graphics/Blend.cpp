#include "toolkit/graphics/Blend.h"

namespace quillet {

namespace {

// q + ((old - q) * h >> 8): moves from the new value toward the old one by
// h/256; the shift is arithmetic so negative differences round down.
inline int Mix(int q, int old, int h) {
  return q + (((old - q) * h) >> 8);
}

}  // namespace

void BlendColor(Pixel565* p, const Color& q, uint8_t a) {
  if (a == 0) return;
  if (a == 255) {
    *p = q.Pixel();
    return;
  }
  if (a == 128) {
    *p = static_cast<Pixel565>(HalfPixel(q.Pixel()) + HalfPixel(*p));
    return;
  }
  int h = 255 - a;
  Pixel565 old = *p;
  *p = PackPixel(static_cast<uint8_t>(Mix(q.Red(), PixelRed(old), h)),
                 static_cast<uint8_t>(Mix(q.Green(), PixelGreen(old), h)),
                 static_cast<uint8_t>(Mix(q.Blue(), PixelBlue(old), h)));
}

void BlendPixel(Pixel565* p, Pixel565 v, uint8_t a) {
  if (a == 0) return;
  if (a == 255) {
    *p = v;
    return;
  }
  if (a == 128) {
    *p = static_cast<Pixel565>(HalfPixel(v) + HalfPixel(*p));
    return;
  }
  int h = 255 - a;
  int old = *p;
  int red = Mix(v & 0xF800, old & 0xF800, h) & 0xF800;
  int green = Mix(v & 0x07E0, old & 0x07E0, h) & 0x07E0;
  int blue = Mix(v & 0x001F, old & 0x001F, h) & 0x001F;
  *p = static_cast<Pixel565>(red | green | blue);
}

}  // namespace quillet

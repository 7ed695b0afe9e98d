/*
 * Supplies base behaviour: the Point overloads forward to the (x, y) ones, and Draw passes the
 * full picture rectangle to DrawRect, so a subclass overriding DrawRect gets whole-picture drawing
 * too.
 */
#include "toolkit/graphics/Picture.h"

namespace quillet {

Color Picture::ColorAt(const Point& p) {
  return ColorAt(p.x, p.y);
}

uint8_t Picture::AlphaAt(const Point& p) {
  return AlphaAt(p.x, p.y);
}

void Picture::Draw(const Point& p) {
  Draw(p.x, p.y);
}

void Picture::Draw(int x, int y) {
  DrawRect(Rect(0, 0, size_.width, size_.height), Point(x, y));
}

void Picture::DrawRect(const Rect&, const Point&) {}

bool Picture::ReadHeader(Stream&) {
  return false;
}

bool Picture::ReadPixels(Stream&) {
  return false;
}

}  // namespace quillet

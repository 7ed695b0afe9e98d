// One cell of an icon family strip.
#pragma once

#include "toolkit/graphics/Picture.h"

namespace quillet {

class FileBitmap;

// A picture that shows the cell (offset, size) of its family's strip. Colour,
// alpha and Draw forward to the strip; DrawRect draws nothing (icons are drawn
// whole).
class IconImage : public Picture {
 public:
  // name: entry name text (not copied); strip: the family's bitmap, not owned,
  // may be null (the image then draws nothing); offset and size in strip pixels.
  IconImage(const char* name, FileBitmap* strip, const Point& offset, const Size& size);

  using Picture::AlphaAt;
  using Picture::ColorAt;
  using Picture::Draw;
  // Pixel (x, y) of the cell; black / 0 outside the cell.
  Color ColorAt(int x, int y) override;
  bool HasAlpha() override;
  uint8_t AlphaAt(int x, int y) override;
  // The whole cell with its top-left at (x, y) of the current surface.
  void Draw(int x, int y) override;

  const Point& Offset() const { return offset_; }
  FileBitmap* Strip() const { return strip_; }

 private:
  FileBitmap* strip_;
  Point offset_;
};

}  // namespace quillet

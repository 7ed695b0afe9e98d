/*
 * Maps cell coordinates to strip coordinates by adding the cell's offset, then lets the strip
 * answer or draw.
 */
#include "toolkit/graphics/IconImage.h"

#include "toolkit/graphics/FileBitmap.h"

namespace quillet {

IconImage::IconImage(const char* name, FileBitmap* strip, const Point& offset, const Size& size)
    : Picture(name), strip_(strip), offset_(offset) {
  size_ = size;
}

Color IconImage::ColorAt(int x, int y) {
  // The cell's own bounds are checked first, because a coordinate past them can still lie inside
  // the strip and would read a neighbouring icon.
  if (!strip_ || x < 0 || y < 0 || x >= size_.width || y >= size_.height) return Color();
  return strip_->ColorAt(offset_.x + x, offset_.y + y);
}

bool IconImage::HasAlpha() {
  return strip_ && strip_->HasAlpha();
}

uint8_t IconImage::AlphaAt(int x, int y) {
  if (!strip_ || x < 0 || y < 0 || x >= size_.width || y >= size_.height) return 0;
  return strip_->AlphaAt(offset_.x + x, offset_.y + y);
}

void IconImage::Draw(int x, int y) {
  if (strip_) strip_->DrawRect(Rect(offset_, size_), Point(x, y));
}

}  // namespace quillet

// Base of every drawable picture: file bitmaps and icon cells.
#pragma once

#include <cstdint>

#include "toolkit/graphics/Color.h"
#include "toolkit/graphics/GraphicsResource.h"
#include "toolkit/graphics/Point.h"
#include "toolkit/graphics/Rect.h"
#include "toolkit/graphics/Size.h"

namespace quillet {

class Stream;

// A named picture of a size in pixels. Drawing goes to the current surface
// (its origin, clip, opacity and filter). Coordinates outside the picture read
// as black with alpha 0 and draw nothing.
class Picture : public GraphicsResource {
 public:
  // name: the description entry's name text, not copied (may be null).
  explicit Picture(const char* name) : GraphicsResource(name) {}
  virtual ~Picture() = default;
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  // Colour of pixel p (picture coordinates); black outside or when empty.
  virtual Color ColorAt(const Point& p);
  virtual Color ColorAt(int x, int y) = 0;
  // True when the pixels carry an alpha value.
  virtual bool HasAlpha() = 0;
  // Alpha 0-255 of pixel p; 0 outside or when empty.
  virtual uint8_t AlphaAt(const Point& p);
  virtual uint8_t AlphaAt(int x, int y) = 0;
  // Draws the whole picture with its top-left corner at p (surface coordinates).
  virtual void Draw(const Point& p);
  virtual void Draw(int x, int y);
  // Draws the part source (picture coordinates) at p; base: nothing.
  virtual void DrawRect(const Rect& source, const Point& p);
  // File reading of the bitmap kinds; base: nothing, false.
  virtual bool ReadHeader(Stream& stream);
  virtual bool ReadPixels(Stream& stream);

  const Size& GetSize() const { return size_; }
  int Width() const { return size_.width; }
  int Height() const { return size_.height; }

 protected:
  Size size_;
};

}  // namespace quillet

// Abstract 16-bit drawing target with origin, clip, colours, filter and opacity.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/graphics/Color.h"
#include "toolkit/graphics/Margins.h"
#include "toolkit/graphics/Pixel565.h"
#include "toolkit/graphics/Point.h"
#include "toolkit/graphics/Rect.h"
#include "toolkit/graphics/Size.h"
#include "toolkit/runtime/HeapObject.h"

namespace quillet {

class Filter;

// Coordinates are pixels. Drawing primitives add the origin and clip to the
// clip rectangle; rectangle copies use absolute coordinates and clip to the
// source's bounds and the destination's clip. Nothing is drawn on a surface
// without storage (null pixels) or when the clipped area is empty.
class Surface : public HeapObject {
 public:
  // No storage, pitch 0, origin (0,0), size (0,0), empty clip, black colours,
  // no filter, opacity 255.
  Surface();
  // Stops being the current surface if it was.
  virtual ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // Address of absolute pixel (x, y): pixels + y*pitch + x. No clipping; null
  // pixels give a meaningless address that must not be used.
  virtual Pixel565* PixelAddress(int x, int y);
  // Makes this the process-wide current surface (not owned).
  virtual void MakeCurrent();
  // origin := (0,0).
  virtual void ResetOrigin();
  // origin := p (added to the coordinates given to the drawing primitives).
  virtual void SetOrigin(const Point& p);
  // clip := (0, 0, width, height).
  virtual void ResetClip();
  // clip := r (absolute) intersected with (0, 0, width, height).
  virtual void SetClip(const Rect& r);
  // Makes the pixels addressable; nests. Base: nothing.
  virtual void Lock();
  // Ends a Lock. Base: nothing.
  virtual void Unlock();
  // Colour of absolute pixel (x, y), without origin or clip; black outside
  // the surface or without storage.
  virtual Color GetPixel(int x, int y);
  // One pixel in the pen colour.
  virtual void PutPixel(int x, int y);
  // Pixels (x .. x+length-1, y) in the pen colour; length <= 0 draws nothing.
  virtual void HLine(int x, int y, int length);
  // Pixels (x, y .. y+length-1) in the pen colour; length <= 0 draws nothing.
  virtual void VLine(int x, int y, int length);
  // Line from (x1, y1) toward (x2, y2) in the pen colour: max(|dx|, |dy|)
  // pixels, the end point itself not drawn.
  virtual void Line(int x1, int y1, int x2, int y2);
  // One-pixel outline of r in the pen colour.
  virtual void FrameRect(const Rect& r);
  // r filled with the fill colour.
  virtual void FillRect(const Rect& r);
  // Outline of r whose thickness per side is given by m, in the pen colour.
  virtual void FrameBorder(const Rect& r, const Margins& m);
  // Copies absolute area r of this surface to absolute point p (overlap-safe).
  // Does nothing when a filter is set.
  virtual void MoveArea(const Rect& r, const Point& p);
  // Copies absolute area r of source to absolute point p of this surface,
  // through the filter's MappedPixel when one is set. Source == this moves.
  virtual void CopyFrom(Surface& source, const Rect& r, const Point& p);

  // The process-wide current surface, or null.
  static Surface* Current();

  Pixel565* Pixels() const { return pixels_; }
  // True when logical rows lie in storage rows (false on a turned screen).
  bool HasContiguousRows() const { return xStep_ == 1; }
  // Distance between rows of the storage, in pixels.
  int Pitch() const { return pitch_; }
  const Point& Origin() const { return origin_; }
  const Size& GetSize() const { return size_; }
  int Width() const { return size_.width; }
  int Height() const { return size_.height; }
  const Rect& Clip() const { return clip_; }

  const Color& PenColor() const { return pen_; }
  void SetPenColor(const Color& c) { pen_ = c; }
  const Color& FillColor() const { return fill_; }
  void SetFillColor(const Color& c) { fill_ = c; }
  const Color& TextColor() const { return text_; }
  void SetTextColor(const Color& c) { text_ = c; }
  // The filter (not owned; must outlive its use here), or null.
  Filter* GetFilter() const { return filter_; }
  void SetFilter(Filter* filter) { filter_ = filter; }
  // 255 = opaque, 0 = draw nothing, else blend.
  uint8_t Opacity() const { return opacity_; }
  void SetOpacity(uint8_t opacity) { opacity_ = opacity; }

 protected:
  // Sets the storage of a width x height surface laid out in rows of pitch
  // pixels (pixels may be null). Keeps size, clip and origin.
  void SetStorage(Pixel565* pixels, int pitch);
  // Sets the logical size; clip := (0, 0, s). Does not touch the storage.
  void SetLogicalSize(const Size& s);
  // For surfaces whose logical rows are not storage rows (the turned screen):
  // pixel (x, y) is at pixels + base + x*xStep + y*yStep.
  void SetLayout(ptrdiff_t base, ptrdiff_t xStep, ptrdiff_t yStep);

  // Storage address of logical pixel (x, y), honouring the layout.
  Pixel565* At(int x, int y) const { return pixels_ + base_ + x * xStep_ + y * yStep_; }
  // Clips a rectangle copy as CopyFrom does: src is the part of r inside
  // source's bounds whose image falls inside this clip, dst where its first
  // pixel lands. False when nothing is left.
  bool ClipCopy(const Surface& source, const Rect& r, const Point& p, Rect& src, Point& dst) const;
  // Colour application over n pixels starting at p, stepping step pixels.
  void ApplyRun(Pixel565* p, ptrdiff_t step, int n, const Color& c);
  // Copies the already clipped area src of source to dst, any layouts.
  void CopyPixels(const Surface& source, const Rect& src, const Point& dst);

  Pixel565* pixels_ = nullptr;
  int16_t pitch_ = 0;
  Point origin_;
  Size size_;
  Rect clip_;
  Color pen_;
  Color fill_;
  Color text_;
  Filter* filter_ = nullptr;
  uint8_t opacity_ = 255;

 private:
  ptrdiff_t base_ = 0;
  ptrdiff_t xStep_ = 1;
  ptrdiff_t yStep_ = 0;
};

}  // namespace quillet

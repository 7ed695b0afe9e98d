// Per-pixel colour transformations applied while drawing.
#pragma once

#include "toolkit/graphics/Color.h"
#include "toolkit/graphics/Pixel565.h"
#include "toolkit/runtime/HeapObject.h"

namespace quillet {

// Base of all filters. Kinds override FilterColor (and usually FilterPixel);
// the other operations are built on those two unless a kind says otherwise.
class Filter : public HeapObject {
 public:
  // name: the description entry's name or the predefined instance's name
  // (not copied; must outlive the filter), or null.
  explicit Filter(const char* name = nullptr) : name_(name) {}
  virtual ~Filter() = default;
  Filter(const Filter&) = delete;
  Filter& operator=(const Filter&) = delete;

  // A new filter of the same kind and parameters, without a name; owned by the
  // caller. Null for kinds that cannot be copied and on memory failure.
  virtual Filter* Clone() const;
  // Paints colour q onto the stored pixel at *p (p must be valid).
  // Base: stores FilterColor of a copy of q.
  virtual void PaintColor(Pixel565* p, const Color& q);
  // Combines source pixel s into the stored pixel at *dst. Base: *dst := MappedPixel(s).
  virtual void CombinePixel(Pixel565* dst, Pixel565 s);
  // Changes c in place (components and pixel). Base: unchanged.
  virtual void FilterColor(Color& c);
  // Changes the stored pixel at *p in place. Base: through FilterColor of the unpacked pixel.
  virtual void FilterPixel(Pixel565* p);
  // out := a filtered copy of c.
  virtual void FilteredColor(Color& out, const Color& c);
  // The filtered value of pixel p.
  virtual Pixel565 MappedPixel(Pixel565 p);

  const char* Name() const { return name_; }
  void SetName(const char* name) { name_ = name; }

 private:
  const char* name_;
};

}  // namespace quillet

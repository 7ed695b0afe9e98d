/*
 * Keeps a zeroed pixel buffer on the heap; the constructor also allocates through Resize.
 */
#include "toolkit/graphics/MemorySurface.h"

#include <cstring>

#include "toolkit/runtime/Heap.h"

namespace quillet {

MemorySurface::MemorySurface(const Size& s) {
  Resize(s);
}

MemorySurface::~MemorySurface() {
  HeapRelease(pixels_);
}

void MemorySurface::Resize(const Size& s) {
  SetLogicalSize(s);
  // The old buffer is freed before the new one is requested, so the two are never held together
  // and the old pixels are lost.
  HeapRelease(pixels_);
  Pixel565* pixels = nullptr;
  if (!s.IsEmpty()) {
    size_t bytes = static_cast<size_t>(s.width) * s.height * sizeof(Pixel565);
    pixels = static_cast<Pixel565*>(HeapAllocate(bytes));
    if (pixels) std::memset(pixels, 0, bytes);
  }
  SetStorage(pixels, s.IsEmpty() ? 0 : s.width);
}

}  // namespace quillet

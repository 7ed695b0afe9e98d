// An off-screen surface whose pixels live on the toolkit heap.
#pragma once

#include "toolkit/graphics/OffscreenSurface.h"

namespace quillet {

// Owns a heap buffer of width*height pixels.
class MemorySurface : public OffscreenSurface {
 public:
  // No storage.
  MemorySurface() = default;
  // Storage of s black pixels (null pixels when that fails).
  explicit MemorySurface(const Size& s);
  // Releases the buffer.
  ~MemorySurface() override;

  void Resize(const Size& s) override;
};

}  // namespace quillet

// Per-side thicknesses in pixels.
#pragma once

#include <cstdint>

#include "toolkit/runtime/Streamable.h"

#include "toolkit/graphics/Size.h"

namespace quillet {

class DescriptionNode;
class Stream;

// leftTop holds (left, top), rightBottom holds (right, bottom), in pixels.
class Margins : public Streamable {
 public:
  Size leftTop;
  Size rightBottom;

  constexpr Margins() = default;
  // All four sides n.
  constexpr explicit Margins(int n) : leftTop(n, n), rightBottom(n, n) {}
  constexpr Margins(int left, int top, int right, int bottom)
      : leftTop(left, top), rightBottom(right, bottom) {}
  ~Margins() override;
  constexpr Margins(const Margins&) = default;
  Margins& operator=(const Margins&) = default;

  // Reads left-top then right-bottom, each through its own Read.
  bool Read(Stream& stream) override;
  // Writes left-top then right-bottom, each through its own Write.
  bool Write(Stream& stream) const override;

  int Left() const { return leftTop.width; }
  int Top() const { return leftTop.height; }
  int Right() const { return rightBottom.width; }
  int Bottom() const { return rightBottom.height; }

  // leftTop + rightBottom.
  Size Total() const { return leftTop + rightBottom; }
  // left + right.
  int HorizontalTotal() const { return leftTop.width + rightBottom.width; }
  // top + bottom.
  int VerticalTotal() const { return leftTop.height + rightBottom.height; }

  bool operator==(const Margins& m) const {
    return leftTop == m.leftTop && rightBottom == m.rightBottom;
  }
  bool operator!=(const Margins& m) const { return !(*this == m); }

  // From a description entry: one number n sets all four; two numbers a, b set
  // left = right = a and top = bottom = b; four set left, top, right, bottom;
  // any other count leaves the margins unchanged.
  void SetFromEntry(const DescriptionNode& entry);
};

}  // namespace quillet

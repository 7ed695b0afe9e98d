#include "toolkit/graphics/Margins.h"

#include "toolkit/runtime/Stream.h"

namespace quillet {

Margins::~Margins() = default;

bool Margins::Read(Stream& stream) {
  bool ok = leftTop.Read(stream);
  return rightBottom.Read(stream) && ok;
}

bool Margins::Write(Stream& stream) const {
  bool ok = leftTop.Write(stream);
  return rightBottom.Write(stream) && ok;
}

}  // namespace quillet

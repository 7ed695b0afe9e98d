/*
 * Streams and parses the four sides as two Size pairs, left-top before right-bottom.
 */
#include "toolkit/graphics/Margins.h"

#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/Stream.h"

namespace quillet {

Margins::~Margins() = default;

bool Margins::Read(Stream& stream) {
  bool ok = leftTop.Read(stream);
  // The second Read stands before "&& ok" so that it runs even when the first one failed.
  return rightBottom.Read(stream) && ok;
}

bool Margins::Write(Stream& stream) const {
  bool ok = leftTop.Write(stream);
  return rightBottom.Write(stream) && ok;
}

void Margins::SetFromEntry(const DescriptionNode& entry) {
  switch (entry.ValueCount()) {
    case 1: {
      int16_t n = entry.ShortValue(0);
      leftTop.Set(n, n);
      rightBottom.Set(n, n);
      break;
    }
    // Values 3 and 5 fill left and top, then are copied across, giving right 3 and bottom 5.
    case 2:
      leftTop.Set(entry.ShortValue(0), entry.ShortValue(1));
      rightBottom = leftTop;
      break;
    case 4:
      leftTop.Set(entry.ShortValue(0), entry.ShortValue(1));
      rightBottom.Set(entry.ShortValue(2), entry.ShortValue(3));
      break;
    default:
      break;
  }
}

}  // namespace quillet

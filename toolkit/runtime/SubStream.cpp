/*
 * Translates positions between a window and its parent stream. The window keeps no position of its
 * own: Seek moves the parent and Tell reads it back, so whatever else moves the parent moves the
 * window too.
 */
#include "toolkit/runtime/SubStream.h"

#include <limits>

namespace quillet {

namespace {

// Window arithmetic is done in 64 bits so that large offsets cannot wrap into
// a valid-looking 32-bit seek.
bool SeekParent(Stream& parent, int64_t target, int origin) {
  if (target < std::numeric_limits<int32_t>::min() || target > std::numeric_limits<int32_t>::max())
    return false;
  return parent.Seek(static_cast<int32_t>(target), origin);
}

}  // namespace

SubStream::SubStream(Stream& parent, uint32_t offset, uint32_t length)
    : parent_(&parent), offset_(offset), length_(length) {
  SeekParent(*parent_, offset_, SeekFromStart);
}

bool SubStream::Seek(int32_t offset, int origin) {
  switch (origin) {
    case SeekFromStart:
      return SeekParent(*parent_, int64_t{offset_} + offset, SeekFromStart);
    case SeekFromCurrent:
      return parent_->Seek(offset, SeekFromCurrent);
    case SeekFromEnd:
      // With offset 100 and length 50, seeking -10 from the end becomes parent position 140 from
      // the start; the parent's own end plays no part.
      return SeekParent(*parent_, int64_t{offset_} + length_ + offset, SeekFromStart);
    default:
      return false;
  }
}

uint32_t SubStream::Length() {
  return length_;
}

uint32_t SubStream::Tell() {
  uint32_t position = parent_->Tell();
  // The test keeps the unsigned subtraction from wrapping when the parent stands before the
  // window.
  return position > offset_ ? position - offset_ : 0;
}

uint32_t SubStream::ReadBytes(void* buffer, uint32_t n) {
  return parent_->ReadBytes(buffer, n);
}

uint32_t SubStream::WriteBytes(const void* buffer, uint32_t n) {
  return parent_->WriteBytes(buffer, n);
}

}  // namespace quillet

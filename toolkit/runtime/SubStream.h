// A window of a parent stream, for members of archives.
#pragma once

#include <cstdint>

#include "toolkit/runtime/Stream.h"

namespace quillet {

// Positions relative to a window [offset, offset + length) of a parent stream.
// Reads and writes go to the parent unclipped: readers bound themselves by
// Length(). The parent is not owned and must outlive the window.
class SubStream : public Stream {
 public:
  // Seeks the parent to offset (bytes from the parent's start).
  SubStream(Stream& parent, uint32_t offset, uint32_t length);

  // Relative to the window: start -> parent offset + o; current -> parent
  // current + o; end -> parent offset + length + o. Result of the parent's Seek.
  bool Seek(int32_t offset, int origin = SeekFromStart) override;
  // The window length in bytes.
  uint32_t Length() override;
  // Parent position minus the window offset (0 while the parent is before it).
  uint32_t Tell() override;
  uint32_t ReadBytes(void* buffer, uint32_t n) override;
  uint32_t WriteBytes(const void* buffer, uint32_t n) override;

  uint32_t Offset() const { return offset_; }
  Stream& Parent() const { return *parent_; }

 private:
  Stream* parent_;
  uint32_t offset_;
  uint32_t length_;
};

}  // namespace quillet

// Walks over parsed trees for the fuzz targets: touches every accessor so
// that the sanitizers see every pointer the parsers produced.
#pragma once

#include <cstdint>
#include <cstring>

#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/PtrArray.h"
#include "toolkit/runtime/Stream.h"
#include "toolkit/runtime/String.h"
#include "toolkit/runtime/VfsFile.h"
#include "toolkit/runtime/VfsFolder.h"

namespace quillet::fuzzing {

// Read-only stream over borrowed bytes.
class BytesStream : public Stream {
 public:
  // The bytes are borrowed and must outlive the stream. Sizes are capped because the Stream
  // interface counts in 32 bits.
  BytesStream(const uint8_t* data, size_t size)
      : data_(data), size_(size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size)) {}
  bool Seek(int32_t offset, int origin) override {
    // The sum is taken in 64 bits so that a negative offset cannot wrap: size 10 with offset -4
    // from the end gives 6. A target past the end is accepted, and ReadBytes then returns 0; a
    // refused one leaves the position as it was.
    int64_t base = origin == SeekFromCurrent ? position_ : origin == SeekFromEnd ? size_ : 0;
    int64_t target = base + offset;
    if (target < 0 || target > UINT32_MAX) return false;
    position_ = static_cast<uint32_t>(target);
    return true;
  }
  uint32_t Length() override { return size_; }
  uint32_t Tell() override { return position_; }
  uint32_t ReadBytes(void* buffer, uint32_t n) override {
    if (position_ >= size_) return 0;
    // The test above keeps position_ below size_, so the subtraction cannot wrap. At position 7 of
    // 10, a request for 5 bytes yields 3.
    if (n > size_ - position_) n = size_ - position_;
    std::memcpy(buffer, data_ + position_, n);
    position_ += n;
    return n;
  }
  uint32_t WriteBytes(const void*, uint32_t) override { return 0; }

 private:
  const uint8_t* data_;
  uint32_t size_;
  uint32_t position_ = 0;
};

// Keeps the optimiser from dropping reads.
inline volatile uint32_t sink;

// strlen reads up to the terminator, so a dangling or unterminated string shows up under the
// sanitizers. Null is accepted and skipped.
inline void Touch(const char* text) {
  if (text) sink = sink + static_cast<uint32_t>(std::strlen(text));
}

inline void WalkNode(const DescriptionNode& node) {
  Touch(node.Name());
  Touch(node.Type());
  sink = sink + node.HasOwnType();
  // The bound is inclusive on purpose: with 2 values, index 2 is asked for as well, which
  // exercises the accessors' handling of a missing value.
  for (uint8_t i = 0; i <= node.ValueCount(); ++i) {
    Touch(node.Value(i, ""));
    sink = sink + static_cast<uint32_t>(node.IntValue(i)) + node.HexValue(i) + node.BoolValue(i) +
           static_cast<uint32_t>(node.AlignValue(i)) +
           static_cast<uint32_t>(node.TextAlignValue(i));
  }
  if (node.ChildCount() > 0) {
    const DescriptionNode* first = node.Child(0);
    // Searches for the first child by its own name and type, so the lookup has a real entry to
    // match.
    sink = sink + (node.FindChild(first->Name(), first->Type(), true) != nullptr);
    sink = sink + node.ChildBool(first->Name(), false);
  }
  if (node.PropertyCount() > 0) sink = sink + node.PropertyBool(node.Property(0)->Name(), false);
  // Properties and children are walked by recursion, so the stack depth follows the nesting of the
  // tree.
  for (uint16_t i = 0; i < node.PropertyCount(); ++i) WalkNode(*node.Property(i));
  for (uint16_t i = 0; i < node.ChildCount(); ++i) WalkNode(*node.Child(i));
}

inline void WalkFolder(const VfsFolder& folder) {
  String path;
  if (folder.Path(path)) Touch(path.Text());
  String host;
  folder.HostPath(host);
  Touch(host.Text());
  for (uint16_t i = 0; i < folder.FileCount(); ++i) {
    VfsFile* file = folder.File(i);
    Touch(file->Name());
    file->HostPath(host);
    if (Stream* stream = file->Open(OpenRead)) {
      uint8_t buffer[256];
      // Length() is only what the stream claims, so a read of 0 bytes ends the loop even when some
      // are still due. A full 600 bytes arrive as 256, 256 and 88.
      uint32_t left = stream->Length();
      while (left > 0) {
        uint32_t got = stream->ReadBytes(buffer, left < sizeof buffer ? left : sizeof buffer);
        if (got == 0) break;
        left -= got;
      }
      // The opened stream belongs to this function and is released before the next file is opened.
      delete stream;
    }
  }
  for (uint16_t i = 0; i < folder.FolderCount(); ++i) WalkFolder(*folder.Folder(i));
}

}  // namespace quillet::fuzzing

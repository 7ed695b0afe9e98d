#include "toolkit/runtime/ArchiveVolume.h"

#include <cstring>
#include <limits>
#include <utility>

#include "toolkit/runtime/ArchiveFile.h"
#include "toolkit/runtime/Stream.h"
#include "toolkit/runtime/VfsFolder.h"

namespace quillet {

namespace {

enum Tag : uint8_t {
  TagEnd = 0,
  TagFolder = 1,
  TagFile = 2,
};

constexpr uint32_t kMaxOffset = std::numeric_limits<int32_t>::max();

}  // namespace

ArchiveVolume::ArchiveVolume(Stream* stream) : stream_(stream) {
  root_ = new VfsFolder(this, nullptr, nullptr);
  if (root_ && stream_) ReadDirectory();
  if (root_) root_->Sort(true);
}

ArchiveVolume::~ArchiveVolume() {
  // Files keep a pointer to the stream; they must go before it.
  delete root_;
  root_ = nullptr;
  delete stream_;
}

bool ArchiveVolume::ReadName(String& name) {
  uint16_t count = 0;
  if (!stream_->Read16(count)) return false;
  if (count == 0) return true;  // a String without buffer: an empty name
  uint32_t position = stream_->Tell();
  uint32_t length = stream_->Length();
  if (position > length || count > length - position) return false;
  String bytes(count);
  if (bytes.Capacity() != count) return false;
  if (stream_->ReadBytes(bytes.Data(), count) != count) return false;
  // The stored name carries its terminator; without one the entry is
  // corrupt, and guessing where the name ends would misread what follows.
  if (bytes.Data()[count - 1] != 0) return false;
  name = std::move(bytes);
  return true;
}

void ArchiveVolume::ReadDirectory() {
  uint8_t header[kHeaderSize];
  if (!stream_->Seek(0, SeekFromStart) || stream_->ReadBytes(header, kHeaderSize) != kHeaderSize)
    return;
  if (std::memcmp(header, "CorWAD", 6) != 0 || std::memcmp(header + 7, "Rev1", 4) != 0) return;
  validHeader_ = true;
  priority_ = static_cast<int32_t>(uint32_t{header[12]} | uint32_t{header[13]} << 8 |
                                   uint32_t{header[14]} << 16 | uint32_t{header[15]} << 24);

  uint32_t length = stream_->Length();
  // Iterative on purpose: the nesting comes from the file, not from us.
  VfsFolder* current = root_;
  int depth = 0;
  for (;;) {
    uint8_t tag = 0;
    if (!stream_->Read8(tag)) return;  // the end of the data closes every list
    if (tag == TagEnd) {
      if (current == root_) return;
      current = current->Parent();
      --depth;
    } else if (tag == TagFolder) {
      String name;
      if (!ReadName(name) || depth + 1 > VfsFolder::kMaxDepth) break;
      auto* folder = new VfsFolder(this, current, name.Text());
      if (!folder || !folder->IsAttached()) {
        delete folder;
        break;
      }
      current = folder;
      ++depth;
    } else if (tag == TagFile) {
      String name;
      uint32_t size = 0;
      if (!ReadName(name) || !stream_->Read32(size)) break;
      uint32_t offset = stream_->Tell();
      if (offset > length || size > length - offset || uint64_t{offset} + size > kMaxOffset) break;
      auto* file =
          new ArchiveFile(current, name.Text(), stream_, offset, static_cast<int32_t>(size));
      if (!file || !file->IsAttached()) {
        delete file;
        break;
      }
      if (!stream_->Seek(static_cast<int32_t>(offset + size), SeekFromStart)) break;
    }
  }
  damaged_ = true;
}

}  // namespace quillet

// A read-only volume over a CorWAD resource archive.
#pragma once

#include <cstdint>

#include "toolkit/runtime/Volume.h"

namespace quillet {

// Mounts the directory of a CorWAD archive: a 16-byte header ("CorWAD", any
// byte, "Rev1", any byte, 32-bit little-endian priority) and nested entry
// lists of tagged entries (0 end of list, 1 folder, 2 file with its data
// inline, other tags ignored). The whole directory is read at construction;
// a damaged archive mounts the entries before the damage.
class ArchiveVolume : public Volume {
 public:
  static constexpr uint32_t kHeaderSize = 16;

  // Takes ownership of stream (null gives an empty volume) and reads its
  // directory; the tree is sorted by name.
  explicit ArchiveVolume(Stream* stream);
  // Deletes the tree, then the stream.
  ~ArchiveVolume() override;

  // The archive's stream, owned by the volume (null when none was given).
  Stream* GetStream() const { return stream_; }
  // True when the header matched ("CorWAD" and "Rev1").
  bool HasValidHeader() const { return validHeader_; }
  // True when reading stopped early at damage: a name or file data running
  // past the end, a name without its terminator, folders nested deeper than
  // VfsFolder::kMaxDepth, a folder with more than 65535 entries, or memory.
  bool IsDamaged() const { return damaged_; }

 private:
  void ReadDirectory();
  bool ReadName(String& name);

  Stream* stream_;
  bool validHeader_ = false;
  bool damaged_ = false;
};

}  // namespace quillet

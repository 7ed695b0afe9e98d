// A file entry of a CorWAD archive.
#pragma once

#include <cstdint>

#include "toolkit/runtime/VfsFile.h"

namespace quillet {

class Stream;

// A read-only file whose size bytes start at a data offset of its archive's
// stream.
class ArchiveFile : public VfsFile {
 public:
  // As VfsFile; stream is the archive's (not owned, outlives the file).
  ArchiveFile(VfsFolder* folder, const char* name, Stream* stream, uint32_t offset, int32_t size);

  // A SubStream window (owned by the caller) over the archive's stream at the
  // data; the shared stream is positioned there, so a file is read completely
  // before another of the same archive is opened. Null for any mode but
  // OpenRead (archives are read-only) or when memory failed.
  Stream* Open(int mode) override;

  // Byte offset of the data in the archive.
  uint32_t DataOffset() const { return offset_; }

 private:
  Stream* stream_;
  uint32_t offset_;
};

}  // namespace quillet

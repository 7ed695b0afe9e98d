#include "toolkit/runtime/ArchiveFile.h"

#include "toolkit/runtime/Stream.h"
#include "toolkit/runtime/SubStream.h"
#include "toolkit/runtime/Volume.h"

namespace quillet {

ArchiveFile::ArchiveFile(VfsFolder* folder, const char* name, Stream* stream, uint32_t offset,
                         int32_t size)
    : VfsFile(folder, name, size, true), stream_(stream), offset_(offset) {}

Stream* ArchiveFile::Open(int mode) {
  // The archive's stream is opened for reading; a writable window onto it
  // would only fail later and less clearly.
  if (mode != OpenRead || !stream_) return nullptr;
  return new SubStream(*stream_, offset_, static_cast<uint32_t>(Size()));
}

}  // namespace quillet

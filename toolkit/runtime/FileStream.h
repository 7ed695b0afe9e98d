// A stream on a host file.
#pragma once

#include <cstdint>

#include "toolkit/runtime/Stream.h"

namespace quillet {

// Reads and writes a regular host file through a POSIX file descriptor.
class FileStream : public Stream {
 public:
  // Opens hostPath (bytes passed unchanged) in mode: OpenRead (existing file,
  // read only), OpenWrite (created or truncated, write only), OpenReadWrite
  // (created when missing, read and write); other modes fail. Only regular
  // files (symbolic links to them included) are opened. On failure IsOpen()
  // is false and LastError() holds the errno value.
  FileStream(const char* hostPath, int mode);
  // Closes the file.
  ~FileStream() override;

  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // errno of the failed open, 0 when it succeeded.
  int LastError() const { return lastError_; }

  // Moves the file position (origin SeekFromCurrent, SeekFromEnd, anything
  // else from the start); false when refused (position kept).
  bool Seek(int32_t offset, int origin = SeekFromStart) override;
  // File size in bytes (low 32 bits); 0 when not open.
  uint32_t Length() override;
  // File position in bytes (low 32 bits); 0 when not open.
  uint32_t Tell() override;
  // Bytes read / written (short at the end of the file or on error).
  uint32_t ReadBytes(void* buffer, uint32_t n) override;
  uint32_t WriteBytes(const void* buffer, uint32_t n) override;

 private:
  int fd_ = -1;
  int lastError_ = 0;
};

}  // namespace quillet

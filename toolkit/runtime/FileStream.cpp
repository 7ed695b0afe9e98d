/*
 * Wraps a POSIX descriptor. The constructor either ends with a regular file in fd_ or leaves it at
 * -1 with an error code in lastError_, and the other methods test fd_ before touching the file.
 * Reads and writes loop until the request is met, the file ends or an error stops them.
 */
#include "toolkit/runtime/FileStream.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "toolkit/runtime/Volume.h"

namespace quillet {

FileStream::FileStream(const char* hostPath, int mode) {
  int flags;
  switch (mode) {
    case OpenRead:
      flags = O_RDONLY;
      break;
    case OpenWrite:
      flags = O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case OpenReadWrite:
      // Without O_TRUNC, existing contents are kept.
      flags = O_RDWR | O_CREAT;
      break;
    default:
      lastError_ = EINVAL;
      return;
  }
  if (!hostPath) {
    lastError_ = EINVAL;
    return;
  }
  // Non-blocking first, so that a FIFO or device in a skin folder cannot
  // stall the program before the regular-file check refuses it.
  int fd = ::open(hostPath, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) {
    lastError_ = errno;
    return;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    // Saved before close, which may itself change errno.
    lastError_ = errno;
    ::close(fd);
    return;
  }
  if (!S_ISREG(info.st_mode)) {
    lastError_ = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // From here on the destructor closes the descriptor; the failure paths above had to do so
  // themselves.
  fd_ = fd;
}

FileStream::~FileStream() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileStream::Seek(int32_t offset, int origin) {
  if (fd_ < 0) return false;
  int whence = origin == SeekFromCurrent ? SEEK_CUR : origin == SeekFromEnd ? SEEK_END : SEEK_SET;
  // A position past the end is accepted, so true does not promise data there; one before the start
  // is refused.
  return ::lseek(fd_, offset, whence) >= 0;
}

uint32_t FileStream::Length() {
  struct stat info;
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) return 0;
  return static_cast<uint32_t>(info.st_size);
}

uint32_t FileStream::Tell() {
  if (fd_ < 0) return 0;
  off_t position = ::lseek(fd_, 0, SEEK_CUR);
  return position < 0 ? 0 : static_cast<uint32_t>(position);
}

uint32_t FileStream::ReadBytes(void* buffer, uint32_t n) {
  if (fd_ < 0) return 0;
  uint32_t done = 0;
  while (done < n) {
    // A short read is continued: if 60 of 100 bytes arrive, the next call asks for 40 at offset
    // 60.
    ssize_t got = ::read(fd_, static_cast<char*>(buffer) + done, n - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<uint32_t>(got);
  }
  return done;
}

uint32_t FileStream::WriteBytes(const void* buffer, uint32_t n) {
  if (fd_ < 0) return 0;
  uint32_t done = 0;
  while (done < n) {
    ssize_t put = ::write(fd_, static_cast<const char*>(buffer) + done, n - done);
    if (put < 0 && errno == EINTR) continue;
    // Stopping on 0 as well avoids an endless loop; bytes already written still count.
    if (put <= 0) break;
    done += static_cast<uint32_t>(put);
  }
  return done;
}

}  // namespace quillet

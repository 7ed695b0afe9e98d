/*
 * Writes a file by filling a temporary one in the target's folder and renaming it over the target
 * once complete. Open splits a path and passes its folder descriptor to OpenAt, which creates the
 * temporary file; the caller then writes through Stream or Descriptor and ends with Commit or
 * Abandon. Every later step works relative to that descriptor, so it must stay open until then. A
 * non-empty temp_name_ means there is still a temporary file to rename or remove.
 */
#include "tools/common/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace quillet {
namespace {

// Longest part of the path's name kept in the temporary file's name, leaving room for the
// dot and the suffix within a name's 255 bytes.
constexpr size_t kKeptName = 200;
constexpr int kAttempts = 100;

const char* KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

// Abandon comes first because it unlinks through folder_; a descriptor passed to OpenAt stays the
// caller's to close.
OutputFile::~OutputFile() {
  Abandon();
  if (owns_folder_ && folder_ >= 0) ::close(folder_);
}

bool OutputFile::Fail(const std::string& why) {
  error_ = why;
  return false;
}

std::string OutputFile::Obstacle(const std::string& name) const {
  struct stat st {};
  // Without following links, even a link to a regular file, or a dangling one, counts as an
  // obstacle.
  if (::fstatat(folder_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? "" : std::string("cannot be examined: ") + std::strerror(errno);
  }
  return S_ISREG(st.st_mode) ? "" : std::string("exists and is ") + KindOf(st.st_mode);
}

bool OutputFile::Open(const std::string& path) {
  if (folder_ >= 0) return Fail("cannot write " + path + ": opened twice");
  const size_t slash = path.rfind('/');
  // "a/b.png" gives folder "a" and name "b.png"; "/b.png" gives "/", and a bare "b.png" gives ".".
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") {
    return Fail("cannot write " + path + ": not a file name");
  }
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail("cannot write " + path + ": " + folder + ": " + std::strerror(errno));
  if (!OpenAt(fd, name, path)) {
    ::close(fd);
    // Resetting this keeps the closed descriptor from being used again and lets Open be retried.
    folder_ = -1;
    return false;
  }
  owns_folder_ = true;
  return true;
}

bool OutputFile::OpenAt(int folder, const std::string& name, const std::string& shown) {
  if (folder_ >= 0) return Fail("cannot write " + shown + ": opened twice");
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    return Fail("cannot write " + shown + ": not a file name");
  }
  folder_ = folder;
  name_ = name;
  shown_ = shown;
  if (const std::string obstacle = Obstacle(name); !obstacle.empty()) {
    return Fail("refusing to write " + shown + ": it " + obstacle);
  }
  // A fresh name of our own: O_EXCL never opens anything that was already there.
  const auto seed =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    char suffix[48];
    // For name "out.png", process 1234, seed 16 and attempt 1, 16 + 7919 is hex 1eff, giving
    // ".out.png.1234.1eff.tmp".
    std::snprintf(suffix, sizeof suffix, ".%d.%llx.tmp", static_cast<int>(::getpid()),
                  (seed + static_cast<unsigned long long>(attempt) * 7919) & 0xFFFFFFFFull);
    std::string candidate = "." + name.substr(0, kKeptName) + suffix;
    const int fd = ::openat(folder_, candidate.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fd_ = fd;
      temp_name_ = std::move(candidate);
      return true;
    }
    // Only a name collision is worth another attempt; other errors would not go away with a new
    // name.
    if (errno != EEXIST) {
      return Fail("cannot write " + shown +
                  ": cannot create a temporary file beside it: " + std::strerror(errno));
    }
  }
  return Fail("cannot write " + shown + ": no free temporary file name beside it");
}

std::FILE* OutputFile::Stream() {
  if (stream_ == nullptr && fd_ >= 0) stream_ = ::fdopen(fd_, "wb");
  return stream_;
}

int OutputFile::Close() {
  int error = 0;
  if (stream_ != nullptr) {
    // ferror may report an earlier failed write whose errno is gone; zeroing it makes that case
    // EIO rather than a stale code.
    errno = 0;
    if (std::fflush(stream_) != 0 || std::ferror(stream_)) error = errno != 0 ? errno : EIO;
    // fclose also closes fd_, which the stream took over, so the descriptor is closed directly
    // only when no stream was made.
    if (std::fclose(stream_) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  } else if (fd_ >= 0 && ::close(fd_) != 0) {
    error = errno;
  }
  stream_ = nullptr;
  fd_ = -1;
  return error;
}

bool OutputFile::Commit() {
  if (temp_name_.empty()) return Fail("cannot write " + shown_ + ": not open");
  if (const int error = Close(); error != 0) {
    Abandon();
    return Fail("cannot write " + shown_ + ": " + std::strerror(error));
  }
  if (const std::string obstacle = Obstacle(name_); !obstacle.empty()) {
    Abandon();
    return Fail("refusing to write " + shown_ + ": it " + obstacle);
  }
  if (::renameat(folder_, temp_name_.c_str(), folder_, name_.c_str()) != 0) {
    // The text is taken before Abandon, whose calls can overwrite errno.
    const std::string why = std::strerror(errno);
    Abandon();
    return Fail("cannot write " + shown_ + ": " + why);
  }
  // With the name cleared, the destructor removes nothing and a second Commit fails as not open.
  temp_name_.clear();
  return true;
}

void OutputFile::Abandon() {
  Close();
  if (!temp_name_.empty()) {
    ::unlinkat(folder_, temp_name_.c_str(), 0);
    temp_name_.clear();
  }
}

}  // namespace quillet

#include "tools/wadpack/Wadpack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/runtime/ArchiveVolume.h"
#include "toolkit/runtime/FileStream.h"
#include "toolkit/runtime/HostVolume.h"
#include "toolkit/runtime/Stream.h"
#include "toolkit/runtime/VfsFile.h"
#include "toolkit/runtime/VfsFolder.h"

namespace quillet {

namespace {

constexpr uint32_t kMaxArchiveSize = std::numeric_limits<int32_t>::max();
constexpr size_t kChunk = 64 * 1024;

// Owns a POSIX file descriptor.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string Printable(const char* name) {
  std::string text;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    if (*p >= 0x20 && *p < 0x7F && *p != '\\') {
      text += static_cast<char>(*p);
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", *p);
      text += escape;
    }
  }
  return text;
}

std::string PathOf(const VfsFolder& folder, const char* name) {
  String path;
  folder.Path(path);
  std::string text = path.Text() ? path.Text() : "?";
  if (text != "/") text += "/";
  return text + name;
}

// Calls visit(folder, file) or visit(folder, sub-folder) for the entries of
// folder in name order, files and folders interleaved.
template <typename FileVisit, typename FolderVisit>
bool ForEachSorted(const VfsFolder& folder, FileVisit onFile, FolderVisit onFolder) {
  uint16_t i = 0, j = 0;
  while (i < folder.FileCount() || j < folder.FolderCount()) {
    bool takeFile = j == folder.FolderCount() ||
                    (i < folder.FileCount() &&
                     std::strcmp(folder.File(i)->Name(), folder.Folder(j)->Name()) <= 0);
    if (takeFile ? !onFile(*folder.File(i++)) : !onFolder(*folder.Folder(j++))) return false;
  }
  return true;
}

class Packer {
 public:
  Packer(Stream& out, FILE* err, const struct stat& output)
      : out_(out), err_(err), output_(output) {}

  bool Header(int32_t priority) {
    return out_.WriteBytes("CorWAD\0Rev1\0", 12) == 12 &&
                   out_.Write32(static_cast<uint32_t>(priority))
               ? true
               : Fail("cannot write");
  }

  bool Folder(const VfsFolder& folder) {
    return ForEachSorted(
        folder, [this](VfsFile& file) { return File(file); },
        [this](VfsFolder& sub) { return Tag(1) && Name(sub.Name()) && Folder(sub) && Tag(0); });
  }

  bool Tag(uint8_t tag) { return out_.Write8(tag) ? true : Fail("cannot write"); }

 private:
  bool Fail(const std::string& what) {
    std::fprintf(err_, "wadpack: %s\n", what.c_str());
    return false;
  }

  bool Name(const char* name) {
    size_t length = std::strlen(name);
    if (length > 65534) return Fail("name too long: " + Printable(name));
    return out_.Write16(static_cast<uint16_t>(length + 1)) &&
                   out_.WriteBytes(name, static_cast<uint32_t>(length + 1)) == length + 1
               ? true
               : Fail("cannot write");
  }

  bool File(VfsFile& file) {
    String hostPath;
    if (!file.HostPath(hostPath)) return Fail("path too long: " + Printable(file.Name()));
    struct stat info;
    if (::stat(hostPath.Text(), &info) != 0)
      return Fail(std::string(hostPath.Text()) + ": " + std::strerror(errno));
    // The archive being written may lie inside the packed directory.
    if (info.st_dev == output_.st_dev && info.st_ino == output_.st_ino) return true;
    FileStream in(hostPath.Text(), OpenRead);
    if (!in.IsOpen())
      return Fail(std::string(hostPath.Text()) + ": " + std::strerror(in.LastError()));
    uint64_t size = static_cast<uint64_t>(info.st_size);
    uint64_t end = uint64_t{out_.Tell()} + 32 + std::strlen(file.Name()) + size;
    if (end > kMaxArchiveSize)
      return Fail("archive would pass 2 GiB at " + std::string(hostPath.Text()));
    if (!Tag(2) || !Name(file.Name()) || !out_.Write32(static_cast<uint32_t>(size)))
      return Fail("cannot write");
    std::vector<char> buffer(kChunk);
    for (uint64_t done = 0; done < size;) {
      uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(kChunk, size - done));
      if (in.ReadBytes(buffer.data(), want) != want)
        return Fail(std::string(hostPath.Text()) + ": changed while packing");
      if (out_.WriteBytes(buffer.data(), want) != want) return Fail("cannot write");
      done += want;
    }
    return true;
  }

  Stream& out_;
  FILE* err_;
  struct stat output_;
};

void ListFolder(const VfsFolder& folder, int depth, FILE* out) {
  std::string indent(static_cast<size_t>(depth) * 2, ' ');
  ForEachSorted(
      folder,
      [&](VfsFile& file) {
        std::fprintf(out, "%s%s %d\n", indent.c_str(), Printable(file.Name()).c_str(), file.Size());
        return true;
      },
      [&](VfsFolder& sub) {
        std::fprintf(out, "%s%s/\n", indent.c_str(), Printable(sub.Name()).c_str());
        ListFolder(sub, depth + 1, out);
        return true;
      });
}

bool IsSafeName(const char* name) {
  return name[0] != 0 && std::strchr(name, '/') == nullptr && std::strcmp(name, ".") != 0 &&
         std::strcmp(name, "..") != 0;
}

// Reports the first unsafe name below folder; true when all are safe.
bool CheckNames(const VfsFolder& folder, FILE* err) {
  for (uint16_t i = 0; i < folder.FileCount(); ++i) {
    if (!IsSafeName(folder.File(i)->Name())) {
      std::fprintf(err, "wadpack: refusing file named \"%s\" in %s\n",
                   Printable(folder.File(i)->Name()).c_str(), PathOf(folder, "").c_str());
      return false;
    }
  }
  for (uint16_t i = 0; i < folder.FolderCount(); ++i) {
    if (!IsSafeName(folder.Folder(i)->Name())) {
      std::fprintf(err, "wadpack: refusing folder named \"%s\" in %s\n",
                   Printable(folder.Folder(i)->Name()).c_str(), PathOf(folder, "").c_str());
      return false;
    }
    if (!CheckNames(*folder.Folder(i), err)) return false;
  }
  return true;
}

class Extractor {
 public:
  explicit Extractor(FILE* err) : err_(err) {}

  bool Folder(const VfsFolder& folder, int directory) {
    return ForEachSorted(
        folder, [&](VfsFile& file) { return File(file, directory); },
        [&](VfsFolder& sub) {
          if (::mkdirat(directory, sub.Name(), 0777) != 0 && errno != EEXIST)
            return Fail(PathOf(folder, sub.Name()));
          // O_NOFOLLOW: a link planted in the target cannot lead outside it.
          Descriptor child(
              ::openat(directory, sub.Name(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
          if (child.get() < 0) return Fail(PathOf(folder, sub.Name()));
          return Folder(sub, child.get());
        });
  }

 private:
  bool Fail(const std::string& path) {
    std::fprintf(err_, "wadpack: %s: %s\n", Printable(path.c_str()).c_str(), std::strerror(errno));
    return false;
  }

  bool File(VfsFile& file, int directory) {
    std::string path = PathOf(*file.Folder(), file.Name());
    // A fresh file (never an existing link or hard link) receives the data.
    if (::unlinkat(directory, file.Name(), 0) != 0 && errno != ENOENT) return Fail(path);
    Descriptor fd(::openat(directory, file.Name(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.get() < 0) return Fail(path);
    std::unique_ptr<Stream> in(file.Open(OpenRead));
    if (!in) {
      errno = EIO;
      return Fail(path);
    }
    std::vector<char> buffer(kChunk);
    uint32_t size = in->Length();
    for (uint32_t done = 0; done < size;) {
      uint32_t want = std::min<uint32_t>(kChunk, size - done);
      if (in->ReadBytes(buffer.data(), want) != want) {
        errno = EIO;
        return Fail(path);
      }
      for (uint32_t written = 0; written < want;) {
        ssize_t put = ::write(fd.get(), buffer.data() + written, want - written);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return Fail(path);
        written += static_cast<uint32_t>(put);
      }
      done += want;
    }
    return true;
  }

  FILE* err_;
};

std::unique_ptr<ArchiveVolume> Mount(const char* archive, FILE* err) {
  auto* stream = new FileStream(archive, OpenRead);
  if (!stream || !stream->IsOpen()) {
    std::fprintf(err, "wadpack: %s: %s\n", archive,
                 std::strerror(stream ? stream->LastError() : ENOMEM));
    delete stream;
    return nullptr;
  }
  std::unique_ptr<ArchiveVolume> volume(new ArchiveVolume(stream));
  if (!volume->Root()) return nullptr;
  if (!volume->HasValidHeader()) {
    std::fprintf(err, "wadpack: %s: not a CorWAD archive\n", archive);
    return nullptr;
  }
  return volume;
}

}  // namespace

int Wadpack::Pack(const char* directory, const char* output, int32_t priority, FILE* err) {
  struct stat info;
  if (::stat(directory, &info) != 0 || !S_ISDIR(info.st_mode)) {
    std::fprintf(err, "wadpack: %s: not a directory\n", directory);
    return 1;
  }
  // Enumerated before the output exists, so a new archive inside the
  // directory is not listed; an old one is skipped by identity below.
  HostVolume volume(directory);
  if (!volume.Root()) return 1;
  FileStream out(output, OpenWrite);
  struct stat self;
  if (!out.IsOpen() || ::stat(output, &self) != 0) {
    std::fprintf(err, "wadpack: %s: %s\n", output, std::strerror(out.LastError()));
    return 1;
  }
  Packer packer(out, err, self);
  if (!packer.Header(priority) || !packer.Folder(*volume.Root()) || !packer.Tag(0)) {
    ::unlink(output);
    return 1;
  }
  return 0;
}

int Wadpack::List(const char* archive, FILE* out, FILE* err) {
  std::unique_ptr<ArchiveVolume> volume = Mount(archive, err);
  if (!volume) return 1;
  std::fprintf(out, "priority %d\n", volume->Priority());
  ListFolder(*volume->Root(), 0, out);
  if (volume->IsDamaged()) {
    std::fprintf(err, "wadpack: %s: damaged directory; entries after the damage are missing\n",
                 archive);
    return 1;
  }
  return 0;
}

int Wadpack::Extract(const char* archive, const char* directory, FILE* err) {
  std::unique_ptr<ArchiveVolume> volume = Mount(archive, err);
  if (!volume || !CheckNames(*volume->Root(), err)) return 1;
  if (::mkdir(directory, 0777) != 0 && errno != EEXIST) {
    std::fprintf(err, "wadpack: %s: %s\n", directory, std::strerror(errno));
    return 1;
  }
  Descriptor top(::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (top.get() < 0) {
    std::fprintf(err, "wadpack: %s: %s\n", directory, std::strerror(errno));
    return 1;
  }
  Extractor extractor(err);
  if (!extractor.Folder(*volume->Root(), top.get())) return 1;
  if (volume->IsDamaged()) {
    std::fprintf(err, "wadpack: %s: damaged directory; entries after the damage are missing\n",
                 archive);
    return 1;
  }
  return 0;
}

}  // namespace quillet

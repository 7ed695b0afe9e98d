#include "tools/wadpack/Wadpack.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tools/common/OutputFile.h"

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

// The archive being written: a stdio stream seen as a toolkit Stream.
class StdioStream : public Stream {
 public:
  explicit StdioStream(std::FILE* file) : file_(file) {}
  uint32_t Tell() override { return position_; }
  uint32_t ReadBytes(void*, uint32_t) override { return 0; }
  uint32_t WriteBytes(const void* buffer, uint32_t n) override {
    const uint32_t put = static_cast<uint32_t>(std::fwrite(buffer, 1, n, file_));
    position_ += put;
    return put;
  }

 private:
  std::FILE* file_;
  uint32_t position_ = 0;
};

// What an archive's folder tree can hold; the host folder reader drops anything past these.
constexpr size_t kMaxEntries = 65535;  // files, and folders, of one folder
constexpr size_t kMaxPath = 65534;     // bytes of a host path

// Checks the tree below `path` (`depth` folders below the packed directory) against what an
// archive can hold, before anything is written, walking each folder in name order as the
// archive stores it. Reports the limit and the first path past it. Links to folders are
// followed; a link back to a folder above is skipped, as the host folder reader skips it.
bool CheckLimits(const std::string& path, int depth, std::vector<std::pair<dev_t, ino_t>>& above,
                 FILE* err) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) {
    std::fprintf(err, "wadpack: %s: %s\n", Printable(path.c_str()).c_str(), std::strerror(errno));
    return false;
  }
  std::vector<std::string> names;
  int readError = 0;
  for (;;) {
    errno = 0;
    const struct dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      readError = errno;
      break;
    }
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  if (readError != 0) {
    std::fprintf(err, "wadpack: %s: %s\n", Printable(path.c_str()).c_str(),
                 std::strerror(readError));
    return false;
  }
  std::sort(names.begin(), names.end());
  size_t files = 0, folders = 0;
  for (const std::string& name : names) {
    const std::string child = path + (path.back() == '/' ? "" : "/") + name;
    const std::string shown = Printable(child.c_str());
    if (child.size() > kMaxPath) {
      std::fprintf(err, "wadpack: refusing to pack: a path is longer than %zu bytes: %s\n",
                   kMaxPath, shown.c_str());
      return false;
    }
    struct stat info;
    if (::stat(child.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      if (++files > kMaxEntries) {
        std::fprintf(err,
                     "wadpack: refusing to pack: a folder holds more than %zu files; the first "
                     "past the limit is %s\n",
                     kMaxEntries, shown.c_str());
        return false;
      }
      continue;
    }
    const auto identity = std::make_pair(info.st_dev, info.st_ino);
    if (std::find(above.begin(), above.end(), identity) != above.end()) continue;
    if (++folders > kMaxEntries) {
      std::fprintf(err,
                   "wadpack: refusing to pack: a folder holds more than %zu folders; the first "
                   "past the limit is %s\n",
                   kMaxEntries, shown.c_str());
      return false;
    }
    if (depth + 1 > VfsFolder::kMaxDepth) {
      std::fprintf(err,
                   "wadpack: refusing to pack: folders nest deeper than %d levels; the first "
                   "past the limit is %s\n",
                   VfsFolder::kMaxDepth, shown.c_str());
      return false;
    }
    above.push_back(identity);
    const bool ok = CheckLimits(child, depth + 1, above, err);
    above.pop_back();
    if (!ok) return false;
  }
  return true;
}

class Packer {
 public:
  // `skip` holds the identities of files never packed: the archive being written and the one
  // it replaces.
  Packer(Stream& out, FILE* err, std::vector<std::pair<dev_t, ino_t>> skip)
      : out_(out), err_(err), skip_(std::move(skip)) {}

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
    if (std::find(skip_.begin(), skip_.end(), std::make_pair(info.st_dev, info.st_ino)) !=
        skip_.end())
      return true;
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
  std::vector<std::pair<dev_t, ino_t>> skip_;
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
  // Messages name host paths: `target` followed by the path in the archive.
  Extractor(FILE* err, std::string target) : err_(err), target_(std::move(target)) {
    while (!target_.empty() && target_.back() == '/') target_.pop_back();
  }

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
    std::fprintf(err_, "wadpack: %s: %s\n", Printable((target_ + path).c_str()).c_str(),
                 std::strerror(errno));
    return false;
  }

  bool File(VfsFile& file, int directory) {
    std::string path = PathOf(*file.Folder(), file.Name());
    // A new file renamed into place: an existing link, device or FIFO of that name is refused,
    // never written through or removed.
    OutputFile out;
    if (!out.OpenAt(directory, file.Name(), Printable((target_ + path).c_str()))) {
      std::fprintf(err_, "wadpack: %s\n", out.Error().c_str());
      return false;
    }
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
        ssize_t put = ::write(out.Descriptor(), buffer.data() + written, want - written);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return Fail(path);
        written += static_cast<uint32_t>(put);
      }
      done += want;
    }
    if (!out.Commit()) {
      std::fprintf(err_, "wadpack: %s\n", out.Error().c_str());
      return false;
    }
    return true;
  }

  FILE* err_;
  std::string target_;
};

// Creates `path` and the folders above it that are missing.
bool MakeFolders(const std::string& path, FILE* err) {
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    const std::string above = path.substr(0, at);
    if (::mkdir(above.c_str(), 0777) != 0 && errno != EEXIST) {
      std::fprintf(err, "wadpack: %s: %s\n", Printable(above.c_str()).c_str(),
                   std::strerror(errno));
      return false;
    }
  }
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
    std::fprintf(err, "wadpack: %s: %s\n", Printable(path.c_str()).c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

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
  std::vector<std::pair<dev_t, ino_t>> above = {{info.st_dev, info.st_ino}};
  if (!CheckLimits(directory, 0, above, err)) return 1;
  std::vector<std::pair<dev_t, ino_t>> skip;
  struct stat old;
  if (::stat(output, &old) == 0) skip.emplace_back(old.st_dev, old.st_ino);
  // Enumerated before the new archive exists; that file is written beside the output and
  // renamed into place at the end.
  HostVolume volume(directory);
  if (!volume.Root()) {
    std::fprintf(err, "wadpack: %s: cannot read the directory\n", directory);
    return 1;
  }
  OutputFile file;
  if (!file.Open(output)) {
    std::fprintf(err, "wadpack: %s\n", file.Error().c_str());
    return 1;
  }
  struct stat self;
  std::FILE* stream = file.Stream();
  if (stream == nullptr || ::fstat(file.Descriptor(), &self) != 0) {
    std::fprintf(err, "wadpack: cannot write %s: %s\n", output, std::strerror(errno));
    return 1;
  }
  skip.emplace_back(self.st_dev, self.st_ino);
  StdioStream out(stream);
  Packer packer(out, err, std::move(skip));
  if (!packer.Header(priority) || !packer.Folder(*volume.Root()) || !packer.Tag(0)) return 1;
  if (!file.Commit()) {
    std::fprintf(err, "wadpack: %s\n", file.Error().c_str());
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
  if (!MakeFolders(directory, err)) return 1;
  Descriptor top(::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (top.get() < 0) {
    std::fprintf(err, "wadpack: %s: %s\n", directory, std::strerror(errno));
    return 1;
  }
  Extractor extractor(err, directory);
  if (!extractor.Folder(*volume->Root(), top.get())) return 1;
  if (volume->IsDamaged()) {
    std::fprintf(err, "wadpack: %s: damaged directory; entries after the damage are missing\n",
                 archive);
    return 1;
  }
  return 0;
}

}  // namespace quillet

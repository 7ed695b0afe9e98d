/*
 * Puts an obstacle where a program is about to write and tells afterwards whether it survived.
 * Plant makes the object and then records the names in its folder; the caller runs the program;
 * Intact looks at the disk again and compares what it finds with the kind and target kept in
 * Planted. Intact does not look at the recorded names, so a caller that also wants to catch
 * leftover files compares them with a fresh call of Entries.
 */
#include "tests/tools/Planted.h"
#include "tests/support/Files.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <system_error>

namespace quillet::test {

namespace fs = std::filesystem;

namespace {

// Plant writes this text and Intact compares it, so a write that went through the link shows up as
// changed content.
constexpr char kSecret[] = "not to be overwritten";

}  // namespace

std::vector<PlantedKind> AllPlantedKinds() {
  return {PlantedKind::LinkToOutsideFile,
          PlantedKind::DanglingLink,
          PlantedKind::LinkToDevice,
          PlantedKind::Fifo,
          PlantedKind::Folder,
          PlantedKind::Device};
}

const char* KindName(PlantedKind kind) {
  switch (kind) {
    case PlantedKind::LinkToOutsideFile:
      return "link to a file outside";
    case PlantedKind::DanglingLink:
      return "dangling link";
    case PlantedKind::LinkToDevice:
      return "link to /dev/null";
    case PlantedKind::Fifo:
      return "FIFO";
    case PlantedKind::Folder:
      return "folder";
    case PlantedKind::Device:
      return "character device";
  }
  return "?";
}

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty set instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::optional<Planted> Plant(PlantedKind kind, const fixture::TempDir& scratch,
                             const fs::path& path) {
  Planted p{kind, path, {}, {}};
  std::error_code ec;
  switch (kind) {
    case PlantedKind::LinkToOutsideFile:
      fs::create_directories(scratch.file("outside"), ec);
      p.outside = scratch.file("outside") / "secret.txt";
      std::ofstream(p.outside, std::ios::binary) << kSecret;
      fs::create_symlink(p.outside, path, ec);
      break;
    case PlantedKind::DanglingLink:
      fs::create_symlink(scratch.file("nothing-here"), path, ec);
      break;
    case PlantedKind::LinkToDevice:
      fs::create_symlink("/dev/null", path, ec);
      break;
    case PlantedKind::Fifo:
      // mkfifo and mknod report through their return value and never touch ec, so each is checked
      // on the spot.
      if (::mkfifo(path.c_str(), 0600) != 0) return std::nullopt;
      break;
    case PlantedKind::Folder:
      fs::create_directory(path, ec);
      break;
    case PlantedKind::Device:
      if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return std::nullopt;
      break;
  }
  if (ec) return std::nullopt;
  // Read after planting, so the set already holds the planted name and one more name means a stray
  // file.
  p.entries = Entries(path.parent_path());
  return p;
}

bool Planted::Intact() const {
  struct stat st {};
  // lstat describes the link itself; stat would follow it, failing on the dangling link and
  // reporting a device for /dev/null.
  if (::lstat(path.c_str(), &st) != 0) return false;
  std::error_code ec;
  switch (kind) {
    case PlantedKind::LinkToOutsideFile:
      return S_ISLNK(st.st_mode) && fs::read_symlink(path, ec) == outside &&
             fixture::readFile(outside) == kSecret;
    case PlantedKind::DanglingLink:
      // exists follows the link, so it turns true once somebody has written through the link and
      // created the target.
      return S_ISLNK(st.st_mode) && !fs::exists(path, ec);
    case PlantedKind::LinkToDevice:
      return S_ISLNK(st.st_mode) && fs::read_symlink(path, ec) == "/dev/null";
    case PlantedKind::Fifo:
      return S_ISFIFO(st.st_mode);
    case PlantedKind::Folder:
      return S_ISDIR(st.st_mode) && fs::is_empty(path, ec);
    case PlantedKind::Device:
      return S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3);
  }
  return false;
}

}  // namespace quillet::test

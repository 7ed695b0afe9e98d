// Things planted where a tool will write its output, to check that the tool refuses them and
// leaves them as they were.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace quillet::test {

enum class PlantedKind {
  LinkToOutsideFile,  // a symbolic link to a file outside the output's folder
  DanglingLink,       // a symbolic link to nothing
  LinkToDevice,       // a symbolic link to /dev/null
  Fifo,
  Folder,
  Device,  // a character device node (like /dev/null); needs the right to make one
};

// Every kind, the device node last (its test is skipped where nodes cannot be made).
std::vector<PlantedKind> AllPlantedKinds();
const char* KindName(PlantedKind kind);

// The names in a folder.
std::set<std::string> Entries(const std::filesystem::path& folder);

struct Planted {
  PlantedKind kind;
  std::filesystem::path path;
  std::filesystem::path outside;  // the link's target file (LinkToOutsideFile)
  std::set<std::string> entries;  // the folder of `path` right after planting

  // True when the planted thing is still there as it was planted (and the file outside,
  // if any, still holds what it held).
  bool Intact() const;
};

// Plants `kind` at `path`; files it needs besides lie in `scratch`. Nullopt when it cannot be
// made here (a device node without the right to make one).
std::optional<Planted> Plant(PlantedKind kind, const fixture::TempDir& scratch,
                             const std::filesystem::path& path);

}  // namespace quillet::test

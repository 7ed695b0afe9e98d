#pragma once

#include <filesystem>
#include <string_view>

namespace quillet::fixture {

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it when the object is
// destroyed, unless the environment variable QUILLET_KEEP_FIXTURES is set (then it is kept
// for inspection). Move-only.
class TempDir {
 public:
  // Creates the directory; on failure valid() is false and path() is empty.
  TempDir();
  ~TempDir();
  TempDir(TempDir&& other) noexcept;
  TempDir& operator=(TempDir&& other) noexcept;
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // True when the directory was created.
  bool valid() const { return !path_.empty(); }
  // Absolute path of the directory; empty when creation failed.
  const std::filesystem::path& path() const { return path_; }
  // path() / name; creates nothing.
  std::filesystem::path file(std::string_view name) const { return path_ / name; }

 private:
  void remove();
  std::filesystem::path path_;
};

}  // namespace quillet::fixture

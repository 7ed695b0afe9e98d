// A skin archive written in memory and loaded the way the application loads
// its skins: mounted under a name, every description parsed (syntax errors
// told), graphics sets and styles read.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quillet {
class UnionVolume;
}

namespace quillet::testing {

class SkinFixture {
 public:
  SkinFixture();
  ~SkinFixture();

  // A file of the archive at path ("looks.dat", "forms/main.dat"; one folder
  // level at most).
  SkinFixture& Add(const std::string& path, const std::string& bytes);
  SkinFixture& Add(const std::string& path, const std::vector<uint8_t>& bytes);
  // Packs the files into a CorWAD archive called name, mounts it and loads
  // it into the current registries: the descriptions ("*.dat", in the
  // recursive search order) into the current DescriptionRegistry with their
  // syntax errors reported, the graphics sets into the current
  // GraphicsRegistry and every "Style" entry into the current LookRegistry.
  // Registries that do not exist are skipped.
  void Load(const char* name = "skin.wad");

 private:
  std::map<std::string, std::vector<uint8_t>> files_;
  std::unique_ptr<UnionVolume> volume_;
};

}  // namespace quillet::testing

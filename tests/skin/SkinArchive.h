// The packed default skin, loaded the way the viewer loads its archives.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/runtime/ArchiveVolume.h"
#include "toolkit/runtime/BlockStore.h"
#include "toolkit/runtime/DescriptionRegistry.h"

namespace quillet::testing {

// Opens a CorWAD archive, loads every .dat file in it (subfolders included)
// into a description registry and the "GraphicsSet" entries into a graphics
// registry with the picture, icon and font kinds. Both registries are the
// process's current ones while the object lives, so only one may exist.
class SkinArchive {
 public:
  struct LoadedFile {
    std::string name;
    bool loaded = false;
    uint32_t syntax_errors = 0;
  };

  explicit SkinArchive(const char* path);
  ~SkinArchive();

  ArchiveVolume& Volume() { return *volume_; }
  const std::vector<LoadedFile>& Files() const { return files_; }
  DescriptionRegistry& Descriptions() { return *descriptions_; }
  GraphicsRegistry& Graphics() { return *graphics_; }

 private:
  std::unique_ptr<BlockStore> store_;
  std::unique_ptr<ArchiveVolume> volume_;
  std::unique_ptr<DescriptionRegistry> descriptions_;
  std::unique_ptr<GraphicsRegistry> graphics_;
  std::vector<LoadedFile> files_;
};

}  // namespace quillet::testing

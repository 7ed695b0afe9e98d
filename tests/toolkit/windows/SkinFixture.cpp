/*
 * Collects files in a map, packs them into an archive in memory and feeds that archive to
 * whichever registries currently exist. Add only stores bytes; all packing, mounting and
 * registering happens in Load. Descriptions are loaded first because the graphics sets and styles
 * are both built from the description registry, so without one neither of them is loaded.
 */
#include "tests/toolkit/windows/SkinFixture.h"

#include "tests/toolkit/runtime/RuntimeTestHelpers.h"
#include "tests/toolkit/runtime/WadBuilder.h"
#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/runtime/ArchiveVolume.h"
#include "toolkit/runtime/DescriptionFile.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/DescriptionRegistry.h"
#include "toolkit/runtime/UnionVolume.h"
#include "toolkit/runtime/VfsFile.h"
#include "toolkit/runtime/VfsFolder.h"
#include "toolkit/windows/LookRegistry.h"
#include "toolkit/windows/SkinLoading.h"

namespace quillet::testing {

SkinFixture::SkinFixture() = default;
// Defined here, where UnionVolume is complete: the header only declares it, and unique_ptr needs
// the full type to delete it.
SkinFixture::~SkinFixture() = default;

SkinFixture& SkinFixture::Add(const std::string& path, const std::string& bytes) {
  return Add(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

SkinFixture& SkinFixture::Add(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Adding the same path again replaces the earlier bytes.
  files_[path] = bytes;
  return *this;
}

void SkinFixture::Load(const char* name) {
  // Files at the root first, then one folder entry per folder.
  WadBuilder wad;
  // Keyed by folder, then by file name. The split is at the first slash, so "forms/main.dat"
  // becomes entry "main.dat" of folder "forms".
  std::map<std::string, std::map<std::string, std::string>> folders;
  for (const auto& [path, bytes] : files_) {
    std::string data(bytes.begin(), bytes.end());
    size_t slash = path.find('/');
    if (slash == std::string::npos)
      wad.File(path, data);
    else
      folders[path.substr(0, slash)][path.substr(slash + 1)] = data;
  }
  for (const auto& [folder, entries] : folders) {
    wad.Folder(folder);
    for (const auto& [file, data] : entries) wad.File(file, data);
    wad.End();
  }
  wad.End();
  auto* archive = new ArchiveVolume(new MemoryStream(wad.bytes));
  archive->SetName(name);
  // A second Load drops the previous volume, but files_ is kept, so the new archive holds the
  // earlier files too.
  volume_ = std::make_unique<UnionVolume>();
  volume_->AddVolume(archive);

  DescriptionRegistry* descriptions = DescriptionRegistry::Current();
  if (descriptions) LoadDescriptionFiles(*descriptions, *volume_->Root());
  if (GraphicsRegistry* graphics = GraphicsRegistry::Current(); graphics && descriptions)
    graphics->LoadSets(*descriptions, *volume_->Root());
  if (LookRegistry* looks = LookRegistry::Current(); looks && descriptions) {
    PtrArray<DescriptionNode> styles;
    descriptions->AllOfType("Style", false, styles);
    for (uint16_t i = 0; i < styles.Count(); ++i) looks->AddSet(looks->CreateSet(*styles.Item(i)));
  }
}

}  // namespace quillet::testing

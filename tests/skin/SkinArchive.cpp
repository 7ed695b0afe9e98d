/*
 * Parses the .dat files found under the volume's root into the description registry, and only then
 * loads the graphics sets, which draw on those descriptions and on the root folder. The destructor
 * goes the other way, and the block store, being the first member, is released last.
 */
#include "tests/skin/SkinArchive.h"

#include "toolkit/graphics/BitmapKind.h"
#include "toolkit/runtime/DescriptionFile.h"
#include "toolkit/runtime/FileStream.h"
#include "toolkit/runtime/PtrArray.h"
#include "toolkit/runtime/VfsFile.h"
#include "toolkit/runtime/VfsFolder.h"
#include "toolkit/runtime/Volume.h"

namespace quillet::testing {

SkinArchive::SkinArchive(const char* path)
    : store_(new BlockStore()),
      volume_(new ArchiveVolume(new FileStream(path, OpenRead))),
      descriptions_(new DescriptionRegistry()),
      graphics_(new GraphicsRegistry()) {
  VfsFolder* root = volume_->Root();
  // Without a root folder the file list stays empty.
  if (!root) return;
  PtrArray<VfsFile> dats;
  root->FindFiles("*.dat", dats, true);
  for (uint16_t i = 0; i < dats.Count(); ++i) {
    LoadedFile entry;
    entry.name = dats.Item(i)->Name();
    DescriptionFile* file = DescriptionFile::Load(*dats.Item(i));
    if (file) {
      entry.loaded = true;
      entry.syntax_errors = file->SyntaxErrors();
      descriptions_->AddFile(file);
    }
    // A file that failed to load is listed too, with loaded left false.
    files_.push_back(entry);
  }
  BitmapKind::RegisterAll(*graphics_);
  graphics_->LoadSets(*descriptions_, *root);
}

SkinArchive::~SkinArchive() {
  // The sets refer to files of the volume: release them first.
  graphics_.reset();
  descriptions_.reset();
  volume_.reset();
}

}  // namespace quillet::testing

// Mounts arbitrary bytes as a CorWAD archive, alone and in a union, reads
// every file and parses every "*.dat" file as a description.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/runtime/FuzzWalk.h"
#include "toolkit/runtime/ArchiveVolume.h"
#include "toolkit/runtime/DescriptionFile.h"
#include "toolkit/runtime/UnionVolume.h"

using namespace quillet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto* archive = new ArchiveVolume(new fuzzing::BytesStream(data, size));
  if (!archive) return 0;
  fuzzing::WalkFolder(*archive->Root());

  // A second mount of the same bytes with a forced higher priority: the
  // merge then sees every name twice.
  auto* twin = new ArchiveVolume(new fuzzing::BytesStream(data, size));
  twin->SetPriority(archive->Priority() == INT32_MAX ? INT32_MIN : archive->Priority() + 1);
  UnionVolume merged;
  merged.AddVolume(archive);
  merged.AddVolume(twin);
  fuzzing::WalkFolder(*merged.Root());

  PtrArray<VfsFile> descriptions;
  merged.Root()->FindFiles("*.dat", descriptions, true);
  for (uint16_t i = 0; i < descriptions.Count() && i < 8; ++i) {
    std::unique_ptr<DescriptionFile> file(DescriptionFile::Load(*descriptions.Item(i)));
    if (file) fuzzing::WalkNode(file->Root());
  }
  merged.RemoveVolume(archive);
  fuzzing::WalkFolder(*merged.Root());
  return 0;
}

#include "toolkit/runtime/DescriptionFile.h"

#include <cstring>

#include "toolkit/runtime/BlockStore.h"
#include "toolkit/runtime/DescriptionParser.h"
#include "toolkit/runtime/Heap.h"
#include "toolkit/runtime/MemoryBlock.h"
#include "toolkit/runtime/Stream.h"
#include "toolkit/runtime/UnionFile.h"
#include "toolkit/runtime/VfsFile.h"
#include "toolkit/runtime/VfsFolder.h"

namespace quillet {

namespace {

MemoryBlock* NewTextBlock(uint32_t size) {
  if (BlockStore* store = BlockStore::Current()) return store->CreateBlock(size);
  // Without a store (tools, tests) the block simply stands alone.
  MemoryBlock* block = new MemoryBlock(0, size);
  if (block && block->Size() != size) {
    delete block;
    return nullptr;
  }
  return block;
}

// "VOLUME/folder/path/name" of the member file behind a union entry; the
// volume part is left out when the volume has no name.
void MakeSourceName(const VfsFile& source, String& out) {
  const VfsFile* file = &source;
  while (const auto* merged = dynamic_cast<const UnionFile*>(file)) {
    if (!merged->Target()) break;
    file = merged->Target();
  }
  String folderPath;
  const VfsFolder* folder = file->Folder();
  if (folder) folder->Path(folderPath);
  const char* volumeName =
      folder && folder->GetVolume() ? folder->GetVolume()->Name().Text() : nullptr;
  const char* path = folderPath.Text() ? folderPath.Text() : "/";
  size_t volumeLength = volumeName ? std::strlen(volumeName) : 0;
  size_t pathLength = std::strlen(path);
  bool root = pathLength == 1;
  size_t nameLength = std::strlen(file->Name());
  size_t total = volumeLength + (root ? 1 : pathLength + 1) + nameLength;
  if (total > 65534) return;
  String text(static_cast<uint16_t>(total + 1));
  char* out_text = text.Data();
  if (!out_text) return;
  size_t n = 0;
  if (volumeLength) {
    std::memcpy(out_text, volumeName, volumeLength);
    n = volumeLength;
  }
  if (!root) {
    std::memcpy(out_text + n, path, pathLength);
    n += pathLength;
  }
  // A name without volume or folder stands alone, without a leading '/'.
  if (n) out_text[n++] = '/';
  std::memcpy(out_text + n, file->Name(), nameLength);
  out_text[n + nameLength] = 0;
  out = text;
}

}  // namespace

bool DescriptionFile::Holds(const char* text) const {
  if (!text || !block_ || !block_->Data()) return false;
  auto* begin = reinterpret_cast<const char*>(block_->Data());
  return text >= begin && text < begin + block_->Size();
}

DescriptionFile* DescriptionFile::FromText(const char* text, int32_t length) {
  if (!text) text = "";
  size_t size = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
  if (size >= UINT32_MAX) return nullptr;
  auto* file = new DescriptionFile;
  if (!file) return nullptr;
  file->block_ = NewTextBlock(static_cast<uint32_t>(size + 1));
  if (!file->block_) {
    delete file;
    return nullptr;
  }
  auto* data = static_cast<char*>(file->block_->LockData());
  if (size) std::memcpy(data, text, size);
  DescriptionParser::Parse(data, size, file->root_, &file->syntax_);
  file->block_->UnlockData();
  return file;
}

DescriptionFile* DescriptionFile::Load(VfsFile& source) {
  Stream* stream = source.Open(0);
  if (!stream) return nullptr;
  uint32_t size = stream->Length();
  DescriptionFile* file = nullptr;
  char* buffer = size < UINT32_MAX ? static_cast<char*>(HeapAllocate(size_t{size} + 1)) : nullptr;
  if (buffer) {
    // A stream that delivers less than its length ends the text where the
    // bytes stopped instead of parsing whatever the buffer held.
    uint32_t got = stream->ReadBytes(buffer, size);
    file = new DescriptionFile;
    if (file) {
      DescriptionParser::Parse(buffer, got, file->root_, &file->syntax_);
      MakeSourceName(source, file->sourceName_);
      file->block_ = NewTextBlock(size + 1);
      if (file->block_) {
        auto* data = static_cast<char*>(file->block_->LockData());
        std::memcpy(data, buffer, size_t{got} + 1);
        file->root_.RebaseTexts(buffer, got, data);
        file->block_->UnlockData();
      } else {
        delete file;
        file = nullptr;
      }
    }
    HeapRelease(buffer);
  }
  delete stream;
  return file;
}

DescriptionFile::~DescriptionFile() {
  // The tree goes first (root_ is destroyed after this body), but it never
  // reads its texts while being destroyed, so the order does not matter.
  if (block_) block_->ReleaseReference();
}

}  // namespace quillet

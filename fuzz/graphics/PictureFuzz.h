// Shared pieces of the picture and font fuzzers: a stream over the input,
// an in-memory skin folder, and a workout that reads and draws a picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/graphics/FileBitmap.h"
#include "toolkit/graphics/InverseFilter.h"
#include "toolkit/graphics/MemorySurface.h"
#include "toolkit/runtime/ArchiveVolume.h"
#include "toolkit/runtime/BlockStore.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/DescriptionParser.h"
#include "toolkit/runtime/Stream.h"

namespace quillet::fuzzing {

// Read-only stream over bytes it copies (the fuzzer's buffer is not kept).
class PictureStream : public Stream {
 public:
  PictureStream(const uint8_t* data, size_t size) : bytes_(data, data + size) {}
  bool Seek(int32_t offset, int origin = SeekFromStart) override {
    const int64_t base = origin == SeekFromStart     ? 0
                         : origin == SeekFromCurrent ? static_cast<int64_t>(position_)
                                                     : static_cast<int64_t>(bytes_.size());
    const int64_t target = base + offset;
    if (target < 0 || target > UINT32_MAX) return false;
    position_ = static_cast<uint32_t>(target);
    return true;
  }
  uint32_t Length() override { return static_cast<uint32_t>(bytes_.size()); }
  uint32_t Tell() override { return position_; }
  uint32_t ReadBytes(void* buffer, uint32_t n) override {
    if (position_ >= bytes_.size()) return 0;
    const uint32_t count =
        n < bytes_.size() - position_ ? n : static_cast<uint32_t>(bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    return count;
  }
  uint32_t WriteBytes(const void*, uint32_t) override { return 0; }

 private:
  std::vector<uint8_t> bytes_;
  uint32_t position_ = 0;
};

// The process's block store, made once.
inline void EnsureBlockStore() {
  static BlockStore* store = new BlockStore;
  (void)store;
}

// Reads pixels, draws the picture at a few places, with opacity and a filter,
// tiled and in nine parts onto a small surface.
inline void Workout(Picture& picture, FileBitmap* bitmap) {
  const int w = picture.Width(), h = picture.Height();
  for (int i = 0; i < 64; ++i) {
    const int x = (i * 7919) % (w > 0 ? w + 2 : 3) - 1;
    const int y = (i * 104729) % (h > 0 ? h + 2 : 3) - 1;
    picture.ColorAt(x, y);
    picture.AlphaAt(x, y);
  }
  picture.HasAlpha();
  MemorySurface surface(Size(24, 20));
  surface.MakeCurrent();
  picture.Draw(Point(-3, -2));
  surface.SetOrigin(Point(5, 4));
  surface.SetOpacity(100);
  picture.Draw(0, 0);
  InverseFilter filter;
  surface.SetFilter(&filter);
  surface.SetOpacity(255);
  picture.Draw(2, 1);
  surface.SetFilter(nullptr);
  if (bitmap) {
    bitmap->DrawRect(Rect(-5, 3, w + 9, h), Point(1, 1));
    bitmap->Tile(Rect(1, 1, 3, 2), Rect(-2, 0, 30, 17));
    bitmap->TileWhole(Rect(0, 0, 24, 20));
    bitmap->DrawNinePart(Rect(-1, 2, 26, 15), Margins(2, 3, 4, 1));
    bitmap->DrawNinePart(Rect(0, 0, 8, 8), Margins(w, h, w, h));
  }
}

// Splits input into a description text and a file at the first "\n--\n"; the
// file is served as s.bmp, s.png and s.tga from an in-memory archive.
class FuzzSkin {
 public:
  FuzzSkin(const uint8_t* data, size_t size) {
    static const char kSeparator[] = "\n--\n";
    const uint8_t* split = nullptr;
    for (size_t i = 0; i + 4 <= size; ++i)
      if (std::memcmp(data + i, kSeparator, 4) == 0) {
        split = data + i;
        break;
      }
    const size_t textSize = split ? static_cast<size_t>(split - data) : size;
    text_.assign(reinterpret_cast<const char*>(data), textSize);
    const uint8_t* file = split ? split + 4 : data + size;
    const size_t fileSize = static_cast<size_t>(data + size - file);
    std::vector<uint8_t> wad = {'C', 'o', 'r', 'W', 'A', 'D', 0, 'R', 'e', 'v', '1', 0, 0, 0, 0, 0};
    for (const char* name : {"s.bmp", "s.png", "s.tga"}) {
      wad.push_back(2);
      wad.push_back(6);
      wad.push_back(0);
      wad.insert(wad.end(), name, name + 6);
      for (int i = 0; i < 4; ++i) wad.push_back(static_cast<uint8_t>(fileSize >> (8 * i)));
      wad.insert(wad.end(), file, file + fileSize);
    }
    wad.push_back(0);
    volume_ = std::make_unique<ArchiveVolume>(new PictureStream(wad.data(), wad.size()));
    DescriptionParser::Parse(text_.data(), text_.size(), root_);
  }
  VfsFolder* Folder() { return volume_->Root(); }
  const DescriptionNode& Root() const { return root_; }

 private:
  std::string text_;
  DescriptionNode root_;
  std::unique_ptr<ArchiveVolume> volume_;
};

}  // namespace quillet::fuzzing

/*
 * Builds BMP, TGA and PNG files as byte vectors, and supplies the skin folder and parsed
 * description through which tests load them. Files added to a skin are collected first and packed
 * into one archive on the next request for the folder; adding another discards that archive. The
 * archive is read through an in-memory stream that counts the bytes it delivers. The picture
 * builders take rows from top to bottom and put them in the order their format stores.
 */
#include "tests/toolkit/graphics/PictureFixtures.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "toolkit/runtime/ArchiveVolume.h"
#include "toolkit/runtime/DescriptionParser.h"
#include "toolkit/runtime/VfsFolder.h"

namespace quillet::testing {

namespace {

// Low byte first: 0x1234 is stored as 34 12, and bits above the sixteenth are dropped. The vector
// must already reach at + 1, as nothing is grown here.
void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

}  // namespace

// Works in 64 bits so that a negative or very large sum is caught instead of wrapping. A rejected
// seek leaves the position alone. A target past the end is accepted, and the next read then
// returns 0.
bool BytesStream::Seek(int32_t offset, int origin) {
  const int64_t base = origin == SeekFromStart     ? 0
                       : origin == SeekFromCurrent ? position_
                                                   : bytes_.size();
  const int64_t target = base + offset;
  if (target < 0 || target > UINT32_MAX) return false;
  position_ = static_cast<uint32_t>(target);
  return true;
}

uint32_t BytesStream::ReadBytes(void* buffer, uint32_t n) {
  // Must come before the subtraction below, which is unsigned and would wrap to a huge count once
  // the position is past the end.
  if (position_ >= bytes_.size()) return 0;
  // Near the end the read is shortened: at position 8 of 10 bytes, a request for 4 returns 2.
  const uint32_t count = std::min<uint32_t>(n, static_cast<uint32_t>(bytes_.size()) - position_);
  std::memcpy(buffer, bytes_.data() + position_, count);
  position_ += count;
  // A running total of delivered bytes; seeking back and reading again counts them again.
  bytesRead_ += count;
  return count;
}

Description::Description(std::string text) : text_(std::move(text)) {
  // Parses the member, since the parameter has been moved from by now.
  DescriptionParser::Parse(text_.data(), text_.size(), root_);
}

const DescriptionNode& Description::First() const {
  const DescriptionNode* node = root_.Child(0);
  // Text without entries yields the shared empty node, so the caller always gets a valid
  // reference.
  return node ? *node : *DescriptionNode::Empty();
}

// The files are packed into a CorWAD archive in memory and mounted, so that
// pictures are read through the same archive windows as a real skin's.
struct SkinFolder::Impl {
  std::vector<std::pair<std::string, Bytes>> files;
  std::unique_ptr<ArchiveVolume> volume;
};

SkinFolder::SkinFolder() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, as its unique_ptr needs that to delete it.
SkinFolder::~SkinFolder() = default;

void SkinFolder::Add(const std::string& name, Bytes bytes) {
  impl_->files.emplace_back(name, std::move(bytes));
  // The archive no longer matches the file list, so it is dropped and rebuilt on the next call to
  // Folder. Folder pointers obtained before this point must not be used afterwards.
  impl_->volume.reset();
}

VfsFolder* SkinFolder::Folder() {
  if (!impl_->volume) {
    Bytes wad = {'C', 'o', 'r', 'W', 'A', 'D', 0, 'R', 'e', 'v', '1', 0, 0, 0, 0, 0};
    for (const auto& [name, data] : impl_->files) {
      wad.push_back(2);
      // The stored length includes the terminating zero: "icons.tga" has 9 characters and is
      // recorded as 10.
      const size_t length = name.size() + 1;
      wad.push_back(static_cast<uint8_t>(length));
      wad.push_back(static_cast<uint8_t>(length >> 8));
      wad.insert(wad.end(), name.begin(), name.end());
      wad.push_back(0);
      // The data size goes out as four bytes, low byte first: 300 becomes 2C 01 00 00.
      for (int i = 0; i < 4; ++i) wad.push_back(static_cast<uint8_t>(data.size() >> (8 * i)));
      wad.insert(wad.end(), data.begin(), data.end());
    }
    wad.push_back(0);
    impl_->volume = std::make_unique<ArchiveVolume>(new BytesStream(std::move(wad)));
  }
  return impl_->volume->Root();
}

Bytes MakeBmp8(int width, int height, const std::vector<Bgr>& palette,
               const std::vector<Bytes>& rowsTopDown, uint32_t usedColors) {
  // BMP rows are padded to a multiple of four bytes: width 5 gives (5 + 3) & ~3 = 8.
  const int padded = (width + 3) & ~3;
  // File header, info header, then four bytes per palette entry: with two colours the pixels start
  // at 14 + 40 + 8 = 62.
  const size_t pixelOffset = 14 + 40 + 4 * palette.size();
  Bytes b(pixelOffset + static_cast<size_t>(padded) * height, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(b.size()));
  Put32(b, 10, static_cast<uint32_t>(pixelOffset));
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<uint32_t>(width));
  Put32(b, 22, static_cast<uint32_t>(height));
  Put16(b, 26, 1);
  Put16(b, 28, 8);
  // Written exactly as passed, without comparison to the palette's real size, so a test can choose
  // the count the header claims.
  Put32(b, 46, usedColors);
  for (size_t i = 0; i < palette.size(); ++i) {
    // Palette entries are stored as blue, green, red and a fourth byte, which keeps the zero it
    // was filled with.
    b[54 + 4 * i] = palette[i].blue;
    b[55 + 4 * i] = palette[i].green;
    b[56 + 4 * i] = palette[i].red;
  }
  for (int y = 0; y < height; ++y) {
    // Bottom-up: the file's first row is the picture's last.
    const Bytes& row = rowsTopDown[height - 1 - y];
    // Padding bytes get a marker value so that a reader using them shows.
    for (int x = width; x < padded; ++x) b[pixelOffset + y * padded + x] = 0xEE;
    std::copy(row.begin(), row.begin() + width, b.begin() + pixelOffset + y * padded);
  }
  return b;
}

// Rows must already be in the file's pixel layout, width * 4 bytes each; they are appended whole
// and not checked.
Bytes MakeTga32(int width, int height, const std::vector<Bytes>& rowsTopDown) {
  Bytes b(18, 0);
  b[2] = 2;  // uncompressed true colour
  Put16(b, 12, static_cast<uint32_t>(width));
  Put16(b, 14, static_cast<uint32_t>(height));
  b[16] = 32;
  b[17] = 8;  // 8 alpha bits, origin bottom left
  for (int y = height - 1; y >= 0; --y)
    b.insert(b.end(), rowsTopDown[y].begin(), rowsTopDown[y].end());
  return b;
}

namespace {

// Receives libpng's output piece by piece. The io pointer is the vector that MakePng registered
// with png_set_write_fn.
void WriteToVector(png_structp png, png_bytep data, size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
void Flush(png_structp) {}

}  // namespace

// Samples arrive one per byte and are packed when the bit depth is below 8. An error inside libpng
// gives an empty result.
Bytes MakePng(const PngSpec& spec) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  const int channels = spec.colorType == PNG_COLOR_TYPE_RGB          ? 3
                       : spec.colorType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                       : spec.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                     : 1;
  // Rows packed for the file's bit depth, prepared before setjmp.
  std::vector<Bytes> packed;
  for (const Bytes& row : spec.rows) {
    if (spec.bitDepth >= 8) {
      packed.push_back(row);
      continue;
    }
    const int perByte = 8 / spec.bitDepth;
    // Rounds up to whole bytes: 10 one-bit samples need (10 + 7) / 8 = 2.
    Bytes p((spec.width * channels + perByte - 1) / perByte, 0);
    for (int i = 0; i < spec.width * channels; ++i) {
      // The leftmost sample goes in the highest bits: at depth 2, sample 1 is shifted by 8 - 2 * 2
      // = 4.
      const int shift = 8 - spec.bitDepth * (i % perByte + 1);
      p[i / perByte] |= static_cast<uint8_t>((row[i] & ((1 << spec.bitDepth) - 1)) << shift);
    }
    packed.push_back(p);
  }
  std::vector<png_bytep> rows;
  // These pointers refer into packed, so packed must not change until the image has been written.
  for (Bytes& r : packed) rows.push_back(r.data());
  std::vector<png_color> palette;
  for (const Bgr& c : spec.palette) palette.push_back(png_color{c.red, c.green, c.blue});
  png_color_16 key{};
  key.gray = spec.keyGray;
  key.red = spec.keyRed;
  key.green = spec.keyGreen;
  key.blue = spec.keyBlue;

  // libpng reports errors by jumping back here with a nonzero value. The vectors were built before
  // this point, so leaving through this return still destroys them normally.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, &WriteToVector, &Flush);
  png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!spec.paletteAlpha.empty())
    png_set_tRNS(png, info, const_cast<png_bytep>(spec.paletteAlpha.data()),
                 static_cast<int>(spec.paletteAlpha.size()), nullptr);
  // Whether a key is written depends on grayKey alone; libpng then uses the gray or the red, green
  // and blue fields according to the colour type.
  if (spec.grayKey) png_set_tRNS(png, info, nullptr, 0, &key);
  // Writes the header chunks, so the palette and transparency have to be set before it.
  png_write_info(png, info);
  // Reads one row pointer per line of the height, so the spec must supply at least that many rows.
  // It also makes the repeated passes itself when the image is interlaced.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace quillet::testing

/*
 * Writes binary PBM and PPM files and decodes the six PNM kinds P1 to P6 into 8-bit samples. A
 * bitmap counts its rows from the bottom while the files start at the top, so the PBM writer turns
 * the rows over and the decoder leaves them in file order. Reading loads the whole file into a
 * string and passes it to the parser, which checks the header, allocates the samples and then
 * walks the data with a cursor. For binary data the parser compares the bytes left with the bytes
 * needed before the loop, because the cursor's raw byte read has no check of its own.
 */
#include "tests/support/Pnm.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace quillet::fixture {

// The buffer is sized from the clamped members, not the arguments, so a negative size gives an
// empty bitmap instead of a huge allocation. This relies on width_ and height_ being declared
// before bits_.
Bitmap::Bitmap(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      bits_(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0) {}

bool Bitmap::get(int x, int y) const {
  // Each coordinate is checked by itself, since an x past the row's end could still give a valid
  // index in the next row.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  return bits_[static_cast<size_t>(y) * width_ + x] != 0;
}

void Bitmap::set(int x, int y, bool black) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  bits_[static_cast<size_t>(y) * width_ + x] = black ? 1 : 0;
}

void Bitmap::fill(const PageRect& rect) {
  // Clipping leaves an empty range when the rectangle is outside or reversed: xmin -10 and xmax -5
  // become 0 and -5, and the loop does not run.
  const int x0 = std::max(rect.xmin, 0), x1 = std::min(rect.xmax, width_);
  const int y0 = std::max(rect.ymin, 0), y1 = std::min(rect.ymax, height_);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) bits_[static_cast<size_t>(y) * width_ + x] = 1;
}

long Bitmap::count() const {
  // Counts bytes equal to 1, so code that writes bits_ must store only 0 or 1.
  return static_cast<long>(std::count(bits_.begin(), bits_.end(), 1));
}

std::uint8_t Raster::at(int x, int y, int c) const {
  if (x < 0 || y < 0 || c < 0 || x >= width || y >= height || c >= channels) return 0;
  // Channels are interleaved: in a colour picture 3 wide, column 0 of row 1, channel 0, is at (1 *
  // 3 + 0) * 3 + 0 = 9.
  const size_t index = (static_cast<size_t>(y) * width + x) * channels + c;
  // The fields are public, so samples may be shorter than the size claims.
  return index < samples.size() ? samples[index] : 0;
}

namespace {

Status writeFile(const std::filesystem::path& path, const std::string& bytes) {
  // Binary mode keeps the platform from translating sample bytes that look like line ends.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return Status::failure("cannot create " + path.string());
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write error shows in the stream state tested next.
  file.close();
  if (!file) return Status::failure("cannot write " + path.string());
  return Status::success();
}

// Reads the PNM header fields and samples one by one, refusing anything out of range.
class PnmCursor {
 public:
  explicit PnmCursor(const std::string& bytes) : bytes_(bytes) {}

  // Next decimal header number, skipping white space and '#' comments.
  bool number(long& value) {
    skipSpaceAndComments();
    if (pos_ >= bytes_.size() || !isDigit(bytes_[pos_])) return false;
    value = 0;
    while (pos_ < bytes_.size() && isDigit(bytes_[pos_])) {
      value = value * 10 + (bytes_[pos_] - '0');
      // Tested after every digit: value is at most 1000000 before the next multiplication, so a
      // long run of digits cannot overflow it.
      if (value > 1000000) return false;
      ++pos_;
    }
    return true;
  }
  // The single white-space byte that ends a binary header.
  bool endOfHeader() {
    // Takes exactly one byte, because the next may be a sample that happens to equal a space or
    // newline.
    if (pos_ >= bytes_.size() || !isSpace(bytes_[pos_])) return false;
    ++pos_;
    return true;
  }
  // Next ASCII PBM digit '0' or '1' (they need no separators).
  bool bit(int& value) {
    skipSpaceAndComments();
    if (pos_ >= bytes_.size() || (bytes_[pos_] != '0' && bytes_[pos_] != '1')) return false;
    value = bytes_[pos_++] - '0';
    return true;
  }
  // Cannot wrap below zero at the start, since the parser refuses input shorter than the two magic
  // bytes pos_ skips.
  size_t remaining() const { return bytes_.size() - pos_; }
  // Precondition: remaining() is at least 1.
  std::uint8_t byte() { return static_cast<std::uint8_t>(bytes_[pos_++]); }

 private:
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }
  static bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  }
  void skipSpaceAndComments() {
    while (pos_ < bytes_.size()) {
      if (isSpace(bytes_[pos_])) {
        ++pos_;
      } else if (bytes_[pos_] == '#') {
        while (pos_ < bytes_.size() && bytes_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  // A reference, so the string must outlive the cursor.
  const std::string& bytes_;
  size_t pos_ = 2;  // after the magic number
};

std::optional<Raster> fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return std::nullopt;
}

}  // namespace

Status writePbm(const std::filesystem::path& path, const Bitmap& bitmap) {
  if (bitmap.width() <= 0 || bitmap.height() <= 0) return Status::failure("empty bitmap");
  std::string bytes =
      "P4\n" + std::to_string(bitmap.width()) + " " + std::to_string(bitmap.height()) + "\n";
  // Rounds up to whole bytes: 13 pixels need 2.
  const int rowBytes = (bitmap.width() + 7) / 8;
  // PBM stores the top row first; the bitmap counts rows from the bottom.
  for (int row = bitmap.height() - 1; row >= 0; --row) {
    // Starting from zeros leaves the padding bits after the last pixel white.
    std::string line(static_cast<size_t>(rowBytes), '\0');
    // The leftmost pixel takes the highest bit: x = 12 goes to byte 1 with mask 0x80 >> 4 = 0x08.
    for (int x = 0; x < bitmap.width(); ++x)
      if (bitmap.get(x, row)) line[x / 8] = static_cast<char>(line[x / 8] | (0x80 >> (x % 8)));
    bytes += line;
  }
  return writeFile(path, bytes);
}

Status writePpm(const std::filesystem::path& path, int width, int height,
                const std::vector<Rgb>& pixels) {
  if (width <= 0 || height <= 0) return Status::failure("empty picture");
  if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    return Status::failure("pixel count does not match the picture size");
  std::string bytes = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  bytes.reserve(bytes.size() + pixels.size() * 3);
  for (const Rgb& p : pixels) {
    bytes += static_cast<char>(p.r);
    bytes += static_cast<char>(p.g);
    bytes += static_cast<char>(p.b);
  }
  return writeFile(path, bytes);
}

std::optional<Raster> parsePnm(const std::string& bytes, std::string* error) {
  if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] < '1' || bytes[1] > '6')
    return fail(error, "not a PNM file");
  const int kind = bytes[1] - '0';
  const bool bitmap = kind == 1 || kind == 4;
  const bool ascii = kind <= 3;
  PnmCursor cursor(bytes);
  // A PBM header has no maximum value, so the initial 1 stands and passes the range check below.
  long width = 0, height = 0, maxval = 1;
  if (!cursor.number(width) || !cursor.number(height)) return fail(error, "bad PNM size");
  if (!bitmap && !cursor.number(maxval)) return fail(error, "bad PNM maximum value");
  // Comes before the resize, so a small file with a huge declared size cannot force the
  // allocation.
  if (width <= 0 || height <= 0 || width * height > 100000000)
    return fail(error, "PNM size out of range");
  if (maxval <= 0 || maxval > 65535) return fail(error, "PNM maximum value out of range");
  // ASCII data needs no such byte, since its readers skip white space themselves.
  if (!ascii && !cursor.endOfHeader()) return fail(error, "PNM header not terminated");

  Raster raster;
  raster.width = static_cast<int>(width);
  raster.height = static_cast<int>(height);
  raster.channels = (kind == 3 || kind == 6) ? 3 : 1;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height) * raster.channels;
  raster.samples.resize(count);

  if (bitmap) {
    // PBM: 1 is black; stored as gray level 0 so all formats compare alike.
    const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
    if (!ascii && cursor.remaining() < rowBytes * static_cast<size_t>(height))
      return fail(error, "PBM data truncated");
    for (long y = 0; y < height; ++y) {
      std::uint8_t current = 0;
      for (long x = 0; x < width; ++x) {
        int bit = 0;
        if (ascii) {
          if (!cursor.bit(bit)) return fail(error, "PBM data truncated or malformed");
        } else {
          // Loading at x = 0 too makes each row start on a fresh byte and drops the padding bits
          // of the row before.
          if (x % 8 == 0) current = cursor.byte();
          bit = (current >> (7 - x % 8)) & 1;
        }
        raster.samples[static_cast<size_t>(y) * width + x] = bit ? 0 : 255;
      }
    }
    return raster;
  }

  const int sampleBytes = maxval > 255 ? 2 : 1;
  if (!ascii && cursor.remaining() < count * sampleBytes) return fail(error, "PNM data truncated");
  for (size_t i = 0; i < count; ++i) {
    long value = 0;
    if (ascii) {
      if (!cursor.number(value)) return fail(error, "PNM data truncated or malformed");
    } else if (sampleBytes == 2) {
      // The high byte comes first; two statements fix the order of the two reads.
      value = cursor.byte() << 8;
      value |= cursor.byte();
    } else {
      value = cursor.byte();
    }
    // A larger value would scale to more than 255 and wrap in the cast below.
    if (value > maxval) return fail(error, "PNM sample above the maximum value");
    // Adding half of maxval rounds to the nearest level: 3 of 10 gives (765 + 5) / 10 = 77.
    raster.samples[i] = static_cast<std::uint8_t>((value * 255 + maxval / 2) / maxval);
  }
  return raster;
}

std::optional<Raster> readPnm(const std::filesystem::path& path, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return fail(error, "cannot open " + path.string());
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return fail(error, "cannot read " + path.string());
  return parsePnm(bytes, error);
}

}  // namespace quillet::fixture

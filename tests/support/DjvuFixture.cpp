/*
 * Builds DjVu documents for tests and reads facts back from them, mostly by running DjVuLibre
 * command-line tools. writePage turns a PageSpec into intermediate files in a TempDir, assembles
 * them with djvumake, adds text and rotation with djvused and copies the result to its target;
 * writeBundled repeats that per page and hands the files to bundlePages. The probe functions and
 * renderWithDdjvu go the other way and interpret what the tools produce. A last group composes
 * chunks byte by byte. Failures travel as a Status, or as an empty optional with a message in
 * error.
 */
#include "tests/support/DjvuFixture.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

namespace quillet::fixture {

namespace {

constexpr int kMaxPageSide = 32767;  // the information chunk stores 16-bit sizes

// A caller's relative path that starts with '-' would read as an option to the tools.
std::string toolArg(const std::filesystem::path& path) {
  const std::string text = path.string();
  // The prefix names the same file: "-a.djvu" becomes "./-a.djvu", while other paths pass
  // unchanged.
  return !text.empty() && text[0] == '-' ? "./" + text : text;
}

// The result is handed to out before it is judged, so a caller also gets the output of a failed
// command. A nonzero exit and a program that did not start both become a failure worded by
// describe.
Status run(const std::vector<std::string>& argv, CommandResult* out = nullptr) {
  CommandResult result = runCommand(argv);
  if (out) *out = result;
  if (!result.ok()) return Status::failure(result.describe(argv));
  return Status::success();
}

Status writeText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return Status::failure("cannot create " + path.string());
  file << text;
  // Buffered bytes may reach the file only at close, so the stream is tested again after it; a
  // full disk would otherwise pass as success.
  file.close();
  if (!file) return Status::failure("cannot write " + path.string());
  return Status::success();
}

std::optional<std::string> readAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  return bytes;
}

// Copies into place only once the whole file exists, so a failed build leaves no half file.
Status publish(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return Status::failure("cannot copy to " + to.string() + ": " + ec.message());
  return Status::success();
}

const char* zoneKeyword(ZoneKind kind) {
  switch (kind) {
    case ZoneKind::Page:
      return "page";
    case ZoneKind::Column:
      return "column";
    case ZoneKind::Region:
      return "region";
    case ZoneKind::Paragraph:
      return "para";
    case ZoneKind::Line:
      return "line";
    case ZoneKind::Word:
      return "word";
    case ZoneKind::Character:
      return "char";
  }
  // Reached just for a value outside the enumerators, which a cast can produce.
  return "page";
}

// Strings go out as djvused reads them: printable ASCII as is, everything else octal, so the
// text can never contain a line break (which would end the set-txt block early).
std::string quote(const std::string& text) {
  std::string out = "\"";
  // Bytes are taken as unsigned so that each fits three octal digits: the UTF-8 pair 0xC3 0xA9
  // comes out as \303\251. The fixed width also stops a digit that follows from being read as part
  // of the escape.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\%03o", c);
      out += buffer;
    }
  }
  return out + "\"";
}

// An empty operand is dropped, so its coordinates cannot stretch the result; resolvedRect relies
// on this for children without an area.
PageRect unite(const PageRect& a, const PageRect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.xmin, b.xmin), std::min(a.ymin, b.ymin), std::max(a.xmax, b.xmax),
          std::max(a.ymax, b.ymax)};
}

// Prefers the zone's own rectangle, then the full page for a Page zone, and otherwise the union of
// its children, found recursively. A line without a rectangle over words {10,10,20,20} and
// {30,5,40,15} becomes {10,5,40,20}.
PageRect resolvedRect(const ZoneSpec& zone, int pageWidth, int pageHeight) {
  if (!zone.rect.empty()) return zone.rect;
  if (zone.kind == ZoneKind::Page) return {0, 0, pageWidth, pageHeight};
  PageRect all;
  for (const ZoneSpec& child : zone.children)
    all = unite(all, resolvedRect(child, pageWidth, pageHeight));
  return all;
}

// Writes one parenthesised zone, indented by its depth. Children take the place of text, so text
// set on a zone that also has children is not written; a leaf carries a quoted string even when
// its text is empty.
void appendZone(std::string& out, const ZoneSpec& zone, int depth, int pageWidth, int pageHeight) {
  const PageRect r = resolvedRect(zone, pageWidth, pageHeight);
  out += std::string(static_cast<size_t>(depth), ' ');
  out += "(" + std::string(zoneKeyword(zone.kind)) + " " + std::to_string(r.xmin) + " " +
         std::to_string(r.ymin) + " " + std::to_string(r.xmax) + " " + std::to_string(r.ymax);
  if (zone.children.empty()) {
    out += " " + quote(zone.text) + ")";
    return;
  }
  for (const ZoneSpec& child : zone.children) {
    out += "\n";
    appendZone(out, child, depth + 1, pageWidth, pageHeight);
  }
  out += ")";
}

// Visits a parent before its children, so words come out in the same order as in zoneSExpression.
// The rectangles are the stored ones, without the fallback of resolvedRect.
void collectWords(const ZoneSpec& zone, std::vector<PageRect>& out) {
  if (zone.kind == ZoneKind::Word) out.push_back(zone.rect);
  for (const ZoneSpec& child : zone.children) collectWords(child, out);
}

std::string hexColour(const Rgb& c) {
  // Seven characters, as in #ff8000, and the terminating null fill this exactly.
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", c.r, c.g, c.b);
  return buffer;
}

// Linear interpolation that meets both ends exactly: step 0 gives from and the last step, steps -
// 1, gives to. From 0 to 255 in 5 steps, step 2 gives 255 * 2 / 4 = 127. The int arithmetic lets
// the difference be negative for a falling gradient, and the early return avoids a division by
// zero.
std::uint8_t blend(std::uint8_t from, std::uint8_t to, int step, int steps) {
  if (steps <= 1) return from;
  return static_cast<std::uint8_t>(from + (static_cast<int>(to) - from) * step / (steps - 1));
}

// Runs before any file or process is created, so a bad spec leaves the target untouched. Later
// arithmetic depends on it: writeBackground divides by subsample, and writePage turns the rotation
// into whole quarter turns.
Status validate(const PageSpec& page) {
  if (page.width <= 0 || page.height <= 0 || page.width > kMaxPageSide ||
      page.height > kMaxPageSide)
    return Status::failure("page size out of range: " + std::to_string(page.width) + "x" +
                           std::to_string(page.height));
  if (page.dpi < 25 || page.dpi > 6000)
    return Status::failure("resolution out of range: " + std::to_string(page.dpi));
  if (page.rotation != 0 && page.rotation != 90 && page.rotation != 180 && page.rotation != 270)
    return Status::failure("rotation must be 0, 90, 180 or 270: " + std::to_string(page.rotation));
  // maskBitmap would silently replace a bitmap of another size with a new one of page size, so the
  // mismatch is refused here.
  if (page.bitmap && (page.bitmap->width() != page.width || page.bitmap->height() != page.height))
    return Status::failure("bitmap size differs from the page size");
  // Without a mask, writePage does not call maskBitmap, and ink or a bitmap would be dropped
  // unnoticed.
  if (!page.mask && (page.bitmap || !page.ink.empty() || !page.foreground.empty()))
    return Status::failure("ink, bitmap or foreground colours given for a page without mask");
  if (page.background && (page.background->subsample < 1 || page.background->subsample > 12))
    return Status::failure("background subsample must be 1..12");
  return Status::success();
}

// Paints the gradient at reduced size, encodes it and, on success, stores the djvumake argument in
// chunkArg. That argument names a file inside scratch, so scratch must live until djvumake has
// run.
Status writeBackground(const TempDir& scratch, const PageSpec& page, std::string& chunkArg) {
  const Background& bg = *page.background;
  // Rounds up so that a partial block at the edge still gets a pixel: 100 pixels at subsample 3
  // give (100 + 2) / 3 = 34.
  const int w = (page.width + bg.subsample - 1) / bg.subsample;
  const int h = (page.height + bg.subsample - 1) / bg.subsample;
  std::vector<Rgb> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int row = 0; row < h; ++row) {
    const int y = h - 1 - row;  // PPM rows run from the top, the gradient from the bottom
    for (int x = 0; x < w; ++x) {
      // If neither gradient below applies, steps stays 1 and blend returns from for each pixel,
      // which makes a flat colour.
      int step = 0, steps = 1;
      if (bg.gradient == Background::Gradient::Horizontal) step = x, steps = w;
      if (bg.gradient == Background::Gradient::Vertical) step = y, steps = h;
      pixels[static_cast<size_t>(row) * w + x] = {blend(bg.from.r, bg.to.r, step, steps),
                                                  blend(bg.from.g, bg.to.g, step, steps),
                                                  blend(bg.from.b, bg.to.b, step, steps)};
    }
  }
  const auto ppm = scratch.file("background.ppm");
  const auto encoded = scratch.file("background.djvu");
  const auto raw = scratch.file("background.iw44");
  if (Status s = writePpm(ppm, w, h, pixels); !s) return s;
  if (Status s = run({"c44", ppm.string(), encoded.string()}); !s) return s;
  // djvumake wants the bare IW44 stream, not c44's single-page file.
  if (Status s = run({"djvuextract", encoded.string(), "BG44=" + raw.string()}); !s) return s;
  chunkArg = "BG44=" + raw.string();
  return Status::success();
}

std::optional<std::string> toolOutput(const std::vector<std::string>& argv, std::string* error) {
  CommandResult result;
  if (Status s = run(argv, &result); !s) {
    if (error) *error = s.message;
    return std::nullopt;
  }
  return result.out;
}

// T appears only in the return type and cannot be deduced, so callers have to name it.
template <typename T>
std::optional<T> failWith(std::string* error, const std::string& why) {
  if (error) *error = why;
  return std::nullopt;
}

// The decimal number at the start of text; -1 when there is none or it is absurdly large.
int leadingNumber(std::string_view text) {
  size_t pos = 0;
  int value = 0;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
    value = value * 10 + (text[pos++] - '0');
    // Tested after each digit, so value is at most 10000000 before the next multiplication and
    // cannot overflow an int.
    if (value > 10000000) return -1;
  }
  return pos == 0 ? -1 : value;
}

// The number right after "key" (e.g. "width=" in djvused's "size" line); -1 when absent.
int fieldAfter(const std::string& text, const std::string& key) {
  // The first match wins, so the order of the text matters: probePage asks for size ahead of dump.
  const size_t at = text.find(key);
  if (at == std::string::npos) return -1;
  return leadingNumber(std::string_view(text).substr(at + key.size()));
}

}  // namespace

ZoneSpec ZoneSpec::leaf(ZoneKind kind, PageRect rect, std::string text) {
  return ZoneSpec{kind, rect, std::move(text), {}};
}

ZoneSpec ZoneSpec::make(ZoneKind kind, PageRect rect, std::vector<ZoneSpec> children) {
  return ZoneSpec{kind, rect, {}, std::move(children)};
}

std::vector<PageRect> wordRects(const ZoneSpec& root) {
  std::vector<PageRect> out;
  collectWords(root, out);
  return out;
}

std::string zoneSExpression(const ZoneSpec& root, int pageWidth, int pageHeight) {
  std::string out;
  appendZone(out, root, 0, pageWidth, pageHeight);
  return out;
}

Bitmap PageSpec::maskBitmap() const {
  // The bitmap is the starting layer and the ink rectangles are filled on top, so a page can use
  // both.
  Bitmap bits = bitmap && bitmap->width() == width && bitmap->height() == height
                    ? *bitmap
                    : Bitmap(width, height);
  for (const PageRect& r : ink) bits.fill(r);
  return bits;
}

Status writePage(const std::filesystem::path& path, const PageSpec& page) {
  if (Status s = validate(page); !s) return s;
  // Holds the intermediate files until it goes out of scope, which is after publish has copied the
  // result.
  TempDir scratch;
  if (!scratch.valid()) return Status::failure("cannot create a scratch folder");

  const auto built = scratch.file("page.djvu");
  // Arguments collect here as each part's file is made; djvumake then runs once with all of them.
  std::vector<std::string> make = {"djvumake", built.string(),
                                   "INFO=" + std::to_string(page.width) + "," +
                                       std::to_string(page.height) + "," +
                                       std::to_string(page.dpi)};
  if (page.mask) {
    const auto pbm = scratch.file("mask.pbm");
    const auto jb2 = scratch.file("mask.djvu");
    if (Status s = writePbm(pbm, page.maskBitmap()); !s) return s;
    if (Status s = run({"cjb2", "-dpi", std::to_string(page.dpi), pbm.string(), jb2.string()}); !s)
      return s;
    make.push_back("Sjbz=" + jb2.string());
  }
  if (!page.foreground.empty()) {
    // Zones are joined without a separator because each starts with '#'. A red zone at 10,20 that
    // is 100 wide and 50 high, followed by a blue one without a rectangle, gives
    // FGbz=#ff0000:10,20,100,50#0000ff.
    std::string zones = "FGbz=";
    for (const ColourZone& zone : page.foreground) {
      zones += hexColour(zone.colour);
      if (zone.rect) {
        const PageRect& r = *zone.rect;
        zones += ":" + std::to_string(r.xmin) + "," + std::to_string(r.ymin) + "," +
                 std::to_string(r.width()) + "," + std::to_string(r.height());
      }
    }
    make.push_back(zones);
  }
  if (page.background) {
    std::string chunk;
    if (Status s = writeBackground(scratch, page, chunk); !s) return s;
    make.push_back(chunk);
  }
  if (Status s = run(make); !s) return s;

  if (page.text || page.rotation != 0) {
    // djvused edits the built file in place, so this has to happen before publish. The lone dot
    // ends the set-txt block, and without save the changes would not be written back.
    std::string script = "select 1\n";
    if (page.text)
      script += "set-txt\n" + zoneSExpression(*page.text, page.width, page.height) + "\n.\n";
    // djvused takes quarter turns, so 270 becomes 3.
    if (page.rotation != 0) script += "set-rotation " + std::to_string(page.rotation / 90) + "\n";
    script += "save\n";
    const auto scriptPath = scratch.file("edit.djvused");
    if (Status s = writeText(scriptPath, script); !s) return s;
    if (Status s = run({"djvused", "-f", scriptPath.string(), built.string()}); !s) return s;
  }
  return publish(built, path);
}

Status bundlePages(const std::filesystem::path& path,
                   const std::vector<std::filesystem::path>& pages) {
  if (pages.empty()) return Status::failure("no pages to bundle");
  TempDir scratch;
  if (!scratch.valid()) return Status::failure("cannot create a scratch folder");
  const auto built = scratch.file("bundle.djvu");
  std::vector<std::string> argv = {"djvm", "-c", built.string()};
  // These paths come from the caller and may start with '-', unlike built, which lies in the
  // scratch folder. Their order is the page order of the bundle.
  for (const auto& page : pages) argv.push_back(toolArg(page));
  if (Status s = run(argv); !s) return s;
  return publish(built, path);
}

Status writeBundled(const std::filesystem::path& path, const std::vector<PageSpec>& pages) {
  if (pages.empty()) return Status::failure("no pages to bundle");
  TempDir scratch;
  if (!scratch.valid()) return Status::failure("cannot create a scratch folder");
  std::vector<std::filesystem::path> files;
  for (size_t i = 0; i < pages.size(); ++i) {
    char name[32];
    // A numbered name per page, p0001.djvu for the first, keeps one page from overwriting another
    // before they are bundled.
    std::snprintf(name, sizeof name, "p%04zu.djvu", i + 1);
    files.push_back(scratch.file(name));
    if (Status s = writePage(files.back(), pages[i]); !s)
      return Status::failure("page " + std::to_string(i + 1) + ": " + s.message);
  }
  return bundlePages(path, files);
}

Status makeIndirect(const std::filesystem::path& bundled, const std::filesystem::path& dir,
                    const std::string& indexName) {
  // The index belongs directly inside dir, so a name with a folder part is refused, as are the two
  // names that stand for folders.
  if (indexName.empty() || indexName.find('/') != std::string::npos || indexName == "." ||
      indexName == "..")
    return Status::failure("index name must be a plain file name: " + indexName);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return Status::failure("cannot create " + dir.string() + ": " + ec.message());
  return run({"djvmcvt", "-i", toolArg(bundled), toolArg(dir), indexName});
}

Status writeTruncatedCopy(const std::filesystem::path& source, const std::filesystem::path& target,
                          std::size_t bytes) {
  // The whole source is in memory before the target is opened, so both may be the same path.
  std::optional<std::string> data = readAll(source);
  if (!data) return Status::failure("cannot read " + source.string());
  // An equal length is refused too, because the copy would not be shorter. A 100-byte file accepts
  // 0 to 99.
  if (bytes >= data->size())
    return Status::failure("truncation to " + std::to_string(bytes) + " bytes keeps all of " +
                           source.string() + " (" + std::to_string(data->size()) + " bytes)");
  data->resize(bytes);
  return writeText(target, *data);
}

Status writeCorruptedCopy(const std::filesystem::path& source, const std::filesystem::path& target,
                          std::size_t offset, const std::vector<std::uint8_t>& replacement) {
  std::optional<std::string> data = readAll(source);
  if (!data) return Status::failure("cannot read " + source.string());
  // The offset is compared first so that the subtraction cannot wrap below zero. In a 100-byte
  // file, offset 98 leaves room for 2 replacement bytes, and 3 are refused. The copy therefore
  // keeps the length of the source.
  if (replacement.empty() || offset > data->size() || replacement.size() > data->size() - offset)
    return Status::failure("corruption range lies outside " + source.string());
  for (size_t i = 0; i < replacement.size(); ++i)
    (*data)[offset + i] = static_cast<char>(replacement[i]);
  return writeText(target, *data);
}

// Finds the occurrence numbered nth, counted from 0, by searching the raw bytes for the id without
// parsing the chunk structure. The offset returned is that of the id itself, so the chunk's size
// field starts 4 bytes later and its data 8 bytes later.
std::optional<std::size_t> findChunk(const std::filesystem::path& path, const std::string& id,
                                     int nth) {
  if (id.size() != 4 || nth < 0) return std::nullopt;
  std::optional<std::string> data = readAll(path);
  if (!data) return std::nullopt;
  size_t at = 0;
  // Stepping at past a match makes the next search start one byte later; otherwise it would find
  // the same place again.
  for (int seen = 0;; ++seen, ++at) {
    at = data->find(id, at);
    if (at == std::string::npos) return std::nullopt;
    if (seen == nth) return at;
  }
}

std::optional<int> probePageCount(const std::filesystem::path& path, std::string* error) {
  std::optional<std::string> out = toolOutput({"djvused", "-e", "n", toolArg(path)}, error);
  if (!out) return std::nullopt;
  const int count = leadingNumber(*out);
  if (count < 0) return failWith<int>(error, "unexpected djvused output: " + *out);
  return count;
}

std::optional<PageInfo> probePage(const std::filesystem::path& path, int page, std::string* error) {
  if (page < 1) return failWith<PageInfo>(error, "pages count from 1");
  std::optional<std::string> out = toolOutput(
      {"djvused", "-e", "select " + std::to_string(page) + "; size; dump", toolArg(path)}, error);
  if (!out) return std::nullopt;
  PageInfo info;
  info.width = fieldAfter(*out, "width=");
  info.height = fieldAfter(*out, "height=");
  const int turns = fieldAfter(*out, "rotation=");
  // The tool reports quarter turns, so rotation=3 becomes 270; a missing field counts as upright.
  info.rotation = turns < 0 ? 0 : turns * 90;
  // The information chunk line of the dump reads "DjVu WxH, vNN, DPI dpi, ...".
  const size_t infoAt = out->find("INFO [");
  const size_t dpiAt = infoAt == std::string::npos ? infoAt : out->find(" dpi", infoAt);
  if (dpiAt != std::string::npos) {
    // Walks back over the digits in front of " dpi": for "v24, 300 dpi" it stops after the space
    // and 300 is parsed. If there are no digits the substring is empty, leadingNumber gives -1 and
    // the check below rejects the page.
    size_t start = dpiAt;
    while (start > 0 && std::isdigit(static_cast<unsigned char>((*out)[start - 1]))) --start;
    info.dpi = leadingNumber(out->substr(start, dpiAt - start));
  }
  if (info.width <= 0 || info.height <= 0 || info.dpi <= 0)
    return failWith<PageInfo>(error, "unexpected djvused output: " + *out);
  return info;
}

std::optional<std::string> probeText(const std::filesystem::path& path, int page,
                                     std::string* error) {
  if (page < 1) return failWith<std::string>(error, "pages count from 1");
  const std::string select = "select " + std::to_string(page) + "; ";
  // print-txt shows an empty page zone for a page without text, so look for the chunk first.
  std::optional<std::string> chunks =
      toolOutput({"djvused", "-e", select + "dump", toolArg(path)}, error);
  if (!chunks) return std::nullopt;
  // An empty string tells the caller that the page has no text, while nullopt means that a tool
  // failed.
  if (chunks->find("TXTa") == std::string::npos && chunks->find("TXTz") == std::string::npos)
    return std::string();
  return toolOutput({"djvused", "-e", select + "print-txt", toolArg(path)}, error);
}

std::optional<Raster> renderWithDdjvu(const std::filesystem::path& path, int page,
                                      const std::string& format,
                                      const std::vector<std::string>& options, std::string* error) {
  if (format != "pbm" && format != "pgm" && format != "ppm")
    return failWith<Raster>(error, "format must be pbm, pgm or ppm: " + format);
  if (page < 1) return failWith<Raster>(error, "pages count from 1");
  // ddjvu would take an entry without a dash as a file name, which would displace the input and
  // output paths appended below.
  for (const std::string& option : options)
    if (option.empty() || option[0] != '-')
      return failWith<Raster>(error, "ddjvu options start with '-': " + option);
  TempDir scratch;
  if (!scratch.valid()) return failWith<Raster>(error, "cannot create a scratch folder");
  const auto out = scratch.file("render." + format);
  std::vector<std::string> argv = {"ddjvu", "-format=" + format, "-page=" + std::to_string(page)};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(toolArg(path));
  argv.push_back(out.string());
  if (Status s = run(argv); !s) return failWith<Raster>(error, s.message);
  // The image is read here, before scratch goes out of scope and takes the rendered file with it.
  return readPnm(out, error);
}

namespace {

// Emits the low bytes of n, most significant first: 300 in 2 bytes is 0x01 0x2C. Bits above the
// requested width are dropped, so callers must pass values that fit.
std::string BigEndian(uint32_t n, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
  return out;
}

}  // namespace

// The size field counts the data alone. An odd length gets a padding byte outside that count, so
// the next chunk starts at an even offset: "abc" gives 4 + 4 + 3 + 1 = 12 bytes with a size of 3.
std::string djvuChunk(const std::string& id, const std::string& data) {
  std::string out = id + BigEndian(static_cast<uint32_t>(data.size()), 4) + data;
  if (data.size() % 2) out += '\0';
  return out;
}

// The size covers the type and the chunks, but not the eight characters of AT&TFORM or the size
// field itself. The chunks are joined as they are, so they must already carry their padding, as
// those from djvuChunk do.
std::string djvuForm(const std::string& type, const std::vector<std::string>& chunks) {
  std::string body = type;
  for (const std::string& c : chunks) body += c;
  return "AT&TFORM" + BigEndian(static_cast<uint32_t>(body.size()), 4) + body;
}

std::string infoChunk(int width, int height, int dpi) {
  std::string data =
      BigEndian(static_cast<uint32_t>(width), 2) + BigEndian(static_cast<uint32_t>(height), 2);
  data += '\x18';                         // minor version
  data += '\0';                           // major version
  // The byte order is the reverse of that used for width and height: 300 is 0x012C and goes out as
  // 0x2C 0x01.
  data += static_cast<char>(dpi & 0xFF);  // resolution, little-endian
  data += static_cast<char>(dpi >> 8);
  data += '\x16';  // gamma 2.2
  data += '\x01';  // upright
  return djvuChunk("INFO", data);
}

// Builds a chain of zones, one inside the other, that differ only in their child count: 1 for each
// outer zone and 0 for the innermost. A zone takes 14 bytes plus 3 for the count, after 5 leading
// bytes, so 3 levels give 5 + 3 * 17 = 56 bytes. Being a loop, it can go deep without using the
// stack.
std::string nestedTextChunk(int levels, int width, int height) {
  // Text "x", then version 1 and the zones: kind, x, y, width, height and text start
  // relative to the parent (0x8000 = 0), text length (24 bits), number of children (24 bits).
  std::string zone = "\x06";
  // Coordinates are stored with 0x8000 added, so a width of 100 is written as 0x8064. Width and
  // height must not exceed 32767, or the sum no longer fits 2 bytes.
  zone += BigEndian(0x8000, 2) + BigEndian(0x8000, 2) + BigEndian(0x8000 + width, 2) +
          BigEndian(0x8000 + height, 2) + BigEndian(0x8000, 2) + BigEndian(1, 3);
  std::string data = BigEndian(1, 3) + "x" + "\x01";
  data.reserve(data.size() + static_cast<size_t>(levels) * (zone.size() + 3));
  for (int i = 0; i < levels; ++i) data += zone + BigEndian(i + 1 < levels ? 1 : 0, 3);
  return djvuChunk("TXTa", data);
}

Status writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  // One test covers the open, the write and the close, since a failure in any of them stays set in
  // the stream.
  if (!out) return Status::failure("cannot write " + path.string());
  return Status::success();
}

// Writes an index file that names its component files without containing them. The table is laid
// out by column: for ("a.djvu", 'P') and a second, non-'P' entry "b.iff" it holds 6 zero bytes,
// then 01 00, then both names with their terminating nulls, 21 bytes in all. bzz compresses the
// table, and the component count stays uncompressed in front of it.
Status writeIndirectIndex(const std::filesystem::path& path,
                          const std::vector<std::pair<std::string, char>>& components) {
  // Sizes (unknown: 0), flags (the kind; names are the ids), then the ids.
  std::string table(components.size() * 3, '\0');
  for (const auto& c : components) table += c.second == 'P' ? '\x01' : '\x00';
  // The null is added as a char; a "\0" literal would count as an empty string and append nothing.
  for (const auto& c : components) table += c.first + '\0';
  TempDir scratch;
  if (!scratch.valid()) return Status::failure("cannot create a scratch folder");
  const auto raw = scratch.file("dir.raw"), packed = scratch.file("dir.bzz");
  if (Status s = writeBytes(raw, table); !s) return s;
  if (Status s = run({"bzz", "-e", raw.string(), packed.string()}); !s) return s;
  std::ifstream in(packed, std::ios::binary);
  const std::string compressed((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  // The high bit of the first byte is clear, which marks the document as indirect, so no table of
  // offsets follows the count. The count has 2 bytes, enough for 65535 components.
  const std::string body =
      "\x01" + BigEndian(static_cast<uint32_t>(components.size()), 2) + compressed;
  return writeBytes(path, djvuForm("DJVM", {djvuChunk("DIRM", body)}));
}

}  // namespace quillet::fixture

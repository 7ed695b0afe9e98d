#pragma once

// DjVu documents for tests, built from a description in code with the djvulibre-bin tools
// (cjb2, c44, djvuextract, djvumake, djvused, djvm, djvmcvt). Nothing throws: every step
// returns a Status (or an optional plus an error text) that names the failing tool run.
//
//   using namespace quillet::fixture;
//   TempDir dir;                                   // removed at scope exit
//   PageSpec page;                                 // 600 x 800 at 300 dpi by default
//   page.text = ZoneSpec::make(ZoneKind::Page, {}, {
//       ZoneSpec::make(ZoneKind::Line, {}, {
//           ZoneSpec::leaf(ZoneKind::Word, {100, 700, 200, 740}, "Hello"),
//           ZoneSpec::leaf(ZoneKind::Word, {220, 700, 330, 740}, "world")})});
//   page.ink = wordRects(*page.text);             // ink under every word
//   page.rotation = 90;                            // counter-clockwise
//   Status s = writePage(dir.file("one.djvu"), page);
//   ASSERT_TRUE(s) << s.message;
//
//   Status b = writeBundled(dir.file("book.djvu"), {page, PageSpec{}, page});
//   Status i = makeIndirect(dir.file("book.djvu"), dir.file("indirect"), "index.djvu");
//   Status t = writeTruncatedCopy(dir.file("book.djvu"), dir.file("cut.djvu"), 100);
//   std::optional<PageInfo> info = probePage(dir.file("book.djvu"), 1);
//   std::optional<Raster> gray = renderWithDdjvu(dir.file("one.djvu"), 1, "pgm", {"-subsample=3"});
//
// Coordinates are DjVu page coordinates everywhere: pixels at the page's own resolution,
// origin at the bottom-left corner, y upwards (see PageRect and Bitmap in Pnm.h).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Command.h"
#include "tests/support/Pnm.h"
#include "tests/support/Status.h"
#include "tests/support/TempDir.h"

namespace quillet::fixture {

// Hidden-text zone kinds with the library's numbers.
enum class ZoneKind {
  Page = 1,
  Column = 2,
  Region = 3,
  Paragraph = 4,
  Line = 5,
  Word = 6,
  Character = 7,
};

// One zone of a hidden text layer. A zone carries either text (a leaf) or children; the
// text of a zone that has children is ignored. When the page is written, an empty rect is
// filled in: a Page zone covers the whole page, any other zone the union of its children.
struct ZoneSpec {
  ZoneKind kind = ZoneKind::Page;
  PageRect rect;
  std::string text;  // UTF-8
  std::vector<ZoneSpec> children;

  static ZoneSpec leaf(ZoneKind kind, PageRect rect, std::string text);
  static ZoneSpec make(ZoneKind kind, PageRect rect, std::vector<ZoneSpec> children);
};

// The rects of all Word zones of a tree, in pre-order (handy as PageSpec::ink).
std::vector<PageRect> wordRects(const ZoneSpec& root);
// The tree as a djvused text S-expression with empty rects filled in as described above;
// pageWidth/pageHeight give the rect of a Page zone that has none.
std::string zoneSExpression(const ZoneSpec& root, int pageWidth, int pageHeight);

// Colour of the foreground marks (blits) whose bounding box meets rect (whole page when
// unset); the last matching zone wins, marks met by no zone are black.
struct ColourZone {
  Rgb colour;
  std::optional<PageRect> rect;
};

// An IW44 background: a solid colour (from == to) or a linear gradient from `from` at the
// left (Horizontal) or bottom (Vertical) edge to `to` at the opposite edge.
struct Background {
  enum class Gradient { None, Horizontal, Vertical };
  Rgb from{255, 255, 255};
  Rgb to{255, 255, 255};
  Gradient gradient = Gradient::None;
  int subsample = 1;  // background pixmap is ceil(page / subsample) pixels, 1..12
};

// One page. Unturned size: width/height are the page before its rotation is applied.
struct PageSpec {
  int width = 600;   // pixels, > 0
  int height = 800;  // pixels, > 0
  int dpi = 300;     // dots per inch written to the page information chunk, 25..6000
  // The JB2 mask. When false the page has no mask at all (only a background, if any).
  // When true and there is no ink, the mask is blank (no marks).
  bool mask = true;
  std::vector<PageRect> ink;             // black rectangles, clipped to the page
  std::optional<Bitmap> bitmap;          // given mask pixels (must be width x height); ink is added
  std::optional<ZoneSpec> text;          // hidden text layer (djvused set-txt); none when unset
  int rotation = 0;                      // 0, 90, 180 or 270 degrees counter-clockwise
  std::optional<Background> background;  // IW44 background (c44)
  // FGbz palette; empty = no foreground colours. djvumake adds a white background to a
  // page with foreground colours when none is given.
  std::vector<ColourZone> foreground;

  // The mask as it will be encoded: bitmap (or a blank page) plus ink; row 0 = bottom.
  Bitmap maskBitmap() const;
};

// Writes one single-page DjVu file at path (overwritten). Fails on an invalid spec or any
// failing tool run; a partial output file is removed.
Status writePage(const std::filesystem::path& path, const PageSpec& page);
// Bundles existing single-page DjVu files, in order, into one bundled document (djvm -c).
Status bundlePages(const std::filesystem::path& path,
                   const std::vector<std::filesystem::path>& pages);
// Writes every page to a scratch folder and bundles them into path; needs at least one page.
// The component files are named p0001.djvu, p0002.djvu, ... (also in an indirect copy).
Status writeBundled(const std::filesystem::path& path, const std::vector<PageSpec>& pages);
// Converts a bundled document into an indirect one in folder dir (created when missing):
// dir/indexName is the index file, the page files lie next to it (djvmcvt -i).
Status makeIndirect(const std::filesystem::path& bundled, const std::filesystem::path& dir,
                    const std::string& indexName = "index.djvu");
// Copies the first `bytes` bytes of source to target; fails when source is not longer.
Status writeTruncatedCopy(const std::filesystem::path& source, const std::filesystem::path& target,
                          std::size_t bytes);
// Copies source to target with `replacement` written over the bytes at `offset`; fails when
// the range does not lie inside the file.
Status writeCorruptedCopy(const std::filesystem::path& source, const std::filesystem::path& target,
                          std::size_t offset, const std::vector<std::uint8_t>& replacement);

// Offset of the `nth` (0-based) occurrence of a 4-byte chunk id such as "Sjbz" or "TXTz" in
// the file, pointing at the id (its 4-byte big-endian size follows, then the data at
// offset + 8); nullopt when there is no such occurrence or the file cannot be read. Meant for
// aiming writeCorruptedCopy at one page's data.
std::optional<std::size_t> findChunk(const std::filesystem::path& path, const std::string& id,
                                     int nth = 0);

// Hand-made files, for documents the tools refuse to write (hostile nesting, include
// cycles, odd directories). IFF chunks are big-endian and padded to an even size.
// One chunk: id (4 bytes), size, data, pad byte.
std::string djvuChunk(const std::string& id, const std::string& data);
// A whole file "AT&TFORM" + size + type ("DJVU", "DJVI", "DJVM") + chunks.
std::string djvuForm(const std::string& type, const std::vector<std::string>& chunks);
// An INFO chunk of an upright page.
std::string infoChunk(int width, int height, int dpi = 300);
// A TXTa chunk whose zones nest `levels` deep (each the whole page, each holding the next);
// the library's text decoder recurses once per level.
std::string nestedTextChunk(int levels, int width, int height);
// The index file of a document spread over several files: `components` are (file name,
// kind) in directory order, kind 'P' a page, 'I' a file that pages include. The directory
// is compressed with the library's bzz tool.
Status writeIndirectIndex(const std::filesystem::path& path,
                          const std::vector<std::pair<std::string, char>>& components);
// Writes `bytes` to `path` (overwritten).
Status writeBytes(const std::filesystem::path& path, const std::string& bytes);

// What the djvulibre tools report about one page.
struct PageInfo {
  int width = 0;     // unturned width in pixels (djvused "size")
  int height = 0;    // unturned height in pixels
  int dpi = 0;       // resolution from the information chunk
  int rotation = 0;  // degrees counter-clockwise: 0, 90, 180, 270
};

// Number of pages of a document (djvused "n"); nullopt (and *error) on failure.
std::optional<int> probePageCount(const std::filesystem::path& path, std::string* error = nullptr);
// Size, resolution and rotation of page `page` (1-based) through djvused; nullopt on failure.
std::optional<PageInfo> probePage(const std::filesystem::path& path, int page,
                                  std::string* error = nullptr);
// The hidden text of page `page` (1-based) as djvused prints it ("print-txt"); empty when the
// page has no text chunk; nullopt on failure.
std::optional<std::string> probeText(const std::filesystem::path& path, int page,
                                     std::string* error = nullptr);
// Renders page `page` (1-based) with ddjvu in format "pbm", "pgm" or "ppm" plus extra
// options (e.g. "-subsample=3", "-mode=mask") and reads the result; nullopt on failure.
std::optional<Raster> renderWithDdjvu(const std::filesystem::path& path, int page,
                                      const std::string& format,
                                      const std::vector<std::string>& options = {},
                                      std::string* error = nullptr);

}  // namespace quillet::fixture

#include "engine/LibraryDocument.h"

#include <fcntl.h>
#include <libdjvu/ddjvuapi.h>
#include <libdjvu/miniexp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "engine/LibraryProfile.h"
#include "engine/Render.h"

namespace quillet {
namespace {

// A component name of a document spread over several files as a path from the document's
// folder, %XX escapes decoded as the library decodes them when it turns the name into a file
// name. False when the path leaves that folder: a URL scheme, an absolute path, or a ".."
// that climbs above where it starts (the library loops for ever on a name that climbs above
// the root).
bool ComponentPath(std::string_view name, std::string& path) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  path.clear();
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '%' && i + 2 < name.size() && hex(name[i + 1]) >= 0 && hex(name[i + 2]) >= 0) {
      path += static_cast<char>(hex(name[i + 1]) * 16 + hex(name[i + 2]));
      i += 2;
    } else {
      path += name[i];
    }
  }
  if (path.empty() || path[0] == '/' || path.find('\0') != std::string::npos) return false;
  const size_t colon = path.find(':');
  if (colon != std::string::npos &&
      path.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-") ==
          colon) {
    return false;  // "scheme:..." names another place altogether
  }
  int depth = 0;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view part(path.data() + start, end - start);
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    start = end + 1;
  }
  return true;
}

// The library answers one component at a time, each answer walking its directory from the
// start: directories longer than this are listed from the library's dump of the directory
// chunk instead (one pass).
constexpr int kListedOneByOne = 8192;
// An index file's directory chunk larger than this is not read for the listing.
constexpr uint32_t kMaxDirectoryChunk = uint32_t{16} << 20;

struct ComponentEntry {
  std::string id;     // the name the library loads the component by
  std::string name;   // the name it is saved under
  int32_t page = -1;  // 0-based page the component holds; -1 for shared components
};

uint32_t BigEndian32(const unsigned char* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

void PutBigEndian32(std::string& out, size_t size) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((size >> shift) & 0xff);
}

// The directory chunk (DIRM, header and all) of the multi-file document `index`; false when
// the file is not one or its chunk is not whole.
bool ReadDirectoryChunk(const std::string& index, std::string& chunk) {
  const int fd = ::open(index.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  auto readAt = [fd](off_t offset, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
      const ssize_t n = ::pread(fd, p, size, offset);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      p += n;
      offset += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  };
  unsigned char head[16];
  bool found = false;
  if (readAt(0, head, 16) && std::memcmp(head, "AT&TFORM", 8) == 0 &&
      std::memcmp(head + 12, "DJVM", 4) == 0) {
    const off_t end = off_t{12} + off_t{BigEndian32(head + 8)};  // just after the form
    for (off_t at = 16; !found && at + 8 <= end;) {
      unsigned char chunkHead[8];
      if (!readAt(at, chunkHead, 8)) break;
      const uint32_t size = BigEndian32(chunkHead + 4);
      if (std::memcmp(chunkHead, "DIRM", 4) == 0) {
        if (size > kMaxDirectoryChunk || at + 8 + off_t{size} > end) break;
        try {
          chunk.assign(8 + size, '\0');
        } catch (const std::bad_alloc&) {
          break;
        }
        found = readAt(at, chunk.data(), chunk.size());
        break;
      }
      at += 8 + off_t{size} + (size & 1);
    }
  }
  ::close(fd);
  return found;
}

// Splits one entry line of the directory dump, "ID -> NAME", into `id` and `name`; false
// when the line can be read more than one way.
bool SplitDumpEntry(std::string_view line, std::string& id, std::string& name) {
  constexpr std::string_view kArrow = " -> ";
  const size_t first = line.find(kArrow);
  if (first == std::string_view::npos) return false;
  if (line.find(kArrow, first + 1) == std::string_view::npos) {
    id.assign(line.substr(0, first));
    name.assign(line.substr(first + kArrow.size()));
    return true;
  }
  // Arrows inside the names: only "X -> X" (a component saved under its own id) is clear.
  if ((line.size() - kArrow.size()) % 2 != 0) return false;
  const size_t half = (line.size() - kArrow.size()) / 2;
  if (line.substr(half, kArrow.size()) != kArrow ||
      line.substr(0, half) != line.substr(half + kArrow.size())) {
    return false;
  }
  id.assign(line.substr(0, half));
  name = id;
  return true;
}

// Reads the component list out of the library's dump of a one-page document that holds the
// directory chunk: after the chunk's line ("DIRM [size] ... (indirect, N files M pages)"),
// one line "ID -> NAME" per component, indented two more spaces. False when the dump does
// not list exactly `files` components that can be read one way only.
bool ParseDirectoryDump(std::string_view dump, int files, std::vector<ComponentEntry>& entries) {
  entries.clear();
  size_t at = 0;
  size_t indent = std::string_view::npos;
  while (at < dump.size()) {
    const size_t end = std::min(dump.find('\n', at), dump.size());
    const std::string_view line = dump.substr(at, end - at);
    at = end + 1;
    const size_t first = line.find_first_not_of(' ');
    if (first != std::string_view::npos && line.substr(first, 6) == "DIRM [") {
      const std::string count = "(indirect, " + std::to_string(files) + " files ";
      if (line.find(count) == std::string_view::npos) return false;
      indent = first + 2;
      break;
    }
  }
  if (indent == std::string_view::npos) return false;
  try {
    entries.reserve(static_cast<size_t>(files));
    while (at < dump.size()) {
      const size_t end = std::min(dump.find('\n', at), dump.size());
      const std::string_view line = dump.substr(at, end - at);
      at = end + 1;
      if (line.empty() && at >= dump.size()) break;
      if (entries.size() >= static_cast<size_t>(files) || line.size() < indent ||
          line.find_first_not_of(' ') < indent) {
        return false;
      }
      ComponentEntry entry;
      if (!SplitDumpEntry(line.substr(indent), entry.id, entry.name)) return false;
      entries.push_back(std::move(entry));
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return entries.size() == static_cast<size_t>(files);
}

// The components of the multi-file document `index`, listed in one pass by the library: its
// directory chunk is wrapped into a one-page document, whose chunk dump lists them. Pages
// are known only when every component is a page. False when they cannot be listed so.
bool ListComponents(ddjvu_context_t* context, const std::string& index, int files, int pages,
                    std::vector<ComponentEntry>& entries) {
  std::string dirm;
  if (!ReadDirectoryChunk(index, dirm)) return false;
  std::string page;
  try {
    // FORM:DJVU { INFO: 1 x 1 page, FORM:DJVM { DIRM } }
    std::string inner = "DJVM" + dirm;
    if (inner.size() & 1) inner += '\0';
    std::string body = "DJVU";
    body += "INFO";
    PutBigEndian32(body, 10);
    body += std::string("\0\1\0\1\x18\0\x2c\x01\x16\x01", 10);
    body += "FORM";
    PutBigEndian32(body, inner.size());
    body += inner;
    page = "AT&TFORM";
    PutBigEndian32(page, body.size());
    page += body;
  } catch (const std::bad_alloc&) {
    return false;
  }
  ddjvu_document_t* wrapper = ddjvu_document_create(context, nullptr, 0);
  if (wrapper == nullptr) return false;
  ddjvu_stream_write(wrapper, 0, page.data(), static_cast<unsigned long>(page.size()));
  ddjvu_stream_close(wrapper, 0, 0);
  while (!ddjvu_document_decoding_done(wrapper)) {
    ddjvu_message_wait(context);
    while (ddjvu_message_peek(context) != nullptr) ddjvu_message_pop(context);
  }
  bool listed = false;
  if (ddjvu_document_decoding_status(wrapper) == DDJVU_JOB_OK) {
    if (char* dump = ddjvu_document_get_pagedump(wrapper, 0)) {
      listed = ParseDirectoryDump(dump, files, entries);
      std::free(dump);
    }
  }
  while (ddjvu_message_peek(context) != nullptr) ddjvu_message_pop(context);
  ddjvu_document_release(wrapper);
  if (!listed) return false;
  if (pages == files) {
    for (size_t i = 0; i < entries.size(); ++i) entries[i].page = static_cast<int32_t>(i);
  }
  return true;
}

// For a document spread over several files (`index` is its index file): false when a
// component is named outside the index's folder. Marks in `unreadable` the pages whose file
// is missing (the library spends about a millisecond finding that out, every time it is
// asked) or is not a regular file (a FIFO would block the library's reading for ever, a
// device or a folder never gives a page).
bool CheckComponents(ddjvu_context_t* context, ddjvu_document_t* document, const std::string& index,
                     std::vector<bool>& unreadable) {
  const ddjvu_document_type_t type = ddjvu_document_get_type(document);
  if (type != DDJVU_DOCTYPE_INDIRECT && type != DDJVU_DOCTYPE_OLD_INDEXED) return true;
  const int files = ddjvu_document_get_filenum(document);
  std::vector<ComponentEntry> entries;
  try {
    if (files <= kListedOneByOne) {
      entries.resize(static_cast<size_t>(std::max(files, 0)));
      for (int i = 0; i < files; ++i) {
        ddjvu_fileinfo_t file{};
        if (ddjvu_document_get_fileinfo(document, i, &file) != DDJVU_JOB_OK) return false;
        // No id: refused below, as an empty one.
        ComponentEntry& entry = entries[static_cast<size_t>(i)];
        if (file.id != nullptr) entry.id = file.id;
        entry.name = file.name != nullptr ? file.name : entry.id;
        if (file.type == 'P') entry.page = file.pageno;
      }
    } else if (type != DDJVU_DOCTYPE_INDIRECT ||
               !ListComponents(context, index, files, ddjvu_document_get_pagenum(document),
                               entries)) {
      // Its bad components cost the worker's time limit instead.
      return true;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  const size_t slash = index.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : index.substr(0, slash + 1);
  std::string path;
  for (const ComponentEntry& entry : entries) {
    if (!ComponentPath(entry.name, path) || !ComponentPath(entry.id, path)) return false;
    struct stat st {};
    if (entry.page >= 0 && static_cast<size_t>(entry.page) < unreadable.size() &&
        (::stat((folder + "/" + path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))) {
      unreadable[static_cast<size_t>(entry.page)] = true;
    }
  }
  return true;
}

struct ZoneName {
  const char* word;
  int32_t kind;
  char separator;  // what ends the zone's text in the page text
};
constexpr ZoneName kZoneNames[] = {
    {"page", kZonePage, 0},          {"column", kZoneColumn, '\013'},
    {"region", kZoneRegion, '\035'}, {"para", kZoneParagraph, '\037'},
    {"line", kZoneLine, '\n'},       {"word", kZoneWord, ' '},
    {"char", kZoneCharacter, 0},
};

const ZoneName* FindZoneName(miniexp_t symbol) {
  if (!miniexp_symbolp(symbol)) return nullptr;
  const char* name = miniexp_to_name(symbol);
  if (name == nullptr) return nullptr;
  for (const ZoneName& z : kZoneNames) {
    if (std::strcmp(z.word, name) == 0) return &z;
  }
  return nullptr;
}

// Copies one zone expression "(kind xmin ymin xmax ymax children-or-strings...)" and its
// children in pre-order. Malformed zones are skipped with everything under them.
// Nesting deeper than kMaxZoneDepth, zones past kMaxTextZones and text past kMaxPageText
// are left out: no layer the library writes comes near them.
void CopyZone(miniexp_t expr, int depth, std::vector<TextTree::Entry>& entries, std::string& text) {
  if (depth >= kMaxZoneDepth || entries.size() >= kMaxTextZones || !miniexp_consp(expr)) return;
  const ZoneName* name = FindZoneName(miniexp_car(expr));
  if (name == nullptr) return;
  miniexp_t rest = miniexp_cdr(expr);
  int32_t box[4];
  for (int32_t& v : box) {
    if (!miniexp_consp(rest) || !miniexp_numberp(miniexp_car(rest))) return;
    v = miniexp_to_int(miniexp_car(rest));
    rest = miniexp_cdr(rest);
  }
  const size_t index = entries.size();
  TextTree::Entry entry;
  entry.depth = depth;
  entry.zone.kind = name->kind;
  entry.zone.xMin = box[0];
  entry.zone.yMin = box[1];
  entry.zone.xMax = box[2];
  entry.zone.yMax = box[3];
  entry.zone.textStart = static_cast<int32_t>(text.size());
  entries.push_back(entry);
  for (; miniexp_consp(rest); rest = miniexp_cdr(rest)) {
    miniexp_t item = miniexp_car(rest);
    if (miniexp_stringp(item)) {
      const char* str = miniexp_to_str(item);
      const size_t n = str == nullptr ? 0 : std::strlen(str);
      if (text.size() + n < kMaxPageText) text.append(str, n);
    } else {
      CopyZone(item, depth + 1, entries, text);
    }
  }
  if (name->separator != 0 && text.size() < kMaxPageText) text += name->separator;
  entries[index].zone.textLength =
      static_cast<int32_t>(text.size()) - entries[index].zone.textStart;
}

// Turns a rectangle of the unturned page (w0 x h0) the way the library turns the page
// for display: `rotation` quarter turns counter-clockwise.
void TurnRect(TextZone& z, int32_t rotation, int32_t w0, int32_t h0) {
  const int32_t x0 = z.xMin, y0 = z.yMin, x1 = z.xMax, y1 = z.yMax;
  switch (rotation & 3) {
    case 1:
      z.xMin = h0 - y1, z.yMin = x0, z.xMax = h0 - y0, z.yMax = x1;
      break;
    case 2:
      z.xMin = w0 - x1, z.yMin = h0 - y1, z.xMax = w0 - x0, z.yMax = h0 - y0;
      break;
    case 3:
      z.xMin = y0, z.yMin = w0 - x1, z.xMax = y1, z.yMax = w0 - x0;
      break;
    default:
      break;
  }
}

// Marks the layers named in a page's chunk list, one chunk per line as "  NAME [size] ...":
// a bilevel mask (JB2 or G4), a background (IW44 or JPEG, or a whole-page IW44 picture).
void ReadLayers(std::string_view dump, PageInfo& info) {
  constexpr std::string_view kMasks[] = {"Sjbz", "Smmr"};
  constexpr std::string_view kBackgrounds[] = {"BG44", "BGjp", "BG2k", "FORM:BM44", "FORM:PM44"};
  while (!dump.empty()) {
    const size_t end = dump.find('\n');
    std::string_view line = dump.substr(0, end);
    dump = end == std::string_view::npos ? std::string_view() : dump.substr(end + 1);
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) continue;
    line = line.substr(first);
    const std::string_view name = line.substr(0, line.find(' '));
    for (std::string_view m : kMasks) info.mask = info.mask || name == m;
    for (std::string_view b : kBackgrounds) info.background = info.background || name == b;
  }
}

}  // namespace

LibraryDocument::LibraryDocument() = default;

LibraryDocument::~LibraryDocument() {
  Close();
}

void LibraryDocument::Drain() {
  if (context_ == nullptr) return;
  while (ddjvu_message_peek(context_) != nullptr) ddjvu_message_pop(context_);
}

void LibraryDocument::Pump() {
  ddjvu_message_wait(context_);
  Drain();
}

void LibraryDocument::ReleaseLibrary() {
  records_.clear();
  unreadable_.clear();
  if (document_ != nullptr) {
    ddjvu_document_release(document_);
    document_ = nullptr;
  }
  if (context_ != nullptr) {
    Drain();
    ddjvu_context_release(context_);
    context_ = nullptr;
  }
  pageCount_ = 0;
}

bool LibraryDocument::Open(const std::string& path) {
  if (context_ != nullptr || path.empty() || path.find('\0') != std::string::npos) return false;
  context_ = ddjvu_context_create(LibraryProgramName());
  if (context_ == nullptr) return false;
  // The library's file cache is not wanted: decoded pages stay in the records. Every file it
  // holds makes each later file release walk all of them, so a cache of many small pages
  // costs the square of their number. A size of 0 leaves the cache as it is; 1 byte holds
  // nothing.
  ddjvu_cache_set_size(context_, 1);
  document_ = ddjvu_document_create_by_filename_utf8(context_, path.c_str(), 1);
  if (document_ == nullptr) {
    ReleaseLibrary();
    return false;
  }
  while (!ddjvu_document_decoding_done(document_)) Pump();
  Drain();
  if (ddjvu_document_decoding_status(document_) != DDJVU_JOB_OK) {
    ReleaseLibrary();
    return false;
  }
  const int pages = ddjvu_document_get_pagenum(document_);
  if (pages <= 0) {
    ReleaseLibrary();
    return false;
  }
  try {
    records_.clear();
    records_.resize(static_cast<size_t>(pages));
    unreadable_.assign(static_cast<size_t>(pages), false);
  } catch (const std::bad_alloc&) {
    ReleaseLibrary();
    return false;
  }
  if (!CheckComponents(context_, document_, path, unreadable_)) {
    ReleaseLibrary();
    return false;
  }
  pageCount_ = pages;
  return true;
}

void LibraryDocument::Close() {
  ReleaseLibrary();
}

ddjvu_page_s* LibraryDocument::GetPageImage(int32_t page) {
  if (page < 0 || page >= pageCount_ || unreadable_[static_cast<size_t>(page)] ||
      page == failedInRender_) {
    return nullptr;
  }
  PageRecord& record = records_[static_cast<size_t>(page)];
  if (record.image() != nullptr) return record.image();
  ddjvu_page_t* p = ddjvu_page_create_by_pageno(document_, page);
  if (p == nullptr) {
    Drain();
    return nullptr;
  }
  while (!ddjvu_page_decoding_done(p)) Pump();
  Drain();
  if (ddjvu_page_decoding_status(p) != DDJVU_JOB_OK || ddjvu_page_get_width(p) <= 0 ||
      ddjvu_page_get_height(p) <= 0) {
    ddjvu_page_release(p);
    return nullptr;
  }
  record.Set(p);
  return p;
}

bool LibraryDocument::GetPageGeometry(int32_t page, int32_t& width, int32_t& height,
                                      int32_t& rotation) {
  if (page < 0 || page >= pageCount_ || unreadable_[static_cast<size_t>(page)]) return false;
  if (ddjvu_page_t* p = records_[static_cast<size_t>(page)].image()) {
    width = ddjvu_page_get_width(p);
    height = ddjvu_page_get_height(p);
    rotation = static_cast<int32_t>(ddjvu_page_get_rotation(p));
    return true;
  }
  // The information chunk alone: searching a book must not decode (and keep) every page.
  ddjvu_pageinfo_t info{};
  ddjvu_status_t status;
  while ((status = ddjvu_document_get_pageinfo(document_, page, &info)) < DDJVU_JOB_OK) Pump();
  Drain();
  if (status != DDJVU_JOB_OK || info.width <= 0 || info.height <= 0) return false;
  width = info.width;
  height = info.height;
  rotation = info.rotation & 3;
  return true;
}

std::unique_ptr<TextTree> LibraryDocument::ExtractText(int32_t page) {
  int32_t w = 0, h = 0, rotation = 0;
  if (!GetPageGeometry(page, w, h, rotation)) return nullptr;
  miniexp_t expr;
  while ((expr = ddjvu_document_get_pagetext(document_, page, nullptr)) == miniexp_dummy) Pump();
  Drain();
  if (expr == miniexp_nil) return nullptr;

  std::unique_ptr<TextTree> tree;
  try {
    std::vector<TextTree::Entry> entries;
    std::string text;
    CopyZone(expr, 0, entries, text);
    if (!entries.empty()) {
      const int32_t w0 = (rotation & 1) ? h : w, h0 = (rotation & 1) ? w : h;
      for (TextTree::Entry& e : entries) TurnRect(e.zone, rotation, w0, h0);
      tree.reset(new TextTree);
      if (!tree->Build(entries, std::move(text))) tree.reset();
    }
  } catch (const std::bad_alloc&) {
    tree.reset();
  }
  ddjvu_miniexp_release(document_, expr);
  return tree;
}

bool LibraryDocument::ExtractPlainText(int32_t page, std::string& text) {
  text.clear();
  if (page < 0 || page >= pageCount_ || unreadable_[static_cast<size_t>(page)]) return false;
  miniexp_t expr;
  while ((expr = ddjvu_document_get_pagetext(document_, page, "page")) == miniexp_dummy) Pump();
  // No Drain here: a search calls this for every page, the call mostly answers at once
  // without queuing anything, and peeking at the queue contends with the library's own
  // thread. Pump has drained what waiting brought; the rest goes with the next Pump.
  if (expr == miniexp_nil) return false;
  // "(page xmin ymin xmax ymax TEXT)": the whole page collapsed into one string.
  bool found = false;
  try {
    for (miniexp_t rest = miniexp_cdr(expr); miniexp_consp(rest); rest = miniexp_cdr(rest)) {
      if (miniexp_stringp(miniexp_car(rest))) {
        const char* s = nullptr;
        const size_t n = miniexp_to_lstr(miniexp_car(rest), &s);
        if (s != nullptr) text.append(s, std::min(n, kMaxPageText - text.size()));
        found = true;
      }
    }
  } catch (const std::bad_alloc&) {
    text.clear();
    found = false;
  }
  ddjvu_miniexp_release(document_, expr);
  return found;
}

Outline LibraryDocument::GetOutline() {
  Outline outline;
  if (document_ == nullptr) return outline;
  miniexp_t expr;
  while ((expr = ddjvu_document_get_outline(document_)) == miniexp_dummy) Pump();
  Drain();
  if (expr == miniexp_nil) return outline;
  try {
    // "#name" links name page components by identifier, file name or title.
    std::vector<OutlinePageName> names;
    const int files = ddjvu_document_get_filenum(document_);
    for (int i = 0; i < files; ++i) {
      ddjvu_fileinfo_t info{};
      if (ddjvu_document_get_fileinfo(document_, i, &info) != DDJVU_JOB_OK) continue;
      if (info.type != 'P' || info.pageno < 0) continue;
      names.push_back({info.id ? info.id : "", info.name ? info.name : "",
                       info.title ? info.title : "", info.pageno + 1});
    }
    outline = OutlineFromExpression(expr, pageCount_, names);
  } catch (const std::bad_alloc&) {
    outline = Outline{};
  }
  ddjvu_miniexp_release(document_, expr);
  return outline;
}

bool LibraryDocument::GetPageInfo(int32_t page, PageInfo& info) {
  info = PageInfo{};
  if (page < 0 || page >= pageCount_ || unreadable_[static_cast<size_t>(page)]) return false;
  // Read from the page's information chunk and its chunk list; nothing is decoded, so a
  // survey of every page costs little per page.
  ddjvu_pageinfo_t library{};
  ddjvu_status_t status;
  while ((status = ddjvu_document_get_pageinfo(document_, page, &library)) < DDJVU_JOB_OK) {
    Pump();
  }
  Drain();
  if (status != DDJVU_JOB_OK || library.width <= 0 || library.height <= 0) return false;
  info.width = library.width;
  info.height = library.height;
  info.resolution = library.dpi;
  info.rotation = 90 * (library.rotation & 3);
  char* dump = ddjvu_document_get_pagedump(document_, page);
  Drain();
  if (dump == nullptr) return false;
  ReadLayers(dump, info);
  std::free(dump);
  miniexp_t expr;
  while ((expr = ddjvu_document_get_pagetext(document_, page, "page")) == miniexp_dummy) Pump();
  Drain();
  info.text = expr != miniexp_nil;
  if (expr != miniexp_nil) ddjvu_miniexp_release(document_, expr);
  return true;
}

RenderResult LibraryDocument::Render(const RenderRequest& request, PageImage& image,
                                     ByteBuffer& counts) {
  RenderResult result;
  result.resolution = request.resolution;
  counts.Reset();
  if (request.page < 0 || request.page >= pageCount_) return result;
  // Bilevel pages are asked for colour on every fetch in colour mode: the cheap question
  // comes first. The colour blend wants the ink; an image that has it already (a cache
  // entry whose colour buffer was stripped) keeps it and the coverage is rendered again.
  const bool decoded = GetPageImage(request.page) != nullptr;
  // The parts below ask for the page again: one that failed is not tried again in this call.
  failedInRender_ = decoded ? -1 : request.page;
  const bool colour = request.colour && decoded && HasBackground(*this, request.page);
  result.noBackground = request.colour && decoded && !colour;
  image.noBackground = result.noBackground;
  const bool mask = request.mask || (colour && image.ink.empty());
  if (mask) {
    result.maskOk =
        RenderMask(*this, request.page, result.resolution, image, counts, request.counts || colour);
  }
  if (colour) {
    result.colourOk = RenderColour(*this, request.page, result.resolution, image, &counts);
  } else if (request.colour) {
    image.colour.Reset();
    image.colourWidth = image.colourHeight = image.colourX = image.colourY = 0;
  }
  result.incomplete = decoded && ((request.mask && !result.maskOk) || (colour && !result.colourOk));
  if (!request.counts) counts.Reset();
  failedInRender_ = -1;
  return result;
}

}  // namespace quillet

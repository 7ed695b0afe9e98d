#include "engine/Document.h"

#include <fcntl.h>
#include <libdjvu/ddjvuapi.h>
#include <libdjvu/miniexp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "engine/Render.h"

namespace quillet {
namespace {

constexpr std::string_view kFileUrl = "file://";
constexpr char kMagic[] = "AT&TFORM";

// True when `path` names a regular file that starts with the DjVu magic. Checked before the
// library sees the file so that a FIFO, a folder or a stranger's format never reaches it.
bool HasDjvuMagic(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  char head[8];
  if (ok) {
    size_t got = 0;
    while (got < sizeof head) {
      ssize_t n = ::read(fd, head + got, sizeof head - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    ok = got == sizeof head && std::memcmp(head, kMagic, sizeof head) == 0;
  }
  ::close(fd);
  return ok;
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
// Zone nesting has seven levels; anything deeper is not a text layer the library wrote.
constexpr int kMaxZoneDepth = 16;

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
void CopyZone(miniexp_t expr, int depth, std::vector<TextTree::Entry>& entries, std::string& text) {
  if (depth >= kMaxZoneDepth || !miniexp_consp(expr)) return;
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
      text += miniexp_to_str(item);
    } else {
      CopyZone(item, depth + 1, entries, text);
    }
  }
  if (name->separator != 0) text += name->separator;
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

}  // namespace

Document::Document() = default;

Document::~Document() {
  Close();
}

void Document::Drain() {
  if (context_ == nullptr) return;
  while (ddjvu_message_peek(context_) != nullptr) ddjvu_message_pop(context_);
}

void Document::Pump() {
  ddjvu_message_wait(context_);
  Drain();
}

void Document::ReleaseLibrary() {
  records_.clear();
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

bool Document::Open(const std::string& url) {
  if (context_ != nullptr) return false;
  if (url.compare(0, kFileUrl.size(), kFileUrl) != 0) return false;
  const std::string path = url.substr(kFileUrl.size());
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  if (!HasDjvuMagic(path)) return false;

  context_ = ddjvu_context_create("quillet");
  if (context_ == nullptr) return false;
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
  } catch (const std::bad_alloc&) {
    ReleaseLibrary();
    return false;
  }
  pageCount_ = pages;
  return true;
}

void Document::Close() {
  cache_.Clear();
  ReleaseLibrary();
}

ddjvu_page_s* Document::GetPageImage(int32_t page) {
  if (page < 0 || page >= pageCount_) return nullptr;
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

bool Document::GetPageGeometry(int32_t page, int32_t& width, int32_t& height, int32_t& rotation) {
  if (page < 0 || page >= pageCount_) return false;
  if (ddjvu_page_t* p = records_[static_cast<size_t>(page)].image()) {
    width = ddjvu_page_get_width(p);
    height = ddjvu_page_get_height(p);
    rotation = static_cast<int32_t>(ddjvu_page_get_rotation(p));
    return true;
  }
  // The information chunk alone: searching a book must not decode (and keep) every page.
  ddjvu_pageinfo_t info;
  ddjvu_status_t status;
  while ((status = ddjvu_document_get_pageinfo(document_, page, &info)) < DDJVU_JOB_OK) Pump();
  Drain();
  if (status != DDJVU_JOB_OK || info.width <= 0 || info.height <= 0) return false;
  width = info.width;
  height = info.height;
  rotation = info.rotation & 3;
  return true;
}

std::unique_ptr<TextTree> Document::ExtractText(int32_t page) {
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

bool Document::ExtractPlainText(int32_t page, std::string& text) {
  text.clear();
  if (page < 0 || page >= pageCount_) return false;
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
        if (s != nullptr) text.append(s, n);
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

bool Document::GetPageInfo(int32_t page, PageInfo& info) {
  info = PageInfo{};
  ddjvu_page_t* p = GetPageImage(page);
  if (p == nullptr) return false;
  info.width = ddjvu_page_get_width(p);
  info.height = ddjvu_page_get_height(p);
  info.resolution = ddjvu_page_get_resolution(p);
  info.rotation = 90 * static_cast<int32_t>(ddjvu_page_get_rotation(p));
  // One-pixel renderings at full size: the library only touches what meets that pixel.
  ddjvu_rect_t all = {0, 0, static_cast<unsigned>(info.width), static_cast<unsigned>(info.height)};
  ddjvu_rect_t one = {0, 0, 1, 1};
  unsigned char pixel[4];
  if (ddjvu_format_t* grey = ddjvu_format_create(DDJVU_FORMAT_GREY8, 0, nullptr)) {
    info.mask = ddjvu_page_render(p, DDJVU_RENDER_MASKONLY, &all, &one, grey, 4,
                                  reinterpret_cast<char*>(pixel)) != 0;
    ddjvu_format_release(grey);
  }
  if (ddjvu_format_t* bgr = ddjvu_format_create(DDJVU_FORMAT_BGR24, 0, nullptr)) {
    info.background = ddjvu_page_render(p, DDJVU_RENDER_BACKGROUND, &all, &one, bgr, 4,
                                        reinterpret_cast<char*>(pixel)) != 0;
    ddjvu_format_release(bgr);
  }
  miniexp_t expr;
  while ((expr = ddjvu_document_get_pagetext(document_, page, "page")) == miniexp_dummy) Pump();
  Drain();
  info.text = expr != miniexp_nil;
  if (expr != miniexp_nil) ddjvu_miniexp_release(document_, expr);
  return true;
}

Outline Document::GetOutline() {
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
      ddjvu_fileinfo_t info;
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

PageImage* Document::GetPage(int32_t page, bool colour, int32_t& resolution,
                             std::unique_ptr<PageImage>&& spare) {
  if (page < 0 || page >= pageCount_) return nullptr;
  if (PageImage* hit = cache_.Find(page, resolution)) {
    spare.reset();
    if (cache_.MoveToHead(hit)) cache_.Trim();
    cache_.Lookup(page, hit->displayResolution);
    ByteBuffer counts;
    if (hit->ink.empty()) RenderMask(*this, page, resolution, *hit, counts);
    if (colour && hit->colour.empty()) RenderColour(*this, page, resolution, *hit, &counts);
    if (!hit->text) {
      hit->text = ExtractText(page);
      if (hit->text) {
        hit->text->Scale(hit->subsample, hit->alignX, hit->alignY, hit->cropX, hit->cropY);
      }
    }
    return hit;
  }

  std::unique_ptr<PageImage> image = std::move(spare);
  if (!image) image.reset(new (std::nothrow) PageImage);
  if (!image) return nullptr;
  ByteBuffer counts;
  RenderMask(*this, page, resolution, *image, counts);
  if (!colour) counts.Reset();
  image->text = ExtractText(page);
  if (image->text) {
    image->text->Scale(image->subsample, image->alignX, image->alignY, image->cropX, image->cropY);
  }
  image->page = page;
  if (colour) RenderColour(*this, page, resolution, *image, &counts);
  return cache_.Insert(std::move(image));
}

}  // namespace quillet

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Outline.h"
#include "engine/PageCache.h"
#include "engine/PageImage.h"
#include "engine/PageRecord.h"
#include "engine/TextTree.h"

struct ddjvu_context_s;
struct ddjvu_document_s;

namespace quillet {

// What a page holds, as `quillet-render info` shows it.
struct PageInfo {
  int32_t width = 0;        // pixels at the page's own resolution, as shown (turned)
  int32_t height = 0;       //
  int32_t resolution = 0;   // dots per inch
  int32_t rotation = 0;     // degrees counter-clockwise the page is turned to be shown
  bool mask = false;        // a bilevel foreground
  bool background = false;  // a colour or gray background
  bool text = false;        // a hidden text layer
};

// One open DjVu document: its decoded pages, its text layers and its cache of renderings.
// Single-threaded; every call returns with the library's work for it done. Nothing the
// library reports reaches stdout or stderr.
class Document {
 public:
  Document();
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Opens "file://" + path (the path's bytes are used as they are). False, with nothing
  // open, for a missing, unreadable, non-regular, empty, non-DjVu or undecodable file or a
  // document without pages. A document is opened once.
  bool Open(const std::string& url);
  // Empties the cache, releases every decoded page and the library document. Idempotent.
  void Close();
  // Number of pages; 0 when not open.
  int32_t PageCount() const { return pageCount_; }

  // The decoded library page (0-based `page`), decoded on the first request and kept until
  // Close; owned by the document. Null for a page outside the document (no library call is
  // made) or one that cannot be decoded (asked again next time).
  ddjvu_page_s* GetPageImage(int32_t page);

  // The page's hidden text as a new tree in page pixels of the page as shown (turned pages
  // turned with it); null when the page has no text layer or its information cannot be
  // read. Only the page's information and text are read: the page is not decoded.
  std::unique_ptr<TextTree> ExtractText(int32_t page);

  // The page's hidden text as one UTF-8 string, zones separated as in TextTree::Text(),
  // without zones or rectangles (what a search reads to rule a page out); false, with `text`
  // empty, when the page has no text layer or lies outside the document. Only the page's
  // text is read.
  bool ExtractPlainText(int32_t page, std::string& text);

  // The cache-aware fetch: the rendering of `page` at `resolution` (dots per inch, replaced
  // by the effective resolution when the page is rendered), with its colour buffer when
  // `colour`. `spare` is used on a miss and deleted on a hit; it stays with the caller when
  // the page is outside the document (the result is then null). The result is owned by the
  // cache and stays valid until the next GetPage, trim or Close.
  PageImage* GetPage(int32_t page, bool colour, int32_t& resolution,
                     std::unique_ptr<PageImage>&& spare);

  // Sets the cache limit ("CacheSize"); see PageCache.
  void SetCacheLimit(int32_t limit) { cache_.SetLimit(limit); }
  PageCache& Cache() { return cache_; }

  // Size, resolution, rotation and layers of `page`; false when it cannot be decoded.
  bool GetPageInfo(int32_t page, PageInfo& info);

  // The document's table of contents (its navigation chunk) as plain data, links resolved
  // to 1-based page numbers and bounded as Outline.h says; empty when the document has none
  // or is not open. Read anew on every call: the caller keeps it.
  Outline GetOutline();

 private:
  void Pump();   // waits for one library message, then drains the queue
  void Drain();  // drops every queued library message
  void ReleaseLibrary();
  // Size as shown (pixels) and quarter turns of `page` (0-based), from the decoded page when
  // there is one, else from its information chunk; false when neither can be read.
  bool GetPageGeometry(int32_t page, int32_t& width, int32_t& height, int32_t& rotation);

  std::vector<PageRecord> records_;
  ddjvu_context_s* context_ = nullptr;
  ddjvu_document_s* document_ = nullptr;
  int32_t pageCount_ = 0;
  PageCache cache_;
};

}  // namespace quillet

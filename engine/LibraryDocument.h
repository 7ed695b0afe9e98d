#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ByteBuffer.h"
#include "engine/Outline.h"
#include "engine/PageImage.h"
#include "engine/PageInfo.h"
#include "engine/PageRecord.h"
#include "engine/Render.h"
#include "engine/TextTree.h"

struct ddjvu_context_s;
struct ddjvu_document_s;
struct ddjvu_page_s;

namespace quillet {

// A DjVu document opened through the decoding library in this process: the library's
// decoded pages and the calls that read them. The Document drives one of these inside its
// decoding worker (or, when asked, in its own process). Single-threaded; every call returns
// with the library's work for it done. Nothing the library reports reaches stdout or stderr.
class LibraryDocument {
 public:
  LibraryDocument();
  ~LibraryDocument();
  LibraryDocument(const LibraryDocument&) = delete;
  LibraryDocument& operator=(const LibraryDocument&) = delete;

  // Opens the file at `path` (bytes used as they are). False, with nothing open, when the
  // library cannot read it, it has no pages, or a component of a document spread over
  // several files is named outside the document's folder. Pages whose component file is
  // not a regular file (a FIFO, a device, a folder) fail without the library reading them.
  // A document is opened once.
  bool Open(const std::string& path);
  // Releases every decoded page and the library document. Idempotent.
  void Close();
  // Number of pages; 0 when not open.
  int32_t PageCount() const { return pageCount_; }
  // True for a page whose component file was found missing or not a regular file at Open:
  // it fails without the library being asked for it.
  bool Unreadable(int32_t page) const {
    return page >= 0 && page < pageCount_ && unreadable_[static_cast<size_t>(page)];
  }

  // The decoded library page (0-based `page`), decoded on the first request and kept until
  // Close; owned by this object. Null for a page outside the document (no library call is
  // made) or one that cannot be decoded (asked again next time).
  ddjvu_page_s* GetPageImage(int32_t page);

  // The page's hidden text as a new tree in page pixels of the page as shown (turned pages
  // turned with it), bounded by kMaxZoneDepth, kMaxTextZones and kMaxPageText; null when
  // the page has no text layer or its information cannot be read. Only the page's
  // information and text are read: the page is not decoded.
  std::unique_ptr<TextTree> ExtractText(int32_t page);

  // The page's hidden text as one UTF-8 string (zones separated as in TextTree::Text(), cut
  // at kMaxPageText), without zones or rectangles: what a search reads to rule a page out.
  // False, with `text` empty, when the page has no text layer or lies outside the document.
  bool ExtractPlainText(int32_t page, std::string& text);

  // The document's table of contents (its navigation chunk), links resolved to 1-based page
  // numbers and bounded as Outline.h says; empty when the document has none.
  Outline GetOutline();

  // Size, resolution, rotation and layers of `page`, read from the page's information and
  // chunk list without decoding it; false when the page's data cannot be read.
  bool GetPageInfo(int32_t page, PageInfo& info);

  // Renders the parts of `request` into `image` (see RenderRequest); `counts` gets the mask
  // counts when asked for, else it is left empty.
  RenderResult Render(const RenderRequest& request, PageImage& image, ByteBuffer& counts);

 private:
  void Pump();   // waits for one library message, then drains the queue
  void Drain();  // drops every queued library message
  void ReleaseLibrary();
  // Size as shown (pixels) and quarter turns of `page`, from the decoded page when there is
  // one, else from its information chunk; false when neither can be read.
  bool GetPageGeometry(int32_t page, int32_t& width, int32_t& height, int32_t& rotation);

  std::vector<PageRecord> records_;
  std::vector<bool> unreadable_;  // pages whose component file is not a regular file
  ddjvu_context_s* context_ = nullptr;
  ddjvu_document_s* document_ = nullptr;
  int32_t pageCount_ = 0;
  int32_t failedInRender_ = -1;  // the page Render found undecodable, while it runs
};

}  // namespace quillet

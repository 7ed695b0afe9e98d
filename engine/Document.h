#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Outline.h"
#include "engine/PageCache.h"
#include "engine/PageImage.h"
#include "engine/PageInfo.h"
#include "engine/Render.h"
#include "engine/TextTree.h"

namespace quillet {

class DecodeWorker;
class LibraryDocument;

// Where a Document runs the decoding library.
enum class DecodeMode {
  Worker,     // in a worker process of its own: a hostile or broken file fails alone
  InProcess,  // in the caller's process (for measurements and tests of the library code)
};

// Limits of the decoding worker. A call that breaks one fails like a page that cannot be
// decoded, and the worker is started again for the next call.
struct WorkerLimits {
  int32_t callTimeoutMs = 20000;  // wall time one call may take
  int32_t cpuSeconds = 30;        // processor time one call may take
  // Address space the worker may add to what it has when it starts (not applied under the
  // address sanitizer, whose shadow memory needs far more).
  int64_t memoryBytes = int64_t{1} << 30;
  // Tests: the worker sleeps instead of rendering this page (kTestHangAtOpen: instead of
  // opening the document, kTestHangAtOutline: instead of reading the outline), or spins on
  // the processor when testHangSpins.
  int32_t testHangPage = -1;
  bool testHangSpins = false;
  // Page buffers through the shared memory file even where they could be read from the
  // worker directly (the path taken where the system forbids that).
  bool sharedMemoryOnly = false;
  // Size of the memory shared with the worker that page buffers are rendered into, for the
  // engine to copy them with no system call; buffers that do not fit, or all of them when 0,
  // take the other paths.
  int64_t bufferArenaBytes = int64_t{32} << 20;
};
inline constexpr int32_t kTestHangAtOpen = -2;
inline constexpr int32_t kTestHangAtOutline = -3;

// One open DjVu document: its page count, its text layers and its cache of renderings.
// Every call into the decoding library runs in a worker process that the document starts
// (see DecodeMode): pixel buffers are copied out of it, text trees are checked
// against the text bounds before they are built. When the worker dies, is killed or
// overruns its limits, the call fails like a page that cannot be decoded, the page is not
// asked for again, and the next call starts a new worker. Single-threaded. Nothing the
// library reports reaches stdout or stderr.
class Document {
 public:
  explicit Document(DecodeMode mode = DecodeMode::Worker, const WorkerLimits& limits = {});
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Opens "file://" + path (the path's bytes are used as they are). False, with nothing
  // open, for a missing, unreadable, non-regular, empty, non-DjVu or undecodable file, a
  // document without pages, or one that breaks the worker (LastFailure tells). A document
  // is opened once.
  bool Open(const std::string& url);
  // Empties the cache, releases every decoded page and the library document, and stops the
  // worker. Idempotent.
  void Close();
  // Number of pages; 0 when not open.
  int32_t PageCount() const { return pageCount_; }

  // The page's hidden text as a new tree in page pixels of the page as shown (turned pages
  // turned with it); null when the page has no text layer or its information cannot be
  // read. Only the page's information and text are read: the page is not decoded.
  std::unique_ptr<TextTree> ExtractText(int32_t page);

  // The page's hidden text as one UTF-8 string, zones separated as in TextTree::Text(),
  // without zones or rectangles (what a search reads to rule a page out); false, with `text`
  // empty, when the page has no text layer, lies outside the document or failed. Only the
  // page's text is read.
  bool ExtractPlainText(int32_t page, std::string& text);

  // The document's table of contents (its navigation chunk) as plain data, links resolved
  // to 1-based page numbers and bounded as Outline.h says; empty when the document has none,
  // is not open, or its outline broke the worker (LastFailure tells; it is not asked for
  // again). Read anew on every call: the caller keeps it.
  Outline GetOutline();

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

  // Size, resolution, rotation and layers of `page`, read from the page's information and
  // chunk list without decoding it; false when the page's data cannot be read.
  bool GetPageInfo(int32_t page, PageInfo& info);

  // Renders the parts of `request` into `image` (what RenderMask and RenderColour call);
  // nothing is rendered for a page outside the document or one that failed before.
  RenderResult Render(const RenderRequest& request, PageImage& image, ByteBuffer& counts);

  // True when a call for `page` broke the worker: the page is not asked for again.
  bool PageFailed(int32_t page) const {
    return page >= 0 && page < pageCount_ && failed_[static_cast<size_t>(page)];
  }
  // Why the last call that failed in the worker failed ("the decoder was killed by signal
  // 11", "the decoder took longer than 20000 ms"); empty when none has.
  const std::string& LastFailure() const { return lastFailure_; }
  // Process id of the running worker; 0 when none runs (in-process mode, before Open, or
  // after it failed). For tests.
  int WorkerId() const;

 private:
  bool Usable(int32_t page) const;
  bool Ready();  // a worker that stopped is started again and the document reopened
  void NoteFailure(int32_t page);  // after a worker failure: the page is not asked for again
  // Render, and with `text` the page's text from the worker in the same call: `textAnswered`
  // turns true when it came (`text` null for a page without one). In process it never does.
  RenderResult Render(const RenderRequest& request, PageImage& image, ByteBuffer& counts,
                      std::unique_ptr<TextTree>* text, bool* textAnswered);

  DecodeMode mode_;
  WorkerLimits limits_;
  std::unique_ptr<LibraryDocument> library_;  // in-process mode
  std::unique_ptr<DecodeWorker> worker_;      // worker mode
  std::string path_;
  int32_t pageCount_ = 0;
  std::vector<bool> failed_;    // pages whose call broke the worker
  bool outlineFailed_ = false;  // the outline broke the worker
  std::string lastFailure_;
  PageCache cache_;
};

}  // namespace quillet

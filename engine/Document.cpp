/*
 * Opens a DjVu file named by a file URL and answers page, text and outline requests from a decoder
 * that runs either in this process or in a separate worker. Page requests first test that the page
 * may still be asked for, then that a decoder is there, restarting a stopped worker if needed, and
 * only then go to one of the two back ends. A page whose call breaks the worker is marked as
 * failed and not sent again until the document is closed, so one bad page costs one worker.
 * GetPage sits on top: it joins a rendering with its scaled text and keeps the result in the
 * cache.
 */
#include "engine/Document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "engine/DecodeWorker.h"
#include "engine/LibraryDocument.h"

namespace quillet {
namespace {

constexpr std::string_view kFileUrl = "file://";
// The array holds nine bytes with its terminator; the check reads and compares only the first
// eight.
constexpr char kMagic[] = "AT&TFORM";

// True when `path` names a regular file that starts with the DjVu magic. Checked before the
// library sees the file so that a FIFO, a folder or a stranger's format never reaches it.
bool HasDjvuMagic(const std::string& path) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would block here, before fstat could
  // turn it down.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  char head[8];
  if (ok) {
    size_t got = 0;
    // A read may return fewer bytes than asked, so it repeats until eight are in. End of file or
    // an error leaves `got` short, which refuses the file.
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

// The state of a rendering of a page that could not be decoded.
void MarkUndecoded(PageImage& image) {
  image.ink.Reset();
  image.colour.Reset();
  image.inkSource = InkSource::None;
  image.width = image.height = 0;
  // GetPage takes a zero pageResolution as the sign that nothing was decoded and then asks for no
  // text.
  image.displayResolution = image.pageResolution = 0;
  image.cropX = image.cropY = 0;
  image.colourWidth = image.colourHeight = image.colourX = image.colourY = 0;
  image.text.reset();
}

}  // namespace

Document::Document(DecodeMode mode, const WorkerLimits& limits) : mode_(mode), limits_(limits) {}

Document::~Document() {
  Close();
}

// Gives 0 when decoding in process and also while the worker is stopped, so the value can change
// between calls.
int Document::WorkerId() const {
  return worker_ && worker_->Running() ? static_cast<int>(worker_->Pid()) : 0;
}

// Refuses while a document is open; Close must come first. pageCount_ is set last, so it stays 0
// on each failing path.
bool Document::Open(const std::string& url) {
  if (pageCount_ > 0 || library_ || worker_) return false;
  lastFailure_.clear();
  if (url.compare(0, kFileUrl.size(), kFileUrl) != 0) return false;
  const std::string path = url.substr(kFileUrl.size());
  // A NUL inside the path would end it early once it is passed to the system as a C string.
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  if (!HasDjvuMagic(path)) return false;

  int32_t pages = 0;
  if (mode_ == DecodeMode::InProcess) {
    library_.reset(new (std::nothrow) LibraryDocument);
    if (!library_ || !library_->Open(path)) {
      library_.reset();
      return false;
    }
    pages = library_->PageCount();
  } else {
    worker_.reset(new (std::nothrow) DecodeWorker(limits_));
    bool opened = false;
    if (!worker_ || !worker_->Open(path, opened, pages) || !opened) {
      // The reason has to be copied out before the worker that holds it is destroyed.
      if (worker_) lastFailure_ = worker_->Failure();
      worker_.reset();
      return false;
    }
  }
  try {
    failed_.assign(static_cast<size_t>(pages), false);
    path_ = path;
  } catch (const std::bad_alloc&) {
    Close();
    return false;
  }
  pageCount_ = pages;
  return true;
}

// Leaves lastFailure_ as it is, so the reason can still be read afterwards; the next Open clears
// it.
void Document::Close() {
  cache_.Clear();
  library_.reset();
  worker_.reset();
  failed_.clear();
  outlineFailed_ = false;
  path_.clear();
  pageCount_ = 0;
}

// The range test must come first, since failed_ has one entry per page. With no document open
// pageCount_ is 0, and no index gets through.
bool Document::Usable(int32_t page) const {
  // Pages the worker found unreadable at open fail here, as the worker would fail them.
  return page >= 0 && page < pageCount_ && !failed_[static_cast<size_t>(page)] &&
         !(worker_ && worker_->Unreadable(page));
}

bool Document::Ready() {
  if (library_) return true;
  if (!worker_) return false;
  if (worker_->Running()) return true;
  // The worker stopped on an earlier call: a new one opens the document again.
  bool opened = false;
  int32_t pages = 0;
  // A different page count means the file has changed, and failed_ and the cached pages belong to
  // the old one.
  if (!worker_->Open(path_, opened, pages) || !opened || pages != pageCount_) {
    lastFailure_ = worker_->Failure().empty() ? "the document no longer opens" : worker_->Failure();
    // Stopping it here keeps Running() false, so the next request tries to open again rather than
    // use a worker with the wrong document.
    worker_->Stop();
    return false;
  }
  return true;
}

// Needs worker mode and a page that passed Usable, as it neither checks the index nor the worker.
void Document::NoteFailure(int32_t page) {
  failed_[static_cast<size_t>(page)] = true;
  lastFailure_ = worker_->Failure();
}

RenderResult Document::Render(const RenderRequest& request, PageImage& image, ByteBuffer& counts) {
  return Render(request, image, counts, nullptr, nullptr);
}

RenderResult Document::Render(const RenderRequest& request, PageImage& image, ByteBuffer& counts,
                              std::unique_ptr<TextTree>* text, bool* textAnswered) {
  if (textAnswered != nullptr) *textAnswered = false;
  RenderResult result;
  // A rendering that fails still reports the resolution asked for, so GetPage hands its caller's
  // value back unchanged.
  result.resolution = request.resolution;
  counts.Reset();
  if (!Usable(request.page) || !Ready()) {
    // A request for neither mask nor colour leaves the image untouched.
    if (request.mask || request.colour) MarkUndecoded(image);
    return result;
  }
  if (library_) return library_->Render(request, image, counts);
  // The worker renders the ink for the colour blend anyway; it comes back when this image
  // has none, as it does in process.
  RenderRequest sent = request;
  if (sent.colour && image.ink.empty()) sent.mask = true;
  if (!worker_->Render(sent, image, counts, result, text, textAnswered)) {
    NoteFailure(request.page);
    MarkUndecoded(image);
    // The failed call may have filled part of the result, so it starts afresh.
    result = RenderResult{};
    result.resolution = request.resolution;
  }
  return result;
}

// Null can mean no text, an unusable page or a failed worker; Usable tells afterwards whether the
// page was given up.
std::unique_ptr<TextTree> Document::ExtractText(int32_t page) {
  if (!Usable(page) || !Ready()) return nullptr;
  if (library_) return library_->ExtractText(page);
  std::unique_ptr<TextTree> tree;
  if (!worker_->ExtractText(page, tree)) {
    NoteFailure(page);
    return nullptr;
  }
  return tree;
}

bool Document::ExtractPlainText(int32_t page, std::string& text) {
  text.clear();
  if (!Usable(page) || !Ready()) return false;
  if (library_) return library_->ExtractPlainText(page, text);
  bool found = false;
  if (!worker_->ExtractPlainText(page, text, found)) {
    NoteFailure(page);
    text.clear();
    return false;
  }
  return found;
}

// A failure here is noted apart from the pages: they stay usable, and the next page request starts
// a new worker, while the outline is not asked for again until Close.
Outline Document::GetOutline() {
  if (pageCount_ == 0 || outlineFailed_ || !Ready()) return Outline{};
  if (library_) return library_->GetOutline();
  Outline outline;
  if (!worker_->GetOutline(pageCount_, outline)) {
    outlineFailed_ = true;
    lastFailure_ = worker_->Failure();
    return Outline{};
  }
  return outline;
}

bool Document::GetPageInfo(int32_t page, PageInfo& info) {
  info = PageInfo{};
  if (!Usable(page) || !Ready()) return false;
  if (library_) return library_->GetPageInfo(page, info);
  bool found = false;
  if (!worker_->GetPageInfo(page, info, found)) {
    NoteFailure(page);
    return false;
  }
  return found;
}

// `resolution` goes in as the one wanted and comes out as the one rendered. `spare` is freed on a
// hit and reused as the new image on a miss.
PageImage* Document::GetPage(int32_t page, bool colour, int32_t& resolution,
                             std::unique_ptr<PageImage>&& spare) {
  if (page < 0 || page >= pageCount_) return nullptr;
  if (PageImage* hit = cache_.Find(page, resolution)) {
    spare.reset();
    if (cache_.MoveToHead(hit)) cache_.Trim();
    cache_.Lookup(page, hit->displayResolution);
    RenderRequest request;
    request.page = page;
    request.resolution = resolution;
    // Only the missing parts are requested. For a hit that has ink but no colour, a colour request
    // gives mask false and colour true, and the ink stays as it is.
    request.mask = hit->ink.empty();
    request.colour = colour && hit->colour.empty() && !hit->noBackground;
    std::unique_ptr<TextTree> text;
    bool textAnswered = false;
    if (request.mask || request.colour) {
      ByteBuffer counts;
      resolution =
          Render(request, *hit, counts, hit->text ? nullptr : &text, &textAnswered).resolution;
    }
    if (!hit->text && Usable(page) && hit->pageResolution != 0) {
      // A null tree with textAnswered set means the page has no text, so no second call is made.
      // In process textAnswered stays false and the text is extracted here.
      hit->text = textAnswered ? std::move(text) : ExtractText(page);
      if (hit->text) {
        // Scaled only when the tree has just arrived; a tree already in the cached image must not
        // be scaled twice.
        hit->text->Scale(hit->subsample, hit->alignX, hit->alignY, hit->cropX, hit->cropY);
      }
    }
    // Tested again because the rendering or the text call above may have marked the page as
    // failed.
    if (!Usable(page)) MarkUndecoded(*hit);
    return hit;
  }

  std::unique_ptr<PageImage> image = std::move(spare);
  if (!image) image.reset(new (std::nothrow) PageImage);
  if (!image) return nullptr;
  RenderRequest request;
  request.page = page;
  request.resolution = resolution;
  request.mask = true;
  request.colour = colour;
  ByteBuffer counts;
  // The worker brings the text with the rendering: one call instead of two.
  std::unique_ptr<TextTree> text;
  bool textAnswered = false;
  resolution = Render(request, *image, counts, &text, &textAnswered).resolution;
  // A page that cannot be decoded is not asked for its text: that would decode it again.
  if (Usable(page) && image->pageResolution != 0) {
    image->text = textAnswered ? std::move(text) : ExtractText(page);
    if (image->text) {
      image->text->Scale(image->subsample, image->alignX, image->alignY, image->cropX,
                         image->cropY);
    }
  }
  // A page that broke the worker, during its rendering or its text, fails whole.
  if (!Usable(page)) MarkUndecoded(*image);
  // A page that failed is cached too, as an empty image under its number.
  image->page = page;
  return cache_.Insert(std::move(image));
}

}  // namespace quillet

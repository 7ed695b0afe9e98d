#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ByteBuffer.h"
#include "engine/Document.h"
#include "engine/Outline.h"
#include "engine/PageImage.h"
#include "engine/PageInfo.h"
#include "engine/Render.h"
#include "engine/TextTree.h"

namespace quillet {

// One zone of a page's text as it comes from the worker: pre-order, depth 0 = top level.
struct WireZone {
  int32_t depth;
  int32_t kind;
  int32_t textStart;
  int32_t textLength;
  int32_t xMin, yMin, xMax, yMax;
};

// Builds the text tree the worker sent after checking all of it: at least one and at most
// kMaxTextZones zones, text within kMaxPageText, depths from 0 below kMaxZoneDepth and at
// most one deeper than the zone before, known kinds, text ranges inside the text. False
// (tree null) when anything is outside; true otherwise, the tree null only when the memory
// for it is not there.
bool BuildReceivedText(const std::vector<WireZone>& zones, std::string text,
                       std::unique_ptr<TextTree>& tree);

// One outline entry as it comes from the worker: pre-order, depth 0 = top level, title and
// link as ranges of the strings sent with the entries.
struct WireOutlineEntry {
  int32_t depth;
  int32_t pageNumber;
  uint32_t titleStart, titleLength;
  uint32_t linkStart, linkLength;
};

// Builds the outline the worker sent after checking all of it: at most kOutlineMaxEntries
// entries, depths from 0 below kOutlineMaxDepth and at most one deeper than the entry
// before, titles and links within their byte bounds and inside `strings`, pages from 0 to
// `pageCount`. Titles are cleaned again (a list shows them as they come). False (outline
// empty) when anything is outside.
bool BuildReceivedOutline(const std::vector<WireOutlineEntry>& entries, const std::string& strings,
                          bool truncated, int32_t pageCount, Outline& outline);

// The decoding worker seen from the engine: a child process that runs a LibraryDocument
// and answers one call at a time over a socket pair. The worker renders page buffers into an
// arena of memory it shares with the engine, which copies them out with no system call; a
// buffer too large for it is copied straight out of the worker's memory where the system
// allows that, else it comes through a shared memory file, as texts, outlines and page lists
// always do. Every call returns false when the
// worker failed (it died, was killed, overran its limits, broke the protocol or sent data outside
// the bounds); the worker is then stopped, Failure() says why, and the next Open starts a new one.
// What the call itself found (a page that cannot be decoded, no text) is a successful call.
class DecodeWorker {
 public:
  explicit DecodeWorker(const WorkerLimits& limits);
  ~DecodeWorker();
  DecodeWorker(const DecodeWorker&) = delete;
  DecodeWorker& operator=(const DecodeWorker&) = delete;

  // Starts a worker (stopping one that runs) and opens `path` in it; `opened` tells whether
  // the library opened it, `pageCount` its pages.
  bool Open(const std::string& path, bool& opened, int32_t& pageCount);
  // Renders `request` in the worker and copies the parts asked for into `image` (the mask's
  // geometry with the ink, the colour buffer's with the colour) and `counts`. With `text`,
  // the page's text tree comes in the same call when the page decodes: `textAnswered` then
  // turns true and `text` holds the tree, null when the page has none.
  bool Render(const RenderRequest& request, PageImage& image, ByteBuffer& counts,
              RenderResult& result, std::unique_ptr<TextTree>* text = nullptr,
              bool* textAnswered = nullptr);
  // The page's text tree (null when it has none), checked against the text bounds.
  bool ExtractText(int32_t page, std::unique_ptr<TextTree>& tree);
  // The page's text as one string (`found` is ExtractPlainText's answer), within kMaxPageText.
  bool ExtractPlainText(int32_t page, std::string& text, bool& found);
  // The document's outline, checked against the outline bounds for `pageCount` pages.
  bool GetOutline(int32_t pageCount, Outline& outline);
  // The page's information; `found` is GetPageInfo's answer.
  bool GetPageInfo(int32_t page, PageInfo& info, bool& found);

  // True for a page the decoder found unreadable at Open (its component file is missing or
  // not a regular file): asking for it would only bring back nothing.
  bool Unreadable(int32_t page) const {
    return page >= 0 && static_cast<size_t>(page) < unreadable_.size() &&
           unreadable_[static_cast<size_t>(page)] != 0;
  }

  // Kills the worker and waits for it. Idempotent.
  void Stop();
  bool Running() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  const std::string& Failure() const { return failure_; }

 private:
  bool Start();
  bool Call(const void* request, size_t size, const std::string& payload, void* reply,
            size_t replySize);
  bool Fail(const std::string& why);
  // Reads a text tree of `zoneCount` zones and `textBytes` bytes of text from the shared
  // memory and checks it; false when the worker failed. Tree null when the memory is short.
  bool ReceiveText(uint64_t zoneCount, uint64_t textBytes, size_t zonesAt, size_t textAt,
                   std::unique_ptr<TextTree>& tree);
  void MakeArena();  // the buffer arena for the next worker, when the limits ask for one
  bool ReadArena(uint64_t offset, void* data, size_t size);  // reads the buffer arena
  void ShrinkArena(uint64_t end);  // after a call whose buffers reached `end` in the arena
  bool Get(size_t offset, void* data, size_t size);            // reads the shared memory file
  bool ReadWorker(uint64_t address, void* data, size_t size);  // reads the worker's memory
  std::string BuffersLost() const;  // why page buffers could not be taken
  void ShrinkShared();
  bool Finish(bool restart);  // after a call that succeeded: true, stopping the worker on request

  WorkerLimits limits_;
  pid_t pid_ = 0;
  int socket_ = -1;
  int memory_ = -1;      // shared memory file (tmpfs pages the worker writes and the engine reads)
  bool direct_ = false;  // page buffers are read from the worker's memory
  // Buffer arena: a sealed shared memory file the worker renders page buffers into, mapped
  // here to be read without a copy through the system (-1 / null when there is none).
  int arena_ = -1;
  const uint8_t* arenaMap_ = nullptr;
  size_t arenaBytes_ = 0;
  std::string failure_;
  std::vector<char> unreadable_;  // from the last Open: 1 for a page that cannot be read
};

}  // namespace quillet

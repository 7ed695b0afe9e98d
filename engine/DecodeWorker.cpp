#include "engine/DecodeWorker.h"

#include <fcntl.h>
#include <libdjvu/ddjvuapi.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "engine/AddressSanitizer.h"
#include "engine/LibraryDocument.h"
#include "engine/LibraryProfile.h"

namespace quillet {
namespace {

// The shared memory file keeps at most this much between calls; larger pages grow it for
// the call that needs it.
constexpr size_t kKeptSharedBytes = size_t{32} << 20;
// Pages of the buffer arena beyond this are given back after a call that used them.
constexpr uint64_t kKeptArenaBytes = uint64_t{16} << 20;
// Buffers from this size on have their pages made in one pass before a copy into them.
constexpr size_t kPopulateBytes = size_t{64} << 10;
// How long a worker that closed its end may take to be reaped before it is killed.
constexpr int kReapMs = 2000;
// Mixed with the worker's process id into the value that shows the engine can read the
// worker's memory.
constexpr uint64_t kToken = 0x51756c6c65742121;

enum class Op : uint32_t { Open = 1, Render = 2, Text = 3, Info = 4, PlainText = 5, Outline = 6 };

// Where a page buffer of a reply is for the engine to copy.
enum class Place : uint32_t {
  File = 0,    // in the shared memory file, at its place in the Layout
  Worker = 1,  // in the worker's own memory, at the address the reply gives
  Arena = 2,   // in the buffer arena, at the offset the reply gives
};

struct Request {
  Op op = Op::Open;
  int32_t page = 0;
  RenderRequest render;
  uint32_t payloadBytes = 0;  // Open: the path follows
  // Render: the engine copies the page buffers straight out of the worker, at the addresses
  // the reply gives, instead of finding them in the shared memory file.
  uint32_t direct = 0;
  // Render: the page's text comes with the rendering when the page decodes (one call
  // instead of two for a page that is shown).
  uint32_t text = 0;
  uint64_t token = 0;  // Open: a value the worker keeps where the engine may read it
};

struct Reply {
  // Open: opened; Info, PlainText: found; Text: a tree follows; Outline: truncated;
  // Render: the text was asked for and the page decoded, so the text part is its answer
  // (a tree follows when zoneCount is not 0).
  uint32_t ok = 0;
  uint32_t restart = 0;  // the worker is near its memory limit: start a new one for the next call
  int32_t pageCount = 0;
  RenderResult result;
  // The rendering's geometry (PageImage fields).
  int32_t width = 0, height = 0, displayResolution = 0, pageResolution = 0;
  int32_t cropX = 0, cropY = 0, subsample = 1, alignX = 0, alignY = 0;
  InkSource inkSource = InkSource::None;
  int32_t colourWidth = 0, colourHeight = 0, colourX = 0, colourY = 0;
  PageInfo info;
  // Shared memory contents, in this order from offset 0, each at a multiple of 8.
  uint64_t inkBytes = 0, countsBytes = 0, colourBytes = 0, zoneCount = 0, outlineCount = 0,
           textBytes = 0;
  // Render: where each buffer is, and its address in the worker or offset in the arena
  // (they stay there until the next call); Open: where the token is.
  Place inkPlace = Place::File, countsPlace = Place::File, colourPlace = Place::File;
  uint64_t tokenAt = 0, inkAt = 0, countsAt = 0, colourAt = 0;
};

size_t Align8(size_t n) {
  return (n + 7) & ~size_t{7};
}

// Byte offsets of the parts of a reply in the shared memory; `end` is the total. Page
// buffers placed elsewhere take no room in it.
struct Layout {
  size_t ink, counts, colour, zones, outline, text, end;
  explicit Layout(const Reply& r) {
    const auto inFile = [](Place place, uint64_t bytes) {
      return place == Place::File ? bytes : 0;
    };
    ink = 0;
    counts = Align8(ink + inFile(r.inkPlace, r.inkBytes));
    colour = Align8(counts + inFile(r.countsPlace, r.countsBytes));
    zones = Align8(colour + inFile(r.colourPlace, r.colourBytes));
    outline = Align8(zones + r.zoneCount * sizeof(WireZone));
    text = Align8(outline + r.outlineCount * sizeof(WireOutlineEntry));
    end = text + r.textBytes;
  }
};

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The worker side: blocking reads; false when the engine has gone.
bool ReadAll(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::recv(fd, p, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Address space in use now, in bytes.
// Allocates nothing: it is asked when memory has run out.
size_t AddressSpaceInUse() {
  char text[64] = {};
  const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  size_t pages = 0;
  for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
    pages = pages * 10 + static_cast<size_t>(text[i] - '0');
  }
  return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// ---------------------------------------------------------------------------------------
// The worker process.

// Set when an allocation through operator new has failed in the worker (the library's
// threads among them); the failure itself goes on as usual.
std::atomic<bool> outOfMemory{false};

void NoteOutOfMemory() {
  outOfMemory.store(true);
  throw std::bad_alloc();
}

class WorkerServer {
 public:
  // `capped`: the address space is capped at what the worker had when it started plus
  // limits.memoryBytes, from `base` bytes.
  // `arena`: where page buffers are rendered (null without one).
  WorkerServer(int socket, int memory, BufferArena* arena, const WorkerLimits& limits, bool capped,
               size_t base)
      : socket_(socket),
        memory_(memory),
        arena_(arena),
        limits_(limits),
        capped_(capped),
        base_(base) {}

  [[noreturn]] void Run() {
    for (;;) {
      Request request;
      if (!ReadAll(socket_, &request, sizeof request)) _exit(0);
      std::string payload;
      if (request.payloadBytes > 0) {
        if (request.payloadBytes > (1u << 16)) _exit(2);
        payload.resize(request.payloadBytes);
        if (!ReadAll(socket_, payload.data(), payload.size())) _exit(0);
      }
      LimitProcessorTime();
      Reply reply;
      bool ok = true;
      try {
        Serve(request, payload, reply, ok);
      } catch (const std::bad_alloc&) {
        // Out of memory in this process's own bookkeeping: the call finds nothing and a new
        // worker takes the next one.
        reply = Reply{};
        outOfMemory.store(true);
      }
      // A rendering that failed on a decoded page ran out of memory: the library may have
      // lost threads in it, so a new worker takes the next call.
      reply.restart = reply.result.incomplete || outOfMemory.exchange(false) || NearMemoryLimit();
      if (!ok || !WriteAll(socket_, &reply, sizeof reply)) _exit(3);
    }
  }

 private:
  void Serve(const Request& request, const std::string& payload, Reply& reply, bool& ok) {
    // The engine has copied the last page's buffers by now.
    keptInk_.Reset();
    keptCounts_.Reset();
    keptColour_.Reset();
    if (arena_ != nullptr) arena_->Clear();
    switch (request.op) {
      case Op::Open:
        if (limits_.testHangPage == kTestHangAtOpen) {
          for (;;) pause();
        }
        token_ = request.token;
        reply.tokenAt = reinterpret_cast<uintptr_t>(&token_);
        reply.ok = document_.Open(payload) ? 1 : 0;
        reply.pageCount = document_.PageCount();
        if (reply.ok != 0) SendUnreadable(reply);
        break;
      case Op::Render:
        ok = Render(request.render, request.direct != 0, request.text != 0, reply);
        break;
      case Op::Text:
        ok = Text(request.page, reply);
        break;
      case Op::Info:
        reply.ok = document_.GetPageInfo(request.page, reply.info) ? 1 : 0;
        break;
      case Op::PlainText:
        PlainText(request.page, reply);
        break;
      case Op::Outline:
        if (limits_.testHangPage == kTestHangAtOutline) {
          for (;;) pause();
        }
        SendOutline(reply);
        break;
      default:
        _exit(2);
    }
  }

  // Each call gets the same processor time from where the worker stands.
  void LimitProcessorTime() {
    struct rusage usage {};
    struct rlimit cap {};
    if (getrusage(RUSAGE_SELF, &usage) != 0 || getrlimit(RLIMIT_CPU, &cap) != 0) return;
    const rlim_t used = static_cast<rlim_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + 1;
    const rlim_t want = used + static_cast<rlim_t>(std::max(1, limits_.cpuSeconds));
    cap.rlim_cur = cap.rlim_max == RLIM_INFINITY ? want : std::min(want, cap.rlim_max);
    setrlimit(RLIMIT_CPU, &cap);
  }

  // Makes the shared memory file at least `end` bytes long and maps all of it. The mapping
  // is kept from call to call, so the pages of the file stay in it; it is made again when
  // the engine has shrunk the file between calls.
  bool Reserve(size_t end) {
    struct stat st {};
    if (fstat(memory_, &st) != 0) return false;
    size_t size = static_cast<size_t>(st.st_size);
    if (size < end) {
      if (ftruncate(memory_, static_cast<off_t>(end)) != 0) return false;
      size = end;
    }
    if (mapped_ == size) return true;
    if (map_ != nullptr) munmap(map_, mapped_);
    map_ = nullptr;
    mapped_ = 0;
    if (size == 0) return true;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, memory_, 0);
    if (p == MAP_FAILED) return false;
    map_ = static_cast<char*>(p);
    mapped_ = size;
    return true;
  }

  // Copies into the shared memory at `offset`; Reserve has made room for it.
  void Put(size_t offset, const void* data, size_t size) {
    if (size > 0) std::memcpy(map_ + offset, data, size);
  }

  bool Render(const RenderRequest& request, bool direct, bool withText, Reply& reply) {
    if (request.page == limits_.testHangPage) {
      std::atomic<uint64_t> spins{0};
      for (;;) {
        if (!limits_.testHangSpins) pause();
        spins.fetch_add(1, std::memory_order_relaxed);
      }
    }
    // The first page renders into this process's own memory: the arena's pages cost more to
    // make than the heap's and pay back only when they are used again, which a worker that
    // renders one page (a command, a book opened at one page) never does.
    SetRenderArena(rendered_ ? arena_ : nullptr);
    rendered_ = true;
    PageImage image;
    ByteBuffer counts;
    reply.result = document_.Render(request, image, counts);
    reply.width = image.width;
    reply.height = image.height;
    reply.displayResolution = image.displayResolution;
    reply.pageResolution = image.pageResolution;
    reply.cropX = image.cropX;
    reply.cropY = image.cropY;
    reply.subsample = image.subsample;
    reply.alignX = image.alignX;
    reply.alignY = image.alignY;
    reply.inkSource = image.inkSource;
    reply.colourWidth = image.colourWidth;
    reply.colourHeight = image.colourHeight;
    reply.colourX = image.colourX;
    reply.colourY = image.colourY;
    reply.inkBytes = request.mask ? image.ink.size() : 0;
    reply.countsBytes = request.counts ? counts.size() : 0;
    reply.colourBytes = request.colour ? image.colour.size() : 0;
    // What the rendering found out about the page: it decoded.
    const RenderResult& r = reply.result;
    std::unique_ptr<TextTree> tree;
    if (withText && (r.maskOk || r.colourOk || r.noBackground || r.incomplete)) {
      reply.ok = 1;
      tree = document_.ExtractText(request.page);
    }
    // Each buffer stays where the engine reads it with the least copying: in the arena it
    // was rendered into, else in this process's memory when the engine reads that, else it
    // goes through the shared memory file.
    struct Part {
      ByteBuffer& buffer;
      uint64_t bytes;
      Place& place;
      uint64_t& at;
      ByteBuffer& kept;
    };
    Part parts[] = {
        {image.ink, reply.inkBytes, reply.inkPlace, reply.inkAt, keptInk_},
        {counts, reply.countsBytes, reply.countsPlace, reply.countsAt, keptCounts_},
        {image.colour, reply.colourBytes, reply.colourPlace, reply.colourAt, keptColour_}};
    for (Part& part : parts) {
      size_t offset = 0;
      if (part.bytes == 0) continue;
      if (arena_ != nullptr && arena_->Holds(part.buffer.data(), part.bytes, offset)) {
        part.place = Place::Arena;
        part.at = offset;
      } else if (direct) {
        part.place = Place::Worker;
        part.at = reinterpret_cast<uintptr_t>(part.buffer.data());
        part.kept = std::move(part.buffer);
      }
    }
    const Layout at(reply);
    if (at.end > 0 && !Reserve(at.end)) {
      // No room to pass the buffers: the rendering fails as when its own memory is short.
      reply.inkBytes = reply.countsBytes = reply.colourBytes = 0;
      reply.result.maskOk = reply.result.colourOk = false;
      reply.inkSource = InkSource::None;
      return true;
    }
    if (reply.inkPlace == Place::File) Put(at.ink, image.ink.data(), reply.inkBytes);
    if (reply.countsPlace == Place::File) Put(at.counts, counts.data(), reply.countsBytes);
    if (reply.colourPlace == Place::File) Put(at.colour, image.colour.data(), reply.colourBytes);
    if (tree) PutText(*tree, reply);
    return true;
  }

  bool Text(int32_t page, Reply& reply) {
    std::unique_ptr<TextTree> tree = document_.ExtractText(page);
    if (tree) reply.ok = PutText(*tree, reply) ? 1 : 0;
    return true;
  }

  // Puts the tree's zones and text into the shared memory after the parts of the reply
  // before them; false (no zones in the reply) when there is no room.
  bool PutText(const TextTree& tree, Reply& reply) {
    const std::vector<TextZone>& zones = tree.Zones();
    reply.zoneCount = zones.size();
    reply.textBytes = tree.Text().size();
    const Layout at(reply);
    std::vector<int32_t> depth(zones.size(), 0);
    std::vector<WireZone> out(zones.size());
    for (size_t i = 0; i < zones.size(); ++i) {
      const TextZone& z = zones[i];
      if (z.parent != nullptr) depth[i] = depth[static_cast<size_t>(z.parent - zones.data())] + 1;
      out[i] = {depth[i], z.kind, z.textStart, z.textLength, z.xMin, z.yMin, z.xMax, z.yMax};
    }
    if (!Reserve(at.end)) {
      reply.zoneCount = reply.textBytes = 0;
      return false;
    }
    Put(at.zones, out.data(), out.size() * sizeof(WireZone));
    Put(at.text, tree.Text().data(), reply.textBytes);
    return true;
  }

  void PlainText(int32_t page, Reply& reply) {
    std::string text;
    if (!document_.ExtractPlainText(page, text)) return;
    reply.textBytes = text.size();
    const Layout at(reply);
    if (!Reserve(at.end)) {
      reply.textBytes = 0;
      return;
    }
    Put(at.text, text.data(), text.size());
    reply.ok = 1;
  }

  void SendOutline(Reply& reply) {
    const Outline outline = document_.GetOutline();
    std::vector<WireOutlineEntry> out;
    std::string strings;
    out.reserve(outline.entries.size());
    for (const OutlineEntry& e : outline.entries) {
      WireOutlineEntry w{};
      w.depth = e.depth;
      w.pageNumber = e.page_number;
      w.titleStart = static_cast<uint32_t>(strings.size());
      w.titleLength = static_cast<uint32_t>(e.title.size());
      strings += e.title;
      w.linkStart = static_cast<uint32_t>(strings.size());
      w.linkLength = static_cast<uint32_t>(e.link.size());
      strings += e.link;
      out.push_back(w);
    }
    reply.outlineCount = out.size();
    reply.textBytes = strings.size();
    const Layout at(reply);
    if (!Reserve(at.end)) {
      reply.outlineCount = reply.textBytes = 0;
      return;
    }
    Put(at.outline, out.data(), out.size() * sizeof(WireOutlineEntry));
    Put(at.text, strings.data(), strings.size());
    reply.ok = outline.truncated ? 1 : 0;
  }

  // Pages whose component file is missing or not a regular file, as one byte per page (1 =
  // unreadable) in the text part; nothing when every page can be asked for.
  void SendUnreadable(Reply& reply) {
    const int32_t pages = document_.PageCount();
    int32_t first = 0;
    while (first < pages && !document_.Unreadable(first)) ++first;
    if (first == pages) return;
    reply.textBytes = static_cast<uint64_t>(pages);
    const Layout at(reply);
    if (!Reserve(at.end)) {
      reply.textBytes = 0;  // the pages are then refused one call at a time
      return;
    }
    for (int32_t page = 0; page < pages; ++page) {
      map_[at.text + static_cast<size_t>(page)] = document_.Unreadable(page) ? 1 : 0;
    }
  }

  // A worker that has used most of its memory is replaced before the next call: the
  // library cannot start the threads it decodes in when the cap is reached, and would wait
  // for them until the time limit.
  bool NearMemoryLimit() const {
    if (!capped_) return false;
    const size_t budget = static_cast<size_t>(limits_.memoryBytes);
    if (AddressSpaceInUse() <= base_ + budget / 2) return false;
    malloc_trim(0);
    return AddressSpaceInUse() > base_ + budget / 2;
  }

  int socket_;
  int memory_;
  BufferArena* arena_;
  bool rendered_ = false;  // a page has been rendered (the arena is used from the next one)
  WorkerLimits limits_;
  bool capped_;
  size_t base_;
  char* map_ = nullptr;  // the shared memory file, mapped_ bytes of it
  size_t mapped_ = 0;
  uint64_t token_ = 0;
  ByteBuffer keptInk_, keptCounts_, keptColour_;  // the last page's, while the engine copies
  LibraryDocument document_;
};

// Runs in the child right after fork: nothing of the engine's process but the three files
// stays open, limits are set, then it serves calls until the engine closes its end.
[[noreturn]] void RunWorker(int socket, int memory, int arena, size_t arenaBytes,
                            const WorkerLimits& limits) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The socket, the shared memory and the buffer arena go to 3, 4 and 5, everything above
  // is closed.
  const int highSocket = fcntl(socket, F_DUPFD, 10);
  const int highMemory = fcntl(memory, F_DUPFD, 10);
  const int highArena = arena >= 0 ? fcntl(arena, F_DUPFD, 10) : -1;
  if (highSocket < 0 || highMemory < 0 || dup2(highSocket, 3) != 3 || dup2(highMemory, 4) != 4 ||
      (arena >= 0 && (highArena < 0 || dup2(highArena, 5) != 5))) {
    _exit(4);
  }
  syscall(SYS_close_range, arena >= 0 ? 6u : 5u, ~0u, 0u);
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    if (null > STDERR_FILENO && null != 3 && null != 4) close(null);
  }
  signal(SIGPIPE, SIG_IGN);
  // Named apart from the engine in process lists.
  prctl(PR_SET_NAME, "quillet-decode");
  // Page buffers come and go with every call: kept in the heap instead of being mapped and
  // unmapped each time, their pages are not faulted in afresh for every page.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  struct rlimit none {};
  setrlimit(RLIMIT_CORE, &none);
  std::set_new_handler(NoteOutOfMemory);
  // Mapped before the cap below, which it does not count against. Without it page buffers
  // are read from this process's memory or pass through the shared memory file.
  std::optional<BufferArena> bufferArena;
  if (arena >= 0) {
    void* p = mmap(nullptr, arenaBytes, PROT_READ | PROT_WRITE, MAP_SHARED, 5, 0);
    if (p != MAP_FAILED) bufferArena.emplace(static_cast<uint8_t*>(p), arenaBytes);
  }
  const size_t base = AddressSpaceInUse();
  bool capped = false;
  if (!kAddressSanitizer && limits.memoryBytes > 0) {
    // The sanitizer's shadow memory needs far more address space than any cap leaves.
    struct rlimit cap {};
    cap.rlim_cur = cap.rlim_max =
        static_cast<rlim_t>(base) + static_cast<rlim_t>(limits.memoryBytes);
    capped = setrlimit(RLIMIT_AS, &cap) == 0;
  }
  try {
    WorkerServer server(3, 4, bufferArena ? &*bufferArena : nullptr, limits, capped, base);
    server.Run();
  } catch (...) {
  }
  _exit(5);
}

// The library reads its message catalog the first time a context is made in a process (files,
// no document data: the empty catalog installed with Quillet is cheap, the library's own costs
// about 15 ms of processor time). The first worker reads it itself: the engine then forks from
// a small heap, and neither process copies pages of the blocks the read leaves behind (a
// worker that reuses memory freed before the fork copies every page it writes to, and so does
// the engine). Before any later worker is forked the engine reads it once, so that each of
// those inherits it instead of reading it again.
void ReadLibraryCatalogForLaterWorkers() {
  static std::atomic<bool> first{true};
  if (first.exchange(false)) return;
  static const bool read = [] {
    if (ddjvu_context_t* context = ddjvu_context_create(LibraryProgramName()))
      ddjvu_context_release(context);
    return true;
  }();
  (void)read;
}

std::string Describe(int status) {
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    const char* name = strsignal(sig);
    return "the decoder was killed by signal " + std::to_string(sig) +
           (name != nullptr ? std::string(" (") + name + ")" : std::string());
  }
  if (WIFEXITED(status)) {
    return "the decoder stopped with status " + std::to_string(WEXITSTATUS(status));
  }
  return "the decoder stopped";
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The engine side.

bool BuildReceivedText(const std::vector<WireZone>& zones, std::string text,
                       std::unique_ptr<TextTree>& tree) {
  tree.reset();
  if (zones.empty() || zones.size() > kMaxTextZones || text.size() > kMaxPageText) return false;
  // The tree is checked whole before anything walks it: every depth within the bound and at
  // most one below the zone before, every kind known, every text range inside the text.
  const int64_t textSize = static_cast<int64_t>(text.size());
  int32_t previous = -1;
  for (const WireZone& z : zones) {
    if (z.depth < 0 || z.depth >= kMaxZoneDepth || z.depth > previous + 1 || z.kind < kZonePage ||
        z.kind > kZoneCharacter || z.textStart < 0 || z.textLength < 0 ||
        int64_t{z.textStart} + z.textLength > textSize) {
      return false;
    }
    previous = z.depth;
  }
  std::vector<TextTree::Entry> entries;
  std::unique_ptr<TextTree> built(new (std::nothrow) TextTree);
  try {
    entries.resize(zones.size());
  } catch (const std::bad_alloc&) {
    return true;  // no memory for the tree: the page shows without text
  }
  for (size_t i = 0; i < zones.size(); ++i) {
    const WireZone& z = zones[i];
    TextTree::Entry& e = entries[i];
    e.depth = z.depth;
    e.zone.kind = z.kind;
    e.zone.textStart = z.textStart;
    e.zone.textLength = z.textLength;
    e.zone.xMin = z.xMin;
    e.zone.yMin = z.yMin;
    e.zone.xMax = z.xMax;
    e.zone.yMax = z.yMax;
  }
  if (built && built->Build(entries, std::move(text))) tree = std::move(built);
  return true;
}

bool BuildReceivedOutline(const std::vector<WireOutlineEntry>& entries, const std::string& strings,
                          bool truncated, int32_t pageCount, Outline& outline) {
  outline = Outline{};
  if (entries.size() > static_cast<size_t>(kOutlineMaxEntries)) return false;
  // Checked whole before anything is built, as the text trees are.
  const uint64_t size = strings.size();
  int32_t previous = -1;
  for (const WireOutlineEntry& e : entries) {
    if (e.depth < 0 || e.depth >= kOutlineMaxDepth || e.depth > previous + 1 || e.pageNumber < 0 ||
        e.pageNumber > pageCount || e.titleLength > kOutlineMaxTitleBytes ||
        e.linkLength > kOutlineMaxLinkBytes || uint64_t{e.titleStart} + e.titleLength > size ||
        uint64_t{e.linkStart} + e.linkLength > size) {
      return false;
    }
    previous = e.depth;
  }
  Outline built;
  built.truncated = truncated;
  try {
    built.entries.reserve(entries.size());
    std::vector<int32_t> open;  // index of the last entry at each depth
    for (const WireOutlineEntry& e : entries) {
      OutlineEntry entry;
      entry.title =
          CleanOutlineTitle(std::string_view(strings).substr(e.titleStart, e.titleLength));
      entry.link.assign(strings, e.linkStart, e.linkLength);
      entry.page_number = e.pageNumber;
      entry.depth = e.depth;
      open.resize(static_cast<size_t>(e.depth));
      entry.parent = e.depth == 0 ? -1 : open.back();
      open.push_back(static_cast<int32_t>(built.entries.size()));
      built.entries.push_back(std::move(entry));
    }
  } catch (const std::bad_alloc&) {
    return true;  // no memory for it: the document shows without a table of contents
  }
  outline = std::move(built);
  return true;
}

DecodeWorker::DecodeWorker(const WorkerLimits& limits) : limits_(limits) {}

DecodeWorker::~DecodeWorker() {
  Stop();
}

bool DecodeWorker::Start() {
  Stop();
  failure_.clear();
  ReadLibraryCatalogForLaterWorkers();
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    return Fail("cannot make the decoder's socket: " + std::string(std::strerror(errno)));
  }
  memory_ = memfd_create("quillet-pages", MFD_CLOEXEC);
  if (memory_ < 0) {
    close(pair[0]);
    close(pair[1]);
    return Fail("cannot make the decoder's shared memory: " + std::string(std::strerror(errno)));
  }
  MakeArena();
  const pid_t pid = fork();
  if (pid < 0) {
    close(pair[0]);
    close(pair[1]);
    Stop();
    return Fail("cannot start the decoder: " + std::string(std::strerror(errno)));
  }
  if (pid == 0) {
    close(pair[0]);
    RunWorker(pair[1], memory_, arena_, arenaBytes_, limits_);
  }
  close(pair[1]);
  socket_ = pair[0];
  pid_ = pid;
  return true;
}

void DecodeWorker::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = 0;
  }
  if (socket_ >= 0) close(socket_);
  socket_ = -1;
  if (memory_ >= 0) close(memory_);
  memory_ = -1;
  if (arenaMap_ != nullptr) munmap(const_cast<uint8_t*>(arenaMap_), arenaBytes_);
  arenaMap_ = nullptr;
  arenaBytes_ = 0;
  if (arena_ >= 0) close(arena_);
  arena_ = -1;
}

void DecodeWorker::MakeArena() {
  if (limits_.bufferArenaBytes <= 0) return;
  const size_t bytes = static_cast<size_t>(limits_.bufferArenaBytes);
  const int fd = memfd_create("quillet-buffers", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return;
  // Sealed against shrinking: the worker cannot cut the file short under the engine's
  // mapping, whose reads would then fault. Its pages are made as the worker writes them.
  void* map = MAP_FAILED;
  if (ftruncate(fd, static_cast<off_t>(bytes)) == 0 &&
      fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL) == 0) {
    map = mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0);
  }
  if (map == MAP_FAILED) {
    close(fd);
    return;
  }
  // Workers forked later for other documents do not see it.
  madvise(map, bytes, MADV_DONTFORK);
  arena_ = fd;
  arenaMap_ = static_cast<const uint8_t*>(map);
  arenaBytes_ = bytes;
}

bool DecodeWorker::Fail(const std::string& why) {
  failure_ = why;
  Stop();
  return false;
}

bool DecodeWorker::Call(const void* request, size_t size, const std::string& payload, void* reply,
                        size_t replySize) {
  if (pid_ <= 0) return Fail(failure_.empty() ? "the decoder is not running" : failure_);
  if (!WriteAll(socket_, request, size) ||
      (!payload.empty() && !WriteAll(socket_, payload.data(), payload.size()))) {
    // It has gone: the read below finds out how.
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(limits_.callTimeoutMs);
  char* p = static_cast<char*>(reply);
  size_t left = replySize;
  while (left > 0) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      return Fail("the decoder took longer than " + std::to_string(limits_.callTimeoutMs) + " ms");
    }
    struct pollfd pfd {};
    pfd.fd = socket_;
    pfd.events = POLLIN;
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    const int ready = poll(&pfd, 1, static_cast<int>(wait.count()) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) continue;
    const ssize_t n = ready > 0 ? recv(socket_, p, left, MSG_DONTWAIT) : -1;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n > 0) {
      p += n;
      left -= static_cast<size_t>(n);
      continue;
    }
    // The worker closed its end: it has exited or is about to.
    int status = 0;
    pid_t got = 0;
    for (int waited = 0; waited < kReapMs; waited += 10) {
      got = waitpid(pid_, &status, WNOHANG);
      if (got != 0) break;
      struct timespec pause {
        0, 10 * 1000 * 1000
      };
      nanosleep(&pause, nullptr);
    }
    const std::string why = got == pid_ ? Describe(status) : "the decoder stopped answering";
    if (got == pid_) pid_ = 0;
    return Fail(why);
  }
  return true;
}

namespace {

// A fresh buffer has no pages yet: they are made in one pass here instead of one fault at a
// time inside the copy into it. Only advice: the copy faults in what this leaves out.
void Populate(void* data, size_t size) {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t first = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
  const uintptr_t last = (reinterpret_cast<uintptr_t>(data) + size) & ~(page - 1);
  if (size >= kPopulateBytes && last > first) {
    madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
  }
}

// Fills `size` bytes at `data` from `read(to, left, done)`, which reads at most `left` bytes
// of the source from `done` bytes in, as read(2) does; false when the source ends or fails.
template <typename Read>
bool ReadInParts(void* data, size_t size, Read read) {
  char* p = static_cast<char*>(data);
  Populate(data, size);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = read(p + done, size - done, done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool DecodeWorker::Get(size_t offset, void* data, size_t size) {
  return ReadInParts(data, size, [&](char* to, size_t left, size_t done) {
    return pread(memory_, to, left, static_cast<off_t>(offset + done));
  });
}

bool DecodeWorker::ReadArena(uint64_t offset, void* data, size_t size) {
  if (arenaMap_ == nullptr || offset > arenaBytes_ || size > arenaBytes_ - offset) return false;
  Populate(data, size);
  std::memcpy(data, arenaMap_ + offset, size);
  return true;
}

void DecodeWorker::ShrinkArena(uint64_t end) {
  // A large page's buffers give their memory back; the usual pages' stay made.
  if (arena_ < 0 || end <= kKeptArenaBytes) return;
  fallocate(arena_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, kKeptArenaBytes,
            static_cast<off_t>(end - kKeptArenaBytes));
}

bool DecodeWorker::ReadWorker(uint64_t address, void* data, size_t size) {
  return ReadInParts(data, size, [&](char* to, size_t left, size_t done) {
    struct iovec local {
      to, left
    };
    struct iovec remote {
      reinterpret_cast<void*>(static_cast<uintptr_t>(address + done)), left
    };
    return process_vm_readv(pid_, &local, 1, &remote, 1, 0);
  });
}

std::string DecodeWorker::BuffersLost() const {
  return direct_ ? "the decoder's page buffers cannot be read"
                 : "the decoder's shared memory is short";
}

void DecodeWorker::ShrinkShared() {
  struct stat st {};
  if (fstat(memory_, &st) != 0 || static_cast<size_t>(st.st_size) <= kKeptSharedBytes) return;
  if (ftruncate(memory_, 0) != 0) Fail("cannot shrink the decoder's shared memory");
}

bool DecodeWorker::Open(const std::string& path, bool& opened, int32_t& pageCount) {
  opened = false;
  pageCount = 0;
  unreadable_.clear();
  direct_ = false;
  if (!Start()) return false;
  Request request;
  request.op = Op::Open;
  request.payloadBytes = static_cast<uint32_t>(path.size());
  request.token = kToken ^ static_cast<uint64_t>(pid_);
  if (path.size() > (1u << 16)) return Fail("the path is too long for the decoder");
  Reply reply;
  if (!Call(&request, sizeof request, path, &reply, sizeof reply)) return false;
  // Page buffers are copied straight out of the worker where the system lets this process
  // read its child's memory (no sandbox or ptrace rule forbids it); else through the shared
  // memory file, which costs a second copy and a fresh page of it for every page written.
  uint64_t token = 0;
  direct_ = !limits_.sharedMemoryOnly && ReadWorker(reply.tokenAt, &token, sizeof token) &&
            token == request.token;
  opened = reply.ok != 0 && reply.pageCount > 0;
  pageCount = opened ? reply.pageCount : 0;
  if (reply.textBytes != 0) {
    if (!opened || reply.textBytes != static_cast<uint64_t>(reply.pageCount) ||
        reply.inkBytes != 0 || reply.countsBytes != 0 || reply.colourBytes != 0 ||
        reply.zoneCount != 0 || reply.outlineCount != 0) {
      return Fail("the decoder sent a page list that does not add up");
    }
    try {
      unreadable_.resize(reply.textBytes);
    } catch (const std::bad_alloc&) {
      // Without the list, each of those pages is refused by the decoder instead.
      ShrinkShared();
      return Finish(false);
    }
    if (!Get(Layout(reply).text, unreadable_.data(), unreadable_.size())) {
      return Fail("the decoder's shared memory is short");
    }
    ShrinkShared();
  }
  // A new worker would be no better off after opening the document again.
  return Finish(false);
}

bool DecodeWorker::Finish(bool restart) {
  if (!Running()) return false;
  // Stopped without a failure: the next call starts a new worker.
  if (restart) Stop();
  return true;
}

bool DecodeWorker::Render(const RenderRequest& render, PageImage& image, ByteBuffer& counts,
                          RenderResult& result, std::unique_ptr<TextTree>* text,
                          bool* textAnswered) {
  if (text != nullptr) text->reset();
  if (textAnswered != nullptr) *textAnswered = false;
  Request request;
  request.op = Op::Render;
  request.page = render.page;
  request.render = render;
  request.direct = direct_ ? 1 : 0;
  request.text = text != nullptr ? 1 : 0;
  Reply reply;
  if (!Call(&request, sizeof request, std::string(), &reply, sizeof reply)) return false;
  const Layout at(reply);
  // The page's buffers, from where the reply says they are.
  uint64_t arenaEnd = 0;
  const auto take = [&](Place place, size_t offset, uint64_t at, void* data, size_t size) {
    switch (place) {
      case Place::Arena:
        arenaEnd = std::max<uint64_t>(arenaEnd, at + size);
        return ReadArena(at, data, size);
      case Place::Worker:
        return direct_ && ReadWorker(at, data, size);
      case Place::File:
        return Get(offset, data, size);
    }
    return false;
  };
  const uint64_t inkWant = static_cast<uint64_t>(std::max(0, reply.width)) *
                           static_cast<uint64_t>(std::max(0, reply.height));
  const uint64_t colourWant = static_cast<uint64_t>(std::max(0, reply.colourWidth)) *
                              static_cast<uint64_t>(std::max(0, reply.colourHeight)) * 3;
  if ((reply.inkBytes != 0 && reply.inkBytes != inkWant) ||
      (reply.countsBytes != 0 && reply.countsBytes != inkWant) ||
      (reply.colourBytes != 0 && reply.colourBytes != colourWant) || reply.outlineCount != 0 ||
      reply.subsample < 1 || (reply.zoneCount == 0 && reply.textBytes != 0) ||
      (reply.zoneCount != 0 && (text == nullptr || reply.ok == 0))) {
    return Fail("the decoder sent a rendering that does not add up");
  }
  result = reply.result;
  bool memoryShort = false;
  if (render.mask) {
    image.ink.Reset();
    if (reply.inkBytes > 0) {
      if (!image.ink.Allocate(reply.inkBytes)) {
        memoryShort = true;
      } else if (!take(reply.inkPlace, at.ink, reply.inkAt, image.ink.data(), reply.inkBytes)) {
        return Fail(BuffersLost());
      }
    }
    image.inkSource = image.ink.empty() ? InkSource::None : reply.inkSource;
    image.width = reply.width;
    image.height = reply.height;
    image.displayResolution = reply.displayResolution;
    image.pageResolution = reply.pageResolution;
    image.cropX = reply.cropX;
    image.cropY = reply.cropY;
    image.subsample = reply.subsample;
    image.alignX = reply.alignX;
    image.alignY = reply.alignY;
    if (memoryShort) result.maskOk = false;
  }
  counts.Reset();
  if (render.counts && reply.countsBytes > 0 && counts.Allocate(reply.countsBytes) &&
      !take(reply.countsPlace, at.counts, reply.countsAt, counts.data(), reply.countsBytes)) {
    return Fail(BuffersLost());
  }
  if (render.colour) {
    image.noBackground = result.noBackground;
    image.colour.Reset();
    image.colourWidth = image.colourHeight = image.colourX = image.colourY = 0;
    if (reply.colourBytes > 0 && image.colour.Allocate(reply.colourBytes)) {
      if (!take(reply.colourPlace, at.colour, reply.colourAt, image.colour.data(),
                reply.colourBytes)) {
        return Fail(BuffersLost());
      }
      image.colourWidth = reply.colourWidth;
      image.colourHeight = reply.colourHeight;
      image.colourX = reply.colourX;
      image.colourY = reply.colourY;
    } else {
      result.colourOk = false;
    }
  }
  if (text != nullptr && reply.ok != 0) {
    if (!ReceiveText(reply.zoneCount, reply.textBytes, at.zones, at.text, *text)) return false;
    if (textAnswered != nullptr) *textAnswered = true;
  }
  ShrinkArena(arenaEnd);
  ShrinkShared();
  return Finish(reply.restart != 0);
}

bool DecodeWorker::ReceiveText(uint64_t zoneCount, uint64_t textBytes, size_t zonesAt,
                               size_t textAt, std::unique_ptr<TextTree>& tree) {
  tree.reset();
  if (zoneCount == 0) return true;
  if (zoneCount > kMaxTextZones || textBytes > kMaxPageText) {
    return Fail("the decoder sent a text layer outside the bounds");
  }
  std::vector<WireZone> in;
  std::string text;
  try {
    in.resize(zoneCount);
    text.resize(textBytes);
  } catch (const std::bad_alloc&) {
    return true;
  }
  if (!Get(zonesAt, in.data(), in.size() * sizeof(WireZone)) ||
      !Get(textAt, text.data(), text.size())) {
    return Fail("the decoder's shared memory is short");
  }
  if (!BuildReceivedText(in, std::move(text), tree)) {
    return Fail("the decoder sent a text layer outside the bounds");
  }
  return true;
}

bool DecodeWorker::ExtractText(int32_t page, std::unique_ptr<TextTree>& tree) {
  tree.reset();
  Request request;
  request.op = Op::Text;
  request.page = page;
  Reply reply;
  if (!Call(&request, sizeof request, std::string(), &reply, sizeof reply)) return false;
  if (reply.ok == 0) return true;
  if (reply.zoneCount == 0 || reply.outlineCount != 0 || reply.inkBytes != 0 ||
      reply.countsBytes != 0 || reply.colourBytes != 0) {
    return Fail("the decoder sent a text layer outside the bounds");
  }
  const Layout at(reply);
  if (!ReceiveText(reply.zoneCount, reply.textBytes, at.zones, at.text, tree)) return false;
  ShrinkShared();
  return Finish(reply.restart != 0);
}

bool DecodeWorker::ExtractPlainText(int32_t page, std::string& text, bool& found) {
  text.clear();
  found = false;
  Request request;
  request.op = Op::PlainText;
  request.page = page;
  Reply reply;
  if (!Call(&request, sizeof request, std::string(), &reply, sizeof reply)) return false;
  if (reply.textBytes > kMaxPageText || reply.zoneCount != 0 || reply.outlineCount != 0 ||
      reply.inkBytes != 0 || reply.countsBytes != 0 || reply.colourBytes != 0 ||
      (reply.ok == 0 && reply.textBytes != 0)) {
    return Fail("the decoder sent a page text outside the bounds");
  }
  if (reply.ok == 0) return Finish(reply.restart != 0);
  try {
    text.resize(reply.textBytes);
  } catch (const std::bad_alloc&) {
    text.clear();
    ShrinkShared();
    return Running();
  }
  if (!Get(Layout(reply).text, text.data(), text.size())) {
    return Fail("the decoder's shared memory is short");
  }
  found = true;
  ShrinkShared();
  return Finish(reply.restart != 0);
}

bool DecodeWorker::GetOutline(int32_t pageCount, Outline& outline) {
  outline = Outline{};
  Request request;
  request.op = Op::Outline;
  Reply reply;
  if (!Call(&request, sizeof request, std::string(), &reply, sizeof reply)) return false;
  constexpr uint64_t kMaxStrings =
      uint64_t{kOutlineMaxEntries} * (kOutlineMaxTitleBytes + kOutlineMaxLinkBytes);
  if (reply.outlineCount > static_cast<uint64_t>(kOutlineMaxEntries) ||
      reply.textBytes > kMaxStrings || reply.zoneCount != 0 || reply.inkBytes != 0 ||
      reply.countsBytes != 0 || reply.colourBytes != 0) {
    return Fail("the decoder sent an outline outside the bounds");
  }
  const Layout at(reply);
  std::vector<WireOutlineEntry> in;
  std::string strings;
  try {
    in.resize(reply.outlineCount);
    strings.resize(reply.textBytes);
  } catch (const std::bad_alloc&) {
    ShrinkShared();
    return Running();
  }
  if (!Get(at.outline, in.data(), in.size() * sizeof(WireOutlineEntry)) ||
      !Get(at.text, strings.data(), strings.size())) {
    return Fail("the decoder's shared memory is short");
  }
  if (!BuildReceivedOutline(in, strings, reply.ok != 0, pageCount, outline)) {
    return Fail("the decoder sent an outline outside the bounds");
  }
  ShrinkShared();
  return Finish(reply.restart != 0);
}

bool DecodeWorker::GetPageInfo(int32_t page, PageInfo& info, bool& found) {
  found = false;
  info = PageInfo{};
  Request request;
  request.op = Op::Info;
  request.page = page;
  Reply reply;
  if (!Call(&request, sizeof request, std::string(), &reply, sizeof reply)) return false;
  found = reply.ok != 0;
  if (found) info = reply.info;
  return Finish(reply.restart != 0);
}

}  // namespace quillet

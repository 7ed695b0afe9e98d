// The decoding worker: hostile and broken documents fail alone (their pages fail, the next
// page renders, only the worker dies), hangs and kills end in a failed page, the worker's
// limits, and quillet-render on the same documents.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/AddressSanitizer.h"
#include "engine/DecodeWorker.h"
#include "engine/Document.h"
#include "engine/LibraryDocument.h"
#include "engine/LibraryProfile.h"
#include "engine/PageImage.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/Command.h"
#include "tests/support/DjvuFixture.h"
#include "tests/support/TempDir.h"

namespace quillet {
namespace {

using fixture::PageSpec;
using test::FileUrl;

// Short enough that a page which only fails through the time limit shows up as a failure
// naming it, long enough for any honest page here.
WorkerLimits TestLimits() {
  WorkerLimits limits;
  limits.callTimeoutMs = 8000;
  return limits;
}

bool Rendered(const PageImage* image) {
  return image != nullptr && image->pageResolution > 0 && !image->ink.empty();
}

bool Failed(const PageImage* image) {
  return image != nullptr && image->pageResolution == 0 && image->ink.empty() &&
         image->colour.empty() && image->text == nullptr;
}

// A page with a word, the neighbour that must keep working.
PageSpec PlainPage() {
  PageSpec page;
  page.width = 400;
  page.height = 300;
  page.text = fixture::ZoneSpec::make(
      fixture::ZoneKind::Page, {},
      {fixture::ZoneSpec::leaf(fixture::ZoneKind::Word, {50, 50, 200, 100}, "word")});
  page.ink = fixture::wordRects(*page.text);
  return page;
}

// A blank page whose text layer nests `levels` zones deep, written directly.
std::string NestedTextPage(int levels) {
  return fixture::djvuForm(
      "DJVU", {fixture::infoChunk(400, 300), fixture::nestedTextChunk(levels, 400, 300)});
}

class WorkerDocuments : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.valid());
    ASSERT_TRUE(fixture::writePage(dir_.file("plain.djvu"), PlainPage()));
  }

  // A bundled book: plain page, `middle` (a single-page file's bytes), plain page.
  std::filesystem::path Sandwich(const std::string& name, const std::string& middle) {
    const auto inner = dir_.file(name + "-middle.djvu");
    EXPECT_TRUE(fixture::writeBytes(inner, middle));
    const auto book = dir_.file(name + ".djvu");
    fixture::Status s =
        fixture::bundlePages(book, {dir_.file("plain.djvu"), inner, dir_.file("plain.djvu")});
    EXPECT_TRUE(s) << s.message;
    return book;
  }

  // A document spread over files p1 .. p3 in `folder`, all plain pages; the caller spoils
  // p2.djvu.
  std::filesystem::path Spread(const std::string& folder) {
    const auto dir = dir_.file(folder);
    std::filesystem::create_directories(dir);
    for (const char* name : {"p1.djvu", "p2.djvu", "p3.djvu"}) {
      std::filesystem::copy_file(dir_.file("plain.djvu"), dir / name);
    }
    EXPECT_TRUE(fixture::writeIndirectIndex(
        dir / "index.djvu", {{"p1.djvu", 'P'}, {"p2.djvu", 'P'}, {"p3.djvu", 'P'}}));
    return dir / "index.djvu";
  }

  fixture::TempDir dir_;
};

// Every page of a book in order, in gray then in colour; for each page whether it rendered.
std::vector<bool> RenderAll(Document& doc) {
  std::vector<bool> rendered;
  for (int32_t page = 0; page < doc.PageCount(); ++page) {
    int32_t dpi = 100;
    PageImage* image = doc.GetPage(page, false, dpi, nullptr);
    EXPECT_TRUE(Rendered(image) || Failed(image)) << "page " << page + 1 << " half rendered";
    rendered.push_back(Rendered(image));
  }
  return rendered;
}

// Pages whose decoding crashes the library kill only the worker: the page fails, the worker
// is started again, and the next page renders with its text.
TEST_F(WorkerDocuments, CrashingPagesFailAlone) {
  // Includes a, which includes b, which includes a again.
  const auto cycle = dir_.file("cycle");
  std::filesystem::create_directory(cycle);
  ASSERT_TRUE(fixture::writeBytes(
      cycle / "page.djvu",
      fixture::djvuForm("DJVU", {fixture::infoChunk(400, 300), fixture::djvuChunk("INCL", "a")})));
  ASSERT_TRUE(fixture::writeBytes(cycle / "a",
                                  fixture::djvuForm("DJVI", {fixture::djvuChunk("INCL", "b")})));
  ASSERT_TRUE(fixture::writeBytes(cycle / "b",
                                  fixture::djvuForm("DJVI", {fixture::djvuChunk("INCL", "a")})));
  std::filesystem::copy_file(dir_.file("plain.djvu"), cycle / "plain1.djvu");
  std::filesystem::copy_file(dir_.file("plain.djvu"), cycle / "plain3.djvu");
  ASSERT_TRUE(fixture::writeIndirectIndex(
      cycle / "index.djvu",
      {{"plain1.djvu", 'P'}, {"page.djvu", 'P'}, {"a", 'I'}, {"b", 'I'}, {"plain3.djvu", 'P'}}));

  struct Case {
    const char* name;
    std::filesystem::path book;
  };
  const Case cases[] = {
      {"text nested 200,000 deep", Sandwich("deep", NestedTextPage(200000))},
      {"include cycle", cycle / "index.djvu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    Document doc(DecodeMode::Worker, TestLimits());
    ASSERT_TRUE(doc.Open(FileUrl(c.book)));
    ASSERT_EQ(doc.PageCount(), 3);
    const int first = doc.WorkerId();
    EXPECT_GT(first, 0);
    EXPECT_EQ(RenderAll(doc), (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(doc.PageFailed(1));
    EXPECT_FALSE(doc.PageFailed(0));
    EXPECT_FALSE(doc.PageFailed(2));
    // Killed by the signal, or stopped by the sanitizer's report of it.
    EXPECT_TRUE(doc.LastFailure().rfind("the decoder was killed by signal", 0) == 0 ||
                doc.LastFailure().rfind("the decoder stopped with status", 0) == 0)
        << doc.LastFailure();
    EXPECT_NE(doc.WorkerId(), first) << "a new worker renders the third page";
    // The page after the failed one has its text; the failed one is not asked again.
    int32_t dpi = 100;
    PageImage* last = doc.GetPage(2, false, dpi, nullptr);
    ASSERT_TRUE(Rendered(last));
    ASSERT_NE(last->text, nullptr);
    EXPECT_EQ(last->text->Count(kZoneWord), 1u);
    const int worker = doc.WorkerId();
    dpi = 75;
    EXPECT_TRUE(Failed(doc.GetPage(1, false, dpi, nullptr)));
    EXPECT_EQ(doc.ExtractText(1), nullptr);
    PageInfo info;
    EXPECT_FALSE(doc.GetPageInfo(1, info));
    EXPECT_EQ(doc.WorkerId(), worker) << "the failed page was asked for again";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

// Zones nested 10,000 deep decode; the tree the engine gets is cut at the depth bound.
TEST_F(WorkerDocuments, DeepTextIsBounded) {
  const auto book = Sandwich("deep10k", NestedTextPage(10000));
  Document doc(DecodeMode::Worker, TestLimits());
  ASSERT_TRUE(doc.Open(FileUrl(book)));
  EXPECT_EQ(RenderAll(doc), (std::vector<bool>{true, true, true}));
  std::unique_ptr<TextTree> tree = doc.ExtractText(1);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->Zones().size(), static_cast<size_t>(kMaxZoneDepth));
  int depth = 0;
  for (const TextZone* z = tree->Root(); z != nullptr; z = z->firstChild) ++depth;
  EXPECT_EQ(depth, kMaxZoneDepth);
  EXPECT_FALSE(doc.PageFailed(1));
}

// The text a page is shown with comes from the worker in the call that renders it, and
// separately when only the text is missing; either way it is the text in process, scaled to
// the ink buffer, on an unturned and a turned page, fresh and from a stripped cache entry.
TEST_F(WorkerDocuments, PageTextIsTheTextInProcess) {
  PageSpec page;
  page.width = 600;
  page.height = 400;
  page.text = fixture::ZoneSpec::make(
      fixture::ZoneKind::Page, {},
      {fixture::ZoneSpec::make(
           fixture::ZoneKind::Line, {},
           {fixture::ZoneSpec::leaf(fixture::ZoneKind::Word, {60, 40, 200, 90}, "first"),
            fixture::ZoneSpec::leaf(fixture::ZoneKind::Word, {240, 40, 330, 90}, "line")}),
       fixture::ZoneSpec::make(
           fixture::ZoneKind::Line, {},
           {fixture::ZoneSpec::leaf(fixture::ZoneKind::Word, {60, 200, 420, 260}, "second")})});
  page.ink = fixture::wordRects(*page.text);
  ASSERT_TRUE(fixture::writePage(dir_.file("words.djvu"), page));
  page.rotation = 90;
  ASSERT_TRUE(fixture::writePage(dir_.file("words-turned.djvu"), page));

  const auto same = [](const TextTree* a, const TextTree* b) {
    if (a == nullptr || b == nullptr) return a == b;
    if (a->Text() != b->Text() || a->Zones().size() != b->Zones().size()) return false;
    for (size_t i = 0; i < a->Zones().size(); ++i) {
      const TextZone& x = a->Zones()[i];
      const TextZone& y = b->Zones()[i];
      if (x.kind != y.kind || x.textStart != y.textStart || x.textLength != y.textLength ||
          x.xMin != y.xMin || x.yMin != y.yMin || x.xMax != y.xMax || x.yMax != y.yMax) {
        return false;
      }
    }
    return true;
  };
  for (const char* file : {"words.djvu", "words-turned.djvu"}) {
    for (const bool colour : {false, true}) {
      SCOPED_TRACE(std::string(file) + (colour ? ", colour" : ", gray"));
      Document worker(DecodeMode::Worker, TestLimits());
      Document inProcess(DecodeMode::InProcess);
      ASSERT_TRUE(worker.Open(FileUrl(dir_.file(file))));
      ASSERT_TRUE(inProcess.Open(FileUrl(dir_.file(file))));
      int32_t dpi = 75;
      const PageImage* want = inProcess.GetPage(0, colour, dpi, nullptr);
      ASSERT_TRUE(Rendered(want));
      ASSERT_NE(want->text, nullptr);
      EXPECT_EQ(want->text->Count(kZoneWord), 3u);
      dpi = 75;
      PageImage* got = worker.GetPage(0, colour, dpi, nullptr);
      ASSERT_TRUE(Rendered(got));
      EXPECT_TRUE(same(got->text.get(), want->text.get())) << "fresh";
      // Rendered again with its text in one call.
      got->StripBuffers();
      got->StripText();
      dpi = 75;
      got = worker.GetPage(0, colour, dpi, nullptr);
      ASSERT_TRUE(Rendered(got));
      EXPECT_TRUE(same(got->text.get(), want->text.get())) << "buffers and text stripped";
      // Only the text asked for.
      got->StripText();
      dpi = 75;
      got = worker.GetPage(0, colour, dpi, nullptr);
      ASSERT_TRUE(Rendered(got));
      EXPECT_TRUE(same(got->text.get(), want->text.get())) << "text stripped";
    }
  }
}

// Spread documents whose page file is a FIFO, a device, a folder or missing: the page fails
// at once (not through the worker's time limit), the other pages render.
TEST_F(WorkerDocuments, BadComponentFilesFailTheirPages) {
  struct Case {
    const char* name;
    void (*spoil)(const std::filesystem::path& file);
  };
  const Case cases[] = {
      {"fifo",
       [](const std::filesystem::path& f) {
         std::filesystem::remove(f);
         ASSERT_EQ(mkfifo(f.c_str(), 0600), 0);
       }},
      {"zero",
       [](const std::filesystem::path& f) {
         std::filesystem::remove(f);
         std::filesystem::create_symlink("/dev/zero", f);
       }},
      {"folder",
       [](const std::filesystem::path& f) {
         std::filesystem::remove(f);
         std::filesystem::create_directory(f);
       }},
      {"missing", [](const std::filesystem::path& f) { std::filesystem::remove(f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto index = Spread(c.name);
    c.spoil(index.parent_path() / "p2.djvu");
    testing::internal::CaptureStderr();
    Document doc(DecodeMode::Worker, TestLimits());
    ASSERT_TRUE(doc.Open(FileUrl(index)));
    EXPECT_EQ(RenderAll(doc), (std::vector<bool>{true, false, true}));
    PageInfo info;
    EXPECT_FALSE(doc.GetPageInfo(1, info));
    EXPECT_TRUE(doc.GetPageInfo(2, info));
    EXPECT_FALSE(doc.PageFailed(1)) << "failed through the worker: " << doc.LastFailure();
    EXPECT_EQ(doc.LastFailure(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

// Directories too long to ask the library about one component at a time: every page whose
// file is missing fails at once (a directory of 65,535 missing files ends quickly instead of
// the library looking for each), the pages that are there render in their places, and names
// leading outside the folder are refused at open as in short directories.
TEST_F(WorkerDocuments, LongDirectories) {
  struct Case {
    const char* name;
    int components;
    std::vector<int> present;  // 0-based pages whose file is there
    const char* lastName;      // the last component's name; null: numbered as the rest
    bool opens;
  };
  const Case cases[] = {
      {"all missing", 65535, {}, nullptr, true},
      {"some there", 9000, {0, 4500, 8999}, "last -> page.djvu", true},
      {"climbing name", 9000, {0}, "../p1.djvu", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto folder = dir_.file(std::string("long-") + std::to_string(c.components) +
                                  (c.opens ? "" : "-bad") + (c.present.empty() ? "" : "-some"));
    std::filesystem::create_directories(folder);
    std::vector<std::pair<std::string, char>> components;
    for (int i = 0; i < c.components; ++i) {
      std::string name = "p";
      name += std::to_string(i + 1);
      name += ".djvu";
      components.push_back({name, 'P'});
    }
    if (c.lastName != nullptr) components.back().first = c.lastName;
    for (int page : c.present) {
      std::filesystem::copy_file(dir_.file("plain.djvu"),
                                 folder / components[static_cast<size_t>(page)].first);
    }
    const auto index = folder / "index.djvu";
    ASSERT_TRUE(fixture::writeIndirectIndex(index, components));
    Document doc(DecodeMode::Worker, TestLimits());
    if (!c.opens) {
      EXPECT_FALSE(doc.Open(FileUrl(index)));
      EXPECT_EQ(doc.LastFailure(), "") << "refused, not failed";
      continue;
    }
    ASSERT_TRUE(doc.Open(FileUrl(index)));
    ASSERT_EQ(doc.PageCount(), c.components);
    std::vector<bool> expected(static_cast<size_t>(c.components), false);
    for (int page : c.present) expected[static_cast<size_t>(page)] = true;
    EXPECT_EQ(RenderAll(doc), expected);
    PageInfo info;
    EXPECT_FALSE(doc.GetPageInfo(1, info));
    EXPECT_EQ(doc.ExtractText(c.components - 2), nullptr);
    for (int page : c.present) {
      EXPECT_TRUE(doc.GetPageInfo(page, info)) << "page " << page + 1;
      EXPECT_NE(doc.ExtractText(page), nullptr) << "page " << page + 1;
    }
    EXPECT_FALSE(doc.PageFailed(1)) << "failed through the worker: " << doc.LastFailure();
    EXPECT_EQ(doc.LastFailure(), "");
  }
}

// Component names that lead outside the document's folder (or are empty) are refused when
// the document is opened, before the library resolves them.
TEST_F(WorkerDocuments, ComponentNamesOutsideTheFolderAreRefused) {
  for (const char* name : {"..", "", "../p2.djvu"}) {
    SCOPED_TRACE(std::string("\"") + name + "\"");
    const auto index = Spread(std::string("names") + std::to_string(std::strlen(name)));
    ASSERT_TRUE(fixture::writeIndirectIndex(index, {{"p1.djvu", 'P'}, {name, 'P'}}));
    Document doc(DecodeMode::Worker, TestLimits());
    EXPECT_FALSE(doc.Open(FileUrl(index)));
    EXPECT_EQ(doc.PageCount(), 0);
    EXPECT_EQ(doc.LastFailure(), "") << "refused, not failed";
  }
}

// A worker that does not answer is killed at the time limit; one killed from outside in the
// middle of a rendering fails that call at once. Either way the page fails, it is not asked
// for again, and the next page renders in a new worker.
TEST_F(WorkerDocuments, HungAndKilledWorkersFailThePage) {
  PageSpec page = PlainPage();
  ASSERT_TRUE(fixture::writeBundled(dir_.file("three.djvu"), {page, page, page}));
  for (bool kill : {false, true}) {
    SCOPED_TRACE(kill ? "killed" : "hung");
    WorkerLimits limits = TestLimits();
    limits.testHangPage = 1;
    limits.callTimeoutMs = kill ? 60000 : 500;
    Document doc(DecodeMode::Worker, limits);
    ASSERT_TRUE(doc.Open(FileUrl(dir_.file("three.djvu"))));
    int32_t dpi = 100;
    ASSERT_TRUE(Rendered(doc.GetPage(0, false, dpi, nullptr)));
    const int worker = doc.WorkerId();
    ASSERT_GT(worker, 0);
    std::thread killer;
    if (kill) {
      killer = std::thread([worker] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(worker, SIGKILL);
      });
    }
    dpi = 100;
    EXPECT_TRUE(Failed(doc.GetPage(1, true, dpi, nullptr)));
    if (killer.joinable()) killer.join();
    EXPECT_TRUE(doc.PageFailed(1));
    EXPECT_NE(doc.LastFailure().find(kill ? "signal 9" : "longer than 500 ms"), std::string::npos)
        << doc.LastFailure();
    EXPECT_EQ(doc.WorkerId(), 0) << "the worker is gone";
    dpi = 100;
    EXPECT_TRUE(Rendered(doc.GetPage(2, true, dpi, nullptr)));
    EXPECT_GT(doc.WorkerId(), 0);
    EXPECT_NE(doc.WorkerId(), worker);
    dpi = 100;
    EXPECT_TRUE(Failed(doc.GetPage(1, false, dpi, nullptr)));
  }
}

// A call that spins on the processor is stopped by the worker's processor-time limit well
// before the wall-time limit.
TEST_F(WorkerDocuments, ProcessorTimeLimit) {
  PageSpec page = PlainPage();
  ASSERT_TRUE(fixture::writeBundled(dir_.file("two.djvu"), {page, page}));
  WorkerLimits limits;
  limits.testHangPage = 0;
  limits.testHangSpins = true;
  limits.cpuSeconds = 1;
  limits.callTimeoutMs = 60000;
  Document doc(DecodeMode::Worker, limits);
  ASSERT_TRUE(doc.Open(FileUrl(dir_.file("two.djvu"))));
  int32_t dpi = 100;
  EXPECT_TRUE(Failed(doc.GetPage(0, false, dpi, nullptr)));
  EXPECT_TRUE(doc.PageFailed(0));
  EXPECT_NE(doc.LastFailure().find("signal " + std::to_string(SIGXCPU)), std::string::npos)
      << doc.LastFailure();
  dpi = 100;
  EXPECT_TRUE(Rendered(doc.GetPage(1, false, dpi, nullptr)));
}

// A document that stops the worker while it is opened fails to open and says why.
TEST_F(WorkerDocuments, WorkerFailingAtOpen) {
  WorkerLimits limits;
  limits.testHangPage = kTestHangAtOpen;
  limits.callTimeoutMs = 300;
  Document doc(DecodeMode::Worker, limits);
  EXPECT_FALSE(doc.Open(FileUrl(dir_.file("plain.djvu"))));
  EXPECT_EQ(doc.PageCount(), 0);
  EXPECT_EQ(doc.WorkerId(), 0);
  EXPECT_NE(doc.LastFailure().find("longer than 300 ms"), std::string::npos) << doc.LastFailure();
  int32_t dpi = 100;
  EXPECT_EQ(doc.GetPage(0, false, dpi, nullptr), nullptr);
}

// A page whose buffers do not fit in the worker's memory fails cleanly (a worker that ran
// out of memory is replaced before the next call), and a small page of the same book renders.
TEST_F(WorkerDocuments, MemoryLimit) {
  if (kAddressSanitizer) GTEST_SKIP() << "no address-space cap under the sanitizer";
  PageSpec big;
  big.width = 6000;
  big.height = 6000;
  big.ink = {{100, 100, 5900, 200}, {3000, 3000, 3100, 5900}};
  big.background =
      fixture::Background{{200, 10, 10}, {200, 10, 10}, fixture::Background::Gradient::None, 12};
  ASSERT_TRUE(fixture::writeBundled(dir_.file("big.djvu"), {big, PlainPage()}));
  WorkerLimits limits = TestLimits();
  limits.memoryBytes = int64_t{48} << 20;
  Document doc(DecodeMode::Worker, limits);
  ASSERT_TRUE(doc.Open(FileUrl(dir_.file("big.djvu"))));
  int32_t dpi = 300;
  PageImage* image = doc.GetPage(0, true, dpi, nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->colour.empty()) << "108 MB of colour in 48 MB";

  dpi = 100;
  PageImage* small = doc.GetPage(1, false, dpi, nullptr);
  EXPECT_TRUE(Rendered(small)) << "page 1 failed: " << doc.PageFailed(0)
                               << ", page 2 failed: " << doc.PageFailed(1) << ", "
                               << doc.LastFailure();
}

// The command line goes through the worker: a page that breaks it is named with the reason,
// exit 1, and the other pages of -p all render.
TEST_F(WorkerDocuments, RenderToolNamesTheFailedPage) {
  const char* bin = std::getenv("QUILLET_BIN");
  if (bin == nullptr) GTEST_SKIP() << "QUILLET_BIN not set";
  const std::string tool = (std::filesystem::path(bin) / "quillet-render").string();
  const auto book = Sandwich("deep", NestedTextPage(200000));
  auto r = fixture::runCommand({"timeout", "60", tool, "page", book.string(), "-p", "all"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("page 2 cannot be decoded: the decoder "), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("page 1 resolution 100"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("page 3 resolution 100"), std::string::npos) << r.out;
  r = fixture::runCommand({"timeout", "60", tool, "info", book.string()});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.out.find("\n2 cannot be read\n3 width 400 "), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("page 2 cannot be read: the decoder "), std::string::npos) << r.err;
}

// A text layer from the worker is checked whole before a tree is built from it: a worker that
// the library has gone wrong in cannot make the engine walk outside its text or too deep.
bool SameBytes(const ByteBuffer& a, const ByteBuffer& b) {
  return a.size() == b.size() && (a.size() == 0 || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

// Page buffers copied out of the worker, or passed through the shared memory where the
// system forbids that, are the buffers the library renders in process: ink, counts and
// colour, alone and together, on an unturned and a turned page with colour.
TEST(WorkerBuffers, EveryPathGivesTheRenderingInProcess) {
  fixture::TempDir dir;
  ASSERT_TRUE(dir.valid());
  PageSpec page;
  page.width = 900;
  page.height = 700;
  page.ink = {{100, 100, 800, 160}, {100, 300, 500, 330}, {600, 500, 640, 650}};
  page.background = fixture::Background{
      {250, 240, 200}, {40, 90, 200}, fixture::Background::Gradient::Horizontal, 3};
  ASSERT_TRUE(fixture::writePage(dir.file("upright.djvu"), page));
  page.rotation = 90;
  ASSERT_TRUE(fixture::writePage(dir.file("turned.djvu"), page));

  struct Case {
    const char* name;
    bool mask, colour, counts;
    int32_t dpi;
  };
  const Case cases[] = {
      {"ink", true, false, false, 100},
      {"ink and counts", true, false, true, 75},
      {"colour", false, true, false, 100},
      {"everything", true, true, true, 150},
  };
  // Where the buffers come from: the arena they were rendered into (from a worker's second
  // rendering on), the worker's memory or the shared memory file. A small arena holds the
  // ink at 100 dpi (70 KB before the trim) but not the colour (210 KB), and at 150 dpi the
  // counts but not the ink: the buffers of one rendering then come by two paths.
  struct Path {
    const char* name;
    int64_t arenaBytes;
    bool sharedMemoryOnly;
  };
  const Path paths[] = {
      {"arena", int64_t{32} << 20, false},
      {"small arena, the rest from the worker", 128 << 10, false},
      {"small arena, the rest through shared memory", 128 << 10, true},
      {"from the worker", 0, false},
      {"shared memory", 0, true},
  };
  for (const char* file : {"upright.djvu", "turned.djvu"}) {
    const std::string path = dir.file(file).string();
    LibraryDocument library;
    ASSERT_TRUE(library.Open(path));
    for (const Path& where : paths) {
      WorkerLimits limits = TestLimits();
      limits.bufferArenaBytes = where.arenaBytes;
      limits.sharedMemoryOnly = where.sharedMemoryOnly;
      DecodeWorker worker(limits);
      bool opened = false;
      int32_t pages = 0;
      ASSERT_TRUE(worker.Open(path, opened, pages));
      ASSERT_TRUE(opened);
      ASSERT_EQ(pages, 1);
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(file) + ", " + c.name + ", " + where.name);
        RenderRequest request;
        request.page = 0;
        request.resolution = c.dpi;
        request.mask = c.mask;
        request.colour = c.colour;
        request.counts = c.counts;
        PageImage want, got;
        ByteBuffer wantCounts, gotCounts;
        const RenderResult wantResult = library.Render(request, want, wantCounts);
        RenderResult gotResult;
        ASSERT_TRUE(worker.Render(request, got, gotCounts, gotResult)) << worker.Failure();
        EXPECT_EQ(gotResult.maskOk, wantResult.maskOk);
        EXPECT_EQ(gotResult.colourOk, wantResult.colourOk);
        EXPECT_EQ(gotResult.resolution, wantResult.resolution);
        // The ink rendered for the colour alone stays in the worker, and so does its geometry.
        if (!c.mask) want.ink.Reset();
        ASSERT_EQ(got.ink.size(), want.ink.size());
        ASSERT_EQ(got.colour.size(), want.colour.size());
        ASSERT_EQ(gotCounts.size(), wantCounts.size());
        EXPECT_EQ(c.mask, !got.ink.empty());
        EXPECT_EQ(c.colour, !got.colour.empty());
        EXPECT_EQ(c.counts, !gotCounts.empty());
        if (c.mask) {
          EXPECT_EQ(got.width, want.width);
          EXPECT_EQ(got.height, want.height);
          EXPECT_EQ(got.cropX, want.cropX);
          EXPECT_EQ(got.cropY, want.cropY);
        }
        EXPECT_EQ(got.colourWidth, want.colourWidth);
        EXPECT_EQ(got.colourHeight, want.colourHeight);
        EXPECT_EQ(got.colourX, want.colourX);
        EXPECT_EQ(got.colourY, want.colourY);
        EXPECT_TRUE(SameBytes(got.ink, want.ink));
        EXPECT_TRUE(SameBytes(got.colour, want.colour));
        EXPECT_TRUE(SameBytes(gotCounts, wantCounts));
      }
    }
  }
}

// The arena hands out blocks at multiples of 64 while they fit, says which blocks lie in it
// whole, and a buffer carved from it survives Shrink and Reset without a free.
TEST(WorkerBuffers, ArenaCarvesBlocksInTurn) {
  // The arena is the middle 1024 bytes: the bytes on either side are still addressable.
  alignas(64) static uint8_t backing[64 + 1024 + 64];
  uint8_t* const memory = backing + 64;
  BufferArena arena(memory, 1024);
  EXPECT_EQ(arena.Take(0), nullptr);
  EXPECT_EQ(arena.Take(1), memory);
  EXPECT_EQ(arena.Take(100), memory + 64);
  EXPECT_EQ(arena.Take(1024 - 192), memory + 192);  // ends exactly at the end
  EXPECT_EQ(arena.Take(1), nullptr);
  arena.Clear();
  EXPECT_EQ(arena.Take(1025), nullptr);
  EXPECT_EQ(arena.Take(1024), memory);
  arena.Clear();

  struct Case {
    const char* what;
    const uint8_t* data;
    size_t size;
    bool held;
  };
  const Case cases[] = {
      {"the whole arena", memory, 1024, true},
      {"the last byte", memory + 1023, 1, true},
      {"one byte past the end", memory + 1023, 2, false},
      {"starting at the end", memory + 1024, 1, false},
      {"before the start", memory - 1, 2, false},
      {"null", nullptr, 0, false},
  };
  for (const Case& c : cases) {
    size_t offset = 12345;
    EXPECT_EQ(arena.Holds(c.data, c.size, offset), c.held) << c.what;
    if (c.held) {
      EXPECT_EQ(offset, static_cast<size_t>(c.data - memory)) << c.what;
    }
  }

  ByteBuffer buffer;
  ASSERT_TRUE(buffer.Allocate(300, &arena));
  EXPECT_EQ(buffer.data(), memory);
  EXPECT_TRUE(buffer.Shrink(200));
  EXPECT_EQ(buffer.data(), memory);
  EXPECT_EQ(buffer.size(), 200u);
  ByteBuffer moved = std::move(buffer);
  EXPECT_TRUE(buffer.empty());
  moved.Reset();  // leaves the block to the arena: freeing it would abort
  // Too large for what is left: from the C allocator, freed as usual.
  ASSERT_TRUE(buffer.Allocate(1000, &arena));
  EXPECT_TRUE(buffer.data() < memory || buffer.data() >= memory + 1024);
  buffer.Reset();
}

TEST(WorkerText, ReceivedTreesAreChecked) {
  // page > line > word "ab", then a second word "c": text "ab c\n".
  const std::vector<WireZone> good = {{0, kZonePage, 0, 5, 0, 0, 100, 100},
                                      {1, kZoneLine, 0, 5, 0, 0, 100, 20},
                                      {2, kZoneWord, 0, 3, 0, 0, 40, 20},
                                      {2, kZoneWord, 3, 2, 50, 0, 60, 20}};
  std::unique_ptr<TextTree> tree;
  ASSERT_TRUE(BuildReceivedText(good, "ab c\n", tree));
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->Count(kZoneWord), 2u);
  EXPECT_EQ(tree->Root()->firstChild->firstChild->nextSibling->textStart, 3);

  struct Case {
    const char* what;
    size_t zone;
    WireZone bad;
  };
  const Case cases[] = {
      {"first zone below the top", 0, {1, kZonePage, 0, 5, 0, 0, 100, 100}},
      {"depth jumps by two", 2, {3, kZoneWord, 0, 3, 0, 0, 40, 20}},
      {"negative depth", 3, {-1, kZoneWord, 3, 2, 50, 0, 60, 20}},
      {"kind 0", 1, {1, 0, 0, 5, 0, 0, 100, 20}},
      {"kind 8", 3, {2, 8, 3, 2, 50, 0, 60, 20}},
      {"text past the end", 3, {2, kZoneWord, 3, 3, 50, 0, 60, 20}},
      {"negative start", 2, {2, kZoneWord, -1, 1, 0, 0, 40, 20}},
      {"negative length", 2, {2, kZoneWord, 0, -1, 0, 0, 40, 20}},
      {"start and length overflow", 2, {2, kZoneWord, 0x7fffffff, 0x7fffffff, 0, 0, 40, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<WireZone> zones = good;
    zones[c.zone] = c.bad;
    EXPECT_FALSE(BuildReceivedText(zones, "ab c\n", tree));
    EXPECT_EQ(tree, nullptr);
  }
  // Deeper than the bound, each zone one below the one before.
  std::vector<WireZone> deep;
  for (int d = 0; d <= kMaxZoneDepth; ++d) deep.push_back({d, kZonePage, 0, 1, 0, 0, 1, 1});
  EXPECT_FALSE(BuildReceivedText(deep, "x", tree));
  deep.pop_back();
  EXPECT_TRUE(BuildReceivedText(deep, "x", tree));
  EXPECT_FALSE(BuildReceivedText({}, "", tree)) << "an empty layer is sent as none";
}

// Every decoder makes a library context, and the library reads its message catalog for each
// one unless the program name it is given leads to the empty catalog built beside the
// programs (about 15 ms of processor time per decoder otherwise).
TEST(LibraryProfile, ProgramNameLeadsToTheEmptyCatalog) {
  const std::string name = LibraryProgramName();
  ASSERT_NE(name.find('/'), std::string::npos) << "the library would read its own catalog";
  const std::string folder = name.substr(0, name.rfind('/'));
  for (const char* language : {"en", "cs", "de", "fr", "ja", "zh"}) {
    std::ifstream in(folder + "/" + language + "/messages.xml");
    ASSERT_TRUE(in) << language;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A catalog with a body ends the library's search; one that includes others does not.
    EXPECT_NE(text.find("<BODY>"), std::string::npos) << language;
    EXPECT_EQ(text.find("INCLUDE"), std::string::npos) << language;
  }
}

}  // namespace
}  // namespace quillet

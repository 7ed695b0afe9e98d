/*
 * Gives viewer tests their books, a program folder of their own and two ways of running the
 * viewer. ViewerHarness runs the application inside the test process: input goes through the
 * desktop's queue and time passes only by ticks, so a test decides when anything happens.
 * RunQuillet starts the built program instead, with a script written into the folder, and its
 * results are read back from the files it left there. Both take a ProgramFolder, which is how
 * settings and history reach the viewer and come back.
 */
#include "tests/viewer/AppFixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/PageCache.h"
#include "host/ScreenshotPng.h"
#include "tests/viewer/ViewerTestSupport.h"
#include "toolkit/windows/Desktop.h"
#include "viewer/History.h"

namespace quillet::test {

namespace {

using fixture::PageRect;
using fixture::PageSpec;
using fixture::ZoneKind;
using fixture::ZoneSpec;

// A page of `lines` lines of four words with ink under every word; with a text layer when
// `text`. scale 2 doubles everything.
PageSpec Lines(int lines, bool text, int scale = 1) {
  PageSpec page;
  page.width = 600 * scale;
  page.height = 800 * scale;
  page.dpi = 300;
  std::vector<ZoneSpec> line_zones;
  for (int l = 0; l < lines; ++l) {
    std::vector<ZoneSpec> words;
    const int top = (770 - 40 * l) * scale;
    for (int w = 0; w < 4; ++w) {
      const int left = (30 + 140 * w) * scale;
      const PageRect rect{left, top - 24 * scale, left + 100 * scale, top};
      words.push_back(ZoneSpec::leaf(ZoneKind::Word, rect, "w" + std::to_string(l * 4 + w)));
      page.ink.push_back(rect);
    }
    line_zones.push_back(ZoneSpec::make(ZoneKind::Line, {}, std::move(words)));
  }
  // The ink is already in place, so pages with and without a text layer look the same.
  if (text) page.text = ZoneSpec::make(ZoneKind::Page, {}, std::move(line_zones));
  return page;
}

AppBooks* MakeBooks() {
  auto* books = new AppBooks;
  books->plain = books->dir.file("plain.djvu");
  books->wide = books->dir.file("wide.djvu");
  books->text = books->dir.file("text.djvu");
  books->colour = books->dir.file("colour.djvu");
  books->damaged = books->dir.file("damaged.djvu");
  // Serves only as the source for the damaged book, which is a copy with four bytes changed. They
  // lie 4 past the start of the chunk, behind its four-letter name, where the big-endian length
  // stands: 7F FF FF FF reads as 2,147,483,647.
  const auto intact = books->dir.file("intact.djvu");
  std::vector<PageSpec> plain(6, Lines(18, false));
  std::vector<PageSpec> text(6, Lines(18, true));
  PageSpec colour = Lines(6, true);
  colour.background = fixture::Background{{200, 220, 255}, {200, 220, 255}};
  colour.foreground = {fixture::ColourZone{{180, 20, 20}, std::nullopt}};
  std::vector<fixture::Status> steps = {
      fixture::writeBundled(books->plain, plain),
      fixture::writeBundled(books->wide, {Lines(18, false, 2), Lines(18, false, 2)}),
      fixture::writeBundled(books->text, text),
      fixture::writePage(books->colour, colour),
      fixture::writeBundled(intact, {Lines(18, false), Lines(10, false), Lines(18, false)}),
  };
  // The second page's mask chunk claims far more bytes than the file holds.
  if (const auto mask = fixture::findChunk(intact, "Sjbz", 1))
    steps.push_back(
        fixture::writeCorruptedCopy(intact, books->damaged, *mask + 4, {0x7F, 0xFF, 0xFF, 0xFF}));
  else
    books->error += "no second Sjbz chunk\n";
  // Failures are gathered, not thrown, so a test should look at error before it relies on a book.
  for (const fixture::Status& s : steps)
    if (!s) books->error += s.message + "\n";
  return books;
}

}  // namespace

const AppBooks& GetAppBooks() {
  // Made on the first call and shared by all later ones, so tests must not change the books. The
  // unique_ptr takes over the raw pointer and deletes it at exit, which also removes the folder.
  static const std::unique_ptr<AppBooks> books(MakeBooks());
  return *books;
}

std::filesystem::path BinFolder() {
  const char* bin = std::getenv("QUILLET_BIN");
  // An empty variable counts as unset; the fallback is relative to the working directory.
  return bin && *bin ? std::filesystem::path(bin) : std::filesystem::path("bin");
}

ProgramFolder::ProgramFolder(bool withSkin) {
  if (withSkin) {
    std::error_code error;
    std::filesystem::create_symlink(BinFolder() / "Quillet.wad", dir_.file("Quillet.wad"), error);
  }
}

void ProgramFolder::WriteSettings(const std::string& text) const {
  WriteFile(Settings(), text);
}

void ProgramFolder::WriteHistory(const std::string& text) const {
  WriteFile(History(), text);
}

std::string ProgramFolder::ReadHistory() const {
  return ReadFile(History()).value_or("");
}

int ProgramFolder::CurrentPage(const std::string& name) const {
  HistoryList history;
  // Parses the file afresh on each call, so it shows what has been saved, not what a running
  // viewer holds in memory. An unreadable file also gives -1.
  if (history.ReadHistory(History().c_str()) != FileReadResult::kRead) return -1;
  // Records without a name are passed over, and the first match wins.
  for (const auto& record : history.Records())
    if (!record->name.IsEmpty() && name == record->name.Text()) return record->current_page;
  return -1;
}

// --- ViewerHarness -------------------------------------------------------------------------

ViewerHarness::ViewerHarness(const ProgramFolder& folder, const std::string& file) {
  auto backend = std::make_unique<HeadlessBackend>(HeadlessScript());
  // Taken before the move, which leaves the unique_ptr null. This pointer owns nothing and is good
  // only while the backend lives.
  backend_ = backend.get();
  host_ = std::make_unique<HostApplication>("Quillet", std::move(backend), folder.Path().string());
  app_ = std::make_unique<ViewerApplication>(*host_, file);
  Ticks(1);
}

ViewerHarness::~ViewerHarness() {
  // The application was built on a reference to the host, so it has to go first.
  app_.reset();
  host_.reset();
}

void ViewerHarness::Send(const InputEvent& event) {
  // Through the queue, so that what handlers post (the number pad's keys) follows.
  Desktop* desktop = app_->GetDesktop();
  desktop->PostEvent(event);
  desktop->ProcessEvents();
}

void ViewerHarness::Ticks(int count) {
  for (int i = 0; i < count; ++i) {
    // The clock moves before the tick is sent, so handlers of the tick already see the new time.
    backend_->Sleep(10);
    Send(InputEvent::Tick(10, 10));
  }
}

void ViewerHarness::KeyDown(int32_t key) {
  Send(InputEvent::KeyDown(key));
}

void ViewerHarness::KeyUp(int32_t key) {
  Send(InputEvent::KeyUp(key));
}

void ViewerHarness::Key(int32_t key, int ms) {
  KeyDown(key);
  // Whole ticks only: 50 ms gives 5, 55 ms also 5, and anything under 10 ms none, so the release
  // follows the press at once.
  Ticks(ms / 10);
  KeyUp(key);
  Ticks(1);
}

void ViewerHarness::Char(int32_t character) {
  Send(InputEvent::KeyChar(character));
}

void ViewerHarness::Tap(int16_t x, int16_t y) {
  Send(InputEvent::StylusDown(x, y));
  // The stylus stays down for 50 ms, and 300 ms pass after it lifts before the call returns.
  Ticks(5);
  Send(InputEvent::StylusUp(x, y));
  Ticks(30);
}

std::vector<uint16_t> ViewerHarness::Screen(int* width, int* height) {
  // Without this the pixels read below could predate the last input.
  app_->GetDesktop()->Update();
  int w = 0, h = 0;
  std::vector<uint16_t> pixels = backend_->LogicalScreen(&w, &h);
  if (width) *width = w;
  if (height) *height = h;
  return pixels;
}

bool ViewerHarness::NextPageCached() {
  Reader& reader = GetReader();
  Document* document = reader.GetDocument();
  // The resolution is part of the lookup, so a next page rendered for another zoom does not count.
  // Without a document the answer is false.
  return document &&
         document->Cache().Find(reader.CurrentPage() + 1, reader.DisplayResolution()) != nullptr;
}

// --- The program ----------------------------------------------------------------------------

fixture::CommandResult RunQuillet(const ProgramFolder& folder, const std::string& script,
                                  const std::vector<std::string>& arguments) {
  const auto script_path = folder.Path() / "script.txt";
  std::string text;
  // Screenshot paths are made absolute inside the folder.
  std::istringstream lines(script);
  for (std::string line; std::getline(lines, line);) {
    // The prefix is 11 characters long with its space, so substr(11) is the path: "screenshot
    // a.png" becomes "screenshot <folder>/a.png". A path that is already absolute stays as it is,
    // since joining it replaces the folder.
    if (line.rfind("screenshot ", 0) == 0)
      line = "screenshot " + (folder.Path() / line.substr(11)).string();
    text += line + "\n";
  }
  WriteFile(script_path, text);
  std::vector<std::string> argv = {(BinFolder() / "quillet").string(),
                                   "--headless",
                                   "--script",
                                   script_path.string(),
                                   "--home",
                                   folder.Path().string()};
  // The caller's arguments come last, after the fixed options.
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return fixture::runCommand(argv);
}

std::vector<uint16_t> ReadScreenshot(const std::filesystem::path& path, int* width, int* height) {
  std::vector<uint16_t> pixels;
  if (!ReadScreenshotPng(path.string(), &pixels, width, height)) return {};
  return pixels;
}

}  // namespace quillet::test

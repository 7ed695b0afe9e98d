#pragma once

// The whole viewer for tests: fixture books, a program folder with the default skin, the
// application run in the test process on the headless host, and the quillet program run
// from a script.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/HostApplication.h"
#include "host/headless/HeadlessBackend.h"
#include "tests/support/Command.h"
#include "tests/support/DjvuFixture.h"
#include "tests/support/TempDir.h"
#include "viewer/BackForm.h"
#include "viewer/Command.h"
#include "viewer/Reader.h"
#include "viewer/ViewerApplication.h"

namespace quillet::test {

// Books made once for all tests (removed at exit).
struct AppBooks {
  fixture::TempDir dir;
  std::filesystem::path plain;    // 6 pages without text that fit the page area at 100 dpi
  std::filesystem::path wide;     // 2 pages without text, 400 x 533 at 100 dpi: both bars
  std::filesystem::path text;     // 6 pages with a text layer (reflowed at open)
  std::filesystem::path colour;   // 1 page with a background and coloured words
  std::filesystem::path damaged;  // 3 pages without text whose second page cannot be decoded
  std::string error;              // what failed while making them
};
const AppBooks& GetAppBooks();

// Where the built programs and the skin are (QUILLET_BIN, as ctest sets it).
std::filesystem::path BinFolder();

// A program folder: the default skin (unless withSkin is false) and, when given, the
// settings and history files.
class ProgramFolder {
 public:
  explicit ProgramFolder(bool withSkin = true);
  const std::filesystem::path& Path() const { return dir_.path(); }
  std::filesystem::path Settings() const { return dir_.file("Quillet.cfg"); }
  std::filesystem::path History() const { return dir_.file("Quillet.ini"); }
  void WriteSettings(const std::string& text) const;
  void WriteHistory(const std::string& text) const;
  // The history file as the program left it ("" when there is none).
  std::string ReadHistory() const;
  // CurrentPage of the history record named name (-1 when there is none).
  int CurrentPage(const std::string& name) const;

 private:
  fixture::TempDir dir_;
};

// The application in the test process on a headless host over folder. Input is dispatched
// straight to the desktop; every tick advances the host's virtual clock by 10 ms.
class ViewerHarness {
 public:
  explicit ViewerHarness(const ProgramFolder& folder, const std::string& file = {});
  ~ViewerHarness();

  void Ticks(int count);
  // Lets seconds of idle ticks pass.
  void Seconds(int seconds) { Ticks(seconds * 100); }
  void KeyDown(int32_t key);
  void KeyUp(int32_t key);
  // A key pressed and released after `ms` milliseconds of ticks.
  void Key(int32_t key, int ms = 50);
  void Char(int32_t character);
  void Tap(int16_t x, int16_t y);

  // Dispatches event and everything its handlers post.
  void Send(const InputEvent& event);

  ViewerApplication& App() { return *app_; }
  BackForm& Form() { return *app_->MainForm(); }
  Reader& GetReader() { return *app_->GetReader(); }
  Command* Find(const char* name) { return app_->Commands()->Find(name); }
  HeadlessBackend& Backend() { return *backend_; }
  // Paints what is pending and gives the logical screen.
  std::vector<uint16_t> Screen(int* width, int* height);
  // Whether the page after the current one is in the render cache.
  bool NextPageCached();

 private:
  HeadlessBackend* backend_ = nullptr;
  std::unique_ptr<HostApplication> host_;
  std::unique_ptr<ViewerApplication> app_;
};

// The quillet program on the headless host: runs script (the text of a script) with
// folder as program folder and the extra arguments; screenshots named in the script are
// relative to the folder.
fixture::CommandResult RunQuillet(const ProgramFolder& folder, const std::string& script,
                                  const std::vector<std::string>& arguments = {});
// A screenshot the program wrote: RGB565 pixels, empty when it cannot be read.
std::vector<uint16_t> ReadScreenshot(const std::filesystem::path& path, int* width, int* height);

}  // namespace quillet::test

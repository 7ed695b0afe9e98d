/*
 * Builds a desktop with the viewer's dialogs inside the test process, and separately runs the real
 * viewer program as a child process. For the first, Start must come before anything that creates
 * forms or sends input, since these go through the desktop it makes; input is dispatched directly
 * and time moves only when Run steps it. For the second, script lines are gathered in a vector,
 * written to a file in a temporary folder and played by the headless viewer.
 */
#include "tests/viewer/DialogFixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/DisplayDriver.h"
#include "tests/support/Golden.h"
#include "toolkit/graphics/BitmapKind.h"
#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/runtime/ArchiveVolume.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/DescriptionRegistry.h"
#include "toolkit/runtime/FileStream.h"
#include "toolkit/runtime/UnionVolume.h"
#include "toolkit/widgets/Controls.h"
#include "toolkit/widgets/Panel.h"
#include "toolkit/widgets/WidgetClasses.h"
#include "toolkit/windows/ClassFactory.h"
#include "toolkit/windows/LookRegistry.h"
#include "toolkit/windows/SkinLoading.h"
#include "toolkit/windows/SkinReport.h"
#include "viewer/FileDialog.h"
#include "viewer/SettingsDialog.h"

namespace quillet::test {
namespace {

// Does nothing when no host application exists, so a delay requested then returns at once.
void HostDelayHook(void*, uint32_t ms) {
  if (HostApplication* host = HostApplication::Instance()) host->Delay(ms);
}

}  // namespace

DialogTest::DialogTest() = default;

// Tears down in reverse order of use: forms go before the desktop that created them, newest first,
// and the desktop before the event source it holds by raw pointer. After a skipped Start the
// pointers are null and the resets do nothing.
DialogTest::~DialogTest() {
  SetDelayHook(nullptr, nullptr);
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) delete *it;
  forms_.clear();
  desktop_.reset();
  skin_.reset();
  source_.reset();
  host_.reset();
}

// The skip returns from Start alone, so a caller's SetUp must check IsSkipped before it touches
// the desktop.
void DialogTest::Start(const std::string& script) {
  if (!std::filesystem::exists(QUILLET_SKIN_WAD)) GTEST_SKIP() << "the skin was not built";
  host_ = std::make_unique<HeadlessHost>(script);
  source_ = std::make_unique<EventSourceOf<HostApplication>>(*host_->host);
  BitmapKind::RegisterAll(*DisplayDriver::Instance());
  // Without a script nothing feeds the loop: posted events are processed after each input.
  desktop_ = std::make_unique<Desktop>(script.empty() ? nullptr : source_.get());
  RegisterWidgetClasses(*desktop_);
  RegisterControls(*desktop_);
  desktop_->RegisterFormClass(new FormFactory<FileDialog>("FileDialog"));
  desktop_->RegisterFormClass(new FormFactory<SettingsDialog>("SettingsDialog"));
  desktop_->RegisterWindowClass(new WindowFactory<DPIEdit>("DPIEdit"));
  desktop_->RegisterWindowClass(new WindowFactory<CacheEdit>("CacheEdit"));
  desktop_->RegisterWindowClass(new WindowFactory<Panel>("PanelForKeys"));
  SetDelayHook(HostDelayHook, nullptr);
  ForgetSkinReports();

  auto* archive = new ArchiveVolume(new FileStream(QUILLET_SKIN_WAD, OpenRead));
  skin_ = std::make_unique<UnionVolume>();
  skin_->AddVolume(archive);
  // Descriptions are loaded first because the graphics sets and the looks below are both built
  // from them.
  DescriptionRegistry& descriptions = *desktop_->Descriptions();
  LoadDescriptionFiles(descriptions, *skin_->Root());
  GraphicsRegistry::Current()->LoadSets(descriptions, *skin_->Root());
  LookRegistry* looks = desktop_->Looks();
  PtrArray<DescriptionNode> styles;
  descriptions.AllOfType("Style", false, styles);
  for (uint16_t i = 0; i < styles.Count(); ++i) looks->AddSet(looks->CreateSet(*styles.Item(i)));
}

// An unknown name records a test failure and gives null. A created form is remembered and deleted
// by the destructor, so a test must not delete it.
Form* DialogTest::CreateForm(const char* name) {
  const DescriptionNode* node = desktop_->Descriptions()->FindNode(name);
  EXPECT_NE(node, nullptr) << name;
  if (node == nullptr) return nullptr;
  Form* form = desktop_->CreateForm(*node);
  if (form != nullptr) forms_.push_back(form);
  return form;
}

void DialogTest::Tap(int x, int y) {
  desktop_->Dispatch(InputEvent::StylusDown(static_cast<int16_t>(x), static_cast<int16_t>(y)));
  Drain();
  desktop_->Dispatch(InputEvent::StylusUp(static_cast<int16_t>(x), static_cast<int16_t>(y)));
  Drain();
  // Past the tap timer, so that the next tap is not a double tap.
  Run(300);
}

void DialogTest::KeyDown(int code) {
  desktop_->Dispatch(InputEvent::KeyDown(code));
  Drain();
}
void DialogTest::KeyUp(int code) {
  desktop_->Dispatch(InputEvent::KeyUp(code));
  Drain();
}
void DialogTest::Char(int code) {
  desktop_->Dispatch(InputEvent::KeyChar(code));
  Drain();
}

// With an event source this is a no-op: the posted events are left to the loop that the script
// feeds.
void DialogTest::Drain() {
  if (!desktop_->HasEventSource()) desktop_->ProcessEvents();
}

// Time moves in whole 10 ms steps, so ms is rounded up: Run(25) takes three steps and passes 30
// ms, Run(0) none. The backend's clock and the desktop's tick advance by the same amount, and
// events posted by a tick are handled before the next one.
void DialogTest::Run(uint32_t ms) {
  for (uint32_t t = 0; t < ms; t += 10) {
    host_->backend->Sleep(10);
    desktop_->Tick(10, 10);
    Drain();
  }
}

::testing::AssertionResult DialogTest::ScreenMatches(const std::string& name) {
  desktop_->Update();
  return MatchesGolden(*host_->backend, name);
}

}  // namespace quillet::test

namespace quillet::test {

// Errors are not reported here; a test learns of a failed copy through Valid, which looks for the
// skin in the folder.
ViewerHome::ViewerHome() {
  if (!dir_.valid()) return;
  std::error_code error;
  std::filesystem::copy_file(QUILLET_SKIN_WAD, dir_.file("Quillet.wad"), error);
  // Readable by the user the viewer may run as.
  std::filesystem::permissions(dir_.path(), std::filesystem::perms::all, error);
}

bool ViewerHome::Valid() const {
  return dir_.valid() && std::filesystem::exists(dir_.file("Quillet.wad"));
}

fixture::CommandResult ViewerHome::Run(const std::vector<std::string>& script, bool as_nobody) {
  const std::filesystem::path script_path = dir_.file("script.txt");
  {
    // The inner block closes the stream, so the whole script is on disk before the viewer starts.
    // Each run overwrites the previous script.
    std::ofstream out(script_path);
    for (const std::string& line : script) out << line << "\n";
    out << "quit\n";
  }
  std::vector<std::string> argv;
  // Only root can switch user this way; for other users as_nobody changes nothing, as file
  // permissions already bind them.
  if (as_nobody && ::geteuid() == 0)
    argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  argv.insert(argv.end(), {QUILLET_VIEWER_BIN, "--headless", "--script", script_path.string(),
                           "--home", dir_.path().string()});
  return fixture::runCommand(argv);
}

// TapAt(12, 305) gives "stylus down 12 305", "wait 50", "stylus up 12 305", "wait 400"; the last
// wait keeps a following tap from pairing with this one.
std::vector<std::string> TapAt(int x, int y) {
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  return {"stylus down " + at, "wait 50", "stylus up " + at, "wait 400"};
}

std::vector<std::string> PressKey(int code) {
  return {"key down " + std::to_string(code), "wait 50", "key up " + std::to_string(code),
          "wait 300"};
}

}  // namespace quillet::test

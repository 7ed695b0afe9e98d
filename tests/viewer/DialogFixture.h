// The viewer's dialogs on the headless host, built from the default skin's descriptions
// (build/bin/Quillet.wad) the way the viewer builds them. The test drives input and time.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/host/HostTestSupport.h"
#include "tests/support/Command.h"
#include "tests/support/TempDir.h"
#include "toolkit/windows/Desktop.h"
#include "toolkit/windows/EventSource.h"

namespace quillet {
class UnionVolume;
}

namespace quillet::test {

class DialogTest : public ::testing::Test {
 protected:
  DialogTest();
  ~DialogTest() override;

  // Starts the host with script (its events feed modal loops; without one, nothing does),
  // the desktop with the
  // widget, control and dialog classes, and loads the default skin. Skips the test when
  // the skin archive was not built.
  void Start(const std::string& script = "");
  // Builds the form described under name; the fixture releases it at the end.
  template <typename T>
  T* Create(const char* name) {
    T* form = dynamic_cast<T*>(CreateForm(name));
    EXPECT_NE(form, nullptr) << name;
    return form;
  }
  Form* CreateForm(const char* name);

  // Input dispatched at once, with the events the controls post after it.
  void Tap(int x, int y);
  void KeyDown(int code);
  void KeyUp(int code);
  void Key(int code) {
    KeyDown(code);
    KeyUp(code);
  }
  void Char(int code);
  // Processes the events the controls posted (only without a script).
  void Drain();
  // Lets ms of virtual time pass in 10 ms ticks.
  void Run(uint32_t ms);
  // Paints what is pending and compares the screen with tests/golden/NAME.png.
  ::testing::AssertionResult ScreenMatches(const std::string& name);

  std::unique_ptr<HeadlessHost> host_;
  std::unique_ptr<EventSourceOf<HostApplication>> source_;
  std::unique_ptr<Desktop> desktop_;
  std::unique_ptr<UnionVolume> skin_;
  std::vector<Form*> forms_;
};

}  // namespace quillet::test

namespace quillet::test {

// The viewer program run headless in a program folder of its own (the default skin copied
// in), from a script of input lines.
class ViewerHome {
 public:
  ViewerHome();
  bool Valid() const;
  const std::filesystem::path& Path() const { return dir_.path(); }
  std::filesystem::path File(const std::string& name) const { return dir_.file(name); }
  // Runs the viewer on script (the lines of a headless script; "quit" is added) and returns
  // what it gave back. as_nobody runs it as user 65534 when the tests run as root.
  fixture::CommandResult Run(const std::vector<std::string>& script, bool as_nobody = false);

 private:
  fixture::TempDir dir_;
};

// Script lines for a stylus tap at (x, y) that the desktop sees as a single tap.
std::vector<std::string> TapAt(int x, int y);
// Script lines that press and release key code.
std::vector<std::string> PressKey(int code);

}  // namespace quillet::test

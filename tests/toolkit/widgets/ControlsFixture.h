// A desktop on the headless host with the toolkit's controls registered and
// a small skin (the default skin's 12-pixel font, plain colours) loaded from
// descriptions the tests write; input and time are driven by the test on
// the host's virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/host/HostTestSupport.h"
#include "tests/toolkit/windows/SkinFixture.h"
#include "toolkit/windows/Desktop.h"
#include "toolkit/windows/Form.h"

namespace quillet {
class Font;
}

namespace quillet::test {

class ControlsTest : public ::testing::Test {
 protected:
  ControlsTest();
  ~ControlsTest() override;

  // Loads the base style "System" plus forms (description text) into the
  // registries. Skips the test when the font strip was not built.
  void LoadSkin(const std::string& forms,
                const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files = {});
  // Builds the form described under name (kept until the test ends) and opens it.
  Form* OpenForm(const char* name);
  // The window at path ("Form.Child...") of the desktop.
  template <typename T>
  T* Find(const char* path) {
    return dynamic_cast<T*>(desktop_->FindNamed(path));
  }

  // Input, dispatched at once; events the controls post are dispatched after it.
  void Down(int x, int y);
  void Move(int x, int y);
  void Up(int x, int y);
  void Tap(int x, int y);
  void KeyDown(int code);
  void KeyUp(int code);
  void Char(int code);
  // Lets ms of virtual time pass in 10 ms ticks (timers, painting, posted events).
  void Run(uint32_t ms);
  // Paints what is pending and compares the screen with tests/golden/NAME.png.
  ::testing::AssertionResult ScreenMatches(const std::string& name);
  // The skin's 12-pixel font.
  Font* SkinFont();
  // Virtual milliseconds of the host.
  uint32_t Now();

  HeadlessHost host_{""};
  std::unique_ptr<Desktop> desktop_;
  quillet::testing::SkinFixture skin_;
  std::vector<Form*> forms_;
};

}  // namespace quillet::test

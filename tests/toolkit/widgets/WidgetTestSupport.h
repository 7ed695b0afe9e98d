// The controls on the headless host: a small skin written by the tests, the
// desktop's loop driven by a script on the virtual clock, and helpers to
// find controls, log their events and read the screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/HostApplication.h"
#include "tests/host/HostTestSupport.h"
#include "tests/toolkit/windows/SkinFixture.h"
#include "toolkit/graphics/Color.h"
#include "toolkit/sound/SoundResource.h"
#include "toolkit/windows/Desktop.h"
#include "toolkit/windows/EventSource.h"
#include "toolkit/windows/Form.h"
#include "toolkit/windows/Service.h"

namespace quillet::test {

// The test skin's colours, as the 16-bit screen holds them.
Pixel565 Packed(const Color& c);

// Records the virtual time of every call.
class TimeLog : public Service {
 public:
  explicit TimeLog(HostApplication& host) : Service("TimeLog"), host_(host) {}
  void Invoke() override { times.push_back(host_.TickCount()); }
  std::vector<uint32_t> times;

 private:
  HostApplication& host_;
};

// A sound that counts how often playing it started (and plays nothing).
class CountingSound : public SoundResource {
 public:
  explicit CountingSound(const char* name) : SoundResource(name, nullptr) {}
  SoundSource* CreateSource() override {
    ++starts;
    return nullptr;
  }
  int starts = 0;
};

class WidgetTest : public ::testing::Test {
 protected:
  WidgetTest();
  ~WidgetTest() override;

  // Starts the headless host running script, the desktop with the widget
  // classes and a "Form" form class, and loads the test skin plus forms
  // (descriptions) from one archive.
  void Start(const std::string& forms, const std::string& script = "");
  // Builds the form described by the entry called name and opens it; the
  // fixture releases it at the end.
  Form* Open(const char* name);
  // The window at path ("Form.Child..."), of type T; fails the test when
  // missing or of another type.
  template <typename T>
  T* Find(const char* path) {
    T* found = dynamic_cast<T*>(desktop->FindNamed(path));
    EXPECT_NE(found, nullptr) << path;
    return found;
  }
  // A TimeLog connected to the default event of the window at path.
  TimeLog* LogClicks(const char* path);
  // Dispatches the script's events until the virtual clock reaches ms (or
  // the script ends), then paints what is pending.
  void RunUntil(uint32_t ms);
  uint32_t Now() const { return host->host->TickCount(); }
  // Paints pending areas and presents them (a tick without timers).
  void Paint() { desktop->Update(); }
  // Pixel of the logical screen.
  Pixel565 ScreenAt(int x, int y) const;

  testing::SkinFixture skin;
  std::unique_ptr<HeadlessHost> host;
  std::unique_ptr<EventSourceOf<HostApplication>> source;
  std::unique_ptr<Desktop> desktop;
  std::vector<Form*> forms;
  std::vector<std::unique_ptr<TimeLog>> logs;
  // The skin's sound "Click" (owned by the sound system).
  CountingSound* click_sound = nullptr;
};

// The skin's colours.
inline const Color kFormGray(200, 200, 200);
inline const Color kButtonFace(230, 230, 230);
inline const Color kDefaultFace(200, 220, 255);
inline const Color kPanelBlue(180, 200, 230);
inline const Color kHintYellow(255, 255, 200);

}  // namespace quillet::test

// The window system on the headless host: the desktop's loop driven by a
// script on the virtual clock, and golden pictures of what reaches the screen.
#include <gtest/gtest.h>

#include <memory>

#include "host/DisplayDriver.h"
#include "host/FrameBufferSurface.h"
#include "tests/host/HostTestSupport.h"
#include "tests/support/Golden.h"
#include "tests/toolkit/windows/WindowsTestSupport.h"
#include "toolkit/windows/EventSource.h"

namespace quillet::test {
namespace {

constexpr Pixel565 kTitle = 0x2A6F;   // dark blue
constexpr Pixel565 kSide = 0x3526;    // green
constexpr Pixel565 kStatus = 0x8410;  // gray
constexpr Pixel565 kPage = 0xFFFF;
constexpr Pixel565 kMark = 0xF800;
constexpr Pixel565 kDialog = 0xFEA0;  // yellow
constexpr Pixel565 kInner = 0x07FF;   // cyan
constexpr Pixel565 kTapped = 0x8010;  // purple

// A reader-like screen: title, side bar and status line docked around a
// page with a centred mark, and a small dialog above it.
class HostedTest : public ::testing::Test {
 protected:
  explicit HostedTest(const std::string& script = "")
      : host_(script), source_(*host_.host), desktop_(std::make_unique<Desktop>(&source_)) {
    main_ = std::make_unique<LogForm>(FormKind::kMain, alClient);
    main_->colour = kPage;
    Make<LogWindow>(main_.get(), 1, 24, alTop)->colour = kTitle;
    Make<LogWindow>(main_.get(), 1, 30, alBottom)->colour = kStatus;
    Make<LogWindow>(main_.get(), 40, 1, alLeft)->colour = kSide;
    page_ = Make<LogFrame>(main_.get(), 1, 1, alClient);
    page_->colour = kPage;
    mark_ = Make<LogWindow>(page_, 60, 60, alCenter);
    mark_->colour = kMark;
    main_->Loaded();
    dialog_ = std::make_unique<LogForm>(FormKind::kDialog, 20, 140, 120, 80);
    dialog_->colour = kDialog;
    Make<LogWindow>(dialog_.get(), 80, 40, alCenter)->colour = kInner;
    dialog_->Loaded();
  }
  ~HostedTest() override {
    dialog_.reset();
    main_.reset();
    desktop_.reset();
  }

  HeadlessHost host_;
  EventSourceOf<HostApplication> source_;
  std::unique_ptr<Desktop> desktop_;
  std::unique_ptr<LogForm> main_;
  std::unique_ptr<LogForm> dialog_;
  LogFrame* page_;
  LogWindow* mark_;
};

TEST_F(HostedTest, DockedFormAndDialogInBothOrientations) {
  main_->Open();
  dialog_->Open();
  desktop_->Update();
  EXPECT_TRUE(MatchesGolden(*host_.backend, "windows-docking"));

  // Turning the screen lays the forms out again for 320 x 240 and repaints.
  DisplayDriver::Instance()->Surface()->SetOrientation(1);
  EXPECT_EQ(main_->WindowSize(), Size(320, 240));
  EXPECT_EQ(mark_->VisibleRect(), Rect(40 + (280 - 60) / 2, 24 + (186 - 60) / 2, 60, 60));
  EXPECT_TRUE(MatchesGolden(*host_.backend, "windows-docking-turned"));
}

TEST_F(HostedTest, IdleTicksDoNotTouchTheFrameBuffer) {
  main_->Open();
  desktop_->Tick(10, 10);
  const int frames = host_.backend->DrawCount();
  for (int i = 0; i < 200; ++i) desktop_->Tick(10, 10);
  EXPECT_EQ(host_.backend->DrawCount(), frames);
  mark_->Invalidate();
  desktop_->Tick(10, 10);
  EXPECT_EQ(host_.backend->DrawCount(), frames + 1);
}

class ScriptedHostTest : public HostedTest {
 protected:
  ScriptedHostTest()
      : HostedTest(
            "wait 50\n"
            "stylus down 130 150\n"
            "wait 100\n"
            "stylus up 131 151\n"
            "wait 300\n"
            "char 9\n"
            "wait 20\n") {}
};

TEST_F(ScriptedHostTest, RunDispatchesTheScriptUntilItEnds) {
  Log log;
  mark_->log = &log;
  // The tap repaints the mark; its window is found through the event.
  mark_->SetSelectionGroup(&main_->FocusGroup());
  mark_->FindEvent("Select")->Connect(mark_->FindService("Invalidate"));
  main_->Open();
  desktop_->Run();
  EXPECT_TRUE(desktop_->Quit());
  EXPECT_EQ(log, (Log{"StylusDown 130 150", "StylusUp 131 151", "Tap 130 150", "StylusCancel"}));
  // The stylus down selected the mark in the focus group; Tab found no other
  // focusable window and kept it.
  EXPECT_EQ(main_->FocusGroup().Member(), mark_);
  EXPECT_TRUE(mark_->IsSelected());
  mark_->colour = kTapped;
  mark_->Invalidate();
  desktop_->Update();
  EXPECT_TRUE(MatchesGolden(*host_.backend, "windows-tapped"));
}

// Stylus timings on the host's virtual clock: what the window under the
// stylus sees for a script.
struct TimingCase {
  const char* name;
  const char* script;
  Log expected;
};

class StylusTimingTest : public HostedTest, public ::testing::WithParamInterface<TimingCase> {
 protected:
  StylusTimingTest() : HostedTest(GetParam().script) {}
};

TEST_P(StylusTimingTest, WindowSeesTheSequence) {
  Log log;
  mark_->log = &log;
  main_->Open();
  desktop_->Run();
  EXPECT_EQ(log, GetParam().expected);
}

const TimingCase kTimingCases[] = {
    {"DoubleTap",
     "stylus down 130 150\nwait 50\nstylus up 130 150\nwait 50\n"
     "stylus down 133 150\nwait 50\nstylus up 133 150\nwait 500\n",
     {"StylusDown 130 150", "StylusUp 130 150", "StylusDown 133 150", "DoubleTap 133 150",
      "StylusUp 133 150", "StylusCancel"}},
    {"TapsTooFarApart",
     "stylus down 130 150\nwait 50\nstylus up 130 150\nwait 50\n"
     "stylus down 136 150\nwait 50\nstylus up 136 150\nwait 500\n",
     {"StylusDown 130 150", "StylusUp 130 150", "StylusDown 136 150", "StylusUp 136 150",
      "Tap 136 150", "StylusCancel"}},
    {"Hold",
     "stylus down 130 150\nwait 900\nstylus up 130 150\nwait 100\n",
     {"StylusDown 130 150", "Tap 130 150", "Hold 130 150", "StylusUp 130 150", "StylusCancel"}},
    {"MoveOfFivePixelsIsNoDrag",
     "stylus down 130 150\nstylus move 133 154\nwait 300\nstylus up 133 154\nwait 100\n",
     {"StylusDown 130 150", "StylusMove 133 154", "Tap 130 150", "StylusUp 133 154",
      "StylusCancel"}},
    {"MoveOfSixPixelsIsADrag",
     "stylus down 130 150\nstylus move 136 150\nwait 900\nstylus up 136 150\nwait 100\n",
     {"StylusDown 130 150", "DragStart 136 150", "StylusMove 136 150", "StylusUp 136 150",
      "StylusCancel"}},
};

INSTANTIATE_TEST_SUITE_P(Script, StylusTimingTest, ::testing::ValuesIn(kTimingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillet::test

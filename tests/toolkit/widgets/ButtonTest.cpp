// Buttons, image buttons and check boxes driven through the desktop by
// scripts on the headless host's virtual clock.
#include <gtest/gtest.h>

#include "tests/toolkit/widgets/WidgetTestSupport.h"
#include "toolkit/graphics/OffscreenSurface.h"
#include "toolkit/widgets/Button.h"
#include "toolkit/widgets/CheckBox.h"
#include "toolkit/widgets/ImageButtons.h"

namespace quillet::test {
namespace {

const char kForms[] =
    "Main: Form (alClient) {\n"
    "  .Style (Test);\n"
    "  Ok: Button (10, 10, 60, 20, \"OK\");\n"
    "  Rep: Button (10, 40, 60, 20, \"More\") { .Type (btRepeat); }\n"
    "  Tog: Button (10, 70, 60, 20, \"Bold\") { .Type (btToggle); }\n"
    "  Go: Button (100, 10, 60, 20, \"Go\") { .Default; }\n"
    "  Back: Button (100, 40, 60, 20, \"Back\") { .Cancel; .Type (btToggle); }\n"
    "  Shaped: Button (100, 70, 60, 20, \"Mask\") { .Class (Masked); }\n"
    "  Bits: BitmapButton (10, 100, BitFace, true, true);\n"
    "  Tool: IconButton (100, 100, Tool);\n"
    "  Check: CheckBox (10, 130, \"Fit width\");\n"
    "  Loud: Button (100, 130, 60, 20, \"Loud\") { .Class (Loud); .Type (btRepeat); }\n"
    "}\n";

class ButtonTest : public WidgetTest {};

// A normal button clicks only when the stylus comes up over it: sliding off
// shows it released, sliding back presses it again.
TEST_F(ButtonTest, NormalButtonClicksOnlyWhenReleasedOverIt) {
  Start(kForms,
        "stylus down 20 15\nwait 10\nstylus move 100 200\nwait 10\nstylus up 100 200\nwait 300\n"
        "stylus down 20 15\nwait 10\nstylus move 100 200\nwait 10\nstylus move 30 20\n"
        "wait 10\nstylus up 30 20\nwait 300\n");
  Open("Main");
  auto* ok = Find<Button>("Main.Ok");
  TimeLog* clicks = LogClicks("Main.Ok");
  RunUntil(10);
  EXPECT_TRUE(ok->IsPressed());
  RunUntil(20);
  EXPECT_FALSE(ok->IsPressed());
  RunUntil(320);
  EXPECT_TRUE(clicks->times.empty());
  RunUntil(340);
  EXPECT_FALSE(ok->IsPressed());
  RunUntil(350);
  EXPECT_TRUE(ok->IsPressed());
  RunUntil(700);
  EXPECT_FALSE(ok->IsPressed());
  EXPECT_EQ(clicks->times, std::vector<uint32_t>{350});
}

// One click at the press, the first repeat 300 ms later, then one every
// 50 ms: 16 clicks in the first second. After the 20th repeat (at 1250 ms)
// the period drops to 15 ms.
TEST_F(ButtonTest, RepeatButtonTimingOverTheFirstSeconds) {
  Start(kForms, "stylus down 20 45\nwait 1400\nstylus up 20 45\nwait 200\n");
  Open("Main");
  TimeLog* clicks = LogClicks("Main.Rep");
  RunUntil(1000);
  std::vector<uint32_t> expected = {0};
  for (uint32_t t = 300; t <= 1000; t += 50) expected.push_back(t);
  EXPECT_EQ(clicks->times, expected);
  EXPECT_EQ(clicks->times.size(), 16u);
  RunUntil(1400);
  for (uint32_t t = 1050; t <= 1250; t += 50) expected.push_back(t);
  ASSERT_GE(clicks->times.size(), expected.size());
  EXPECT_EQ(std::vector<uint32_t>(clicks->times.begin(), clicks->times.begin() + expected.size()),
            expected);
  // The 15 ms period runs on 10 ms ticks: ten clicks in the next 150 ms,
  // never more than one tick late.
  const std::vector<uint32_t> fast(clicks->times.begin() + expected.size(), clicks->times.end());
  EXPECT_EQ(fast.size(), 10u);
  uint32_t previous = 1250;
  for (uint32_t t : fast) {
    EXPECT_GE(t - previous, 10u) << t;
    EXPECT_LE(t - previous, 20u) << t;
    previous = t;
  }
  // Released: no more clicks.
  const size_t count = clicks->times.size();
  RunUntil(1600);
  EXPECT_EQ(clicks->times.size(), count);
  EXPECT_FALSE(Find<Button>("Main.Rep")->IsPressed());
}

// Sliding off a held repeat button stops it; sliding back on starts again
// with an immediate click and a fresh 300 ms delay.
TEST_F(ButtonTest, RepeatStopsOffTheButtonAndRestartsOnIt) {
  Start(kForms,
        "stylus down 20 45\nwait 400\nstylus move 150 250\nwait 300\nstylus move 20 45\n"
        "wait 400\nstylus up 20 45\nwait 100\n");
  Open("Main");
  TimeLog* clicks = LogClicks("Main.Rep");
  RunUntil(1300);
  EXPECT_EQ(clicks->times, (std::vector<uint32_t>{0, 300, 350, 400, 700, 1000, 1050, 1100}));
}

// A toggle button flips and clicks at every stylus down and ignores the
// stylus coming up.
TEST_F(ButtonTest, ToggleClicksOnEveryStylusDown) {
  Start(kForms,
        "stylus down 20 75\nwait 10\nstylus up 20 75\nwait 300\n"
        "stylus down 20 75\nwait 10\nstylus move 150 250\nwait 10\nstylus up 150 250\nwait 300\n");
  Open("Main");
  auto* tog = Find<Button>("Main.Tog");
  TimeLog* clicks = LogClicks("Main.Tog");
  RunUntil(20);
  EXPECT_TRUE(tog->IsPressed());
  EXPECT_EQ(clicks->times, std::vector<uint32_t>{0});
  RunUntil(700);
  EXPECT_FALSE(tog->IsPressed());
  EXPECT_EQ(clicks->times, (std::vector<uint32_t>{0, 310}));
}

// Enter reaches the default button and Escape the cancel button through the
// form's key handlers, whatever has the focus; other keys are not theirs.
TEST_F(ButtonTest, DefaultAndCancelKeys) {
  Start(kForms,
        "key down 13\nwait 10\nkey up 13\nwait 10\n"
        "key down 27\nwait 10\nkey up 27\nwait 10\nkey down 65\nkey up 65\nwait 10\n");
  Form* main = Open("Main");
  auto* go = Find<Button>("Main.Go");
  auto* back = Find<Button>("Main.Back");
  TimeLog* go_clicks = LogClicks("Main.Go");
  TimeLog* back_clicks = LogClicks("Main.Back");
  RunUntil(10);
  EXPECT_TRUE(go->IsPressed());
  EXPECT_TRUE(go_clicks->times.empty());
  RunUntil(20);
  EXPECT_FALSE(go->IsPressed());
  EXPECT_EQ(go_clicks->times, std::vector<uint32_t>{10});
  // The cancel button is a toggle: Escape down presses and clicks, Escape
  // up releases and clicks again.
  RunUntil(30);
  EXPECT_TRUE(back->IsPressed());
  RunUntil(50);
  EXPECT_FALSE(back->IsPressed());
  EXPECT_EQ(back_clicks->times, (std::vector<uint32_t>{20, 30}));
  EXPECT_FALSE(main->KeyDown(65));
  EXPECT_FALSE(go->KeyDown(27));
  EXPECT_EQ(go_clicks->times.size(), 1u);
}

TEST_F(ButtonTest, DefaultFlagFollowsTheFormsKeyHandlers) {
  Start(kForms);
  Form* main = Open("Main");
  auto* go = Find<Button>("Main.Go");
  EXPECT_TRUE(main->KeyHandlers().Contains(go));
  go->SetDefault(false);
  EXPECT_FALSE(main->KeyHandlers().Contains(go));
  auto* extra = new Button(main, 0, 200, 40, 20, ButtonType::kNormal);
  extra->Loaded();
  extra->SetDefault(true);
  extra->SetCancel(true);
  EXPECT_TRUE(main->KeyHandlers().Contains(extra));
  delete extra;
  EXPECT_FALSE(main->KeyHandlers().Contains(extra));
  // Enter now finds no default button.
  EXPECT_FALSE(main->KeyDown(13));
}

// Black pixels of a mask slice cannot be pressed, on the look's face and on
// bitmap and icon buttons, pressed or not.
TEST_F(ButtonTest, MaskSpotsCannotBePressed) {
  Start(kForms,
        // Masked look: the outer two columns of the face are masked out,
        // the middle of the face maps to its column Side.
        "stylus down 101 75\nstylus up 101 75\nwait 300\n"
        "stylus down 159 75\nstylus up 159 75\nwait 300\n"
        "stylus down 130 75\nstylus up 130 75\nwait 300\n"
        // Bitmap button (24 x 16, mask columns 0-1 and 22-23).
        "stylus down 11 105\nstylus up 11 105\nwait 300\n"
        "stylus down 20 105\nwait 10\nstylus move 11 105\nwait 10\nstylus move 20 105\n"
        "wait 10\nstylus up 20 105\nwait 300\n"
        // Icon button (16 x 16, its top-left quarter masked out).
        "stylus down 102 102\nstylus up 102 102\nwait 300\n"
        "stylus down 112 112\nstylus up 112 112\nwait 300\n");
  Open("Main");
  auto* bits = Find<BitmapButton>("Main.Bits");
  EXPECT_EQ(bits->WindowSize(), Size(24, 16));
  EXPECT_EQ(Find<IconButton>("Main.Tool")->WindowSize(), Size(16, 16));
  TimeLog* shaped = LogClicks("Main.Shaped");
  TimeLog* bit_clicks = LogClicks("Main.Bits");
  TimeLog* tool = LogClicks("Main.Tool");
  RunUntil(900);
  EXPECT_EQ(shaped->times, std::vector<uint32_t>{600});
  RunUntil(1210);
  EXPECT_TRUE(bits->IsPressed());
  RunUntil(1220);
  EXPECT_FALSE(bits->IsPressed());
  RunUntil(1230);
  EXPECT_TRUE(bits->IsPressed());
  RunUntil(1900);
  EXPECT_EQ(bit_clicks->times, std::vector<uint32_t>{1230});
  EXPECT_EQ(tool->times, std::vector<uint32_t>{1830});
}

// A check box toggles (and fires once) when a tap that went down on it comes
// up on it; released outside it stays as it was.
TEST_F(ButtonTest, CheckBoxTogglesOnlyWhenReleasedInside) {
  Start(kForms,
        "stylus down 15 135\nwait 10\nstylus up 15 135\nwait 300\n"
        "stylus down 15 135\nwait 10\nstylus move 200 300\nwait 10\nstylus up 200 300\nwait 300\n"
        "stylus down 15 135\nwait 10\nstylus move 200 300\nwait 10\nstylus move 20 136\n"
        "wait 10\nstylus up 20 136\nwait 300\n");
  Open("Main");
  auto* check = Find<CheckBox>("Main.Check");
  EXPECT_EQ(check->Height(), 12);
  TimeLog* changes = LogClicks("Main.Check");
  RunUntil(5);
  EXPECT_TRUE(check->IsTracking());
  RunUntil(20);
  EXPECT_TRUE(check->IsChecked());
  EXPECT_FALSE(check->IsTracking());
  RunUntil(320);
  EXPECT_TRUE(check->IsTracking());
  RunUntil(330);
  EXPECT_FALSE(check->IsTracking());
  RunUntil(640);
  EXPECT_TRUE(check->IsChecked());
  EXPECT_EQ(changes->times, std::vector<uint32_t>{10});
  RunUntil(1100);
  EXPECT_FALSE(check->IsChecked());
  EXPECT_EQ(changes->times, (std::vector<uint32_t>{10, 660}));
  // Setting the same state again fires nothing.
  check->SetChecked(false);
  EXPECT_EQ(changes->times.size(), 2u);
}

// The face's state: disabled wins over default, which wins over normal; a
// missing state falls back to the look itself. Pressed faces are 32 darker,
// disabled ones 64.
TEST_F(ButtonTest, FaceStatesAndShades) {
  Start(
      "Main: Form (alClient) {\n"
      "  .Style (Test);\n"
      "  N: Button (0, 0, 40, 20) { .Class (Stated); }\n"
      "  D: Button (50, 0, 40, 20) { .Class (Stated); .Default; }\n"
      "  X: Button (100, 0, 40, 20) { .Class (Stated); .Default; .Disabled; }\n"
      "  P: Button (150, 0, 40, 20) { .Class (Stated); }\n"
      "  U: Button (0, 30, 40, 20) { .Class (Unstated); }\n"
      "  UD: Button (50, 30, 40, 20) { .Class (Unstated); .Default; }\n"
      "}\n");
  Form* main = Open("Main");
  Find<Button>("Main.P")->Press();
  Paint();
  struct Case {
    const char* name;
    Point inside;
    Color face;
  } cases[] = {
      {"N", Point(20, 10), Color(0, 200, 0)},     {"D", Point(70, 10), Color(0, 0, 200)},
      {"X", Point(120, 10), Color(136, 0, 0)},    {"P", Point(170, 10), Color(0, 168, 0)},
      {"U", Point(20, 40), Color(100, 100, 100)}, {"UD", Point(70, 40), Color(100, 100, 100)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(main->BackBuffer()->GetPixel(c.inside.x, c.inside.y), Color(c.face.Pixel()))
        << c.name;
  // The frame is in the pen colour.
  EXPECT_EQ(main->BackBuffer()->GetPixel(0, 0), Color(Color(0, 0, 0).Pixel()));
}

// Every click starts the look's sound again from the beginning.
TEST_F(ButtonTest, ClicksPlayTheLooksSound) {
  Start(kForms,
        "stylus down 110 135\nwait 350\nstylus up 110 135\nwait 10\n"
        "stylus down 20 15\nstylus up 20 15\nwait 10\n");
  Open("Main");
  TimeLog* clicks = LogClicks("Main.Loud");
  TimeLog* ok = LogClicks("Main.Ok");
  RunUntil(355);
  EXPECT_EQ(clicks->times, (std::vector<uint32_t>{0, 300, 350}));
  EXPECT_EQ(click_sound->starts, 3);
  // A button whose look has no sound plays nothing.
  RunUntil(400);
  EXPECT_EQ(ok->times, std::vector<uint32_t>{360});
  EXPECT_EQ(click_sound->starts, 3);
}

}  // namespace
}  // namespace quillet::test

// Golden pictures of every control in its states, drawn from the test skin
// onto the headless host's screen.
#include <gtest/gtest.h>

#include "tests/support/Golden.h"
#include "tests/toolkit/widgets/WidgetTestSupport.h"
#include "toolkit/widgets/Button.h"
#include "toolkit/widgets/CheckBox.h"
#include "toolkit/widgets/ImageButtons.h"
#include "toolkit/widgets/Label.h"
#include "toolkit/widgets/ScrollBar.h"
#include "toolkit/widgets/ScrollFrame.h"
#include "toolkit/windows/HintForm.h"

namespace quillet::test {
namespace {

// Each test gives Start a form description and, where needed, a stylus script, then opens "Main"
// and brings its controls into the states wanted. Paint or RunUntil comes before the comparison,
// because MatchesGolden looks at the host's backend and not at the controls. The coordinates in
// scripts and events are tied to the positions in the form text, so moving a control there means
// moving its taps too.
class WidgetGoldenTest : public WidgetTest {};

TEST_F(WidgetGoldenTest, StaticWidgets) {
  // Variants of one control stand side by side in a single picture. Photo, for instance, appears
  // bare, with a frame of 2, and framed and disabled. The four bevels of "Lowered" alternate
  // between the default style and bsRaised.
  Start(
      "Main: Form (alClient) {\n"
      "  .Style (Test);\n"
      "  Title: Label (\"Labels, panels, bevels, images\") { .Align (alTop); .Class (Boxed); }\n"
      "  Rule: Bevel (alTop, bsRaised);\n"
      "  Plain: Label (8, 8, \"Plain label\");\n"
      "  Right: Label (8, 26, 120, 0, \"Right aligned\", taRight) { .Class (Boxed); }\n"
      "  Centre: Label (8, 44, 120, 0, \"Centred\", taCenter) { .Class (Boxed); }\n"
      "  Shade: Label (8, 62, \"Shadowed text\") { .Class (Shadowed); }\n"
      "  Iconic: Label (8, 80, \"With an icon\") { .Icon (Tool.Normal); .Look { IconSpace (4); } "
      "}\n"
      "  Wrapped: Label (8, 104, 110, 0, \"A longer caption that wraps over lines\") {\n"
      "    .WordWrap; .Class (Boxed); }\n"
      "  Counter: Label (8, 150, \"Page %d of %d\");\n"
      "  Box: Panel (140, 8, 90, 60) { Inner: Label (\"In a panel\", taCenter) { .Align "
      "(alClient); } }\n"
      "  Lowered: Frame (140, 76, 90, 24) { Down: Bevel (alTop); Up: Bevel (alBottom, bsRaised);\n"
      "    L: Bevel (alLeft); R: Bevel (alRight, bsRaised); }\n"
      "  Pic: Image (140, 110, 0, 0, Photo);\n"
      "  Framed: Image (170, 110, 0, 0, Photo) { .FrameWidth (2); }\n"
      "  Off: Image (200, 110, 0, 0, Photo) { .FrameWidth (2); .Disabled; }\n"
      "  Dim: Label (140, 150, \"Disabled\") { .Disabled; .Look { Disabled { TextColor (150, 150, "
      "150); } } }\n"
      "}\n");
  Open("Main");
  // The caption in the form text is a pattern with two %d places. Filling it with 12 and 340 gives
  // "Page 12 of 340", and it has to happen before Paint to get into the picture.
  Find<Label>("Main.Counter")->FormatCaption(nullptr, 12, 340);
  Paint();
  EXPECT_TRUE(MatchesGolden(*host->backend, "widgets-static"));
}

TEST_F(WidgetGoldenTest, ButtonsAndCheckBoxesInTheirStates) {
  Start(
      "Main: Form (alClient) {\n"
      "  .Style (Test);\n"
      "  Normal: Button (8, 8, 70, 20, \"Normal\");\n"
      "  Pressed: Button (84, 8, 70, 20, \"Pressed\");\n"
      "  Default: Button (160, 8, 70, 20, \"Default\") { .Default; }\n"
      "  Off: Button (8, 34, 70, 20, \"Disabled\") { .Disabled; }\n"
      "  Glyph: Button (84, 34, 70, 20, \"Glyph\", Glyph);\n"
      "  OnlyGlyph: Button (160, 34, 30, 20, \"\", Glyph);\n"
      "  Skin: Button (8, 60, 70, 20, \"Skinned\") { .Class (Skinned); }\n"
      "  SkinDown: Button (84, 60, 70, 20, \"Down\") { .Class (Skinned); }\n"
      "  SkinOff: Button (160, 60, 70, 20, \"Off\") { .Class (Skinned); .Disabled; }\n"
      "  Bits: BitmapButton (8, 90, BitFace, true, true);\n"
      "  BitsDown: BitmapButton (40, 90, BitFace, true, true);\n"
      "  BitsOff: BitmapButton (72, 90, BitFace, true, true) { .Disabled; }\n"
      "  Tool: IconButton (120, 90, Tool);\n"
      "  ToolDown: IconButton (144, 90, Tool);\n"
      "  ToolOff: IconButton (168, 90, Tool) { .Disabled; }\n"
      "  C1: CheckBox (8, 120, \"Unchecked\");\n"
      "  C2: CheckBox (8, 138, \"Checked\", true);\n"
      "  C3: CheckBox (8, 156, \"Tracking\");\n"
      "  C4: CheckBox (8, 174, \"Disabled\", true) { .Disabled; }\n"
      "  S1: CheckBox (120, 120, \"Unchecked\") { .Class (SkinCheck); }\n"
      "  S2: CheckBox (120, 138, \"Checked\", true) { .Class (SkinCheck); }\n"
      "  S3: CheckBox (120, 156, \"Tracking\", true) { .Class (SkinCheck); }\n"
      "  S4: CheckBox (120, 174, \"Disabled\", true) { .Class (SkinCheck); .Disabled; }\n"
      "}\n",
      // Hold the two tracking boxes' stylus sequences open while painting.
      "stylus down 10 160\nwait 10\n");
  Open("Main");
  // Press is called without a matching release, so these four buttons are still down when the
  // picture is taken. They cover the plain, skinned, bitmap and icon kinds, each beside a normal
  // and a disabled neighbour.
  Find<Button>("Main.Pressed")->Press();
  Find<Button>("Main.SkinDown")->Press();
  Find<Button>("Main.BitsDown")->Press();
  Find<Button>("Main.ToolDown")->Press();
  // Lets the script deliver its stylus down at (10, 160), which falls on C3 at (8, 156). The
  // script has no stylus up, so the box goes on tracking.
  RunUntil(10);
  // Stops here if the press missed the box. Otherwise the failure would show up merely as a
  // picture that differs.
  ASSERT_TRUE(Find<CheckBox>("Main.C3")->IsTracking());
  // The script's stylus is already held on C3, so S3 gets its event directly, at a point just
  // inside its corner (120, 156). C3 starts unchecked and S3 checked, so the picture has tracking
  // from both values.
  Find<CheckBox>("Main.S3")->StylusDown(InputEvent::StylusDown(122, 160));
  Paint();
  EXPECT_TRUE(MatchesGolden(*host->backend, "widgets-buttons"));
}

TEST_F(WidgetGoldenTest, ScrollBarsAndScrollFrame) {
  // Eight rows with gaps of 4 are stacked in a frame 100 high, and Items names its sibling VBar as
  // its scroll bar. The test sets a range on the other three bars but none on VBar.
  Start(
      "Main: Form (alClient) {\n"
      "  .Style (Test);\n"
      "  Top: ScrollBar (alTop);\n"
      "  List: Frame (8, 20, 120, 100) {\n"
      "    VBar: ScrollBar (alRight);\n"
      "    Items: ScrollFrame { .ScrollBar (Frame.VBar);\n"
      "      A: Label (\"First row\") { .Align (alTop); .Class (Boxed); } S1: Space (4, alTop);\n"
      "      B: Label (\"Second row\") { .Align (alTop); .Class (Boxed); } S2: Space (4, alTop);\n"
      "      C: Label (\"Third row\") { .Align (alTop); .Class (Boxed); } S3: Space (4, alTop);\n"
      "      D: Label (\"Fourth row\") { .Align (alTop); .Class (Boxed); } S4: Space (4, alTop);\n"
      "      E: Label (\"Fifth row\") { .Align (alTop); .Class (Boxed); } S5: Space (4, alTop);\n"
      "      F: Label (\"Sixth row\") { .Align (alTop); .Class (Boxed); } S6: Space (4, alTop);\n"
      "      G: Label (\"Seventh row\") { .Align (alTop); .Class (Boxed); } S7: Space (4, alTop);\n"
      "      H: Label (\"Eighth row\") { .Align (alTop); .Class (Boxed); }\n"
      "    }\n"
      "  }\n"
      "  Side: Frame (140, 20, 15, 200) { Tall: ScrollBar (alLeft); }\n"
      "  Fits: Frame (8, 140, 120, 15) { Short: ScrollBar (alTop) { .AutoShow (false); } }\n"
      "}\n");
  Open("Main");
  Find<ScrollBar>("Main.Top")->SetRangePage(100, 25);
  Find<ScrollBar>("Main.Top")->SetPosition(40);
  Find<ScrollBar>("Main.Side.Tall")->SetRangePage(50, 10);
  // Position 50 equals the whole range. With a page of 10 the last full page starts at 50 - 10 =
  // 40, so this asks for a place beyond the end.
  Find<ScrollBar>("Main.Side.Tall")->SetPosition(50);
  // A page of 10 covers the whole range of 5, so there is nothing to scroll. The form turns
  // AutoShow off for this bar.
  Find<ScrollBar>("Main.Fits.Short")->SetRangePage(5, 10);
  Find<ScrollBar>("Main.List.VBar")->SetPosition(30);
  Paint();
  // Position 30 on the bar has to arrive in the frame as a vertical offset of 30, with no sideways
  // shift. Checking the number as well separates a broken link between bar and frame from a mere
  // drawing difference.
  EXPECT_EQ(Find<ScrollFrame>("Main.List.Items")->ScrollOffset(), Point(0, 30));
  EXPECT_TRUE(MatchesGolden(*host->backend, "widgets-scroll"));
}

TEST_F(WidgetGoldenTest, HintNextToItsWindow) {
  // The taps land 5 pixels inside the corners of Top and Low. The second comes 100 ms after the
  // first, long before the first hint's reading time of 5000 ms is up, so the second hint has to
  // replace one that is still open.
  Start(
      "Main: Form (alClient) {\n"
      "  .Style (Test);\n"
      "  Top: Label (20, 20, \"Tap for a hint\") { .Hint (\"Opens the page list\"); }\n"
      "  Low: Label (60, 290, \"And here\") {\n"
      "    .Hint (\"A hint that is too long for one line of the screen is wrapped\"); }\n"
      "}\n",
      "stylus down 25 25\nstylus up 25 25\nwait 100\n"
      "stylus down 65 295\nstylus up 65 295\nwait 100\n");
  Open("Main");
  // The first picture has to be taken here, because running on to 200 brings the second tap and
  // its hint.
  RunUntil(100);
  ASSERT_NE(HintForm::Current(), nullptr);
  EXPECT_TRUE(MatchesGolden(*host->backend, "widgets-hint"));
  RunUntil(200);
  // This shows just that some hint is open. The picture is what proves it to be the second,
  // wrapped one.
  ASSERT_NE(HintForm::Current(), nullptr);
  EXPECT_TRUE(MatchesGolden(*host->backend, "widgets-hint-wrapped"));
}

// A transparent hint halfway through its fading: the form below shows
// through both its background and its text.
TEST_F(WidgetGoldenTest, FadingHint) {
  // The Glass style makes the hint transparent, and "Under" lies just below "Top" so that the hint
  // has text to cover. The final wait of 5300 keeps the script going past the moment of the
  // picture at 5250.
  Start(
      "Main: Form (alClient) {\n"
      "  .Style (Glass);\n"
      "  Under: Label (10, 60, \"Text under the hint, partly covered\");\n"
      "  Top: Label (10, 40, \"Tap for a fading hint\") { .Hint (\"Fading out over the page\"); }\n"
      "}\n",
      "stylus down 15 45\nstylus up 15 45\nwait 5300\n");
  Open("Main");
  // The hint text is shorter than 100 characters, so fading starts after the minimum of 5000 ms.
  // The first step falls at 5000 and the others follow every 50 ms, which makes 5250 the time of
  // the sixth of 12 steps.
  RunUntil(5000 + 50 * 5);
  ASSERT_NE(HintForm::Current(), nullptr);
  // Six steps of 20 leave 255 - 120 = 135. Checking the number first keeps a timing error from
  // looking like a blending error.
  ASSERT_EQ(HintForm::Current()->HintOpacity(), 255 - 6 * 20);
  EXPECT_TRUE(MatchesGolden(*host->backend, "widgets-hint-fading"));
}

}  // namespace
}  // namespace quillet::test

// Hints: shown at a tap or after a hold, read for a time that grows with
// the text, placed next to their window inside the screen, faded when their
// look is transparent, and gone at any tap.
#include <gtest/gtest.h>

#include <string>

#include "tests/toolkit/widgets/WidgetTestSupport.h"
#include "toolkit/graphics/Font.h"
#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/widgets/Label.h"
#include "toolkit/windows/HintForm.h"

namespace quillet::test {
namespace {

std::string Text(size_t length) {
  std::string text;
  for (size_t i = 0; i < length; ++i) text += i % 6 == 5 ? ' ' : static_cast<char>('a' + i % 5);
  return text;
}

std::string Forms(const std::string& style = "Test") {
  return "Main: Form (alClient) {\n"
         "  .Style (" +
         style +
         ");\n"
         "  Short: Label (10, 10, \"Short\") { .Hint (\"" +
         Text(99) +
         "\"); }\n"
         "  Long: Label (10, 40, \"Long\") { .Hint (\"" +
         Text(120) +
         "\"); }\n"
         "  Held: Label (10, 70, \"Held\") { .Hint (Patience); .HoldHint (true); }\n"
         "  Word: Label (10, 100, \"Word\") { .Hint (\"A short one\"); }\n"
         "  Plain: Label (10, 130, \"Plain\");\n"
         "  Bottom: Label (200, 300, 40, 20, \"End\") { .Hint (\"Near the bottom edge\"); }\n"
         "}\n";
}

class HintTest : public WidgetTest {};

TEST_F(HintTest, ReadingTimeGrowsWithTheText) {
  EXPECT_EQ(HintForm::ReadingTime(99), 5000u);
  EXPECT_EQ(HintForm::ReadingTime(100), 5000u);
  EXPECT_EQ(HintForm::ReadingTime(120), 6000u);
  Start(Forms(),
        "stylus down 15 15\nstylus up 15 15\nwait 6000\n"
        "stylus down 15 45\nstylus up 15 45\nwait 7000\n");
  Open("Main");
  RunUntil(4990);
  ASSERT_NE(HintForm::Current(), nullptr);
  EXPECT_EQ(HintForm::CurrentOwner(), Find<Window>("Main.Short"));
  EXPECT_TRUE(HintForm::Current()->IsOpen());
  RunUntil(5000);
  EXPECT_EQ(HintForm::Current(), nullptr);
  RunUntil(6000 + 5990);
  ASSERT_NE(HintForm::Current(), nullptr);
  EXPECT_STREQ(HintForm::Current()->Text(), Text(120).c_str());
  RunUntil(12000);
  EXPECT_EQ(HintForm::Current(), nullptr);
}

// Below the window when there is room, above it at the bottom of the
// screen; wrapped and at most as wide as the screen when the text is long.
TEST_F(HintTest, PlacementAndSize) {
  Start(Forms(),
        "stylus down 205 305\nstylus up 205 305\nwait 300\n"
        "stylus down 15 105\nstylus up 15 105\nwait 300\n"
        "stylus down 15 45\nstylus up 15 45\nwait 300\n");
  Open("Main");
  Font* font = dynamic_cast<Font*>(GraphicsRegistry::Current()->FindFont("Sans"));
  ASSERT_NE(font, nullptr);
  RunUntil(300);
  HintForm* hint = HintForm::Current();
  ASSERT_NE(hint, nullptr);
  const Rect bottom = Find<Window>("Main.Bottom")->GetScreenRect();
  const Size size(font->TextWidth("Near the bottom edge") + 6, font->LineHeight() + 6);
  EXPECT_EQ(hint->ScreenRect(),
            Rect(240 - size.width, bottom.Top() - size.height, size.width, size.height));

  RunUntil(600);
  hint = HintForm::Current();
  ASSERT_NE(hint, nullptr);
  const Rect word = Find<Window>("Main.Word")->GetScreenRect();
  EXPECT_EQ(hint->ScreenRect().origin, Point(word.Left(), word.Top() + word.Height()));

  RunUntil(900);
  hint = HintForm::Current();
  ASSERT_NE(hint, nullptr);
  EXPECT_LE(hint->Width(), 240);
  EXPECT_EQ(hint->Width(), font->WrappedTextWidth(hint->Text(), 240 - 6) + 6);
  EXPECT_EQ(hint->Height(), font->WrappedTextHeight(hint->Text(), 240 - 6) + 6);
  EXPECT_GT(hint->Height(), 2 * font->LineHeight());
  EXPECT_GE(hint->ScreenRect().Left(), 0);
}

TEST_F(HintTest, HoldHintShowsOnlyAfterAHold) {
  Start(Forms(),
        "stylus down 15 75\nwait 10\nstylus up 15 75\nwait 1000\n"
        "stylus down 15 75\nwait 900\nstylus up 15 75\nwait 100\n");
  Open("Main");
  RunUntil(1000);
  EXPECT_EQ(HintForm::Current(), nullptr);
  RunUntil(1010 + 790);
  EXPECT_EQ(HintForm::Current(), nullptr);
  RunUntil(1010 + 800);
  ASSERT_NE(HintForm::Current(), nullptr);
  EXPECT_STREQ(HintForm::Current()->Text(), "Patience");
}

// Any tap takes the hint away: a tap on another window with a hint replaces
// it, a tap elsewhere reaches the window below, a tap on the hint itself is
// swallowed.
TEST_F(HintTest, TapsReplaceOrRemoveTheHint) {
  Start(Forms(),
        "stylus down 15 15\nstylus up 15 15\nwait 300\n"
        "stylus down 15 105\nstylus up 15 105\nwait 300\n"
        "stylus down 15 135\nstylus up 15 135\nwait 300\n"
        "stylus down 15 105\nstylus up 15 105\nwait 300\n"
        "stylus down 15 120\nstylus up 15 120\nwait 300\n");
  Open("Main");
  TimeLog* plain = LogClicks("Main.Plain");
  TimeLog* word = LogClicks("Main.Word");
  RunUntil(300);
  ASSERT_NE(HintForm::Current(), nullptr);
  RunUntil(600);
  ASSERT_NE(HintForm::Current(), nullptr);
  EXPECT_EQ(HintForm::CurrentOwner(), Find<Window>("Main.Word"));
  // The tap that showed the hint also fired the label's default event.
  EXPECT_EQ(word->times, std::vector<uint32_t>{300});
  int hints = 0;
  for (uint16_t i = 0; i < desktop->Forms().Count(); ++i)
    hints += dynamic_cast<HintForm*>(desktop->Forms()[i]) != nullptr;
  EXPECT_EQ(hints, 1);
  RunUntil(900);
  EXPECT_EQ(HintForm::Current(), nullptr);
  EXPECT_EQ(plain->times, std::vector<uint32_t>{600});
  // The hint of "Word" lies right below it, over the row y = 120.
  RunUntil(1200);
  ASSERT_NE(HintForm::Current(), nullptr);
  ASSERT_TRUE(HintForm::Current()->ScreenRect().ContainsPoint(Point(15, 120)));
  RunUntil(1500);
  EXPECT_EQ(HintForm::Current(), nullptr);
}

TEST_F(HintTest, DestroyingTheOwnerDestroysTheHint) {
  Start(Forms(), "stylus down 15 105\nstylus up 15 105\nwait 300\n");
  Open("Main");
  RunUntil(300);
  ASSERT_NE(HintForm::Current(), nullptr);
  delete Find<Label>("Main.Short");
  EXPECT_NE(HintForm::Current(), nullptr);
  delete Find<Label>("Main.Word");
  EXPECT_EQ(HintForm::Current(), nullptr);
}

// An opaque hint goes at once when its time is up; a transparent one fades
// in steps of 20 every 50 ms and goes after 12 steps.
TEST_F(HintTest, TransparentHintFades) {
  Start(Forms("Glass"), "stylus down 15 105\nstylus up 15 105\nwait 6000\n");
  Open("Main");
  RunUntil(4990);
  ASSERT_NE(HintForm::Current(), nullptr);
  EXPECT_TRUE(HintForm::Current()->IsTransparent());
  EXPECT_EQ(HintForm::Current()->HintOpacity(), 255);
  for (int step = 1; step <= 12; ++step) {
    RunUntil(5000 + 50 * (step - 1));
    ASSERT_NE(HintForm::Current(), nullptr) << step;
    EXPECT_EQ(HintForm::Current()->HintOpacity(), 255 - 20 * step) << step;
  }
  RunUntil(5600);
  EXPECT_EQ(HintForm::Current(), nullptr);
}

}  // namespace
}  // namespace quillet::test

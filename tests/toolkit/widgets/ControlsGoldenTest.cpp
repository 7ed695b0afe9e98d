// Golden pictures of the controls from the test skin: a menu chain with its
// highlights, an open combo box, the keyboard with shift held over an edit
// box, a page control and progress bar.
#include <gtest/gtest.h>

#include <string>

#include "tests/toolkit/widgets/ControlsFixture.h"
#include "toolkit/widgets/ComboBox.h"
#include "toolkit/widgets/Console.h"
#include "toolkit/widgets/EditBox.h"
#include "toolkit/widgets/KeyButton.h"
#include "toolkit/widgets/Keyboard.h"
#include "toolkit/widgets/KeyboardForm.h"
#include "toolkit/widgets/MenuBar.h"
#include "toolkit/widgets/PopupMenu.h"
#include "toolkit/widgets/ProgressBar.h"

namespace quillet::test {
namespace {

// The sizes add up to fill the pad. Each row of keys is 198 wide (seven keys of 20 and one of 58,
// or 40 + 78 + 40 + 40), and two rows of 19 make 38; the keyboard's border of 1 brings that to the
// 200 x 40 of the layout. The tests compute their taps from these numbers, so a changed width or
// row height moves the targets.
const char kForms[] =
    "Keys: Layout (200, 40) {\n"
    "  Row1: Frame (0, 19, alTop) {\n"
    "    Q: KeyButton (20, \"q\", \"Q\", 0x51); W: KeyButton (20, \"w\", \"W\", 0x57);\n"
    "    E: KeyButton (20, \"e\", \"E\", 0x45); R: KeyButton (20, \"r\", \"R\", 0x52);\n"
    "    T: KeyButton (20, \"t\", \"T\", 0x54); Y: KeyButton (20, \"y\", \"Y\", 0x59);\n"
    "    Dot: KeyButton (20, \".\", \"\", 0xBE); Back: KeyButton (58, \"Back\", \"\", 0x08);\n"
    "  }\n"
    "  Row2: Frame (0, 19, alTop) {\n"
    "    LShift: KeyButton (40, \"Shift\", \"\", 0x10, true);\n"
    "    Space: KeyButton (78, \" \", \"\", 0x20);\n"
    "    RShift: KeyButton (40, \"Shift\", \"\", 0x10, true);\n"
    "    Return: KeyButton (40, \"Enter\", \"\", 0x0D, true);\n"
    "  }\n"
    "}\n"
    "Main: Form (alClient) {\n"
    "  .Style (System);\n"
    "  Menu: MenuBar {\n"
    "    File: MenuItem (\"File\") {\n"
    "      Open: MenuItem (\"Open...\");\n"
    "      Sep1: Separator;\n"
    "      Recent: MenuItem (\"Recent\") {\n"
    "        R1: MenuItem (\"first.djvu\"); R2: MenuItem (\"second.djvu\");\n"
    "      }\n"
    "      Sep2: Separator;\n"
    "      Quit: MenuItem (\"Quit\");\n"
    "    }\n"
    "    View: MenuItem (\"View\") { Zoom: MenuItem (\"Zoom\"); }\n"
    "  }\n"
    "  Field: EditBox (10, 40, 150, 20);\n"
    "  Combo: ComboBox (10, 80, 120, 18) {\n"
    "    A: ListItem (\"Ink only\"); B: ListItem (\"Gray\") { .Default; }\n"
    "    C: ListItem (\"Colour\");\n"
    "  }\n"
    "  Bar: ProgressBar (10, 200, 150);\n"
    "}\n"
    "Tabs: Form (alClient) {\n"
    "  .Style (System);\n"
    "  Pages: PageControl {\n"
    "    TabsFrame: TabsFrame (0, 16, alTop);\n"
    "    Log: Page (\"Log\") { .Default; Shell: Console; }\n"
    "    Files: Page (\"Files\");\n"
    "    About: Page (\"About\");\n"
    "  }\n"
    "}\n"
    "Pad: KeyboardForm (20, 250, 200, 42) { .Style (System); Keyboard: Keyboard (0, 0, Keys); }\n";

class ControlsGoldenTest : public ControlsTest {
 protected:
  void SetUp() override {
    LoadSkin(kForms);
    // When SetUp ends in a skip, the test framework does not run the test body, so the tests below
    // need no check of their own.
    if (IsSkipped()) return;
    OpenForm("Main");
    Run(20);
  }
};

TEST_F(ControlsGoldenTest, MenuChain) {
  auto* file = Find<MenuBarItem>("Main.Menu.File");
  ASSERT_TRUE(file && file->Submenu());
  Point p = file->GetScreenRect().Center();
  Tap(p.x, p.y);
  auto* recent = dynamic_cast<PopupMenuItem*>(file->Submenu()->FindWindow("Recent", nullptr));
  ASSERT_TRUE(recent && recent->Submenu());
  // The rectangle is read after the first tap has opened File's menu, so that it gives the place
  // of the item on the screen.
  p = recent->GetScreenRect().Center();
  Tap(p.x, p.y);
  // A fatal check, so that a submenu that failed to open is reported as such and not as a picture
  // that differs.
  ASSERT_TRUE(recent->Submenu()->IsOpen());
  EXPECT_TRUE(ScreenMatches("controls-menu-chain"));
}

TEST_F(ControlsGoldenTest, OpenComboBox) {
  auto* combo = Find<ComboBox>("Main.Combo");
  ASSERT_NE(combo, nullptr);
  const Point p = combo->GetScreenRect().Center();
  // The box is 120 wide from x 10, so the tap lands near x 50, clear of a 14-pixel button at
  // either end: the text part opens the list too.
  Tap(p.x - 20, p.y);
  ASSERT_TRUE(combo->List()->IsOpen());
  EXPECT_TRUE(ScreenMatches("controls-combo-open"));
}

TEST_F(ControlsGoldenTest, KeyboardOverAnEditBox) {
  auto* field = Find<EditBox>("Main.Field");
  auto* bar = Find<ProgressBar>("Main.Bar");
  ASSERT_TRUE(field && bar);
  bar->SetPosition(40);
  // Field starts at 40 under a menu bar of 19, so it covers 59 to 79 on the screen and 69 is its
  // middle. The tap has to come before the pad opens: it gives Field the focus, and the pad's keys
  // then type into it.
  Tap(50, 19 + 50);  // below the menu bar
  OpenForm("Pad");
  // q, w, Shift, e: "qwE"; then Shift stays down for the picture.
  const int row1 = 250 + 1 + 9, row2 = 250 + 1 + 19 + 9;
  // The pad starts at x 20 and its border takes 1, so keys of 20 have their middles at 31, 51 and
  // 71: q, w and e.
  Tap(20 + 1 + 10, row1);
  Tap(20 + 1 + 30, row1);
  Tap(20 + 1 + 20, row2);
  Tap(20 + 1 + 50, row1);
  // Shift held for one character only, the e, so a second tap is needed to have it down again.
  Tap(20 + 1 + 20, row2);
  EXPECT_STREQ(field->Text(), "qwE");
  auto* pad = dynamic_cast<KeyboardForm*>(desktop_->FindForm("Pad", nullptr));
  ASSERT_TRUE(pad && pad->GetKeyboard());
  EXPECT_TRUE(pad->GetKeyboard()->LShift()->IsPressed());
  // Only the left key was tapped; the right one is pressed along with it.
  EXPECT_TRUE(pad->GetKeyboard()->RShift()->IsPressed());
  // The caret is shown for the picture.
  field->SetCaret(2);
  EXPECT_TRUE(ScreenMatches("controls-keyboard"));
}

TEST_F(ControlsGoldenTest, PageControlWithAConsole) {
  // Tabs fills the client area like Main, which SetUp has already opened, and comes up over it.
  Form* tabs = OpenForm("Tabs");
  ASSERT_NE(tabs, nullptr);
  auto* console = dynamic_cast<Console*>(tabs->FindWindow("Shell", nullptr));
  ASSERT_NE(console, nullptr);
  Tap(100, 200);  // the console takes the focus
  console->Print("two lines\nof output");
  for (char c : std::string("connect")) Char(c);
  Char(' ');
  Char('x');
  // Moves the caret back from the end of "connect x" to before the x, so the picture shows it
  // inside the line.
  KeyDown(kKeyLeft);
  // Checked without a Run after the last key, because passing time could change whether the caret
  // shows in the picture.
  EXPECT_TRUE(console->CaretShown());
  EXPECT_TRUE(ScreenMatches("controls-pages-console"));
}

}  // namespace
}  // namespace quillet::test

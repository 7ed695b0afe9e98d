// Controls built from descriptions that leave things out or get them wrong:
// nothing crashes, the controls keep usable defaults.
#include <gtest/gtest.h>

#include "tests/toolkit/widgets/ControlsFixture.h"
#include "toolkit/widgets/ComboBox.h"
#include "toolkit/widgets/Console.h"
#include "toolkit/widgets/EditBox.h"
#include "toolkit/widgets/KeyButton.h"
#include "toolkit/widgets/Keyboard.h"
#include "toolkit/widgets/ListBox.h"
#include "toolkit/widgets/MenuBar.h"
#include "toolkit/widgets/PageControl.h"
#include "toolkit/widgets/PopupMenu.h"
#include "toolkit/widgets/ProgressBar.h"

namespace quillet::test {
namespace {

const char kForms[] =
    "Odd: Form (alClient) {\n"
    "  .Style (System);\n"
    "  NoLayout: Keyboard (0, 0, Missing);\n"
    "  Keys: Keyboard (0, 40, BadKeys);\n"
    "  Tabless: PageControl (0, 100, 100, 60) { P1: Page (\"One\") { .Default; } P2: Page; }\n"
    "  Bare: ListBox (110, 100, 100, 60) { Blank: ListItem; Icon: ListItem (\"x\", No.Such); }\n"
    "  Menu: MenuBar (alBottom) { Empty: MenuItem; Deep: MenuItem (\"D\") { S: Separator; } }\n"
    "  Bar: ProgressBar (0, 170, 100, \"%s%n%d\");\n"
    "  Short: ProgressBar;\n"
    "  Log: Console (0, 200, 100, 50);\n"
    "  Box: EditBox (110, 170, 60, 18) { .MaxLength (-4); .Filter; }\n"
    "}\n"
    "BadKeys: Layout (100, 20) {\n"
    "  K1: KeyButton (20, \"a\", \"A\", 41);\n"
    "  K2: KeyButton;\n"
    "  K3: KeyButton (-5, \"c\", \"C\", 0xZZ);\n"
    "}\n";

class ControlsBuildTest : public ControlsTest {};

TEST_F(ControlsBuildTest, IncompleteDescriptionsBuildUsableControls) {
  LoadSkin(kForms);
  // A skip inside LoadSkin returns from LoadSkin alone, so the body has to leave here itself;
  // without a loaded skin there is no Odd to open.
  if (IsSkipped()) return;
  ::testing::internal::CaptureStderr();
  // What the build writes to stderr is captured and dropped. The check on form waits until the
  // capture has ended, because a failed ASSERT returns at once and would leave stderr redirected.
  Form* form = OpenForm("Odd");
  ::testing::internal::GetCapturedStderr();
  ASSERT_NE(form, nullptr);

  auto* no_layout = Find<Keyboard>("Odd.NoLayout");
  ASSERT_NE(no_layout, nullptr);
  EXPECT_EQ(no_layout->Keys().Count(), 0);
  KeyDown(Keyboard::kShiftKey);  // no shift keys: nothing to mirror
  KeyUp(Keyboard::kShiftKey);

  auto* keys = Find<Keyboard>("Odd.Keys");
  ASSERT_NE(keys, nullptr);
  // A faulty key is kept, not dropped: K2 has no arguments and K3 has width -5, yet the count is
  // that of the layout.
  ASSERT_EQ(keys->Keys().Count(), 3);
  // A key code without "0x" reads as 0: the key sends no character.
  auto* k1 = Find<KeyButton>("Odd.Keys.K1");
  ASSERT_NE(k1, nullptr);
  EXPECT_EQ(k1->KeyCode(), 0);
  EXPECT_EQ(Find<KeyButton>("Odd.Keys.K2")->Caption(), nullptr);

  auto* pages = Find<PageControl>("Odd.Tabless");
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->GetTabsFrame(), nullptr);
  ASSERT_EQ(pages->Pages().Count(), 2);
  // Without a tabs frame the pages have no tabs to tap, but P1 still opens as the default page and
  // SetPage still switches to P2.
  EXPECT_EQ(pages->Pages()[0]->Tab(), nullptr);
  EXPECT_EQ(pages->CurrentPage(), pages->Pages()[0]);
  pages->SetPage(pages->Pages()[1]);
  EXPECT_TRUE(pages->Pages()[1]->IsVisible());

  auto* list = Find<ListBox>("Odd.Bare");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Items().Count(), 2);
  EXPECT_EQ(list->Items()[0]->Caption(), nullptr);
  EXPECT_EQ(list->Items()[1]->Icon(), nullptr);

  auto* menu = Find<MenuBar>("Odd.Menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Alignment(), alBottom);
  auto* deep = Find<MenuBarItem>("Odd.Menu.Deep");
  ASSERT_TRUE(deep && deep->Submenu());
  // A submenu of one separator is empty: it does not open.
  const Point p = deep->GetScreenRect().Center();
  Tap(p.x, p.y);
  EXPECT_FALSE(deep->Submenu()->IsOpen());

  auto* bar = Find<ProgressBar>("Odd.Bar");
  ASSERT_NE(bar, nullptr);
  bar->SetPosition(7);
  // The %s does not fit a number and %n is refused, so both stay as written, while %d still prints
  // position 7.
  EXPECT_STREQ(bar->Text(), "%s%n7");
  auto* short_bar = Find<ProgressBar>("Odd.Short");
  ASSERT_NE(short_bar, nullptr);
  EXPECT_STREQ(short_bar->Text(), "0%");

  auto* box = Find<EditBox>("Odd.Box");
  ASSERT_NE(box, nullptr);
  // A negative maximum is no maximum; an empty filter allows everything.
  EXPECT_TRUE(box->KeyChar('z'));
  EXPECT_STREQ(box->Text(), "z");

  auto* console = Find<Console>("Odd.Log");
  ASSERT_NE(console, nullptr);
  // Fifty ticks and a last paint give timers and drawing a chance to trip over the odd controls;
  // getting through them is the whole check.
  Run(500);
  desktop_->Update();
}

}  // namespace
}  // namespace quillet::test

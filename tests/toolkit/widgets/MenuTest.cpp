// Menu bar and popup menus: opening and closing by taps, a choice in a
// submenu closing the whole chain, the separator rules, placement beside an
// item or at a point, menus taller than the screen, empty menus, the chosen
// hook of program-defined popups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/widgets/ControlsFixture.h"
#include "toolkit/graphics/Font.h"
#include "toolkit/widgets/MenuBar.h"
#include "toolkit/widgets/PopupMenu.h"
#include "toolkit/widgets/ScrollBar.h"
#include "toolkit/windows/Service.h"

namespace quillet::test {
namespace {

// Stands in for whatever a menu item would start: a test attaches one with ConnectDefault and
// reads calls afterwards, so a missed firing and a double one both show up.
class Counter : public Service {
 public:
  Counter() : Service("Counter") {}
  void Invoke() override { ++calls; }
  int calls = 0;
};

// The tests depend on this layout: Recent carries the submenu used for the chain test, and File
// ends in two separators with no item after them, which the separator test expects to be hidden.
const char kForms[] =
    "Main: Form (alClient) {\n"
    "  .Style (System);\n"
    "  Menu: MenuBar {\n"
    "    File: MenuItem (\"File\") {\n"
    "      Open: MenuItem (\"Open\");\n"
    "      Sep1: Separator;\n"
    "      Recent: MenuItem (\"Recent\") {\n"
    "        R1: MenuItem (\"first.djvu\"); R2: MenuItem (\"second.djvu\");\n"
    "      }\n"
    "      Sep2: Separator;\n"
    "      Sep3: Separator;\n"
    "    }\n"
    "    View: MenuItem (\"View\") { Zoom: MenuItem (\"Zoom\"); }\n"
    "  }\n"
    "  Body: Panel;\n"
    "}\n";

class MenuTest : public ControlsTest {
 protected:
  // A skip raised inside LoadSkin would only leave that function, so it is checked here before any
  // form is opened.
  void SetUp() override {
    LoadSkin(kForms);
    if (IsSkipped()) return;
    main_ = OpenForm("Main");
    bar_ = Find<MenuBar>("Main.Menu");
    file_ = Find<MenuBarItem>("Main.Menu.File");
    // file_ is tested before Submenu() is called on it. A failed ASSERT in SetUp keeps the test
    // body from running, so the tests use these pointers unchecked.
    ASSERT_TRUE(bar_ && file_ && file_->Submenu());
    popup_ = file_->Submenu();
  }
  // Screen centre of a window.
  static Point Centre(const Window& w) { return w.GetScreenRect().Center(); }
  void TapAt(const Point& p) { Tap(p.x, p.y); }
  // Gives null when the named window is not a PopupMenuItem. The separator test also looks up Sep1
  // to Sep3 this way and dereferences the result, so separators have to remain a kind of
  // PopupMenuItem.
  PopupMenuItem* Item(PopupMenu* popup, const char* name) {
    return dynamic_cast<PopupMenuItem*>(popup->FindWindow(name, nullptr));
  }

  Form* main_ = nullptr;
  MenuBar* bar_ = nullptr;
  MenuBarItem* file_ = nullptr;
  PopupMenu* popup_ = nullptr;
};

TEST_F(MenuTest, BarItemOpensItsPopupBelowAndASecondTapClosesIt) {
  // The height is the 15-pixel item plus the 2-pixel border above and below it: 2 + 15 + 2 = 19.
  EXPECT_EQ(bar_->GetScreenRect(), Rect(0, 0, 240, 19));
  // Items sit inside the bar's Border (2), as wide as caption + ExtraSpace.
  Font* font = SkinFont();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(file_->GetScreenRect(), Rect(2, 2, font->TextWidth("File") + 10, 15));
  TapAt(Centre(*file_));
  ASSERT_TRUE(popup_->IsOpen());
  EXPECT_TRUE(file_->IsHighlighted());
  // Below the item's rectangle grown by the bar's Border.
  EXPECT_EQ(popup_->ScreenPosition(), Point(0, 19));
  TapAt(Centre(*file_));
  EXPECT_FALSE(popup_->IsOpen());
  EXPECT_FALSE(file_->IsHighlighted());
  // Open again; a tap elsewhere closes without choosing anything.
  Counter open_chosen;
  Item(popup_, "Open")->ConnectDefault(&open_chosen);
  TapAt(Centre(*file_));
  ASSERT_TRUE(popup_->IsOpen());
  // The bar ends at y 19 and the popup, 37 pixels high, at y 56, so this point is outside both.
  Tap(120, 200);
  EXPECT_FALSE(popup_->IsOpen());
  EXPECT_FALSE(file_->IsHighlighted());
  EXPECT_EQ(open_chosen.calls, 0);
}

TEST_F(MenuTest, ChoiceInASubmenuClosesTheWholeChain) {
  Counter file_opened, recent_opened, second_chosen;
  file_->ConnectDefault(&file_opened);
  PopupMenuItem* recent = Item(popup_, "Recent");
  ASSERT_TRUE(recent && recent->Submenu());
  recent->ConnectDefault(&recent_opened);
  PopupMenu* sub = recent->Submenu();
  PopupMenuItem* second = Item(sub, "R2");
  ASSERT_NE(second, nullptr);
  second->ConnectDefault(&second_chosen);

  TapAt(Centre(*file_));
  // The centre is computed only now because the item's screen position depends on where the popup
  // was opened.
  TapAt(Centre(*recent));
  ASSERT_TRUE(sub->IsOpen());
  // To the right of the item's rectangle grown by the popup's Border.
  EXPECT_EQ(sub->ScreenPosition(), Point(popup_->ScreenRect().Left() + popup_->ScreenRect().Width(),
                                         recent->GetScreenRect().Top() - 1));
  TapAt(Centre(*second));
  EXPECT_FALSE(sub->IsOpen());
  EXPECT_FALSE(popup_->IsOpen());
  // Closing the chain also has to clear the bar's group, not just hide the two popups.
  EXPECT_EQ(bar_->Group().Current(), nullptr);
  EXPECT_EQ(second_chosen.calls, 1);
  // The items that opened the popups fired theirs when they opened them.
  EXPECT_EQ(file_opened.calls, 1);
  EXPECT_EQ(recent_opened.calls, 1);
}

TEST_F(MenuTest, SeparatorsNeverTouchStartOrEndAMenu) {
  // Laying out directly settles visibility and size without opening the popup.
  popup_->LayoutItems();
  const char* names[] = {"Open", "Sep1", "Recent", "Sep2", "Sep3"};
  // Sep1 stands between two items and stays. Sep2 and Sep3 have only separators or nothing after
  // them, so both go.
  const bool shown[] = {true, true, true, false, false};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Item(popup_, names[i])->IsVisible(), shown[i]) << names[i];
  // Two items of 16, one separator of 3 and a border of 1 at top and bottom make 37; hidden
  // separators add no height.
  EXPECT_EQ(popup_->WindowSize().height, 16 + 3 + 16 + 2);

  // Built by code: separators first, two in a row, one at the end.
  PopupMenu menu(nullptr);
  menu.SetStyle(main_->GetLookSet());
  menu.Loaded();
  Separator* lead = menu.AddSeparator();
  menu.AddItem("A", nullptr, 1);
  Separator* middle1 = menu.AddSeparator();
  Separator* middle2 = menu.AddSeparator();
  menu.AddItem("B", nullptr, 2);
  Separator* tail = menu.AddSeparator();
  menu.LayoutItems();
  EXPECT_FALSE(lead->IsVisible());
  // Of two neighbouring separators the first is kept, so A and B are still divided by exactly one
  // line.
  EXPECT_TRUE(middle1->IsVisible());
  EXPECT_FALSE(middle2->IsVisible());
  EXPECT_FALSE(tail->IsVisible());
  EXPECT_EQ(menu.WindowSize().height, 16 + 3 + 16 + 2);
}

TEST_F(MenuTest, PopupsStayOnTheScreen) {
  PopupMenu menu(nullptr);
  menu.SetStyle(main_->GetLookSet());
  menu.Loaded();
  menu.AddItem("Wide enough item", nullptr, 0);
  menu.AddItem("Other", nullptr, 0);
  // Empty of nothing: lay out to learn the size.
  menu.LayoutItems();
  // The width depends on the font, so the flipped positions below are worked out from the measured
  // size.
  const Size size = menu.WindowSize();
  ASSERT_GT(size.width, 0);
  // The anchor rectangle is beside; right asks for a place at its right edge, otherwise below it.
  // On the 240 by 320 screen the second case would start at x 240 and flips to the left of the
  // anchor; the fourth would start at y 316 and flips above it.
  struct Case {
    Rect beside;
    bool right;
    Point expected;
  } cases[] = {
      {Rect(20, 40, 50, 16), true, Point(70, 40)},
      {Rect(200, 40, 40, 16), true, Point(200 - size.width, 40)},
      {Rect(20, 40, 50, 16), false, Point(20, 56)},
      {Rect(20, 300, 50, 16), false, Point(20, 300 - size.height)},
  };
  for (const Case& c : cases) {
    menu.ShowBeside(c.beside, c.right);
    EXPECT_EQ(menu.ScreenPosition(), c.expected);
    menu.Close();
  }
  // There is no room to the right of or below this point, so the menu's bottom right corner lands
  // on it instead of its top left one.
  menu.ShowAtPoint(Point(230, 310));
  EXPECT_EQ(menu.ScreenPosition(), Point(230 - size.width, 310 - size.height));
  menu.Close();
}

TEST_F(MenuTest, PopupTallerThanTheScreenScrolls) {
  PopupMenu menu(nullptr);
  menu.SetStyle(main_->GetLookSet());
  menu.Loaded();
  std::vector<std::string> captions;
  // 25 rows of 16 pixels need 400, well over the screen height of 320.
  for (int i = 0; i < 25; ++i) captions.push_back("Entry " + std::to_string(i));
  for (const std::string& c : captions) menu.AddItem(c.c_str(), nullptr, 0);
  menu.ShowAtPoint(Point(0, 0));
  ASSERT_TRUE(menu.IsOpen());
  Font* font = SkinFont();
  ASSERT_NE(font, nullptr);
  int widest = 0;
  for (const std::string& c : captions) widest = std::max(widest, font->TextWidth(c.c_str()));
  // The width follows the longest caption, while the height is cut to the full screen and the
  // scroll bar covers the rest.
  EXPECT_EQ(menu.WindowSize(), Size(14 + widest + 12 + 2 + 10, 320));
  ASSERT_NE(menu.GetScrollBar(), nullptr);
  EXPECT_TRUE(menu.GetScrollBar()->IsVisible());
  menu.Close();
}

TEST_F(MenuTest, EmptyPopupHasNoSizeAndIsNotMoved) {
  PopupMenu menu(nullptr);
  menu.SetStyle(main_->GetLookSet());
  menu.Loaded();
  // A lone separator is both first and last, so it is hidden and the menu has nothing to show.
  menu.AddSeparator();
  const Point before = menu.ScreenPosition();
  menu.ShowAtPoint(Point(50, 60));
  EXPECT_FALSE(menu.IsOpen());
  EXPECT_EQ(menu.WindowSize(), Size(0, 0));
  EXPECT_EQ(menu.ScreenPosition(), before);
}

// A context menu that acts on choices itself, also those of its submenus.
class RecordingGroup : public PopupGroup {
 public:
  using PopupGroup::PopupGroup;
  // Notes the item's value, so a test can tell which item was chosen and in what order.
  void Chosen(MenuItem* item) override { chosen.push_back(item->Value()); }
  std::vector<int32_t> chosen;
};

TEST_F(MenuTest, ProgramPopupReceivesEveryChoiceOfItsChain) {
  auto* group = new RecordingGroup(nullptr);
  PopupMenu menu(nullptr, group);
  menu.SetStyle(main_->GetLookSet());
  menu.Loaded();
  menu.AddItem("Direct", nullptr, 7);
  PopupMenuItem* more = menu.AddItem("More", nullptr, 0);
  // The submenu is created without naming a group, yet its choices must still arrive in the one
  // given to the top menu.
  PopupMenu* sub = more->CreateSubmenu();
  PopupMenuItem* deep = sub->AddItem("Deep", nullptr, 42);
  menu.ShowAtPoint(Point(20, 40));
  ASSERT_TRUE(menu.IsOpen());
  TapAt(Centre(*more));
  ASSERT_TRUE(sub->IsOpen());
  TapAt(Centre(*deep));
  EXPECT_FALSE(sub->IsOpen());
  EXPECT_FALSE(menu.IsOpen());
  // Only the 42 is recorded: tapping More opened its submenu and did not count as a choice, or a 0
  // would come first.
  EXPECT_EQ(group->chosen, (std::vector<int32_t>{42}));
}

}  // namespace
}  // namespace quillet::test

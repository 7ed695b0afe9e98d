// List box and combo box: selection and its events, the flash of a tapped
// selection on the host's delay, long lists, the drop-down list's size and
// its place below or above the combo box.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/toolkit/widgets/ControlsFixture.h"
#include "toolkit/graphics/Font.h"
#include "toolkit/widgets/ComboBox.h"
#include "toolkit/widgets/Controls.h"
#include "toolkit/widgets/ImageButtons.h"
#include "toolkit/widgets/ListBox.h"
#include "toolkit/widgets/ScrollBar.h"
#include "toolkit/windows/Service.h"

namespace quillet::test {
namespace {

// Remembers the arguments of its calls.
class Recorder : public Service {
 public:
  Recorder() : Service("Recorder") {}
  // Stores the bare pointer in call order, so the size of the vector is also the number of calls.
  // The pointer is neither followed nor freed here.
  void Invoke(void* argument) override { arguments.push_back(argument); }
  std::vector<void*> arguments;
};

// The tests compute their taps and expected rectangles from these positions. Low sits at y = 290
// so that its list has no room below it on a screen 320 high, and Empty has no items on purpose.
const char kForms[] =
    "Files: Form (alClient) {\n"
    "  .Style (System);\n"
    "  List: ListBox (10, 10, 120, 100) {\n"
    "    One: ListItem (\"One\"); Two: ListItem (\"Two\"); Three: ListItem (\"Three\");\n"
    "  }\n"
    "  Combo: ComboBox (10, 150, 100, 18) {\n"
    "    A: ListItem (\"Alpha\"); B: ListItem (\"Beta\") { .Default; } C: ListItem (\"Gamma\");\n"
    "  }\n"
    "  Low: ComboBox (120, 290, 100, 18) { X: ListItem (\"Xray\"); Y: ListItem (\"Yankee\"); }\n"
    "  Empty: ComboBox (130, 150, 100, 18);\n"
    "}\n";

// Loads and opens the "Files" form for each test and keeps pointers to the two controls used most.
// The fixture does not delete them; other controls are looked up or created in the tests
// themselves.
class ListBoxTest : public ControlsTest {
 protected:
  void SetUp() override {
    LoadSkin(kForms);
    // LoadSkin can leave the test marked as skipped, and then SetUp must not go on to open a form.
    if (IsSkipped()) return;
    OpenForm("Files");
    list_ = Find<ListBox>("Files.List");
    combo_ = Find<ComboBox>("Files.Combo");
    // A fatal failure in SetUp keeps the test body from running, so the tests can use both
    // pointers without checking them.
    ASSERT_TRUE(list_ && combo_);
  }
  ListBox* list_ = nullptr;
  ComboBox* combo_ = nullptr;
};

TEST_F(ListBoxTest, LoadedListSelectsItsFirstItemAndTapsMoveTheSelection) {
  ASSERT_EQ(list_->Items().Count(), 3);
  EXPECT_EQ(list_->SelectedIndex(), 0);
  EXPECT_TRUE(list_->Items()[0]->IsSelected());
  // Items stack from the top of the scroll frame, each Height high.
  // Three items fit: the scroll bar hides itself.
  EXPECT_EQ(list_->Items()[1]->GetScreenRect(), Rect(10, 26, 120, 16));
  // Connected after loading, so the automatic selection of the first item is not recorded and the
  // single call counted below belongs to the tap.
  Recorder selections;
  list_->ConnectDefault(&selections);
  Tap(50, 26 + 8);
  EXPECT_EQ(list_->SelectedIndex(), 1);
  EXPECT_FALSE(list_->Items()[0]->IsSelected());
  ASSERT_EQ(selections.arguments.size(), 1u);
  // The event passes the item as a Window pointer turned into void*. The cast makes the same
  // conversion first, because a base class need not share the address of the derived object.
  EXPECT_EQ(selections.arguments[0], static_cast<Window*>(list_->Items()[1]));
  list_->SelectIndex(7);  // out of range: ignored
  list_->SelectName("Three");
  EXPECT_EQ(list_->SelectedIndex(), 2);
  list_->Clear();
  EXPECT_EQ(list_->SelectedIndex(), -1);
  EXPECT_EQ(list_->Selected(), nullptr);
}

TEST_F(ListBoxTest, ItemsAddedByCodeSelectTheFirstOnce) {
  auto* list = new ListBox(forms_[0], 140, 10, 90, 60, false);
  // This list is created by code and not from the form text, so the test calls Loaded itself
  // before adding items.
  list->Loaded();
  Recorder selections;
  list->ConnectDefault(&selections);
  EXPECT_EQ(list->SelectedIndex(), -1);
  ListItem* first = list->AddItem("a", nullptr, 1);
  list->AddItem("b", nullptr, 2);
  EXPECT_EQ(list->Selected(), first);
  // Adding "a" to the empty list selects it and raises one event; adding "b" must neither move the
  // selection nor raise another.
  EXPECT_EQ(selections.arguments, (std::vector<void*>{static_cast<Window*>(first)}));
}

TEST_F(ListBoxTest, TappingTheSelectionFlashesItOnTheHostDelay) {
  // Each wait of the flash runs on the host's virtual clock.
  struct Wait {
    HostApplication* host;
    ListItem* item;
    std::vector<bool> states;
    std::vector<uint32_t> lengths;
  } wait{host_.host.get(), list_->Items()[0], {}, {}};
  // The hook takes the place of the delay, so it has to call the host's Delay itself or the
  // virtual clock would stand still. It notes the item's state before waiting, which is the state
  // shown during that wait.
  SetDelayHook(
      [](void* context, uint32_t ms) {
        auto* w = static_cast<Wait*>(context);
        w->states.push_back(w->item->IsSelected());
        w->lengths.push_back(ms);
        w->host->Delay(ms);
      },
      &wait);
  Recorder flashes, selections;
  list_->Connect("Flash", &flashes);
  list_->ConnectDefault(&selections);
  const uint32_t before = Now();
  Down(50, 10 + 8);
  // Stylus down alone runs the whole flash: four waits of 50 ms make 200. The states go off, on,
  // off, on, so the item ends up selected again.
  EXPECT_EQ(Now() - before, 200u);
  EXPECT_EQ(wait.states, (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(wait.lengths, (std::vector<uint32_t>{50, 50, 50, 50}));
  EXPECT_TRUE(list_->Items()[0]->IsSelected());
  EXPECT_EQ(flashes.arguments, (std::vector<void*>{static_cast<Window*>(list_->Items()[0])}));
  // The item was already selected, so the tap reports "Flash" and no new selection.
  EXPECT_TRUE(selections.arguments.empty());
  Up(50, 10 + 8);
}

TEST_F(ListBoxTest, LongListLaysOutOnlyTheItemsThatFit) {
  auto* list = new ListBox(forms_[0], 140, 10, 90, 100, false);
  list->Loaded();
  std::vector<std::string> names;
  // All names are stored before the first c_str() is taken in the next loop, because a growing
  // vector may move its strings and leave earlier pointers dangling.
  for (int i = 0; i < 10000; ++i) names.push_back("Item " + std::to_string(i));
  for (const std::string& name : names) list->AddItem(name.c_str(), nullptr, 0);
  ASSERT_EQ(list->Items().Count(), 10000);
  EXPECT_EQ(list->PageItems(), 6);  // 100 / 16
  ScrollBar* bar = list->GetScrollBar();
  ASSERT_NE(bar, nullptr);
  // The bar counts in items, not pixels: the range is the number of items and the page is the
  // number of whole rows.
  EXPECT_EQ(bar->Range(), 10000);
  EXPECT_EQ(bar->Page(), 6);
  int shown = 0;
  for (uint16_t i = 0; i < list->Items().Count(); ++i) shown += list->Items()[i]->IsVisible();
  EXPECT_EQ(shown, 7);  // six whole rows and a part of the seventh
  // Only those can paint: every other item has nothing of itself on the form.
  int placed = 0;
  for (uint16_t i = 0; i < list->Items().Count(); ++i)
    placed += !list->Items()[i]->VisibleRect().IsEmpty();
  EXPECT_EQ(placed, 7);
  // The bar's lower arrow steps one item.
  Tap(140 + 90 - 5, 10 + 100 - 5);
  EXPECT_EQ(list->TopIndex(), 1);
  EXPECT_EQ(list->Items()[1]->GetScreenRect().Top(), 10);
  // The bar moves the window of shown items; the top item sits at the top.
  bar->SetPosition(5000);
  EXPECT_EQ(list->TopIndex(), 5000);
  EXPECT_EQ(list->Items()[5000]->GetScreenRect().Top(), 10);
  EXPECT_FALSE(list->Items()[0]->IsVisible());
  EXPECT_TRUE(list->Items()[5006]->IsVisible());
  bar->ScrollToEnd();
  // The last page starts at 10000 - 6 = 9994, so item 9999 is its sixth row, with its top at 10 +
  // 5 * 16 = 90. It is 80 wide because the visible bar takes 10 of the list's 90.
  EXPECT_EQ(list->TopIndex(), 10000 - 6);
  EXPECT_EQ(list->Items()[9999]->GetScreenRect(), Rect(140, 10 + 5 * 16, 80, 16));
  list->SelectIndex(9999);
  EXPECT_EQ(list->SelectedIndex(), 9999);
}

TEST_F(ListBoxTest, ComboShowsItsDefaultItemAndOpensItsListBelow) {
  ASSERT_NE(combo_->Selection(), nullptr);
  EXPECT_STREQ(combo_->Selection()->Caption(), "Beta");
  ASSERT_NE(combo_->Button(), nullptr);
  EXPECT_TRUE(combo_->Button()->IsEnabledFlag());
  Recorder selections, picked;
  combo_->ConnectDefault(&selections);
  DropDownList* list = combo_->List();
  // Connects to the item's own default event beside the combo box's, since one pick has to fire
  // both once.
  list->Items()[2]->ConnectDefault(&picked);
  Tap(30, 158);
  ASSERT_TRUE(list->IsOpen());
  // Below the combo box, as wide as it, three items and the Border (1).
  EXPECT_EQ(list->ScreenRect(), Rect(10, 168, 100, 3 * 16 + 2));
  EXPECT_EQ(list->Current(), combo_->Selection());
  // 168 is the list's top, 1 its border, 32 the two rows above and 8 half a row, so the tap at y =
  // 209 hits "Gamma".
  Tap(30, 168 + 1 + 2 * 16 + 8);
  EXPECT_FALSE(list->IsOpen());
  EXPECT_STREQ(combo_->Selection()->Caption(), "Gamma");
  EXPECT_EQ(selections.arguments.size(), 1u);
  EXPECT_EQ(picked.arguments.size(), 1u);
}

TEST_F(ListBoxTest, SelectionHandlerMayEmptyTheList) {
  // A handler that rebuilds the choices when one is picked.
  class Emptying : public Service {
   public:
    explicit Emptying(ComboBox* combo) : Service("Emptying"), combo_(combo) {}
    void Invoke() override {
      // Does nothing without a selection or once the list is empty, so a nested call during Clear
      // would return at once.
      if (combo_->Selection() && !combo_->List()->Items().IsEmpty()) combo_->List()->Clear();
    }

   private:
    ComboBox* combo_;
  } emptying(combo_);
  combo_->ConnectDefault(&emptying);
  combo_->DropDown();
  ASSERT_TRUE(combo_->List()->IsOpen());
  // Beta is selected at first, so picking "Alpha" is a real change. The handler then removes the
  // picked item while its selection is still being reported, and the combo box must still close
  // the list and end up without a selection.
  Tap(30, 168 + 1 + 8);  // "Alpha"
  EXPECT_TRUE(combo_->List()->Items().IsEmpty());
  EXPECT_EQ(combo_->Selection(), nullptr);
  EXPECT_FALSE(combo_->List()->IsOpen());
  EXPECT_FALSE(combo_->Button()->IsEnabledFlag());
}

TEST_F(ListBoxTest, ComboNearTheBottomOpensAbove) {
  auto* low = Find<ComboBox>("Files.Low");
  ASSERT_NE(low, nullptr);
  low->DropDown();
  ASSERT_TRUE(low->List()->IsOpen());
  // The combo box ends at 290 + 18 = 308. Two rows and the border need 2 * 16 + 2 = 34, which
  // would reach 342 on a screen of 320, so the list ends at the combo box's top instead.
  EXPECT_EQ(low->List()->ScreenRect(), Rect(120, 290 - 34, 100, 34));
}

TEST_F(ListBoxTest, EmptyComboDoesNotOpenAndItsButtonIsDisabled) {
  auto* empty = Find<ComboBox>("Files.Empty");
  ASSERT_NE(empty, nullptr);
  ASSERT_NE(empty->Button(), nullptr);
  EXPECT_FALSE(empty->Button()->IsEnabledFlag());
  Tap(150, 158);
  EXPECT_FALSE(empty->List()->IsOpen());
  EXPECT_EQ(empty->Selection(), nullptr);
  // Adding to the list directly must reach the combo box, whose button becomes enabled without the
  // form being loaded again.
  empty->List()->AddItem("now", nullptr, 1);
  EXPECT_TRUE(empty->Button()->IsEnabledFlag());
}

TEST_F(ListBoxTest, OutsideTapClosesTheListAndIsConsumed) {
  combo_->DropDown();
  ASSERT_TRUE(combo_->List()->IsOpen());
  Tap(50, 26 + 8);  // on the list box's second item
  EXPECT_FALSE(combo_->List()->IsOpen());
  // The same tap selects item 1 in the list box when no drop-down list is open. Index 0 shows that
  // the tap closed the list and went no further.
  EXPECT_EQ(list_->SelectedIndex(), 0);
}

TEST_F(ListBoxTest, ListTallerThanTheScreenTakesTheScreenHeightAndABar) {
  std::vector<std::string> names;
  // With the three items from the form there are 33, which would need 33 * 16 + 2 = 530 pixels.
  for (int i = 0; i < 30; ++i) names.push_back("Choice " + std::to_string(i));
  for (const std::string& name : names) combo_->List()->AddItem(name.c_str(), nullptr, 0);
  combo_->DropDown();
  DropDownList* list = combo_->List();
  ASSERT_TRUE(list->IsOpen());
  Font* font = SkinFont();
  ASSERT_NE(font, nullptr);
  int widest = 0;
  for (const char* caption : {"Alpha", "Beta", "Gamma"})
    widest = std::max(widest, font->TextWidth(caption));
  for (const std::string& name : names) widest = std::max(widest, font->TextWidth(name.c_str()));
  widest += 8 + 2;  // ExtraSpace, Border
  EXPECT_EQ(list->ScreenRect().Height(), 320);
  // The width is that of the widest caption plus its extras and 10 for the bar, but at least the
  // combo box's own 100.
  EXPECT_EQ(list->ScreenRect().Width(), std::max(100, widest + 10));
  EXPECT_EQ(list->ScreenRect().Top(), 0);
  ASSERT_NE(list->GetScrollBar(), nullptr);
  EXPECT_TRUE(list->GetScrollBar()->IsVisible());
}

}  // namespace
}  // namespace quillet::test

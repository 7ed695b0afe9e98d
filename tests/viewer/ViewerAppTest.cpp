// The viewer in the test process on the headless host: start-up with and without its files,
// commands from keys, taps and the idle tick, the main form's page area and display modes,
// checked against the Reader, the screen and the history file.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/PageImage.h"
#include "tests/support/Golden.h"
#include "tests/viewer/AppFixture.h"
#include "toolkit/widgets/ComboBox.h"
#include "toolkit/widgets/EditBox.h"
#include "toolkit/widgets/ScrollBar.h"
#include "toolkit/windows/Desktop.h"
#include "viewer/FieldMenu.h"
#include "viewer/TaskBar.h"

namespace quillet::test {
namespace {

// Drives a whole viewer inside the test process and compares what it holds, shows and saves with
// fixed numbers and stored pictures. A test that needs settings or history writes them into its
// program folder before it starts the viewer. Input then goes in as keys, taps, ticks or direct
// presses of a command, and results are read back from the Reader, the form, the screen and the
// folder. Where a test starts several viewers, the earlier one goes out of scope first, so the
// folder carries state between them. Page indexes count from 0, while the page field shows numbers
// from 1.
constexpr int32_t kLeft = 37;
constexpr int32_t kUp = 38;
constexpr int32_t kRight = 39;
constexpr int32_t kDown = 40;
constexpr int32_t kReturn = 13;

// googletest builds a new fixture object for each test, so folder_ is made anew every time.
// Viewers started one after another inside one test do share it.
class ViewerAppTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so the tests use the books and the
  // skin without checking for them again.
  void SetUp() override {
    const AppBooks& books = GetAppBooks();
    ASSERT_TRUE(books.error.empty()) << books.error;
    ASSERT_TRUE(std::filesystem::exists(BinFolder() / "Quillet.wad"))
        << "no skin in " << BinFolder() << " (set QUILLET_BIN)";
  }

  // The default empty path becomes an empty file name, which starts the viewer with no book given.
  // Returning a unique_ptr lets a test end a viewer at the close of a block, before the next one
  // starts on the same folder.
  std::unique_ptr<ViewerHarness> Start(const std::filesystem::path& book = {}) {
    return std::make_unique<ViewerHarness>(folder_, book.string());
  }

  // The screen is stored row by row, one 16-bit value a pixel: at width 240, x 5 and y 30 give
  // index 30 * 240 + 5 = 7205. The cast makes the multiplication run in size_t. There is no range
  // check, so x and y must lie on the screen.
  static Pixel565 At(const std::vector<uint16_t>& screen, int width, int x, int y) {
    return screen[static_cast<size_t>(y) * width + x];
  }

  // Viewers are locals of the test bodies, so they are destroyed before this member and the folder
  // outlives them.
  ProgramFolder folder_;
};

// --- Start-up -------------------------------------------------------------------------------

TEST_F(ViewerAppTest, StartsWithoutSkinArchives) {
  // This folder stands in for folder_, and is declared before the viewer so that it is destroyed
  // after it.
  ProgramFolder bare(false);
  ViewerHarness viewer(bare);
  EXPECT_EQ(viewer.App().MainForm(), nullptr);
  EXPECT_EQ(viewer.App().FieldMenuForm(), nullptr);
  // With no commands in the table, a key has nothing to press.
  EXPECT_TRUE(viewer.App().Commands()->Commands().empty());
  // Keys and ticks reach nothing, and nothing breaks.
  viewer.Key(kRight);
  // Four seconds go past the three idle seconds after which prefetching starts, so that path is
  // also run without a form or a book.
  viewer.Seconds(4);
}

TEST_F(ViewerAppTest, StartsWithoutSettingsOrHistory) {
  auto viewer = Start();
  // With no settings file these bindings can only be the built-in ones. The names ending in S are
  // those used while the page has scroll bars.
  EXPECT_STREQ(viewer->App().BoundCommand("DownArrow"), "PageDown");
  EXPECT_STREQ(viewer->App().BoundCommand("ReturnS"), "Reflow");
  EXPECT_TRUE(viewer->App().History()->Records().empty());
  EXPECT_STREQ(viewer->Form().Title(), "no file");
  EXPECT_EQ(viewer->GetReader().PageCount(), 0);
  auto* menu = dynamic_cast<FieldMenu*>(viewer->App().FieldMenuForm());
  ASSERT_NE(menu, nullptr);
  // No history means no recent files, and then the menu has no submenu for them; the history test
  // below checks the opposite case.
  EXPECT_EQ(menu->RecentMenu(), nullptr);
  // Every command of the skin's task list, each with its task-bar icon when the bar has one;
  // all enabled but the table of contents, which needs a book that has one.
  for (const char* name : CommandTable::ClassNames()) {
    Command* command = viewer->Find(name);
    ASSERT_NE(command, nullptr) << name;
    // strcmp returns 0 only for "Contents", so that is the one name for which a disabled command
    // is expected.
    EXPECT_EQ(command->IsEnabled(), std::strcmp(name, "Contents") != 0) << name;
  }
  EXPECT_NE(viewer->Find("NextPage")->Icon(), nullptr);
  EXPECT_EQ(viewer->Find("ScrollUp")->Icon(), nullptr);
}

TEST_F(ViewerAppTest, AutoloadOfAMissingFileLeavesABlackPageAreaUnderItsName) {
  // The history has to be in the folder before Start. The braces enclose the path, which contains
  // a space.
  folder_.WriteHistory("Autoload {/nowhere/Missing Book.djvu}\n");
  auto viewer = Start();
  EXPECT_STREQ(viewer->Form().Title(), "Missing Book.djvu");
  EXPECT_EQ(viewer->GetReader().PageCount(), 0);
  // With no pages the field shows 0; with a book open it shows the index plus one.
  EXPECT_STREQ(viewer->Form().PageField()->Text(), "0");
  int w = 0, h = 0;
  const auto screen = viewer->Screen(&w, &h);
  const PageArea& area = viewer->Form().Area();
  // 0 is black in the 565 format. The right and bottom edges of the area are exclusive, so its
  // last pixel is at right - 1, bottom - 1.
  EXPECT_EQ(At(screen, w, area.left + 5, area.top + 5), 0);
  EXPECT_EQ(At(screen, w, area.right - 1, area.bottom - 1), 0);
}

TEST_F(ViewerAppTest, AutoloadAndRecentFilesComeFromTheHistory) {
  const AppBooks& books = GetAppBooks();
  {
    // The block ends this viewer before the second one starts, so the second can learn of the book
    // only from what was left behind.
    auto viewer = Start(books.text);
    viewer->Key(kRight);  // a reflowed book: the next screen, on page 1
    // Switched on while the viewer runs, so it must be taken into account when the viewer closes,
    // not just when the book is opened.
    viewer->App().GetSettings().autoload = true;
  }
  // No book is given here, so the six pages and the title below must come from the autoload entry.
  auto viewer = Start();
  EXPECT_EQ(viewer->GetReader().PageCount(), 6);
  EXPECT_STREQ(viewer->Form().Title(), "text.djvu");
  auto* menu = dynamic_cast<FieldMenu*>(viewer->App().FieldMenuForm());
  ASSERT_NE(menu, nullptr);
  EXPECT_NE(menu->RecentMenu(), nullptr);
}

// The limit counts the characters kept, not the dots: 20 letters stay whole, while 21 become the
// first 20 plus "...", 23 characters in all.
TEST_F(ViewerAppTest, TitlesLongerThanTwentyCharactersAreCut) {
  auto viewer = Start();
  struct Case {
    const char* name;
    const char* title;
  } cases[] = {{"abcdefghijklmnopqrst", "abcdefghijklmnopqrst"},
               {"abcdefghijklmnopqrstu", "abcdefghijklmnopqrst..."}};
  for (const Case& c : cases) {
    // The title comes from the second argument, not from the path, and is set even though the file
    // does not exist.
    viewer->Form().OpenFile("/nowhere/x.djvu", c.name);
    EXPECT_STREQ(viewer->Form().Title(), c.title);
  }
}

// --- Commands --------------------------------------------------------------------------------

TEST_F(ViewerAppTest, HeldCommandRepeatsEveryPeriodAndATapActsOnce) {
  auto viewer = Start(GetAppBooks().plain);
  // In reflow mode the right key moves by a screen instead of a page, which would spoil the page
  // counts below.
  ASSERT_FALSE(viewer->GetReader().IsReflow());
  // Held for 20 ticks, less than the 33-tick period, so the key turns one page, from 0 to 1.
  viewer->Key(kRight, 20);
  EXPECT_EQ(viewer->GetReader().CurrentPage(), 1);
  // 165 ticks hold five multiples of the 33-tick period whatever the phase.
  viewer->KeyDown(kRight);
  viewer->Ticks(165);
  EXPECT_TRUE(viewer->Find("NextPage")->IsPressed());
  viewer->KeyUp(kRight);
  EXPECT_FALSE(viewer->Find("NextPage")->IsPressed());
  // Index 5 is the last of the six pages, four turns on from index 1. Five periods are enough to
  // reach it, and the reader stays there when turns are left over.
  EXPECT_EQ(viewer->GetReader().CurrentPage(), 5);
  // The viewer is still running, so the page must have reached the history file without waiting
  // for exit.
  EXPECT_EQ(folder_.CurrentPage("plain.djvu"), 5);
}

TEST_F(ViewerAppTest, KeyNamesDependOnTheScrollBars) {
  const AppBooks& books = GetAppBooks();
  {
    // The page fits: "DownArrow" turns the page.
    auto viewer = Start(books.plain);
    // Start-up binds "DownArrow" to PageDown, and on a page that fits whole this moves straight to
    // the next page.
    viewer->Key(kDown);
    EXPECT_EQ(viewer->GetReader().CurrentPage(), 1);
  }
  // The page does not fit: "DownArrowS" scrolls one line step, "RightArrowS" jumps.
  auto viewer = Start(books.wide);
  ASSERT_FALSE(viewer->GetReader().IsReflow());
  // A hold of 20 ticks ends before the command repeats, so exactly one line step is expected
  // below.
  viewer->Key(kDown, 20);
  EXPECT_EQ(viewer->GetReader().CurrentPage(), 0);
  EXPECT_EQ(viewer->Form().ScrollBar(ScrollAxis::kVertical).position, kScrollLineStep);
  viewer->Key(kRight, 20);
  EXPECT_GT(viewer->Form().ScrollBar(ScrollAxis::kHorizontal).position, 0);
  // One step up undoes the one step down and brings the position back to 0.
  viewer->Key(kUp, 20);
  EXPECT_EQ(viewer->Form().ScrollBar(ScrollAxis::kVertical).position, 0);
}

TEST_F(ViewerAppTest, BindingsFromTheSettingsFile) {
  folder_.WriteSettings("Key RightArrow PrevPage\nKey LeftArrow NoSuchCommand\n");
  auto viewer = Start(GetAppBooks().plain);
  // Goes straight to the Reader, past the commands, to leave room for a step back: PrevPage on
  // page 0 would show nothing.
  viewer->GetReader().GoToPage(3, true);
  viewer->Key(kRight);
  EXPECT_EQ(viewer->GetReader().CurrentPage(), 2);
  viewer->Key(kLeft);  // bound to nothing that exists
  // The left key normally goes back a page, which would give 1 here. Staying on 2 shows that a
  // binding to an unknown command still replaces the default.
  EXPECT_EQ(viewer->GetReader().CurrentPage(), 2);
}

TEST_F(ViewerAppTest, ActionKeyTogglesReflowUnlessThePageCannotBeReflowed) {
  const AppBooks& books = GetAppBooks();
  {
    auto viewer = Start(books.text);
    EXPECT_TRUE(viewer->GetReader().IsReflow());
    // The Reflow command's pressed state mirrors the Reader's mode, so the two are checked side by
    // side.
    EXPECT_TRUE(viewer->Find("Reflow")->IsPressed());
    viewer->Key(kReturn);
    // The character the key also sends must not toggle it back.
    viewer->Char(kReturn);
    EXPECT_FALSE(viewer->GetReader().IsReflow());
    viewer->Key(kReturn);
    EXPECT_TRUE(viewer->GetReader().IsReflow());
  }
  // A scan without text opens as pages; the book style (the default) reflows it from its
  // ink when asked, the plain style cannot reflow it at all.
  {
    auto viewer = Start(books.plain);
    EXPECT_FALSE(viewer->GetReader().IsReflow());
    EXPECT_TRUE(viewer->Find("Reflow")->IsEnabled());
    EXPECT_FALSE(viewer->Find("Reflow")->IsPressed());
    viewer->Key(kReturn);
    viewer->Char(kReturn);
    EXPECT_TRUE(viewer->GetReader().IsReflow());
    EXPECT_TRUE(viewer->Find("Reflow")->IsPressed());
    EXPECT_NE(viewer->GetReader().ReflowBuffer(), nullptr);
    viewer->Key(kReturn);
    EXPECT_FALSE(viewer->GetReader().IsReflow());
  }
  // The earlier viewers are gone by now, so the new style takes effect with the next start.
  folder_.WriteSettings("ReflowStyle plain\n");
  auto viewer = Start(books.plain);
  EXPECT_FALSE(viewer->Find("Reflow")->IsEnabled());
  viewer->Key(kReturn);
  // The key is still bound to Reflow, but a disabled command does nothing.
  EXPECT_FALSE(viewer->GetReader().IsReflow());
}

TEST_F(ViewerAppTest, TaskIconTapPressesAndReleasesItsCommand) {
  auto viewer = Start(GetAppBooks().plain);
  TaskIcon* icon = viewer->Find("NextPage")->Icon();
  ASSERT_NE(icon, nullptr);
  // Taps use screen coordinates, so the icon's screen rectangle is taken and the tap aimed at its
  // middle.
  const Rect r = icon->GetScreenRect();
  viewer->Tap(static_cast<int16_t>(r.origin.x + r.size.width / 2),
              static_cast<int16_t>(r.origin.y + r.size.height / 2));
  EXPECT_EQ(viewer->GetReader().CurrentPage(), 1);
  // A command left pressed would go on turning pages with the ticks.
  EXPECT_FALSE(viewer->Find("NextPage")->IsPressed());
}

TEST_F(ViewerAppTest, ScrollingAtTheBottomChainsPageDownUntilReleased) {
  auto viewer = Start(GetAppBooks().wide);
  BackForm& form = viewer->Form();
  // A copy of the bar's state. The last position is range - page, because page is the part already
  // visible: a range of 400 with a page of 260 ends at 140.
  const ScrollBarState bar = form.ScrollBar(ScrollAxis::kVertical);
  form.SetScrollPosition(ScrollAxis::kVertical, bar.range - bar.page);
  viewer->KeyDown(kDown);  // "DownArrowS": ScrollDown, at the bottom already
  // Ten ticks are enough for ScrollDown to find itself at the bottom and press PageDown in its
  // place.
  viewer->Ticks(10);
  EXPECT_TRUE(viewer->Find("PageDown")->IsPressed());
  viewer->Ticks(40);
  EXPECT_EQ(viewer->GetReader().CurrentPage(), 1);
  // Releasing the key must release both commands. PageDown was pressed by ScrollDown and not by a
  // key, so if it stayed down it would keep paging.
  viewer->KeyUp(kDown);
  EXPECT_FALSE(viewer->Find("ScrollDown")->IsPressed());
  EXPECT_FALSE(viewer->Find("PageDown")->IsPressed());
}

TEST_F(ViewerAppTest, KeypadPlusAndMinusChangeTheResolution) {
  auto viewer = Start(GetAppBooks().plain);
  // The expected values fit steps of one and a half: 100 up to 150, back down to 100, then down to
  // 66.
  EXPECT_EQ(viewer->GetReader().DisplayResolution(), 100);
  viewer->Key(107);
  EXPECT_EQ(viewer->GetReader().DisplayResolution(), 150);
  viewer->Key(109);
  EXPECT_EQ(viewer->GetReader().DisplayResolution(), 100);
  // 66 dpi of a 300-dpi page renders at the subsampling of 75 dpi, which the Reader keeps.
  viewer->Key(109);
  EXPECT_EQ(viewer->GetReader().DisplayResolution(), 75);
}

TEST_F(ViewerAppTest, ScaleListOffersThePageResolutionsAndSetsTheChosenOne) {
  auto viewer = Start(GetAppBooks().plain);
  ComboBox* scale = viewer->Form().Tasks()->ScaleBox();
  ASSERT_NE(scale, nullptr);
  const auto& items = scale->List()->Items();
  std::vector<int32_t> values;
  for (uint16_t i = 0; i < items.Count(); ++i) values.push_back(items.Item(i)->Value());
  // The page's 300 dpi divided by 1 to 6. These are the resolutions that whole-number subsampling
  // can give.
  EXPECT_EQ(values, (std::vector<int32_t>{300, 150, 100, 75, 60, 50}));
  ASSERT_NE(scale->Selection(), nullptr);
  EXPECT_STREQ(scale->Selection()->Caption(), "100");
  // Idle ticks with the selection unchanged must leave the resolution alone.
  viewer->Ticks(2);
  EXPECT_EQ(viewer->GetReader().DisplayResolution(), 100);
  // Item 1 is 150 dpi. The choice is checked after two more ticks, which give the idle handler
  // time to pick it up.
  scale->SetSelection(items.Item(1));
  viewer->Ticks(2);
  EXPECT_EQ(viewer->GetReader().DisplayResolution(), 150);
}

// --- Idle prefetching --------------------------------------------------------------------------

TEST_F(ViewerAppTest, PrefetchWaitsForThreeIdleSeconds) {
  auto viewer = Start(GetAppBooks().plain);
  // Two seconds fall short of the three-second wait, and the three more below make five, so both
  // checks keep clear of the limit itself.
  viewer->Seconds(2);
  EXPECT_FALSE(viewer->NextPageCached());
  viewer->Seconds(3);
  EXPECT_TRUE(viewer->NextPageCached());
}

TEST_F(ViewerAppTest, HeldCommandHoldsPrefetchBackUntilThreeSecondsAfterItsRelease) {
  // "PageBack" with nothing to go back to repeats without painting.
  folder_.WriteSettings("Key Return PageBack\n");
  auto viewer = Start(GetAppBooks().plain);
  viewer->KeyDown(kReturn);
  // Twice the idle wait: had the hold not counted as activity, the page would be cached by now.
  viewer->Seconds(6);
  EXPECT_NE(viewer->App().BusyMask(), 0u);
  EXPECT_FALSE(viewer->NextPageCached());
  viewer->KeyUp(kReturn);
  EXPECT_EQ(viewer->App().BusyMask(), 0u);
  // Counting starts again at the release. Two seconds are too few although eight have passed since
  // the key went down.
  viewer->Seconds(2);
  EXPECT_FALSE(viewer->NextPageCached());
  viewer->Seconds(3);
  EXPECT_TRUE(viewer->NextPageCached());
}

TEST_F(ViewerAppTest, LandscapeAndFullScreenBlockPrefetchButReflowDoesNot) {
  const AppBooks& books = GetAppBooks();
  for (const char* mode : {"Landscape", "Fullscreen"}) {
    // A new viewer for each mode, since the round before ends with the next page already cached.
    auto viewer = Start(books.plain);
    viewer->Find(mode)->Press();
    viewer->Seconds(6);
    EXPECT_FALSE(viewer->NextPageCached()) << mode;
    viewer->Find(mode)->Release();
    viewer->Seconds(5);
    EXPECT_TRUE(viewer->NextPageCached()) << mode;
  }
  auto viewer = Start(books.text);
  // Reflow is also a command that stays pressed, so this shows that a pressed command does not
  // block prefetching in itself.
  ASSERT_TRUE(viewer->Find("Reflow")->IsPressed());
  viewer->Seconds(5);
  EXPECT_TRUE(viewer->NextPageCached());
}

// --- The main form -----------------------------------------------------------------------------

TEST_F(ViewerAppTest, ScrollBarsShrinkThePageAreaBy15) {
  const AppBooks& books = GetAppBooks();
  // The 240 by 320 screen gives up 25 rows above the page and 29 below, so the area runs from row
  // 25 up to, but not including, row 291.
  const int top = 25, bottom = 320 - 29;
  {
    auto viewer = Start(books.plain);
    const PageArea& area = viewer->Form().Area();
    EXPECT_EQ(area.left, 0);
    EXPECT_EQ(area.top, top);
    EXPECT_EQ(area.right, 240);
    EXPECT_EQ(area.bottom, bottom);
    EXPECT_FALSE(viewer->Form().Bar(ScrollAxis::kVertical)->IsVisible());
  }
  auto viewer = Start(books.wide);
  const PageArea& area = viewer->Form().Area();
  // The vertical bar takes columns from the right, down to 225, and the horizontal bar takes rows
  // from the bottom, down to 276.
  EXPECT_EQ(area.right, 240 - 15);
  EXPECT_EQ(area.bottom, bottom - 15);
  EXPECT_TRUE(viewer->Form().Bar(ScrollAxis::kVertical)->IsVisible());
  EXPECT_TRUE(viewer->Form().Bar(ScrollAxis::kHorizontal)->IsVisible());
}

TEST_F(ViewerAppTest, FullScreenRestoresTheSameArea) {
  auto viewer = Start(GetAppBooks().wide);
  // Copied by value, because the form's own area changes in full screen and a reference would
  // follow it.
  const PageArea before = viewer->Form().Area();
  viewer->Find("Fullscreen")->Press();
  EXPECT_TRUE(viewer->Form().IsFullScreen());
  EXPECT_EQ(viewer->Form().Area().top, 0);
  // Full screen removes the strips above and below the page but keeps the scroll bars, so 15 rows
  // stay taken and the area ends at 305.
  EXPECT_EQ(viewer->Form().Area().bottom, 320 - 15);
  viewer->Find("Fullscreen")->Release();
  EXPECT_FALSE(viewer->Form().IsFullScreen());
  const PageArea after = viewer->Form().Area();
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.bottom, before.bottom);
  EXPECT_EQ(after.right, before.right);
}

TEST_F(ViewerAppTest, LandscapeTurnsTheScreenAndLaysTheReflowOutAgain) {
  auto viewer = Start(GetAppBooks().text);
  viewer->Key(kDown);  // the second screen of page 1
  viewer->Find("Landscape")->Press();
  EXPECT_EQ(ScreenWidth, 320);
  EXPECT_EQ(ScreenHeight, 240);
  EXPECT_EQ(viewer->Form().Area().right, 320);
  EXPECT_EQ(viewer->Form().Area().bottom, 240 - 29);
  // The key press had moved past the top of the page. The new layout has different screens, so
  // reading starts again at marker 0.
  EXPECT_EQ(viewer->GetReader().Page()->reflow->upMarker, 0);
  int w = 0, h = 0;
  viewer->Screen(&w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  EXPECT_TRUE(MatchesGolden(viewer->Backend(), "viewer-landscape"));
  // Turning back must also restore the screen size, which is not held in the viewer object.
  viewer->Find("Landscape")->Release();
  EXPECT_EQ(ScreenWidth, 240);
  viewer->Screen(&w, &h);
  EXPECT_EQ(w, 240);
}

TEST_F(ViewerAppTest, ColourIsRenderedOnceAndReusedFromTheCache) {
  auto viewer = Start(GetAppBooks().colour);
  EXPECT_TRUE(viewer->Form().IsGrayMode());
  EXPECT_TRUE(viewer->GetReader().Page()->colour.empty());
  viewer->Form().SetGrayMode(false);
  const PageImage* page = viewer->GetReader().Page();
  ASSERT_FALSE(page->colour.empty());
  // The buffer's address is kept, so that the comparison after switching to gray and back shows
  // the same pixels in use and not a second rendering.
  const uint8_t* colour = page->colour.data();
  viewer->Form().SetGrayMode(true);
  viewer->Form().SetGrayMode(false);
  EXPECT_EQ(viewer->GetReader().Page(), page);
  EXPECT_EQ(viewer->GetReader().Page()->colour.data(), colour);
  // Every open goes back to gray.
  viewer->App().OpenDocument(GetAppBooks().colour.c_str());
  EXPECT_TRUE(viewer->Form().IsGrayMode());
}

TEST_F(ViewerAppTest, PageFieldGoesToTheTypedPageAndHidesTheNumberPad) {
  auto viewer = Start(GetAppBooks().plain);
  BackForm& form = viewer->Form();
  const Rect field = form.PageField()->GetScreenRect();
  // Four pixels inside the field's corner, to land on the field itself and bring up the pad.
  viewer->Tap(static_cast<int16_t>(field.origin.x + 4), static_cast<int16_t>(field.origin.y + 4));
  ASSERT_TRUE(form.NumberPadShown());
  // The number pad's "5", then its OK key.
  for (const char* key : {"K5", "Return"}) {
    Window* button = form.FindWindow(key, nullptr);
    ASSERT_NE(button, nullptr) << key;
    const Rect r = button->GetScreenRect();
    viewer->Tap(static_cast<int16_t>(r.origin.x + r.size.width / 2),
                static_cast<int16_t>(r.origin.y + r.size.height / 2));
  }
  EXPECT_FALSE(form.NumberPadShown());
  // The typed 5 is a number counted from 1, so it stands for index 4.
  EXPECT_EQ(viewer->GetReader().CurrentPage(), 4);
  EXPECT_STREQ(form.PageField()->Text(), "5");
}

TEST_F(ViewerAppTest, PageNumbersOutsideTheBookAreIgnored) {
  auto viewer = Start(GetAppBooks().plain);
  BackForm& form = viewer->Form();
  // One below the first page, one above the last of six, and a number too big for 32 bits. In each
  // case the reader stays put and the field goes back to "1".
  for (const char* typed : {"0", "7", "99999999999"}) {
    form.PageField()->SetText(typed);
    form.CheckPage();
    EXPECT_EQ(viewer->GetReader().CurrentPage(), 0) << typed;
    EXPECT_STREQ(form.PageField()->Text(), "1") << typed;
  }
}

TEST_F(ViewerAppTest, TapsAwayFromTheEdgesOpenTheFieldMenu) {
  auto viewer = Start(GetAppBooks().plain);
  Form* menu = viewer->App().FieldMenuForm();
  ASSERT_NE(menu, nullptr);
  struct Case {
    int16_t y;
    bool opens;
  } cases[] = {{29, false}, {30, true}, {160, true}, {290, true}, {291, false}};
  for (const Case& c : cases) {
    viewer->Tap(120, c.y);
    EXPECT_EQ(menu->IsOpen(), c.opens) << "y " << c.y;
    // An open menu would receive the next tap in place of the page.
    if (menu->IsOpen()) menu->Close();
  }
}

TEST_F(ViewerAppTest, FieldMenuItemsSwitchTheModes) {
  auto viewer = Start(GetAppBooks().colour);
  Form* menu = viewer->App().FieldMenuForm();
  // The assertions return from the lambda only, so after a failed choice the test goes on with the
  // next one.
  auto choose = [&](const char* item_name) {
    viewer->Tap(60, 60);
    ASSERT_TRUE(menu->IsOpen());
    Window* item = menu->FindWindow(item_name, nullptr);
    ASSERT_NE(item, nullptr) << item_name;
    const Rect r = item->GetScreenRect();
    viewer->Tap(static_cast<int16_t>(r.origin.x + r.size.width / 2),
                static_cast<int16_t>(r.origin.y + r.size.height / 2));
    EXPECT_FALSE(menu->IsOpen()) << item_name;
  };
  choose("LColour");
  EXPECT_FALSE(viewer->Form().IsGrayMode());
  choose("Fullscreen");
  EXPECT_TRUE(viewer->Find("Fullscreen")->IsPressed());
  EXPECT_TRUE(viewer->Form().IsFullScreen());
  // The same item switches the mode off again, and the tap that opens the menu works in full
  // screen too.
  choose("Fullscreen");
  EXPECT_FALSE(viewer->Form().IsFullScreen());
  choose("LGray");
  EXPECT_TRUE(viewer->Form().IsGrayMode());
  choose("About");
  Form* about = viewer->App().GetDesktop()->FindForm("AboutDialog", nullptr);
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->IsOpen());
  // The card has to be closed before the next choice, whose first tap must reach the page.
  about->Close();
  choose("Quit");
  // Quit only sets the desktop's flag here; the test process carries on.
  EXPECT_TRUE(viewer->App().GetDesktop()->Quit());
}

TEST_F(ViewerAppTest, FieldMenuOpensWhereTheStylusLeavesThePage) {
  auto viewer = Start(GetAppBooks().plain);
  viewer->Tap(40, 32);
  ASSERT_TRUE(viewer->App().FieldMenuForm()->IsOpen());
  // The menu's top left corner lies exactly at the point of the tap.
  EXPECT_EQ(viewer->App().FieldMenuForm()->ScreenRect().origin, Point(40, 32));
  viewer->Screen(nullptr, nullptr);
  EXPECT_TRUE(MatchesGolden(viewer->Backend(), "viewer-field-menu"));
}

TEST_F(ViewerAppTest, AboutCardNamesTheProgramAndItsVersion) {
  auto viewer = Start(GetAppBooks().plain);
  viewer->Form().About();
  viewer->Ticks(2);
  Form* about = viewer->App().GetDesktop()->FindForm("AboutDialog", nullptr);
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->IsOpen());
  viewer->Screen(nullptr, nullptr);
  // The name and version are checked only as part of the picture, so a change to either changes
  // what this test expects.
  EXPECT_TRUE(MatchesGolden(viewer->Backend(), "viewer-about"));
}

TEST_F(ViewerAppTest, PageDownCrossesIntoTheNextPageInReflowMode) {
  // At 300 dpi a page takes several screens.
  folder_.WriteSettings("PrefferedDPI 300\n");
  auto viewer = Start(GetAppBooks().text);
  Reader& reader = viewer->GetReader();
  ASSERT_TRUE(reader.IsReflow());
  int presses = 0;
  // The limit of 20 presses ends the loop if the page never turns; the checks after it then fail
  // instead of the test hanging.
  while (reader.CurrentPage() == 0 && presses < 20) {
    viewer->Key(kDown, 20);
    ++presses;
  }
  // More than one press proves that page 0 took several screens, without which no crossing from a
  // later screen would be tested.
  EXPECT_GT(presses, 1);
  EXPECT_EQ(reader.CurrentPage(), 1);
  EXPECT_EQ(reader.Page()->reflow->upMarker, 0);
  EXPECT_EQ(folder_.CurrentPage("text.djvu"), 1);
}

TEST_F(ViewerAppTest, DamagedPageShowsAPlaceholderAndPagingGoesOn) {
  auto viewer = Start(GetAppBooks().damaged);
  Reader& reader = viewer->GetReader();
  ASSERT_NE(reader.Page(), nullptr);
  viewer->Key(kRight);
  EXPECT_EQ(reader.CurrentPage(), 1);
  // Either outcome is allowed for a damaged page: no page object, or one without any ink.
  EXPECT_TRUE(reader.Page() == nullptr || reader.Page()->ink.empty());
  EXPECT_STREQ(viewer->Form().PageField()->Text(), "2");
  viewer->Screen(nullptr, nullptr);
  EXPECT_TRUE(MatchesGolden(viewer->Backend(), "viewer-damaged-page"));
  viewer->Key(kRight);
  EXPECT_EQ(reader.CurrentPage(), 2);
  ASSERT_NE(reader.Page(), nullptr);
  EXPECT_FALSE(reader.Page()->ink.empty());
  viewer->Key(kLeft);
  // The second press starts from the damaged page, so paging back across it is covered as well.
  viewer->Key(kLeft);
  EXPECT_EQ(reader.CurrentPage(), 0);
  ASSERT_NE(reader.Page(), nullptr);
  EXPECT_FALSE(reader.Page()->ink.empty());
}

TEST_F(ViewerAppTest, MainFormWithABookOpen) {
  auto viewer = Start(GetAppBooks().wide);
  viewer->Screen(nullptr, nullptr);
  EXPECT_TRUE(MatchesGolden(viewer->Backend(), "viewer-main-scrolled"));
}

}  // namespace
}  // namespace quillet::test

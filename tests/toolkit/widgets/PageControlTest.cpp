// Page control with its tabs, progress bar, console.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/toolkit/widgets/ControlsFixture.h"
#include "toolkit/graphics/Font.h"
#include "toolkit/graphics/Pixel565.h"
#include "toolkit/widgets/Console.h"
#include "toolkit/widgets/PageControl.h"
#include "toolkit/widgets/ProgressBar.h"
#include "toolkit/widgets/ScrollBar.h"
#include "toolkit/windows/TextService.h"

namespace quillet::test {
namespace {

// Page Two carries .Default so that the start page differs from the first one. The three progress
// bars cover a plain fill, a text format left at its default, and a bitmap look whose height is
// derived.
const char kForms[] =
    "Main: Form (alClient) {\n"
    "  .Style (System);\n"
    "  Pages: PageControl (0, 0, 240, 150) {\n"
    "    TabsFrame: TabsFrame (0, 16, alTop);\n"
    "    One: Page (\"One\") { Body: Panel; }\n"
    "    Two: Page (\"Two\") { .Default; Body: Panel; }\n"
    "    Three: Page (\"Three\");\n"
    "  }\n"
    "  Bar: ProgressBar (10, 200, 100, \"\");\n"
    "  Percent: ProgressBar (10, 230, 100);\n"
    "  Skinned: ProgressBar (10, 260, 90, \"\") { .Look { Bitmap (Track); Height (0); } }\n"
    "}\n"
    "Shell: Form (alClient) { .Style (System); Log: Console; }\n";

// Converts to the screen's 16-bit format so that expected colours compare equal to pixels read
// back. Components must lie within 0 to 255, as the casts would wrap anything else.
Pixel565 Rgb(int r, int g, int b) {
  return Color(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)).Pixel();
}

class PageControlTest : public ControlsTest {
 protected:
  void SetUp() override {
    LoadSkin(kForms);
    if (IsSkipped()) return;
    OpenForm("Main");
    pages_ = Find<PageControl>("Main.Pages");
    ASSERT_NE(pages_, nullptr);
  }
  // Update paints pending changes first; otherwise the pixel could predate the last call. The
  // screen is stored row by row, so on a 240-pixel-wide screen (1, 1) is index 241. Coordinates
  // are not checked and must be on the screen.
  Pixel565 ScreenAt(int x, int y) {
    desktop_->Update();
    int w = 0, h = 0;
    return host_.backend->LogicalScreen(&w, &h)[static_cast<size_t>(y * w + x)];
  }
  PageControl* pages_ = nullptr;
};

TEST_F(PageControlTest, DefaultPageIsCurrentAndATabTapSwitchesPages) {
  ASSERT_EQ(pages_->Pages().Count(), 3);
  Page* one = pages_->Pages()[0];
  Page* two = pages_->Pages()[1];
  EXPECT_EQ(pages_->CurrentPage(), two);
  EXPECT_FALSE(one->IsVisible());
  EXPECT_TRUE(two->IsVisible());
  EXPECT_FALSE(pages_->Pages()[2]->IsVisible());
  // Tabs flow left to right, each as wide as its caption plus ExtraSpace.
  ASSERT_NE(pages_->GetTabsFrame(), nullptr);
  ASSERT_EQ(pages_->GetTabsFrame()->Tabs().Count(), 3);
  Font* font = SkinFont();
  ASSERT_NE(font, nullptr);
  PageTab* tab1 = one->Tab();
  PageTab* tab2 = two->Tab();
  EXPECT_EQ(tab1->GetScreenRect(), Rect(0, 0, font->TextWidth("One") + 12, 16));
  // The first tab starts at x 0, so its width is also where the second begins.
  EXPECT_EQ(tab2->GetScreenRect().Left(), tab1->GetScreenRect().Width());
  // The visible page's tab is filled; the others show the strip.
  const Pixel565 filled = Rgb(230, 230, 180), strip = Rgb(180, 180, 180);
  EXPECT_EQ(ScreenAt(tab2->GetScreenRect().Left() + 1, 1), filled);
  EXPECT_EQ(ScreenAt(1, 1), strip);
  // The pages fill what the strip leaves.
  EXPECT_EQ(two->GetScreenRect(), Rect(0, 16, 240, 134));

  // x 3, y 8 falls in the first tab, which starts at the screen's corner and is 16 high.
  Tap(3, 8);
  EXPECT_EQ(pages_->CurrentPage(), one);
  EXPECT_TRUE(one->IsVisible());
  EXPECT_FALSE(two->IsVisible());
  EXPECT_EQ(ScreenAt(1, 1), filled);
  EXPECT_EQ(ScreenAt(tab2->GetScreenRect().Left() + 1, 1), strip);
  // A tap on the current page's tab changes nothing.
  Tap(3, 8);
  EXPECT_EQ(pages_->CurrentPage(), one);
}

TEST_F(PageControlTest, DestroyingAPageTakesItsTabAndLeavesNoCurrentPage) {
  Page* two = pages_->Pages()[1];
  // Two is the current page here. Deleting it directly must remove it from the control and its tab
  // from the strip; no neighbour is selected in its place.
  delete two;
  EXPECT_EQ(pages_->Pages().Count(), 2);
  EXPECT_EQ(pages_->GetTabsFrame()->Tabs().Count(), 2);
  EXPECT_EQ(pages_->CurrentPage(), nullptr);
  // The later pages have moved down by one, so index 1 is now Three.
  pages_->SetPage(pages_->Pages()[1]);
  EXPECT_TRUE(pages_->Pages()[1]->IsVisible());
}

TEST_F(PageControlTest, ProgressBarFillsItsShareOfTheWidth) {
  auto* bar = Find<ProgressBar>("Main.Bar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->WindowSize(), Size(100, 14));
  const Pixel565 fill = Rgb(0, 120, 215), track = Rgb(255, 255, 255);
  // With a total of 100 on a 100-pixel bar, position and pixels are equal. Positions outside the
  // range are clamped: 250 fills 100, -30 fills none. The last case also guards the arithmetic,
  // since 2000000000 times the width does not fit in 32 bits.
  struct Case {
    int position;
    int filled;  // pixels
  } cases[] = {{40, 40}, {0, 0}, {100, 100}, {250, 100}, {-30, 0}, {2000000000, 100}};
  for (const Case& c : cases) {
    bar->SetPosition(c.position);
    EXPECT_EQ(bar->FillWidth(), c.filled) << c.position;
    // The outermost columns are left out of the comparison. Row 205 lies inside the bar, which
    // covers y 200 to 213. At position 40, x 39 must be fill and x 40 track.
    for (int x = 1; x < 99; ++x)
      ASSERT_EQ(ScreenAt(10 + x, 205), x < c.filled ? fill : track) << c.position << " x " << x;
  }
}

TEST_F(PageControlTest, SkinnedProgressBarDrawsTrackAndBarFromItsBitmap) {
  auto* bar = Find<ProgressBar>("Main.Skinned");
  ASSERT_NE(bar, nullptr);
  // Height 0 with a bitmap: half the bitmap's height.
  EXPECT_EQ(bar->WindowSize(), Size(90, 14));
  const Pixel565 track = Rgb(160, 160, 160), track_edge = Rgb(60, 160, 160);
  const Pixel565 fill = Rgb(0, 200, 0), fill_edge = Rgb(0, 100, 0);
  // The shares of the 90 pixels are 36, 1.8 and the whole width: an ordinary fill, one barely wide
  // enough for its edges, and one that leaves no track.
  for (int position : {40, 2, 100}) {
    bar->SetPosition(position);
    const int filled = bar->FillWidth();
    for (int x = 0; x < 90; ++x) {
      const Pixel565 p = ScreenAt(10 + x, 265);
      // Inside the fill only bar colours, past it only track colours, no gap.
      if (x < filled)
        ASSERT_TRUE(p == fill || p == fill_edge) << position << " x " << x;
      else
        ASSERT_TRUE(p == track || p == track_edge) << position << " x " << x;
    }
    // Both ends of the fill need an edge pixel, however narrow the fill; at zero width there is
    // nothing to look at.
    if (filled > 0) {
      EXPECT_EQ(ScreenAt(10, 265), fill_edge);
      EXPECT_EQ(ScreenAt(10 + filled - 1, 265), fill_edge);
    }
    // The track's right edge can be seen only while the fill stops short of it.
    if (filled < 90) {
      EXPECT_EQ(ScreenAt(10 + 89, 265), track_edge);
    }
  }
}

TEST_F(PageControlTest, ProgressTextFollowsTheFormat) {
  auto* bar = Find<ProgressBar>("Main.Percent");
  ASSERT_NE(bar, nullptr);
  bar->SetPosition(40);
  EXPECT_STREQ(bar->Text(), "40%");
  // The text shows the position itself and so stays the same, while the fill is relative to the
  // total: 40 * 100 / 200 = 20.
  bar->SetTotal(200);
  EXPECT_STREQ(bar->Text(), "40%");
  EXPECT_EQ(bar->FillWidth(), 20);
}

class ConsoleTest : public ControlsTest {
 protected:
  void SetUp() override {
    LoadSkin(kForms);
    if (IsSkipped()) return;
    OpenForm("Shell");
    console_ = Find<Console>("Shell.Log");
    ASSERT_NE(console_, nullptr);
    Tap(100, 100);  // the console takes the focus
  }
  // Sends one character event per byte. The cast keeps bytes above 127 from turning negative.
  void Type(const std::string& text) {
    for (char c : text) Char(static_cast<uint8_t>(c));
  }
  // Enter (13) goes in as a key press and release, not as a character; the console submits on the
  // key.
  void Submit(const std::string& text) {
    Type(text);
    KeyDown(13);
    KeyUp(13);
  }
  // Pixels of the console's text colour inside the input line.
  int InkInInputLine() {
    desktop_->Update();
    int w = 0, h = 0;
    // The screen is fetched once for the whole count, as ScreenAt would repaint and fetch it again
    // for each pixel.
    std::vector<uint16_t> screen = host_.backend->LogicalScreen(&w, &h);
    // InputRect is relative to the console, so the console's screen origin is added before
    // indexing the screen.
    const Rect r = console_->InputRect() + console_->GetScreenRect().origin;
    const Pixel565 ink = Rgb(0, 220, 0);
    int n = 0;
    for (int y = r.Top(); y < r.Top() + r.Height(); ++y)
      for (int x = r.Left(); x < r.Left() + r.Width(); ++x)
        n += screen[static_cast<size_t>(y * w + x)] == ink;
    return n;
  }
  Console* console_ = nullptr;
};

TEST_F(ConsoleTest, HistoryKeepsCommandsOnceAndWalksBackAndForth) {
  // The banner is two lines, the input line one more.
  EXPECT_EQ(console_->TotalLines(), 3);
  Submit("one");
  Submit("two");
  Submit("two");
  // The repeated "two" is stored once, which leaves two commands.
  ASSERT_EQ(console_->History().Count(), 2);
  // This counts entries, not lines: the two-line banner is one, and each of the three submissions
  // adds another.
  EXPECT_EQ(console_->Lines().Count(), 4);
  // An unfinished line that must survive the walk: going up replaces it on display, and going down
  // past the newest command brings it back with the caret at its end.
  Type("thr");
  KeyDown(kKeyUp);
  EXPECT_STREQ(console_->Input(), "two");
  KeyDown(kKeyUp);
  EXPECT_STREQ(console_->Input(), "one");
  // Called on the console directly to see the result: at the oldest command the key is reported as
  // not handled, and the place in the history does not move, as the next Down shows "two".
  EXPECT_FALSE(console_->KeyDown(kKeyUp));
  KeyDown(kKeyDown);
  EXPECT_STREQ(console_->Input(), "two");
  KeyDown(kKeyDown);
  EXPECT_STREQ(console_->Input(), "thr");
  EXPECT_EQ(console_->Caret(), 3);
  EXPECT_FALSE(console_->KeyDown(kKeyDown));
}

TEST_F(ConsoleTest, EditingKeysWorkOnTheInputLine) {
  // The caret moves as follows: Left puts it before the d, c goes in there, Delete removes the d
  // after it, and Backspace (8) removes the c before it.
  Type("abd");
  KeyDown(kKeyLeft);
  Type("c");
  EXPECT_STREQ(console_->Input(), "abcd");
  KeyDown(46);  // Delete
  EXPECT_STREQ(console_->Input(), "abc");
  Char(8);
  EXPECT_STREQ(console_->Input(), "ab");
  // The caret is already at the end of "ab", so Right has nothing to do and is refused.
  EXPECT_FALSE(console_->KeyDown(kKeyRight));
  EXPECT_FALSE(console_->KeyChar(13));
}

TEST_F(ConsoleTest, PrintKeepsTheViewAtTheEndOnlyWhenItWasThere) {
  ScrollBar* bar = console_->VerticalBar();
  ASSERT_NE(bar, nullptr);
  const int page = bar->Page();
  ASSERT_GT(page, 3);
  // A full page of lines on top of the banner makes the log longer than the view, so that being at
  // the end means something.
  for (int i = 0; i < page; ++i) console_->Print("");
  EXPECT_TRUE(bar->AtEnd());
  const int before = console_->TotalLines();
  console_->Print("a\nb\nc");
  // Each line break inside the text counts, so one Print adds three lines.
  EXPECT_EQ(console_->TotalLines(), before + 3);
  EXPECT_TRUE(bar->AtEnd());
  EXPECT_EQ(console_->LastVisibleLine(), console_->TotalLines() - 1);
  // A reader who has scrolled back must not be pulled away by new output.
  bar->SetPosition(0);
  console_->Print("d");
  EXPECT_EQ(bar->Position(), 0);
  console_->ScrollToEnd();
  EXPECT_TRUE(bar->AtEnd());
}

TEST_F(ConsoleTest, LongLogDropsItsOldestEntriesBeforeTheCountOverflows) {
  for (int i = 0; i < Console::kMaxLines + 500; ++i) console_->Print("line");
  // The limit includes the input line, which is why the log holds one entry fewer.
  EXPECT_EQ(console_->TotalLines(), Console::kMaxLines);
  EXPECT_EQ(console_->Lines().Count(), Console::kMaxLines - 1);
  EXPECT_TRUE(console_->VerticalBar()->AtEnd());
  EXPECT_EQ(console_->VerticalBar()->Range(), Console::kMaxLines);
  // Paints once after the trimming, so that drawing runs on the shortened log as well.
  desktop_->Update();
}

TEST_F(ConsoleTest, InputLineIsDrawnOnlyAtTheEnd) {
  ScrollBar* bar = console_->VerticalBar();
  ASSERT_NE(bar, nullptr);
  // Two pages of empty lines push the input line out of view at position 0, and they carry no ink
  // that could be mistaken for the typed text.
  for (int i = 0; i < 2 * bar->Page(); ++i) console_->Print("");
  Type("mmm");
  EXPECT_GT(InkInInputLine(), 0);
  bar->SetPosition(0);
  EXPECT_EQ(InkInInputLine(), 0);
}

// Answers every line with the line in capitals.
class ShoutService : public TextService {
 public:
  ShoutService() : TextService("shout", "shout>") {}
  void Receive(TextConnection& connection, const char* line) override {
    std::string upper(line);
    // toupper is undefined for negative values other than EOF, hence the step through unsigned
    // char.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Send(connection, upper.c_str());
  }
};

TEST_F(ConsoleTest, CommandsReachTheTextServices) {
  Submit("connect nowhere");
  // The newest entry is the last one, and it holds the reply to the command just submitted.
  EXPECT_STREQ(console_->Lines()[static_cast<uint16_t>(console_->Lines().Count() - 1)]->Text(),
               "service not found");
  ShoutService shout;
  // The service is registered under the name "shout" given in its constructor, which is what
  // connect looks up; its second argument becomes the prompt.
  desktop_->TextServices()->AddService(&shout);
  Submit("connect shout");
  EXPECT_STREQ(console_->Prompt(), "shout>");
  Submit("hello");
  Run(20);  // the reply comes with a tick
  EXPECT_STREQ(console_->Lines()[static_cast<uint16_t>(console_->Lines().Count() - 1)]->Text(),
               "HELLO");
  Submit("disconnect");
  EXPECT_STREQ(console_->Prompt(), "");
}

}  // namespace
}  // namespace quillet::test

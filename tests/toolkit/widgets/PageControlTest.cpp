// Page control with its tabs, progress bar, console.
#include <gtest/gtest.h>

#include <string>

#include "tests/toolkit/widgets/ControlsFixture.h"
#include "toolkit/graphics/Font.h"
#include "toolkit/graphics/Pixel565.h"
#include "toolkit/widgets/PageControl.h"
#include "toolkit/widgets/ProgressBar.h"
#include "toolkit/widgets/SafeFormat.h"

namespace quillet::test {
namespace {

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
    "}\n";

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
  EXPECT_EQ(tab2->GetScreenRect().Left(), tab1->GetScreenRect().Width());
  // The visible page's tab is filled; the others show the strip.
  const Pixel565 filled = Rgb(230, 230, 180), strip = Rgb(180, 180, 180);
  EXPECT_EQ(ScreenAt(tab2->GetScreenRect().Left() + 1, 1), filled);
  EXPECT_EQ(ScreenAt(1, 1), strip);
  // The pages fill what the strip leaves.
  EXPECT_EQ(two->GetScreenRect(), Rect(0, 16, 240, 134));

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
  delete two;
  EXPECT_EQ(pages_->Pages().Count(), 2);
  EXPECT_EQ(pages_->GetTabsFrame()->Tabs().Count(), 2);
  EXPECT_EQ(pages_->CurrentPage(), nullptr);
  pages_->SetPage(pages_->Pages()[1]);
  EXPECT_TRUE(pages_->Pages()[1]->IsVisible());
}

TEST_F(PageControlTest, ProgressBarFillsItsShareOfTheWidth) {
  auto* bar = Find<ProgressBar>("Main.Bar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->WindowSize(), Size(100, 14));
  const Pixel565 fill = Rgb(0, 120, 215), track = Rgb(255, 255, 255);
  struct Case {
    int position;
    int filled;  // pixels
  } cases[] = {{40, 40}, {0, 0}, {100, 100}, {250, 100}};
  for (const Case& c : cases) {
    bar->SetPosition(c.position);
    EXPECT_EQ(bar->FillWidth(), c.filled) << c.position;
    for (int x = 1; x < 99; ++x)
      ASSERT_EQ(ScreenAt(10 + x, 205), x < c.filled ? fill : track) << c.position << " x " << x;
  }
}

TEST_F(PageControlTest, ProgressTextFollowsTheFormat) {
  auto* bar = Find<ProgressBar>("Main.Percent");
  ASSERT_NE(bar, nullptr);
  bar->SetPosition(40);
  EXPECT_STREQ(bar->Text(), "40%");
  bar->SetTotal(200);
  EXPECT_STREQ(bar->Text(), "40%");
  EXPECT_EQ(bar->FillWidth(), 20);
}

TEST(SafeFormatTest, IntegersOnlyAndNeverPastTheValues) {
  const int32_t values[] = {40, 100};
  struct Case {
    const char* format;
    const char* expected;
  } cases[] = {
      {"%d%%", "40%"},
      {"%d of %d", "40 of 100"},
      {"%3d|%-4d|%x", " 40|100 |%x"},
      {"%s %n %d", "%s %n 40"},
      {"%d %d %d", "40 100 %d"},
      {"100%", "100%"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatIntegers(c.format, values, 2), c.expected) << c.format;
  EXPECT_EQ(FormatIntegers(nullptr, values, 2), "");
}

}  // namespace
}  // namespace quillet::test

// The viewer on screens of other sizes, in night mode and with line-keeping paging: resizes
// from a script with golden screenshots, the reflowed screen keeping its first word, night
// mode in gray and colour, the paging setting on and off, and random resizes while paging.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "engine/PageImage.h"
#include "tests/support/Golden.h"
#include "tests/viewer/AppFixture.h"
#include "toolkit/graphics/ScreenSurface.h"
#include "toolkit/windows/Desktop.h"
#include "viewer/TaskBar.h"

namespace quillet::test {
namespace {

constexpr int32_t kDown = 40;
constexpr int32_t kUp = 38;
constexpr int32_t kRight = 39;
constexpr int32_t kReturn = 13;

class ScreenSizeAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GetAppBooks().error.empty()) << GetAppBooks().error;
    ASSERT_TRUE(std::filesystem::exists(BinFolder() / "quillet"))
        << "no quillet in " << BinFolder() << " (set QUILLET_BIN)";
  }

  // One press and release of a command (keys would scroll while a scroll bar shows).
  static void Run(ViewerHarness& viewer, const char* command) {
    viewer.Find(command)->Press();
    viewer.Ticks(2);
    viewer.Find(command)->Release();
    viewer.Ticks(1);
  }

  // A new screen size as a resized window gives it, with the repaint the host sends after it.
  static void Resize(ViewerHarness& viewer, int width, int height) {
    HostApplication::Instance()->RequestScreenSize(width, height);
    viewer.Send(InputEvent::Repaint(0, 0, static_cast<int16_t>(ScreenSurface::Screen()->Width()),
                                    static_cast<int16_t>(ScreenSurface::Screen()->Height())));
    viewer.Ticks(2);
  }

  ProgramFolder folder_;
};

TEST_F(ScreenSizeAppTest, ScriptResizesTo600x800AndBack) {
  const auto result = RunQuillet(folder_,
                                 "wait 300\nscreenshot small.png\n"
                                 "resize 600 800\nwait 300\nscreenshot large.png\n"
                                 "resize 240 320\nwait 300\nscreenshot back.png\nquit\n",
                                 {GetAppBooks().text.string()});
  ASSERT_TRUE(result.ok()) << result.err;
  int w = 0, h = 0;
  const auto small = ReadScreenshot(folder_.Path() / "small.png", &w, &h);
  ASSERT_EQ(w, 240);
  ASSERT_EQ(h, 320);
  const auto large = ReadScreenshot(folder_.Path() / "large.png", &w, &h);
  ASSERT_EQ(w, 600);
  ASSERT_EQ(h, 800);
  EXPECT_TRUE(MatchesGolden(large, w, h, "x1-resize-600x800"));
  const auto back = ReadScreenshot(folder_.Path() / "back.png", &w, &h);
  ASSERT_EQ(w, 240);
  ASSERT_EQ(h, 320);
  EXPECT_TRUE(MatchesGolden(back, w, h, "x1-resize-back-240x320"));
  // Back at the first size the screen is what it was before the resize.
  EXPECT_EQ(back, small);
}

TEST_F(ScreenSizeAppTest, ReflowedScreenStartsAtTheSameWordAfterAResize) {
  ViewerHarness viewer(folder_, GetAppBooks().text.string());
  Reader& reader = viewer.GetReader();
  ASSERT_TRUE(reader.IsReflow());
  // Large type, so that a page takes several screens.
  reader.SetDisplayResolution(300);
  Run(viewer, "PageDown");
  const int32_t up = reader.Page()->reflow->upMarker;
  ASSERT_GT(up, 0);
  const int32_t page = reader.PageNumber();
  for (const auto& [w, h] : {std::pair{600, 800}, std::pair{320, 240}, std::pair{240, 320}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    Resize(viewer, w, h);
    EXPECT_EQ(ScreenWidth, w);
    EXPECT_EQ(ScreenHeight, h);
    const PageArea& area = viewer.Form().Area();
    EXPECT_GT(area.Width(), w - 20);
    EXPECT_LE(area.right, w);
    EXPECT_LE(area.bottom, h);
    EXPECT_EQ(reader.PageNumber(), page);
    EXPECT_EQ(reader.Page()->reflow->upMarker, up);
    // Laid out for the new area.
    EXPECT_EQ(reader.PageWidth(), reader.Page()->width);
    EXPECT_LE(reader.ReflowWidth(), area.Width());
    EXPECT_GT(reader.ReflowWidth(), area.Width() / 2);
  }
}

TEST_F(ScreenSizeAppTest, NightModeInGrayAndColourIsRememberedInTheSettings) {
  std::vector<uint16_t> dayGray, dayColour, nightGray, nightColour;
  int w = 0, h = 0;
  {
    ViewerHarness viewer(folder_, GetAppBooks().colour.string());
    viewer.GetReader().SetReflow(false);
    viewer.Ticks(2);
    dayGray = viewer.Screen(&w, &h);
    viewer.Find("NightMode")->Press();
    EXPECT_TRUE(viewer.Form().IsNightMode());
    nightGray = viewer.Screen(&w, &h);
    EXPECT_TRUE(MatchesGolden(viewer.Backend(), "x1-night-gray"));
    viewer.Form().SetGrayMode(false);
    viewer.Ticks(2);
    nightColour = viewer.Screen(&w, &h);
    EXPECT_TRUE(MatchesGolden(viewer.Backend(), "x1-night-colour"));
    viewer.Find("NightMode")->Release();
    dayColour = viewer.Screen(&w, &h);
    viewer.Find("NightMode")->Press();
  }
  // Outside the page area nothing changes; inside, a pixel is either the ground or band (as
  // by day) or the day one turned over (each RGB565 field of a gray level l becomes that of
  // 255 - l: the bits inverted).
  ViewerHarness again(folder_, GetAppBooks().colour.string());
  const PageArea area = again.Form().Area();
  size_t inverted = 0, pagePixels = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
      if (!inside) {
        ASSERT_EQ(nightGray[i], dayGray[i]) << x << "," << y;
        continue;
      }
      ++pagePixels;
      const bool turned = nightGray[i] == static_cast<uint16_t>(~dayGray[i]);
      ASSERT_TRUE(turned || nightGray[i] == dayGray[i]) << x << "," << y;
      inverted += turned;
    }
  }
  EXPECT_GT(inverted, pagePixels / 10);
  EXPECT_NE(nightColour, dayColour);
  // The last run left night mode on: the settings file says so and the next start shows it.
  std::ifstream settings(folder_.Settings());
  std::string text((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("NightMode true\n"), std::string::npos) << text;
  EXPECT_TRUE(again.Form().IsNightMode());
  EXPECT_TRUE(again.Find("NightMode")->IsPressed());
}

TEST_F(ScreenSizeAppTest, FieldMenuItemTurnsNightModeOnAndOff) {
  ViewerHarness viewer(folder_, GetAppBooks().colour.string());
  Form* menu = viewer.App().FieldMenuForm();
  for (bool expected : {true, false}) {
    viewer.Tap(60, 60);
    ASSERT_TRUE(menu->IsOpen());
    Window* item = menu->FindWindow("NightMode", nullptr);
    ASSERT_NE(item, nullptr);
    const Rect r = item->GetScreenRect();
    viewer.Tap(static_cast<int16_t>(r.origin.x + r.size.width / 2),
               static_cast<int16_t>(r.origin.y + r.size.height / 2));
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(viewer.Form().IsNightMode(), expected);
    EXPECT_EQ(viewer.Find("NightMode")->IsPressed(), expected);
  }
}

TEST_F(ScreenSizeAppTest, OpenDialogStaysCentredAndTheTaskBarAtTheBottom) {
  ViewerHarness viewer(folder_, GetAppBooks().plain.string());
  viewer.Form().About();
  viewer.Ticks(2);
  Form* about = viewer.App().GetDesktop()->FindForm("AboutDialog", nullptr);
  ASSERT_NE(about, nullptr);
  ASSERT_TRUE(about->IsOpen());
  for (const auto& [w, h] : {std::pair{600, 800}, std::pair{700, 300}, std::pair{240, 320}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    Resize(viewer, w, h);
    const Rect r = about->GetScreenRect();
    EXPECT_LE(std::abs(r.origin.x + r.size.width / 2 - w / 2), 1);
    EXPECT_LE(std::abs(r.origin.y + r.size.height / 2 - h / 2), 1);
    const Rect bar = viewer.Form().Tasks()->GetScreenRect();
    EXPECT_EQ(bar.origin.y + bar.size.height, h);
    EXPECT_EQ(viewer.Form().GetScreenRect().size.width, w);
  }
}

TEST_F(ScreenSizeAppTest, LinePagingSettingOnAndOff) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    ProgramFolder folder;
    if (on) folder.WriteSettings("LinePaging true");
    ViewerHarness viewer(folder, GetAppBooks().wide.string());
    Reader& reader = viewer.GetReader();
    ASSERT_FALSE(reader.IsReflow());
    const ScrollBarState bar = viewer.Form().ScrollBar(ScrollAxis::kVertical);
    ASSERT_GT(bar.range, bar.page);
    Run(viewer, "PageDown");
    if (on) {
      EXPECT_EQ(reader.PageNumber(), 1);
      EXPECT_GE(viewer.Form().ScrollBar(ScrollAxis::kVertical).position, (bar.page + 1) / 2);
      Run(viewer, "PageUp");
      EXPECT_EQ(viewer.Form().ScrollBar(ScrollAxis::kVertical).position, 0);
      EXPECT_EQ(reader.PageNumber(), 1);
    } else {
      EXPECT_EQ(reader.PageNumber(), 2);
      EXPECT_EQ(viewer.Form().ScrollBar(ScrollAxis::kVertical).position, 0);
    }
  }
}

// The whole viewer paging ten pages of three real books in page mode with line paging on:
// on every page, each line of ink (a run of ink rows of the columns in view, read from the
// rendered page) lies whole in one of the views shown, unless it is taller than half the
// view; the views of a page follow each other without a hole and end at its bottom.
TEST_F(ScreenSizeAppTest, TenPagesOfThreeBooksWithoutSplittingALine) {
  const std::filesystem::path docs = "/usr/share/doc/libdjvulibre-dev";
  std::vector<std::filesystem::path> books;
  if (const char* corpus = std::getenv("QUILLET_CORPUS"))
    books.push_back(std::filesystem::path(corpus) / "DjVu3Spec_5-10.djvu");
  books.push_back(docs / "djvulibre-book-en.djvu");
  books.push_back(docs / "djvu2spec.djvu");
  int tested = 0;
  for (const std::filesystem::path& book : books) {
    if (!std::filesystem::exists(book)) continue;
    SCOPED_TRACE(book.string());
    ++tested;
    ProgramFolder folder;
    folder.WriteSettings("LinePaging true");
    ViewerHarness viewer(folder, book.string());
    Reader& reader = viewer.GetReader();
    if (reader.IsReflow()) Run(viewer, "Reflow");  // released: page mode
    ASSERT_FALSE(reader.IsReflow());
    int pages = 0, splits = 0, lines = 0;
    while (pages < 10) {
      const int32_t number = reader.PageNumber();
      const PageImage* page = reader.Page();
      ASSERT_NE(page, nullptr);
      const int32_t view = viewer.Form().Area().Height();
      const int32_t columns = std::min(viewer.Form().Area().Width(), page->width);
      std::vector<uint8_t> rows(static_cast<size_t>(page->height), 0);
      for (int32_t y = 0; y < page->height; ++y) {
        const uint8_t* row =
            page->ink.data() + static_cast<size_t>(page->height - 1 - y) * page->width;
        rows[static_cast<size_t>(y)] = std::any_of(row, row + columns, [](uint8_t b) { return b; });
      }
      std::vector<int32_t> views{viewer.Form().ScrollBar(ScrollAxis::kVertical).position};
      for (int i = 0; i < 400; ++i) {
        Run(viewer, "PageDown");
        const int32_t at = viewer.Form().ScrollBar(ScrollAxis::kVertical).position;
        if (reader.PageNumber() != number || at == views.back()) break;
        views.push_back(at);
      }
      EXPECT_EQ(views.back(), std::max(page->height - view, 0));
      for (size_t k = 1; k < views.size(); ++k) EXPECT_LE(views[k], views[k - 1] + view);
      for (int32_t top = 0; top < page->height;) {
        if (!rows[static_cast<size_t>(top)]) {
          ++top;
          continue;
        }
        int32_t bottom = top;
        while (bottom < page->height && rows[static_cast<size_t>(bottom)]) ++bottom;
        if (bottom - top <= view / 2) {
          ++lines;
          const bool whole = std::any_of(views.begin(), views.end(),
                                         [&](int32_t v) { return v <= top && bottom <= v + view; });
          if (!whole) {
            ++splits;
            ADD_FAILURE() << "page " << number << ": line " << top << ".." << bottom << " split";
          }
        }
        top = bottom;
      }
      ++pages;
      if (reader.PageNumber() == number) break;  // the last page
    }
    EXPECT_GT(lines, 50);
    EXPECT_EQ(splits, 0);
  }
  if (tested == 0) GTEST_SKIP() << "no real books here";
}

// Random resizes, turns, mode changes and paging; the page area always lies on the screen
// and the program keeps running (run under the sanitizers as well).
TEST_F(ScreenSizeAppTest, RandomResizesWhilePaging) {
  folder_.WriteSettings("LinePaging true");
  for (const std::filesystem::path& book : {GetAppBooks().text, GetAppBooks().wide}) {
    SCOPED_TRACE(book.string());
    ViewerHarness viewer(folder_, book.string());
    std::mt19937 random(25);
    std::uniform_int_distribution<int> side(240, 900), action(0, 6);
    for (int step = 0; step < 80; ++step) {
      switch (action(random)) {
        case 0:
        case 1: {
          const int w = side(random), h = side(random);
          Resize(viewer, w, h);
          break;
        }
        case 2:
          viewer.Key(kDown, 20);
          break;
        case 3:
          viewer.Key(kUp, 20);
          break;
        case 4:
          viewer.Key(kRight, 20);
          break;
        case 5:
          if (viewer.Find("Reflow")->IsEnabled()) viewer.Key(kReturn, 20);
          break;
        case 6:
          if (viewer.Find("Landscape")->IsPressed())
            viewer.Find("Landscape")->Release();
          else
            viewer.Find("Landscape")->Press();
          viewer.Ticks(1);
          break;
      }
      ScreenSurface* screen = ScreenSurface::Screen();
      ASSERT_EQ(ScreenWidth, screen->Width());
      ASSERT_EQ(ScreenHeight, screen->Height());
      const PageArea& area = viewer.Form().Area();
      ASSERT_GE(area.left, 0);
      ASSERT_GE(area.top, 0);
      ASSERT_LE(area.right, ScreenWidth);
      ASSERT_LE(area.bottom, ScreenHeight);
      ASSERT_GT(area.Width(), 0);
      ASSERT_GT(area.Height(), 0);
      int w = 0, h = 0;
      viewer.Screen(&w, &h);
      ASSERT_EQ(w, ScreenWidth);
      ASSERT_EQ(h, ScreenHeight);
    }
  }
}

}  // namespace
}  // namespace quillet::test

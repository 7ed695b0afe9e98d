// The search form in the viewer on the headless host: a search run by the desktop's ticks
// goes to the page of the match with page history, reports a text that is not there, and
// can be stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/TextSearch.h"
#include "tests/support/DjvuFixture.h"
#include "tests/support/Golden.h"
#include "tests/support/TempDir.h"
#include "tests/viewer/AppFixture.h"
#include "toolkit/widgets/EditBox.h"
#include "toolkit/widgets/Label.h"
#include "viewer/BackForm.h"
#include "viewer/Command.h"
#include "viewer/FindForm.h"
#include "viewer/Reader.h"

namespace quillet::test {
namespace {

using fixture::PageSpec;
using fixture::ZoneKind;
using fixture::ZoneSpec;

// Ink that reads as letters: upright strokes across a word's box, every third one shorter.
std::vector<fixture::PageRect> LetterInk(const fixture::PageRect& word) {
  std::vector<fixture::PageRect> strokes;
  int i = 0;
  for (int x = word.xmin; x < word.xmax; x += 21, ++i) {
    const int top = i % 3 == 2 ? word.ymax - (word.ymax - word.ymin) / 3 : word.ymax;
    strokes.push_back({x, word.ymin, std::min(x + 12, word.xmax), top});
  }
  return strokes;
}

// A page with one line of words, ink under each.
PageSpec WordsPage(const std::vector<std::string>& words) {
  PageSpec page;
  page.width = 600;
  page.height = 800;
  page.dpi = 300;
  std::vector<ZoneSpec> zones;
  for (size_t i = 0; i < words.size(); ++i) {
    const int left = 30 + 180 * static_cast<int>(i);
    zones.push_back(ZoneSpec::leaf(ZoneKind::Word, {left, 700, left + 150, 740}, words[i]));
  }
  page.text =
      ZoneSpec::make(ZoneKind::Page, {}, {ZoneSpec::make(ZoneKind::Line, {}, std::move(zones))});
  for (const fixture::PageRect& word : fixture::wordRects(*page.text))
    for (const fixture::PageRect& stroke : LetterInk(word)) page.ink.push_back(stroke);
  return page;
}

// A page about twice the view's width and height at 100 dpi: 20 lines of four words,
// "needle" the last word of the eleventh line.
PageSpec LargePage() {
  PageSpec page;
  page.width = 1500;
  page.height = 2000;
  page.dpi = 300;
  std::vector<ZoneSpec> lines;
  for (int l = 0; l < 20; ++l) {
    std::vector<ZoneSpec> zones;
    for (int w = 0; w < 4; ++w) {
      const int left = 60 + 360 * w;
      const int top = 1900 - 90 * l;
      const std::string word = l == 10 && w == 3 ? "needle" : "word" + std::to_string(l * 4 + w);
      zones.push_back(ZoneSpec::leaf(ZoneKind::Word, {left, top - 50, left + 300, top}, word));
    }
    lines.push_back(ZoneSpec::make(ZoneKind::Line, {}, std::move(zones)));
  }
  page.text = ZoneSpec::make(ZoneKind::Page, {}, std::move(lines));
  for (const fixture::PageRect& word : fixture::wordRects(*page.text))
    for (const fixture::PageRect& stroke : LetterInk(word)) page.ink.push_back(stroke);
  return page;
}

class FindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(BinFolder() / "Quillet.wad"))
        << "no skin in " << BinFolder() << " (set QUILLET_BIN)";
    book_ = dir_.file("words.djvu");
    const fixture::Status s =
        fixture::writeBundled(book_, {WordsPage({"alpha", "beta"}), WordsPage({"gamma"}),
                                      WordsPage({"the", "Needle"}), WordsPage({"delta"})});
    ASSERT_TRUE(s) << s.message;
  }

  // Opens the form, types `text` and searches until the search stops (at most 200 ticks).
  FindForm* Search(ViewerHarness& viewer, const char* text, SearchDirection direction) {
    viewer.Find("Find")->Press();
    auto* form = dynamic_cast<FindForm*>(viewer.App().FindDialog());
    if (!form || !form->Edit()) return nullptr;
    form->Edit()->SetText(text);
    form->Find(direction);
    for (int i = 0; i < 200 && form->Searching(); ++i) viewer.Ticks(1);
    return form;
  }

  ProgramFolder folder_;
  fixture::TempDir dir_;
  std::filesystem::path book_;
};

TEST_F(FindTest, GoesToTheMatchWithHistoryAndWraps) {
  ViewerHarness viewer(folder_, book_.string());
  Reader& reader = viewer.GetReader();
  ASSERT_EQ(reader.PageCount(), 4);
  FindForm* form = Search(viewer, "needle", SearchDirection::kForward);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->IsOpen());
  EXPECT_FALSE(form->Searching());
  EXPECT_EQ(reader.CurrentPage(), 2);
  EXPECT_STREQ(form->Status()->Caption(), "Page 3");
  viewer.Screen(nullptr, nullptr);
  EXPECT_TRUE(MatchesGolden(viewer.Backend(), "viewer-find"));
  viewer.Find("PageBack")->Press();
  viewer.Find("PageBack")->Release();
  viewer.Ticks(2);
  EXPECT_EQ(reader.CurrentPage(), 0);

  // From the last page, backwards, "gamma" is found on page 2; forwards from there the
  // search passes the end of the book and finds it again on its start side.
  reader.GoToPage(3, false);
  form = Search(viewer, "GAMMA", SearchDirection::kBackward);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(reader.CurrentPage(), 1);
  form->Find(SearchDirection::kForward);
  for (int i = 0; i < 200 && form->Searching(); ++i) viewer.Ticks(1);
  EXPECT_EQ(reader.CurrentPage(), 1);
  EXPECT_STREQ(form->Status()->Caption(), "Page 2 (wrapped)");
}

TEST_F(FindTest, HitIsInvertedWhereItIsShownAboveTheForm) {
  const std::filesystem::path large = dir_.file("large.djvu");
  const fixture::Status made = fixture::writePage(large, LargePage());
  ASSERT_TRUE(made) << made.message;
  struct Case {
    bool reflow;
    const char* golden;
  };
  for (const Case& c : {Case{false, "viewer-find-page-mark"}, Case{true, nullptr}}) {
    SCOPED_TRACE(c.reflow ? "reflow" : "page");
    ViewerHarness viewer(folder_, large.string());
    Reader& reader = viewer.GetReader();
    // The history of the case before keeps its mode.
    if (c.reflow != reader.IsReflow()) {
      if (c.reflow)
        viewer.Find("Reflow")->Press();
      else
        viewer.Find("Reflow")->Release();
    }
    ASSERT_EQ(reader.IsReflow(), c.reflow);
    FindForm* form = Search(viewer, "needle", SearchDirection::kForward);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(reader.Mark().page, 0);
    const std::vector<ContentRect> rects = reader.MarkRects();
    ASSERT_EQ(rects.size(), 1u);
    ContentRect mark = rects[0];
    BackForm& main = viewer.Form();
    const int32_t h = main.ScrollBar(ScrollAxis::kHorizontal).position;
    const int32_t v = main.ScrollBar(ScrollAxis::kVertical).position;
    if (!c.reflow) {
      // The word's box on the page as shown: far right and low, so both bars moved.
      const SearchBox box = ToRendering(reader.Mark().boxes.at(0), *reader.Page());
      EXPECT_EQ(mark.x, box.x_min);
      EXPECT_EQ(mark.y, reader.PageHeight() - 1 - box.y_max);
      EXPECT_EQ(mark.width, box.x_max - box.x_min + 1);
      EXPECT_EQ(mark.height, box.y_max - box.y_min + 1);
      EXPECT_GT(h, 0);
      EXPECT_GT(v, 0);
    } else {
      // Not the page's first screen: the one paging reaches the word on.
      ASSERT_NE(reader.Page(), nullptr);
      EXPECT_GT(reader.Page()->reflow->upMarker, 0);
    }
    // On the screen: the mark's box in the page area at the bars' positions.
    const PageArea area = main.Area();
    const int32_t left = area.left + mark.x - h;
    const int32_t top = area.top + mark.y - v;
    const Rect formRect = form->GetScreenRect();
    {
      EXPECT_GE(left, area.left);
      EXPECT_LE(left + mark.width, area.right);
      EXPECT_GE(top, area.top);
      EXPECT_LE(top + mark.height, area.bottom);
      // A page scrolls it above the form; a reflowed screen shows it where it was set.
      if (!c.reflow) {
        EXPECT_LE(top + mark.height, formRect.origin.y) << "shown above the form";
      }
    }

    int width = 0;
    int height = 0;
    const std::vector<uint16_t> marked = viewer.Screen(&width, &height);
    if (c.golden != nullptr) {
      EXPECT_TRUE(MatchesGolden(viewer.Backend(), c.golden));
    }
    reader.ClearMark();
    const std::vector<uint16_t> plain = viewer.Screen(&width, &height);
    ASSERT_EQ(marked.size(), plain.size());
    // Exactly the box is inverted where the page area shows it outside the form.
    int inverted = 0;
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const size_t i = static_cast<size_t>(y) * width + x;
        const bool inForm = formRect.ContainsPoint(Point(x, y));
        const bool inMark = x >= left && x < left + mark.width && y >= top &&
                            y < top + mark.height && x >= area.left && x < area.right &&
                            y >= area.top && y < area.bottom && !inForm;
        const uint16_t expected = inMark ? static_cast<uint16_t>(~plain[i]) : plain[i];
        if (marked[i] != expected) ++wrong;
        if (inMark) ++inverted;
      }
    }
    EXPECT_EQ(wrong, 0);
    if (!c.reflow) {
      EXPECT_EQ(inverted, mark.width * mark.height);
    }
  }
}

TEST_F(FindTest, TextNotInTheBookAndStopping) {
  ViewerHarness viewer(folder_, book_.string());
  Reader& reader = viewer.GetReader();
  reader.GoToPage(1, false);
  FindForm* form = Search(viewer, "zebra", SearchDirection::kForward);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(reader.CurrentPage(), 1);
  EXPECT_STREQ(form->Status()->Caption(), "Not found");
  ASSERT_NE(form->Search(), nullptr);
  EXPECT_EQ(form->Search()->pages_read(), 4) << "every page once";

  form->Edit()->SetText("delta");
  form->Find(SearchDirection::kForward);
  EXPECT_TRUE(form->Searching());
  form->Stop();
  EXPECT_FALSE(form->Searching());
  viewer.Ticks(10);
  EXPECT_EQ(reader.CurrentPage(), 1);
  EXPECT_STREQ(form->Status()->Caption(), "Stopped");
}

}  // namespace
}  // namespace quillet::test

// The search form in the viewer on the headless host: a search run by the desktop's ticks
// goes to the page of the match with page history, reports a text that is not there, and
// can be stopped.
#include <gtest/gtest.h>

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
#include "viewer/Command.h"
#include "viewer/FindForm.h"
#include "viewer/Reader.h"

namespace quillet::test {
namespace {

using fixture::PageSpec;
using fixture::ZoneKind;
using fixture::ZoneSpec;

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
  page.ink = fixture::wordRects(*page.text);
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

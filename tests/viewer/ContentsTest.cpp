// The table of contents in the viewer on the headless host: the list of a book's outline,
// the current page's entry selected, choosing an entry, and the command without an outline.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/Command.h"
#include "tests/support/Golden.h"
#include "tests/support/TempDir.h"
#include "tests/viewer/AppFixture.h"
#include "toolkit/widgets/ListBox.h"
#include "toolkit/widgets/MenuItem.h"
#include "toolkit/windows/Desktop.h"
#include "viewer/Command.h"
#include "viewer/ContentsForm.h"
#include "viewer/FieldMenu.h"
#include "viewer/Reader.h"

namespace quillet::test {
namespace {

// The 6-page plain book with a nested outline: a part on page 2 with chapters on pages 3 and
// 5 (one section under the second), and an entry whose page is not in the book.
class ContentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const AppBooks& books = GetAppBooks();
    ASSERT_TRUE(books.error.empty()) << books.error;
    ASSERT_TRUE(std::filesystem::exists(BinFolder() / "Quillet.wad"))
        << "no skin in " << BinFolder() << " (set QUILLET_BIN)";
    book_ = dir_.file("outlined.djvu");
    std::filesystem::copy_file(books.plain, book_);
    std::filesystem::permissions(book_, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    const std::filesystem::path script = dir_.file("outline.txt");
    std::ofstream(script) << "(bookmarks (\"Cover\" \"#1\")\n"
                             " (\"Part One\" \"#2\" (\"Chapter 1\" \"#3\")\n"
                             "  (\"Chapter 2\" \"#5\" (\"Section 2.1\" \"#5\")))\n"
                             " (\"Missing\" \"#40\"))\n";
    const fixture::CommandResult r = fixture::runCommand(
        {"djvused", "-s", "-e", "set-outline " + script.string(), book_.string()});
    ASSERT_TRUE(r.ok()) << r.err;
  }

  ContentsForm* Contents(ViewerHarness& viewer) {
    return dynamic_cast<ContentsForm*>(viewer.App().ContentsDialog());
  }

  ProgramFolder folder_;
  fixture::TempDir dir_;
  std::filesystem::path book_;
};

TEST_F(ContentsTest, ListShowsTheOutlineIndentedAtTheCurrentPage) {
  ViewerHarness viewer(folder_, book_.string());
  ASSERT_EQ(viewer.GetReader().PageCount(), 6);
  EXPECT_TRUE(viewer.Find("Contents")->IsEnabled());
  viewer.GetReader().GoToPage(5, false);  // page 6: after "Section 2.1" on page 5
  viewer.Find("Contents")->Press();
  viewer.Ticks(2);
  ContentsForm* contents = Contents(viewer);
  ASSERT_NE(contents, nullptr);
  ASSERT_TRUE(contents->IsOpen());
  EXPECT_FALSE(viewer.Find("Contents")->IsPressed());
  ListBox* list = contents->List();
  ASSERT_NE(list, nullptr);
  const std::string indent = "\xa0\xa0\xa0";  // three Latin-1 no-break spaces a level
  const std::string captions[] = {"Cover",
                                  "Part One",
                                  indent + "Chapter 1",
                                  indent + "Chapter 2",
                                  indent + indent + "Section 2.1",
                                  "Missing"};
  ASSERT_EQ(list->Items().Count(), std::size(captions));
  for (size_t i = 0; i < std::size(captions); ++i)
    EXPECT_EQ(list->Items()[static_cast<uint16_t>(i)]->Caption(), captions[i]) << i;
  EXPECT_EQ(list->SelectedIndex(), 4);
  viewer.Screen(nullptr, nullptr);
  EXPECT_TRUE(MatchesGolden(viewer.Backend(), "viewer-contents"));
}

// Choosing goes to the entry's page with page history (PageBack returns); choosing the
// selected entry again (a second tap flashes it) goes there too; an entry without a page in
// the book only closes the list.
TEST_F(ContentsTest, ChoosingGoesToThePageWithHistory) {
  ViewerHarness viewer(folder_, book_.string());
  Reader& reader = viewer.GetReader();
  ASSERT_EQ(reader.CurrentPage(), 0);
  viewer.Find("Contents")->Press();
  ContentsForm* contents = Contents(viewer);
  ASSERT_NE(contents, nullptr);
  ListBox* list = contents->List();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->SelectedIndex(), 0);
  list->SelectIndex(3);  // "Chapter 2", page 5
  viewer.Ticks(2);
  EXPECT_FALSE(contents->IsOpen());
  EXPECT_EQ(reader.CurrentPage(), 4);
  viewer.Find("PageBack")->Press();
  viewer.Find("PageBack")->Release();
  viewer.Ticks(2);
  EXPECT_EQ(reader.CurrentPage(), 0);

  reader.GoToPage(2, false);
  viewer.Find("Contents")->Press();
  ASSERT_TRUE(contents->IsOpen());
  ASSERT_EQ(list->SelectedIndex(), 2);  // "Chapter 1" on page 3
  list->FlashItem(list->Selected());
  viewer.Seconds(1);
  EXPECT_FALSE(contents->IsOpen());
  EXPECT_EQ(reader.CurrentPage(), 2);

  reader.GoToPage(1, false);
  viewer.Find("Contents")->Press();
  ASSERT_TRUE(contents->IsOpen());
  list->SelectIndex(5);  // "Missing"
  viewer.Ticks(2);
  EXPECT_FALSE(contents->IsOpen());
  EXPECT_EQ(reader.CurrentPage(), 1);
}

TEST_F(ContentsTest, FieldMenuItemOpensTheListAndIsDisabledWithoutAnOutline) {
  {
    ViewerHarness viewer(folder_, book_.string());
    Window* item = viewer.App().FieldMenuForm()->FindWindow("Contents", nullptr);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsEnabledFlag());
    auto* menu = dynamic_cast<FieldMenu*>(viewer.App().FieldMenuForm());
    ASSERT_NE(menu, nullptr);
    menu->ItemChosen(dynamic_cast<MenuItem*>(item));
    viewer.Ticks(2);
    EXPECT_TRUE(Contents(viewer)->IsOpen());
  }
  ViewerHarness viewer(folder_, GetAppBooks().plain.string());
  EXPECT_FALSE(viewer.Find("Contents")->IsEnabled());
  Window* item = viewer.App().FieldMenuForm()->FindWindow("Contents", nullptr);
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->IsEnabledFlag());
  viewer.Find("Contents")->Press();
  EXPECT_FALSE(Contents(viewer)->IsOpen());
}

}  // namespace
}  // namespace quillet::test

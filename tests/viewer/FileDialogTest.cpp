// The file dialog: which names a folder lists, the path steps, names shown for the skin's
// fonts, and the dialog built from the default skin browsing fixture folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "host/ScreenshotPng.h"
#include "tests/support/DjvuFixture.h"
#include "tests/support/Golden.h"
#include "tests/support/TempDir.h"
#include "tests/viewer/DialogFixture.h"
#include "tests/viewer/ViewerTestSupport.h"
#include "toolkit/widgets/Button.h"
#include "toolkit/widgets/ListBox.h"
#include "toolkit/widgets/Panel.h"
#include "toolkit/widgets/ScrollBar.h"
#include "toolkit/widgets/ScrollFrame.h"
#include "viewer/FileDialog.h"
#include "viewer/FolderListing.h"
#include "viewer/History.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using fixture::TempDir;

void Touch(const fs::path& path) {
  std::ofstream(path) << "x";
}

std::string Folder(const fs::path& path) {
  return AsFolder(path.string());
}

std::set<std::string> AsSet(const std::vector<std::string>& names) {
  return {names.begin(), names.end()};
}

// --- Names and paths ---------------------------------------------------------------------

TEST(FolderListingTest, BookNamesByEndingAndLength) {
  const struct {
    const char* name;
    bool book;
  } cases[] = {
      {"story.djvu", true}, {"BOOK.DJVU", true}, {"Mixed.DjV", true},   {"ab.djv", true},
      {"a.djv", false},     {".djvu", false},    {"x.djvu.txt", false}, {"notes.txt", false},
      {"bookdjvu", false},  {"book_djv", false}, {"book.djvux", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsBookName(c.name), c.book) << c.name;
}

TEST(FolderListingTest, PathSteps) {
  const struct {
    const char* folder;
    const char* parent;
  } parents[] = {
      {"/home/reader/books/", "/home/reader/"},
      // Two levels below the root: one level below it, still a folder text.
      {"/books/novels/", "/books/"},
      {"/home/", "/"},
      {"/", "/"},
      // Nothing above a relative folder's first name: it stays where it is.
      {"books/", "books/"},
  };
  for (const auto& c : parents) EXPECT_EQ(ParentFolder(c.folder), c.parent) << c.folder;
  EXPECT_EQ(ChildFolder("/home/", "reader"), "/home/reader/");
  EXPECT_EQ(ChildFolder("/home", "reader"), "/home/reader/");
  EXPECT_EQ(AsFolder("/data"), "/data/");
  EXPECT_EQ(AsFolder("/data/"), "/data/");
  EXPECT_TRUE(IsRootFolder("/"));
  EXPECT_FALSE(IsRootFolder("/home/"));
}

TEST(FolderListingTest, DisplayNamesInLatin1) {
  const struct {
    std::string host;
    std::string shown;
  } cases[] = {
      {"plain.djvu", "plain.djvu"},
      {"Gr\xC3\xBC\xC3\x9F"
       "e.djvu",
       "Gr\xFC\xDF"
       "e.djvu"},
      // Cyrillic letters have no Latin-1 form.
      {"\xD0\xBA\xD0\xBD\xD0\xB8\xD0\xB3\xD0\xB0.djvu", "?????.djvu"},
      {"euro\xE2\x82\xAC", "euro?"},
      {"smile\xF0\x9F\x98\x80.", "smile?."},
      // Bytes that are not UTF-8: one mark each, the rest still read.
      {"bad\xFF\xFE"
       "end",
       "bad??end"},
      {"cut\xC3", "cut?"},
      {"overlong\xC0\xAF", "overlong??"},
      {"surrogate\xED\xA0\x80", "surrogate???"},
      {"line\nbreak\x7F", "line?break?"},
  };
  for (const auto& c : cases) EXPECT_EQ(DisplayName(c.host), c.shown) << c.host;
}

// --- Reading folders ---------------------------------------------------------------------

TEST(FolderListingTest, ListsFoldersAndBooksOnly) {
  TempDir dir;
  ASSERT_TRUE(dir.valid());
  for (const char* name : {"notes.txt", "a.djv", "BOOK.DJVU", "story.djv", "x.djvux"})
    Touch(dir.file(name));
  fs::create_directory(dir.file("shelf"));
  fs::create_directory(dir.file("old.djvu"));  // a folder, whatever its name
  fs::create_directory_symlink(dir.file("shelf"), dir.file("linked"));
  fs::create_symlink(dir.file("BOOK.DJVU"), dir.file("alias.djvu"));
  fs::create_symlink(dir.file("missing"), dir.file("gone.djvu"));
  ASSERT_EQ(::mkfifo(dir.file("pipe.djvu").c_str(), 0600), 0);

  const FolderListing listing = ListFolder(Folder(dir.path()));
  EXPECT_TRUE(listing.found_entries);
  EXPECT_FALSE(listing.truncated);
  EXPECT_EQ(AsSet(listing.folders), (std::set<std::string>{"shelf", "old.djvu", "linked"}));
  EXPECT_EQ(AsSet(listing.books), (std::set<std::string>{"BOOK.DJVU", "story.djv", "alias.djvu"}));
}

TEST(FolderListingTest, FoldersThatGiveNothing) {
  TempDir dir;
  ASSERT_TRUE(dir.valid());
  fs::create_directory(dir.file("empty"));
  Touch(dir.file("file.djvu"));
  for (const fs::path& path : {dir.file("empty"), dir.file("missing"), dir.file("file.djvu")}) {
    const FolderListing listing = ListFolder(Folder(path));
    EXPECT_FALSE(listing.found_entries) << path;
    EXPECT_TRUE(listing.folders.empty() && listing.books.empty()) << path;
  }
}

TEST(FolderListingTest, UnreadableFolderGivesNothing) {
  TempDir dir;
  ASSERT_TRUE(dir.valid());
  fs::create_directory(dir.file("locked"));
  Touch(dir.file("locked/book.djvu"));
  fs::permissions(dir.file("locked"), fs::perms::none);
  const std::string folder = Folder(dir.file("locked"));
  // Permissions do not stop root: read it as nobody then, in a child process.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(2);
    const FolderListing listing = ListFolder(folder);
    ::_exit(!listing.found_entries && listing.books.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  fs::permissions(dir.file("locked"), fs::perms::owner_all);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// --- The dialog --------------------------------------------------------------------------

class FileDialogTest : public test::DialogTest {
 protected:
  void SetUp() override {
    Start();
    if (IsSkipped()) return;
    dialog_ = Create<FileDialog>("FileDialog");
    ASSERT_NE(dialog_, nullptr);
    ASSERT_NE(dialog_->List(), nullptr);
    ASSERT_NE(dialog_->AcceptButton(), nullptr);
    ASSERT_TRUE(dir_.valid());
  }

  // The captions of the list, in order.
  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    const PtrArray<ListItem>& items = dialog_->List()->Items();
    for (uint16_t i = 0; i < items.Count(); ++i) captions.emplace_back(items[i]->Caption());
    return captions;
  }
  ListItem* Item(const std::string& caption) const {
    const PtrArray<ListItem>& items = dialog_->List()->Items();
    for (uint16_t i = 0; i < items.Count(); ++i)
      if (caption == items[i]->Caption()) return items[i];
    ADD_FAILURE() << "no item " << caption;
    return nullptr;
  }
  // A stylus tap in the middle of item (shown).
  void TapItem(ListItem* item) {
    ASSERT_NE(item, nullptr);
    dialog_->List()->ShowItem(item);
    const Rect r = item->GetScreenRect();
    Tap(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
  }
  // Opens the dialog without its modal loop, on folder.
  void OpenOn(const fs::path& folder) {
    dialog_->ShowFolder(Folder(folder));
    dialog_->SetModal(false);
    dialog_->Open();
    desktop_->Update();
  }

  TempDir dir_;
  FileDialog* dialog_ = nullptr;
};

TEST_F(FileDialogTest, ListsParentFoldersSeparatorThenBooks) {
  for (const char* name : {"notes.txt", "a.djv", "BOOK.DJVU", "story.djv"}) Touch(dir_.file(name));
  fs::create_directory(dir_.file("shelf"));
  dialog_->ShowFolder(dir_.path().string());  // no separator at the end
  EXPECT_EQ(dialog_->Folder(), Folder(dir_.path()));
  OpenOn(dir_.path());

  const std::vector<std::string> captions = Captions();
  ASSERT_EQ(captions.size(), 4u);
  EXPECT_EQ(captions[0], "..");
  EXPECT_EQ(captions[1], "shelf");
  EXPECT_EQ(AsSet({captions[2], captions[3]}), (std::set<std::string>{"BOOK.DJVU", "story.djv"}));
  const PtrArray<ListItem>& items = dialog_->List()->Items();
  EXPECT_EQ(items[0]->Value(), FileDialog::kFolderValue);
  EXPECT_EQ(items[1]->Value(), FileDialog::kFolderValue);
  EXPECT_EQ(items[2]->Value(), FileDialog::kBookValue);
  EXPECT_EQ(items[3]->Value(), FileDialog::kBookValue);

  // The separator lies in the list's frame between the last folder and the first book.
  Bevel* separator = dialog_->Separator();
  ASSERT_NE(separator, nullptr);
  EXPECT_EQ(separator->Parent(), dialog_->List()->GetScrollFrame());
  EXPECT_TRUE(separator->IsVisible());
  EXPECT_GT(separator->GetScreenRect().origin.y, items[1]->GetScreenRect().Bottom());
  EXPECT_LT(separator->GetScreenRect().Bottom(), items[2]->GetScreenRect().origin.y);

  EXPECT_EQ(dialog_->List()->SelectedIndex(), 0);
  EXPECT_FALSE(dialog_->AcceptButton()->IsEnabledFlag());
}

TEST_F(FileDialogTest, SeparatorShowsWhereFoldersMeetBooks) {
  // More folders than the list shows at once, then books.
  for (int i = 0; i < 30; ++i) fs::create_directory(dir_.file("shelf" + std::to_string(i)));
  for (int i = 0; i < 30; ++i) Touch(dir_.file("book" + std::to_string(i) + ".djvu"));
  OpenOn(dir_.path());
  ListBox* list = dialog_->List();
  ASSERT_NE(dialog_->Separator(), nullptr);
  ASSERT_LT(list->PageItems(), 31);
  EXPECT_FALSE(dialog_->Separator()->IsVisible());  // the books are out of view

  // Scrolled by the bar so that the last folders and the first books show.
  list->GetScrollBar()->SetPosition(31 - list->PageItems() / 2);
  desktop_->Update();
  ASSERT_TRUE(dialog_->Separator()->IsVisible());
  const PtrArray<ListItem>& items = list->Items();
  EXPECT_GT(dialog_->Separator()->GetScreenRect().origin.y, items[30]->GetScreenRect().Bottom());
  EXPECT_LT(dialog_->Separator()->GetScreenRect().Bottom(), items[31]->GetScreenRect().origin.y);

  list->GetScrollBar()->SetPosition(61);  // only books
  desktop_->Update();
  EXPECT_FALSE(dialog_->Separator()->IsVisible());
}

TEST_F(FileDialogTest, RootHasNoParentEntry) {
  dialog_->ShowFolder("/");
  ASSERT_FALSE(Captions().empty());
  EXPECT_NE(Captions()[0], "..");
  // Going up from the root stays there.
  dialog_->GoUp();
  EXPECT_EQ(dialog_->Folder(), "/");
}

TEST_F(FileDialogTest, UnreadableFolderShowsOnlyTheWayUp) {
  dialog_->ShowFolder(dir_.file("missing").string());
  EXPECT_EQ(Captions(), std::vector<std::string>{".."});
  EXPECT_EQ(dialog_->Separator(), nullptr);
  OpenOn(dir_.file("missing"));
  // A list of one item shows it.
  EXPECT_FALSE(Item("..")->GetScreenRect().IsEmpty());
  TapItem(Item(".."));  // selected already: the tap flashes it
  EXPECT_EQ(dialog_->Folder(), Folder(dir_.path()));
}

TEST_F(FileDialogTest, SelectionEnablesOpenOnlyForBooks) {
  Touch(dir_.file("book.djvu"));
  fs::create_directory(dir_.file("shelf"));
  OpenOn(dir_.path());
  TapItem(Item("book.djvu"));
  EXPECT_TRUE(dialog_->AcceptButton()->IsEnabledFlag());
  TapItem(Item("shelf"));
  EXPECT_FALSE(dialog_->AcceptButton()->IsEnabledFlag());
  EXPECT_EQ(dialog_->Folder(), Folder(dir_.path()));  // selecting does not enter
}

TEST_F(FileDialogTest, TappingTheSelectedEntryEntersGoesUpAndOpens) {
  fs::create_directories(dir_.file("shelf/inner"));
  Touch(dir_.file("shelf/inner/deep.djvu"));
  OpenOn(dir_.path());

  TapItem(Item("shelf"));
  TapItem(Item("shelf"));
  EXPECT_EQ(dialog_->Folder(), Folder(dir_.file("shelf")));
  TapItem(Item("inner"));
  TapItem(Item("inner"));
  EXPECT_EQ(dialog_->Folder(), Folder(dir_.file("shelf/inner")));

  // Up from two levels below: the folder one level below, with its separator.
  TapItem(Item(".."));
  EXPECT_EQ(dialog_->Folder(), Folder(dir_.file("shelf")));
  TapItem(Item("inner"));
  TapItem(Item("inner"));

  TapItem(Item("deep.djvu"));
  EXPECT_EQ(dialog_->SelectedFile(), nullptr);  // not accepted yet
  TapItem(Item("deep.djvu"));
  EXPECT_TRUE(dialog_->Accepted());
  EXPECT_FALSE(dialog_->IsOpen());
  ASSERT_NE(dialog_->SelectedFile(), nullptr);
  EXPECT_STREQ(dialog_->SelectedFile(), "deep.djvu");
}

TEST_F(FileDialogTest, CyrillicNameShownInLatin1AndChosenWithItsBytes) {
  const std::string name = "\xD0\x9A\xD0\xBD\xD0\xB8\xD0\xB3\xD0\xB0.djvu";
  Touch(dir_.file(name));
  OpenOn(dir_.path());
  TapItem(Item("?????.djvu"));
  TapItem(Item("?????.djvu"));
  ASSERT_NE(dialog_->SelectedFile(), nullptr);
  EXPECT_EQ(dialog_->SelectedFile(), name);
  EXPECT_TRUE(fs::exists(dialog_->Folder() + dialog_->SelectedFile()));
}

TEST_F(FileDialogTest, AcceptWithoutBookGivesNothing) {
  fs::create_directory(dir_.file("shelf"));
  OpenOn(dir_.path());
  dialog_->Accept();
  EXPECT_TRUE(dialog_->Accepted());
  EXPECT_EQ(dialog_->SelectedFile(), nullptr);
}

TEST_F(FileDialogTest, RunReturnsFolderAndNameOfTheChosenBook) {
  Touch(dir_.file("only.djvu"));
  // Lay the dialog out once to learn where the book's row is, then queue a tap that
  // selects it and a second that opens it; Run fills the same list and takes them.
  dialog_->ShowFolder(Folder(dir_.path()));
  dialog_->Open();
  desktop_->Update();
  const Rect row = Item("only.djvu")->GetScreenRect();
  dialog_->Close();
  const int16_t x = static_cast<int16_t>(row.origin.x + 10);
  const int16_t y = static_cast<int16_t>(row.origin.y + row.size.height / 2);
  for (int i = 0; i < 2; ++i) {
    desktop_->PostEvent(InputEvent::StylusDown(x, y));
    desktop_->PostEvent(InputEvent::StylusUp(x, y));
    for (int t = 0; t < 40; ++t) desktop_->PostEvent(InputEvent::Tick(10));
  }
  EXPECT_EQ(dialog_->Run(dir_.path().c_str()), Folder(dir_.path()) + "only.djvu");
  EXPECT_FALSE(dialog_->IsOpen());
}

TEST_F(FileDialogTest, RunClosedWithoutAcceptGivesNothing) {
  Touch(dir_.file("only.djvu"));
  // Escape presses the cancel button.
  desktop_->PostEvent(InputEvent::KeyDown(27));
  desktop_->PostEvent(InputEvent::KeyUp(27));
  EXPECT_EQ(dialog_->Run(Folder(dir_.path()).c_str()), "");
  EXPECT_FALSE(dialog_->IsOpen());
  EXPECT_EQ(dialog_->SelectedFile(), nullptr);
}

// --- The viewer program ------------------------------------------------------------------

// Where the default skin puts things on the upright screen.
constexpr int kOpenIconX = 12, kIconY = 305;
constexpr int kCancelX = 130, kButtonY = 300;
// Centre rows of the list: ".." first, the separator (2 pixels) after the folders.
int RowY(int row, int folders) {
  constexpr int kFirst = 41, kHeight = 22;
  return kFirst + kHeight * row + (row > folders ? 2 : 0);
}

class FileDialogRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(QUILLET_VIEWER_BIN)) GTEST_SKIP() << "the viewer was not built";
    ASSERT_TRUE(home_.Valid());
  }
  // A one-page book at path.
  static void MakeBook(const fs::path& path) {
    fixture::PageSpec page;
    page.width = 300;
    page.height = 400;
    page.dpi = 100;
    page.ink.push_back({30, 30, 270, 80});
    const fixture::Status made = fixture::writePage(path, page);
    ASSERT_TRUE(made) << made.message;
  }
  void StartIn(const fs::path& folder) {
    ASSERT_TRUE(test::WriteFile(home_.File("Quillet.ini"), "LastDir {" + Folder(folder) + "}\n"));
  }
  // Taps the Open icon, then the given row twice (select, then open or enter).
  static void OpenRow(std::vector<std::string>& script, int row, int folders) {
    Add(script, test::TapAt(kOpenIconX, kIconY));
    Add(script, test::TapAt(60, RowY(row, folders)));
    Add(script, test::TapAt(60, RowY(row, folders)));
  }
  static void Add(std::vector<std::string>& script, const std::vector<std::string>& lines) {
    script.insert(script.end(), lines.begin(), lines.end());
  }
  void RunOk(const std::vector<std::string>& script, bool as_nobody = false) {
    const fixture::CommandResult result = home_.Run(script, as_nobody);
    ASSERT_TRUE(result.ok()) << result.exitCode << " " << result.err;
  }
  HistoryList History() {
    HistoryList history;
    EXPECT_EQ(history.ReadHistory(home_.File("Quillet.ini").c_str()), FileReadResult::kRead);
    return history;
  }
  ::testing::AssertionResult Shot(const std::string& name) {
    std::vector<uint16_t> pixels;
    int width = 0, height = 0;
    if (!ReadScreenshotPng(home_.File(name + ".png").string(), &pixels, &width, &height))
      return ::testing::AssertionFailure() << "no screenshot " << name;
    return MatchesGolden(pixels, width, height, name);
  }

  test::ViewerHome home_;
};

TEST_F(FileDialogRunTest, ListsOnlyTheLongerDjvuNamesAndOpensThem) {
  const fs::path books = home_.File("books");
  fs::create_directory(books);
  Touch(books / "notes.txt");
  for (const char* name : {"a.djv", "BOOK.DJVU", "story.djv"}) MakeBook(books / name);
  StartIn(books);
  std::vector<std::string> script;
  OpenRow(script, 1, 0);
  OpenRow(script, 2, 0);
  OpenRow(script, 3, 0);  // nothing there: the dialog stays until cancelled
  Add(script, test::TapAt(kCancelX, kButtonY));
  RunOk(script);

  const HistoryList history = History();
  std::set<std::string> opened;
  for (const auto& record : history.Records()) {
    opened.insert(record->name.Text());
    EXPECT_EQ(std::string(record->path.Text()), Folder(books) + record->name.Text());
    EXPECT_EQ(record->max_page, 1);
  }
  EXPECT_EQ(opened, (std::set<std::string>{"BOOK.DJVU", "story.djv"}));
  ASSERT_NE(history.LastDir().Text(), nullptr);
  EXPECT_EQ(std::string(history.LastDir().Text()), Folder(books));
}

TEST_F(FileDialogRunTest, EntersFoldersGoesUpAndOpensByTappingTheSelection) {
  const fs::path top = home_.File("top");
  fs::create_directories(top / "mid");
  MakeBook(top / "mid" / "deep.djvu");
  StartIn(top / "mid");
  std::vector<std::string> script;
  Add(script, test::TapAt(kOpenIconX, kIconY));
  Add(script, test::TapAt(60, RowY(0, 0)));  // ".." is selected: one tap goes up
  Add(script, {"screenshot " + home_.File("dialogs-file-folders.png").string()});
  Add(script, test::TapAt(60, RowY(1, 1)));  // select "mid"
  Add(script, test::TapAt(60, RowY(1, 1)));  // and enter it
  Add(script, test::TapAt(60, RowY(1, 0)));  // select the book
  Add(script, test::TapAt(60, RowY(1, 0)));  // and open it
  RunOk(script);

  EXPECT_TRUE(Shot("dialogs-file-folders"));
  const HistoryList history = History();
  ASSERT_EQ(history.Records().size(), 1u);
  EXPECT_EQ(std::string(history.Records()[0]->path.Text()), Folder(top / "mid") + "deep.djvu");
  EXPECT_EQ(std::string(history.LastDir().Text()), Folder(top / "mid"));
}

TEST_F(FileDialogRunTest, CyrillicNameListedAndOpened) {
  const fs::path shelf = home_.File("shelf");
  fs::create_directory(shelf);
  const std::string name = "\xD0\x9A\xD0\xBD\xD0\xB8\xD0\xB3\xD0\xB0.djvu";
  MakeBook(shelf / name);
  StartIn(shelf);
  std::vector<std::string> script;
  Add(script, test::TapAt(kOpenIconX, kIconY));
  Add(script, test::TapAt(60, RowY(1, 0)));
  Add(script, {"screenshot " + home_.File("dialogs-file-cyrillic.png").string()});
  Add(script, test::TapAt(60, RowY(1, 0)));
  RunOk(script);

  EXPECT_TRUE(Shot("dialogs-file-cyrillic"));
  const HistoryList history = History();
  ASSERT_EQ(history.Records().size(), 1u);
  EXPECT_EQ(std::string(history.Records()[0]->name.Text()), name);
  EXPECT_EQ(std::string(history.Records()[0]->path.Text()), Folder(shelf) + name);
  EXPECT_EQ(history.Records()[0]->max_page, 1);
}

TEST_F(FileDialogRunTest, UnreadableFolderListedEmpty) {
  const fs::path locked = home_.File("locked");
  fs::create_directory(locked);
  MakeBook(locked / "hidden.djvu");
  fs::permissions(locked, fs::perms::none);
  StartIn(locked);
  std::vector<std::string> script;
  Add(script, test::TapAt(kOpenIconX, kIconY));
  Add(script, {"screenshot " + home_.File("dialogs-file-unreadable.png").string()});
  Add(script, test::TapAt(60, RowY(0, 0)));  // up, to the program folder
  Add(script, {"screenshot " + home_.File("up.png").string()});
  Add(script, test::TapAt(kCancelX, kButtonY));
  // Permissions do not stop root: the viewer runs as nobody then.
  RunOk(script, true);
  fs::permissions(locked, fs::perms::owner_all);

  EXPECT_TRUE(Shot("dialogs-file-unreadable"));
  // Going up left the empty listing: the program folder shows its folders.
  std::vector<uint16_t> unreadable, up;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadScreenshotPng(home_.File("dialogs-file-unreadable.png"), &unreadable, &w, &h));
  ASSERT_TRUE(ReadScreenshotPng(home_.File("up.png"), &up, &w, &h));
  EXPECT_NE(unreadable, up);
}

TEST_F(FileDialogRunTest, RecentFilesNewestFirstShownInLatin1AndOpened) {
  const fs::path shelf = home_.File("shelf");
  fs::create_directory(shelf);
  const std::string cyrillic = "\xD0\x9A\xD0\xBD\xD0\xB8\xD0\xB3\xD0\xB0.djvu";
  MakeBook(shelf / "story.djv");
  MakeBook(shelf / cyrillic);
  // Two records, oldest first, as a hand-written file with no resolution of their own.
  std::string records;
  for (const std::string& name : {std::string("story.djv"), cyrillic}) {
    records += "DjVuDoc {\n\tName {" + name + "}\n\tPath {" + Folder(shelf) + name +
               "}\n\tMaxPage 1\n\tMaxDPI 0\n\tLookDPI 100\n\tCurrentPage 0\n\tReflow 0\n"
               "\tUpMarker -1\n\tDownMarker -1\n}\n\n";
  }
  ASSERT_TRUE(test::WriteFile(home_.File("Quillet.ini"), records));
  std::vector<std::string> script;
  Add(script, test::TapAt(120, 160));  // the field menu
  // The field menu is taller than the room below the tap, so it stands at the top of the
  // screen; "Recent files..." is its last row and its submenu opens beside it.
  Add(script, test::TapAt(50, 293));  // "Recent files..."
  Add(script, {"screenshot " + home_.File("dialogs-recent-files.png").string()});
  Add(script, test::TapAt(35, 288));  // the newest, the submenu's first row
  RunOk(script);

  EXPECT_TRUE(Shot("dialogs-recent-files"));
  // The newest record was opened: it now holds the page's own resolution and is newest.
  const HistoryList history = History();
  ASSERT_EQ(history.Records().size(), 2u);
  EXPECT_EQ(std::string(history.Records()[1]->name.Text()), cyrillic);
  EXPECT_GT(history.Records()[1]->max_dpi, 0);
  EXPECT_EQ(history.Records()[0]->max_dpi, 0);
}

TEST_F(FileDialogRunTest, DialogsFillTheTurnedScreen) {
  const fs::path shelf = home_.File("shelf");
  fs::create_directories(shelf / "inner");
  MakeBook(shelf / "turned.djvu");
  StartIn(shelf);
  // Turned, a logical point (x, y) lies at panel point (y, 319 - x).
  const auto turned_tap = [](int x, int y) { return test::TapAt(y, 319 - x); };
  std::vector<std::string> script;
  Add(script, test::TapAt(152, 305));  // the Landscape icon
  Add(script, turned_tap(kOpenIconX, 225));
  Add(script, {"screenshot " + home_.File("dialogs-file-landscape.png").string()});
  Add(script, turned_tap(100, 41 + 2 * 22 + 2));  // the book: select
  Add(script, turned_tap(100, 41 + 2 * 22 + 2));  // and open
  Add(script, turned_tap(175, 225));              // the Settings icon
  Add(script, {"screenshot " + home_.File("dialogs-settings-landscape.png").string()});
  RunOk(script);

  EXPECT_TRUE(Shot("dialogs-file-landscape"));
  EXPECT_TRUE(Shot("dialogs-settings-landscape"));
  const HistoryList history = History();
  ASSERT_EQ(history.Records().size(), 1u);
  EXPECT_EQ(std::string(history.Records()[0]->name.Text()), "turned.djvu");
}

}  // namespace
}  // namespace quillet

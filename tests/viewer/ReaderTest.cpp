// The Reader on fixture documents and corpus books: opening, paging in page and reflow
// mode, the page history, resolution and cache changes, scrolling back into the page view,
// and the place it keeps in the history file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/PageImage.h"
#include "engine/ReflowItem.h"
#include "engine/TextSearch.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/DjvuFixture.h"
#include "tests/viewer/ViewerTestSupport.h"
#include "viewer/History.h"
#include "viewer/Reader.h"
#include "viewer/Settings.h"

namespace quillet {
namespace {

using fixture::PageRect;
using fixture::PageSpec;
using fixture::TempDir;
using fixture::ZoneKind;
using fixture::ZoneSpec;
using test::ReadFile;
using test::RecordingView;
using test::WriteFile;
constexpr ScrollAxis kH = ScrollAxis::kHorizontal;
constexpr ScrollAxis kV = ScrollAxis::kVertical;

// A 600 x 800 page of `lines` lines of four words, 100 x 24 pixels each, with ink under
// every word; with a text layer when `text`.
PageSpec LinesPage(int lines, bool text, int dpi = 300, int scale = 1) {
  PageSpec page;
  page.width = 600 * scale;
  page.height = 800 * scale;
  page.dpi = dpi;
  std::vector<ZoneSpec> lineZones;
  for (int l = 0; l < lines; ++l) {
    std::vector<ZoneSpec> words;
    const int top = (770 - 40 * l) * scale;
    for (int w = 0; w < 4; ++w) {
      const int left = (30 + 140 * w) * scale;
      const PageRect rect{left, top - 24 * scale, left + 100 * scale, top};
      words.push_back(ZoneSpec::leaf(ZoneKind::Word, rect, "w" + std::to_string(l * 4 + w)));
      page.ink.push_back(rect);
    }
    lineZones.push_back(ZoneSpec::make(ZoneKind::Line, {}, std::move(words)));
  }
  if (text) page.text = ZoneSpec::make(ZoneKind::Page, {}, std::move(lineZones));
  return page;
}

// Two lines of two words whose middle word is hyphenated across the line break, with ink
// under every word.
PageSpec HyphenPage() {
  PageSpec page;
  const char* words[2][2] = {{"one", "recur-"}, {"sion", "two"}};
  std::vector<ZoneSpec> lines;
  for (int l = 0; l < 2; ++l) {
    std::vector<ZoneSpec> zones;
    for (int w = 0; w < 2; ++w) {
      const int left = 30 + 280 * w;
      const int top = 700 - 60 * l;
      const PageRect rect{left, top - 30, left + 200, top};
      zones.push_back(ZoneSpec::leaf(ZoneKind::Word, rect, words[l][w]));
      page.ink.push_back(rect);
    }
    lines.push_back(ZoneSpec::make(ZoneKind::Line, {}, std::move(zones)));
  }
  page.text = ZoneSpec::make(ZoneKind::Page, {}, std::move(lines));
  return page;
}

// Documents made once for all tests.
struct Books {
  TempDir dir;
  std::filesystem::path book;    // 14 pages with text, 14 + page % 5 lines each, 300 dpi
  std::filesystem::path plain;   // 3 pages without text
  std::filesystem::path fine;    // 1 page with text at 600 dpi
  std::filesystem::path colour;  // 1 page with text, a background and coloured words
  std::filesystem::path small;   // 1 page with one line of text
  std::filesystem::path mixed;   // 3 pages: text, a page without text, text
  std::filesystem::path hyphen;  // 1 page: "one recur-" / "sion two", the word split apart
  std::string error;

  Books() {
    book = dir.file("book.djvu");
    plain = dir.file("plain.djvu");
    fine = dir.file("fine.djvu");
    colour = dir.file("colour.djvu");
    small = dir.file("small.djvu");
    mixed = dir.file("mixed.djvu");
    hyphen = dir.file("hyphen.djvu");
    std::vector<PageSpec> pages;
    for (int p = 0; p < 14; ++p) pages.push_back(LinesPage(14 + p % 5, true));
    PageSpec colourPage = LinesPage(6, true);
    colourPage.background = fixture::Background{{200, 220, 255}, {200, 220, 255}};
    colourPage.foreground = {fixture::ColourZone{{180, 20, 20}, std::nullopt}};
    const fixture::Status steps[] = {
        fixture::writeBundled(book, pages),
        fixture::writeBundled(plain,
                              {LinesPage(18, false), LinesPage(18, false), LinesPage(18, false)}),
        fixture::writePage(fine, LinesPage(10, true, 600, 2)),
        fixture::writePage(colour, colourPage),
        fixture::writePage(small, LinesPage(1, true)),
        fixture::writeBundled(mixed, {LinesPage(6, true), LinesPage(6, false), LinesPage(6, true)}),
        fixture::writePage(hyphen, HyphenPage()),
    };
    for (const fixture::Status& s : steps)
      if (!s) error += s.message + "\n";
  }
};

// Made on first use, removed at exit.
const Books& GetBooks() {
  static const Books books;
  return books;
}

// One run of the program: a view, the settings, the history (read from historyPath when it
// exists) and a Reader that writes the history there.
struct Session {
  explicit Session(const std::filesystem::path& historyPath, int32_t dpi = 100, int32_t width = 240,
                   int32_t height = 280)
      : view(width, height), history_path(historyPath) {
    settings.preferred_dpi = dpi;
    history.ReadHistory(history_path.c_str());
    reader = std::make_unique<Reader>(view, settings, history, history_path.c_str());
    view.Attach(reader.get());
  }

  bool Open(const std::filesystem::path& path) {
    return reader->Open(path.c_str(), path.filename().c_str());
  }
  const ReflowData& Reflow() const { return *reader->Page()->reflow; }
  std::vector<uint8_t> Screen() const {
    const uint8_t* buffer = reader->ReflowBuffer();
    if (buffer == nullptr) return {};
    return std::vector<uint8_t>(
        buffer, buffer + static_cast<size_t>(reader->ReflowStride()) * reader->ReflowRows());
  }
  // PageUp until the first screen of the page is shown; false when it never comes.
  bool ToFirstScreen() {
    for (int i = 0; i < 100; ++i) {
      if (Reflow().upMarker <= 0) return true;
      reader->PageUp();
    }
    return false;
  }
  // PageDown until the last screen of the page is shown; false when it never comes.
  bool ToLastScreen() {
    for (int i = 0; i < 100; ++i) {
      if (Reflow().downMarker >= Reflow().ItemCount()) return true;
      reader->PageDown();
    }
    return false;
  }

  RecordingView view;
  std::filesystem::path history_path;
  Settings settings;
  HistoryList history;
  std::unique_ptr<Reader> reader;
};

class ReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GetBooks().error.empty()) << GetBooks().error;
    ASSERT_TRUE(dir_.valid());
  }
  std::filesystem::path HistoryPath() const { return dir_.file("Quillet.ini"); }
  const Books& books() const { return GetBooks(); }

  TempDir dir_;
};

TEST_F(ReaderTest, OpenFailsWithoutADocument) {
  ASSERT_TRUE(WriteFile(dir_.file("notes.djvu"), "not a document"));
  for (const std::filesystem::path& path : {dir_.file("missing.djvu"), dir_.file("notes.djvu")}) {
    SCOPED_TRACE(path);
    Session s(HistoryPath());
    ASSERT_TRUE(s.Open(books().book));
    EXPECT_FALSE(s.Open(path));
    EXPECT_EQ(s.reader->PageNumber(), 0);
    EXPECT_EQ(s.reader->PageCount(), 0);
    EXPECT_EQ(s.reader->Page(), nullptr);
    EXPECT_EQ(s.reader->ContentWidth(), 0);
    EXPECT_FALSE(s.reader->FileName().HasBuffer());
    EXPECT_EQ(s.view.calls.back(), "Repaint");
    // Paging without a document does nothing.
    s.reader->PageDown();
    s.reader->GoToPage(2, true);
    EXPECT_EQ(s.reader->PageNumber(), 0);
  }
}

TEST_F(ReaderTest, OpenShowsTheFirstPageReflowed) {
  Session s(HistoryPath());
  s.view.colour = true;
  ASSERT_TRUE(s.Open(books().book));
  EXPECT_EQ(s.reader->PageNumber(), 1);
  EXPECT_EQ(s.reader->PageCount(), 14);
  EXPECT_FALSE(s.view.colour);
  EXPECT_TRUE(s.reader->IsReflow());
  EXPECT_EQ(s.view.reflow_enabled, true);
  EXPECT_EQ(s.view.reflow_pressed, true);
  EXPECT_EQ(s.reader->DisplayResolution(), 100);
  EXPECT_EQ(s.view.scale_list, (std::vector<int32_t>{300, 150, 100, 75, 60, 50}));
  EXPECT_EQ(s.view.scale_selected, 2);
  EXPECT_EQ(s.Reflow().upMarker, 0);
  ASSERT_NE(s.reader->ReflowBuffer(), nullptr);
  // The bars are sized to the reflowed screen.
  EXPECT_EQ(s.reader->ContentWidth(), s.reader->ReflowWidth());
  EXPECT_EQ(s.reader->ContentHeight(), s.reader->ReflowHeight());
  EXPECT_GE(s.reader->ReflowHeight(), 280);
  // The place is in the history file at once, with the document to reopen.
  HistoryList written;
  ASSERT_EQ(written.ReadHistory(HistoryPath().c_str()), FileReadResult::kRead);
  ASSERT_EQ(written.Records().size(), 1u);
  EXPECT_STREQ(written.Records()[0]->name.Text(), "book.djvu");
  EXPECT_EQ(written.Records()[0]->max_page, 14);
  EXPECT_EQ(written.Records()[0]->max_dpi, 300);
  EXPECT_EQ(written.Records()[0]->look_dpi, 100);
  EXPECT_TRUE(written.Records()[0]->reflow);
  EXPECT_STREQ(written.Autoload().Text(), books().book.c_str());
}

TEST_F(ReaderTest, DocumentWithoutTextOpensAsPagesAndReflowsOnlyFromInk) {
  // Both styles open a scan without a text layer as pages; only the book style, which finds
  // the words in the ink, lets the reader turn reflow on.
  struct Case {
    ReflowStyle style;
    bool reflowable;
  };
  for (const Case& c : {Case{ReflowStyle::kPlain, false}, Case{ReflowStyle::kBook, true}}) {
    SCOPED_TRACE(static_cast<int>(c.style));
    std::filesystem::remove(HistoryPath());
    Session s(HistoryPath());
    s.settings.reflow_style = c.style;
    ASSERT_TRUE(s.Open(books().plain));
    EXPECT_FALSE(s.reader->IsReflow());
    EXPECT_EQ(s.reader->CanReflow(), c.reflowable);
    EXPECT_EQ(s.view.reflow_enabled, c.reflowable);
    EXPECT_EQ(s.view.reflow_pressed, false);
    EXPECT_EQ(s.reader->ContentWidth(), s.reader->Page()->width);
    EXPECT_EQ(s.reader->ContentHeight(), s.reader->Page()->height);
    s.reader->PageDown();
    EXPECT_EQ(s.reader->PageNumber(), 2);
    if (!c.reflowable) continue;

    s.reader->SetReflow(true);
    ASSERT_TRUE(s.reader->IsReflow());
    ASSERT_NE(s.reader->ReflowBuffer(), nullptr);
    EXPECT_EQ(s.reader->ContentWidth(), 240);
    // The page's inked blocks, found in its ink and shown as words.
    ASSERT_GT(s.Reflow().ItemCount(), 0);
    for (const ReflowItem& item : s.Reflow().items) EXPECT_EQ(item.kind, kReflowInkWord);
    const std::vector<uint8_t> screen = s.Screen();
    EXPECT_NE(std::count(screen.begin(), screen.end(), 0), 0) << "ink on the screen";
    // Paging goes through the page's screens to the next page, still reflowed.
    ASSERT_TRUE(s.ToLastScreen());
    s.reader->PageDown();
    EXPECT_EQ(s.reader->PageNumber(), 3);
    EXPECT_TRUE(s.reader->IsReflow());
    EXPECT_EQ(s.Reflow().upMarker, 0);
    // The mode is kept in the history and taken back when the book is opened again.
    Session again(HistoryPath());
    again.settings.reflow_style = c.style;
    ASSERT_TRUE(again.Open(books().plain));
    EXPECT_EQ(again.reader->PageNumber(), 3);
    EXPECT_TRUE(again.reader->IsReflow());
    EXPECT_EQ(again.view.reflow_pressed, true);
  }
}

TEST_F(ReaderTest, ScaleListFollowsThePageResolution) {
  struct Case {
    int32_t dpi;
    std::vector<int32_t> list;
  };
  const Case cases[] = {
      {300, {300, 150, 100, 75, 60, 50}},
      {600, {600, 300, 200, 150, 120, 100, 85, 75, 66, 60, 54, 50}},
      {100, {100, 50, 33, 25, 20, 16}},
      {0, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(ScaleList(c.dpi), c.list) << c.dpi;

  const std::vector<int32_t> list600 = ScaleList(600);
  EXPECT_EQ(ScaleListSelection(list600, 150), 3);
  EXPECT_EQ(ScaleListSelection(list600, 148), 3);
  EXPECT_EQ(ScaleListSelection(list600, 147), -1);
  EXPECT_EQ(ScaleListSelection(list600, 52), 11);  // the last entry within 2

  Session s(HistoryPath());
  ASSERT_TRUE(s.Open(books().fine));
  EXPECT_EQ(s.view.scale_list, list600);
  EXPECT_EQ(s.view.scale_selected, 5);  // 100 dpi
}

TEST_F(ReaderTest, PageBackReturnsThroughTheVisitedPages) {
  Session s(HistoryPath());
  ASSERT_TRUE(s.Open(books().book));
  s.reader->GoToPage(4, true);
  s.reader->GoToPage(8, true);
  s.reader->PageBack();
  EXPECT_EQ(s.reader->PageNumber(), 5);
  s.reader->PageBack();
  EXPECT_EQ(s.reader->PageNumber(), 1);
  const size_t calls = s.view.calls.size();
  s.reader->PageBack();
  EXPECT_EQ(s.reader->PageNumber(), 1);
  EXPECT_EQ(s.view.calls.size(), calls);
}

TEST_F(ReaderTest, PagesOutsideTheDocumentAreIgnored) {
  Session s(HistoryPath());
  ASSERT_TRUE(s.Open(books().book));
  s.reader->GoToPage(3, true);
  const std::string before = ReadFile(HistoryPath()).value_or("");
  const size_t calls = s.view.calls.size();
  for (int32_t n : {-1, 14, 1000}) s.reader->GoToPage(n, true);
  EXPECT_EQ(s.reader->PageNumber(), 4);
  EXPECT_EQ(s.view.calls.size(), calls);
  EXPECT_EQ(ReadFile(HistoryPath()), before);
}

TEST_F(ReaderTest, ReflowedScreensCoverThePageAndLeadToTheNextOne) {
  Session s(HistoryPath(), 300);
  ASSERT_TRUE(s.Open(books().book));
  const int32_t items = s.Reflow().ItemCount();
  ASSERT_EQ(items, 14 * 4);
  int32_t screens = 1;
  while (s.Reflow().downMarker < items && screens < 100) {
    const int32_t down = s.Reflow().downMarker;
    s.view.SetScrollPosition(kV, 50);
    s.reader->PageDown();
    ++screens;
    EXPECT_EQ(s.reader->PageNumber(), 1);
    EXPECT_EQ(s.Reflow().upMarker, down);  // every item is shown once
    EXPECT_EQ(s.view.Position(kV), 0);
  }
  EXPECT_GT(screens, 2);
  s.reader->PageDown();
  EXPECT_EQ(s.reader->PageNumber(), 2);
  EXPECT_EQ(s.Reflow().upMarker, 0);
  EXPECT_EQ(s.Reflow().ItemCount(), 15 * 4);
  // Each screen went to the history file.
  HistoryList written;
  ASSERT_EQ(written.ReadHistory(HistoryPath().c_str()), FileReadResult::kRead);
  EXPECT_EQ(written.Records()[0]->current_page, 1);
  EXPECT_EQ(written.Records()[0]->up_marker, 0);
}

TEST_F(ReaderTest, ReflowPageDownOnTheLastScreenOfTheBookDoesNothing) {
  Session s(HistoryPath(), 300);
  ASSERT_TRUE(s.Open(books().book));
  s.reader->GoToPage(13, true);
  ASSERT_TRUE(s.ToLastScreen());
  const int32_t up = s.Reflow().upMarker;
  const std::vector<uint8_t> screen = s.Screen();
  const std::string file = ReadFile(HistoryPath()).value_or("");
  const size_t calls = s.view.calls.size();
  s.reader->PageDown();
  EXPECT_EQ(s.reader->PageNumber(), 14);
  EXPECT_EQ(s.Reflow().upMarker, up);
  EXPECT_EQ(s.Screen(), screen);
  EXPECT_EQ(s.view.calls.size(), calls);
  EXPECT_EQ(ReadFile(HistoryPath()), file);
}

TEST_F(ReaderTest, ReflowPageUpGoesToThePreviousPagesLastScreen) {
  Session s(HistoryPath(), 300);
  ASSERT_TRUE(s.Open(books().book));
  s.reader->GoToPage(1, true);
  s.reader->PageUp();
  EXPECT_EQ(s.reader->PageNumber(), 1);
  // The backward fit only estimates the previous screen: it starts near the page's end.
  EXPECT_GT(s.Reflow().upMarker, s.Reflow().ItemCount() / 2);
  EXPECT_GT(s.Reflow().downMarker, s.Reflow().upMarker);
  const ScrollBarState bar = s.view.ScrollBar(kV);
  EXPECT_EQ(bar.position, std::max(bar.range - bar.page, 0));
  // Back through the page to its first screen, then nothing more.
  for (int i = 0; i < 100 && s.Reflow().upMarker > 0; ++i) {
    const int32_t up = s.Reflow().upMarker;
    s.reader->PageUp();
    EXPECT_LT(s.Reflow().upMarker, up);
  }
  EXPECT_EQ(s.Reflow().upMarker, 0);
  const size_t calls = s.view.calls.size();
  s.reader->PageUp();
  EXPECT_EQ(s.reader->PageNumber(), 1);
  EXPECT_EQ(s.view.calls.size(), calls);
}

TEST_F(ReaderTest, PageDownThenUpReturnsAtOrBeforeTheScreen) {
  Session s(HistoryPath(), 300);
  ASSERT_TRUE(s.Open(books().book));
  s.reader->PageDown();
  s.reader->PageDown();
  const int32_t up = s.Reflow().upMarker;
  s.reader->PageDown();
  s.reader->PageUp();
  EXPECT_EQ(s.reader->PageNumber(), 1);
  EXPECT_LE(s.Reflow().upMarker, up);
  EXPECT_GT(s.Reflow().upMarker, 0);
}

TEST_F(ReaderTest, CachedPageResumesAtTheScreenItShowedLast) {
  Session s(HistoryPath(), 300);
  ASSERT_TRUE(s.Open(books().book));
  s.reader->GoToPage(1, true);
  s.reader->PageDown();
  s.reader->PageDown();
  const int32_t up = s.Reflow().upMarker;
  ASSERT_GT(up, 0);
  s.reader->PrevPage();
  ASSERT_EQ(s.reader->PageNumber(), 1);
  EXPECT_EQ(s.Reflow().upMarker, 0);
  ASSERT_TRUE(s.ToLastScreen());
  s.reader->PageDown();
  EXPECT_EQ(s.reader->PageNumber(), 2);
  EXPECT_EQ(s.Reflow().upMarker, up);
}

TEST_F(ReaderTest, ReflowPagingPassesAPageWithoutText) {
  for (const ReflowStyle style : {ReflowStyle::kPlain, ReflowStyle::kBook}) {
    SCOPED_TRACE(static_cast<int>(style));
    std::filesystem::remove(HistoryPath());
    Session s(HistoryPath());
    s.settings.reflow_style = style;
    ASSERT_TRUE(s.Open(books().mixed));
    ASSERT_TRUE(s.reader->IsReflow());
    ASSERT_TRUE(s.ToLastScreen());
    s.reader->PageDown();
    ASSERT_EQ(s.reader->PageNumber(), 2);
    if (style == ReflowStyle::kPlain) {
      EXPECT_EQ(s.reader->ReflowBuffer(), nullptr);  // shown as an empty view
      EXPECT_EQ(s.reader->ContentWidth(), 0);
    } else {
      // The book style reads a page without text from its ink.
      EXPECT_NE(s.reader->ReflowBuffer(), nullptr);
      EXPECT_EQ(s.reader->ContentWidth(), 240);
      ASSERT_TRUE(s.ToLastScreen());
    }
    s.reader->PageDown();
    EXPECT_EQ(s.reader->PageNumber(), 3);
    EXPECT_EQ(s.Reflow().upMarker, 0);
    EXPECT_NE(s.reader->ReflowBuffer(), nullptr);
    s.reader->PageUp();
    EXPECT_EQ(s.reader->PageNumber(), 2);
    if (style == ReflowStyle::kBook) {
      ASSERT_TRUE(s.ToFirstScreen());
    }
    s.reader->PageUp();
    EXPECT_EQ(s.reader->PageNumber(), 1);
    EXPECT_NE(s.reader->ReflowBuffer(), nullptr);
  }
}

TEST_F(ReaderTest, SmallestCacheKeepsThePageShown) {
  // With a cache of one page the page shown must survive every fetch of another page (the
  // sanitizer build catches a page used after the cache let it go).
  Session s(HistoryPath(), 300);
  s.settings.cache_size = 1;
  ASSERT_TRUE(s.Open(books().book));
  for (int i = 0; i < 6; ++i) {
    s.reader->PrefetchNext();
    EXPECT_EQ(s.reader->Page()->page, s.reader->CurrentPage());
    EXPECT_FALSE(s.reader->Page()->ink.empty());
    EXPECT_GE(s.reader->ReflowStartX(), 0);
    s.reader->NextPage();
    s.reader->PageDown();
  }
  for (int i = 0; i < 4; ++i) {
    s.reader->PageBack();
    s.reader->PageUp();
    EXPECT_EQ(s.reader->Page()->page, s.reader->CurrentPage());
  }
  EXPECT_LE(s.reader->GetDocument()->Cache().Count(), 3);
}

TEST_F(ReaderTest, PageModePageUpShowsThePreviousPagesBottom) {
  Session s(HistoryPath(), 300);
  ASSERT_TRUE(s.Open(books().book));
  s.reader->SetReflow(false);
  s.reader->GoToPage(2, true);
  s.view.SetScrollPosition(kV, 30);
  s.reader->PageUp();
  EXPECT_EQ(s.reader->PageNumber(), 2);
  const ScrollBarState bar = s.view.ScrollBar(kV);
  EXPECT_EQ(bar.range, s.reader->Page()->height);
  EXPECT_GT(bar.range, bar.page);
  EXPECT_EQ(bar.position, bar.range - bar.page);
  // PageDown is the next page from its top.
  s.reader->PageDown();
  EXPECT_EQ(s.reader->PageNumber(), 3);
  EXPECT_EQ(s.view.Position(kV), 0);
  // Nothing before the first page or after the last.
  s.reader->GoToPage(0, true);
  s.reader->PageUp();
  EXPECT_EQ(s.reader->PageNumber(), 1);
  s.reader->GoToPage(13, true);
  s.reader->PageDown();
  EXPECT_EQ(s.reader->PageNumber(), 14);
}

TEST_F(ReaderTest, LeavingReflowShowsThePageWhereTheScreenStarted) {
  Session s(HistoryPath(), 300);
  s.settings.reflow_style = ReflowStyle::kPlain;
  ASSERT_TRUE(s.Open(books().book));
  s.reader->PageDown();
  const ReflowItem item = s.Reflow().items[static_cast<size_t>(s.Reflow().upMarker)];
  EXPECT_EQ(s.reader->ReflowStartX(), item.x0);
  s.reader->SetReflow(false);
  EXPECT_FALSE(s.reader->IsReflow());
  const PageImage& page = *s.reader->Page();
  EXPECT_EQ(s.view.ScrollBar(kH).range, page.width);
  EXPECT_EQ(s.view.Position(kH), std::min(item.x0, page.width - 240));
  // The view's top row is the top row of that word's ink.
  const int32_t top = page.height - 1 - s.view.Position(kV);
  int32_t inkTop = -1;
  for (int32_t y = std::min(item.y1 + 3, page.height - 1); y >= item.y0 && inkTop < 0; --y)
    for (int32_t x = item.x0; x <= item.x1 && inkTop < 0; ++x)
      if (page.ink.data()[static_cast<size_t>(y) * page.width + x] != 0) inkTop = y;
  EXPECT_EQ(s.view.Position(kV), s.reader->ReflowStartY());
  EXPECT_GT(s.view.Position(kV), 0);
  EXPECT_LE(std::abs(inkTop - top), 1) << "ink top " << inkTop << ", view top " << top;

  s.reader->SetReflow(true);
  EXPECT_TRUE(s.reader->IsReflow());
  EXPECT_EQ(s.view.Count("ResetScrollBars"), 1);
  EXPECT_EQ(s.view.ScrollBar(kV).range, s.reader->ReflowHeight());
}

TEST_F(ReaderTest, ContentSizeFollowsTheMode) {
  Session s(HistoryPath(), 100);
  ASSERT_TRUE(s.Open(books().colour));
  ASSERT_TRUE(s.reader->IsReflow());
  EXPECT_EQ(s.reader->ContentWidth(), s.reader->ReflowWidth());
  s.reader->SetReflow(false);
  EXPECT_EQ(s.reader->ContentWidth(), s.reader->Page()->width);
  EXPECT_EQ(s.reader->ContentHeight(), s.reader->Page()->height);
  // Colour mode fetches the colour buffer, which is not trimmed to the ink.
  s.view.colour = true;
  s.reader->Reload(-1, -1, false, true);
  ASSERT_FALSE(s.reader->Page()->colour.empty());
  EXPECT_EQ(s.reader->ContentWidth(), s.reader->Page()->colourWidth);
  EXPECT_EQ(s.reader->ContentHeight(), s.reader->Page()->colourHeight);
  EXPECT_EQ(s.reader->ContentHeight(), 800 / 3);
  EXPECT_LT(s.reader->Page()->height, s.reader->Page()->colourHeight);
  EXPECT_EQ(s.view.ScrollBar(kV).range, s.reader->ContentHeight());
}

TEST_F(ReaderTest, NewResolutionKeepsTheFirstItemOfTheScreen) {
  Session s(HistoryPath(), 300);
  ASSERT_TRUE(s.Open(books().book));
  s.reader->PageDown();
  s.reader->PageDown();
  const int32_t up = s.Reflow().upMarker;
  s.reader->SetDisplayResolution(150);
  EXPECT_EQ(s.reader->DisplayResolution(), 150);
  EXPECT_EQ(s.reader->Page()->displayResolution, 150);
  EXPECT_EQ(s.Reflow().upMarker, up);
  EXPECT_EQ(s.reader->PageNumber(), 1);
  // Resolutions below 1 are held at 1; one above the page's own gives the page's own.
  s.reader->SetDisplayResolution(0);
  EXPECT_GE(s.reader->DisplayResolution(), 1);
  s.reader->SetDisplayResolution(1200);
  EXPECT_EQ(s.reader->DisplayResolution(), 300);
}

TEST_F(ReaderTest, PrefetchRendersTheNextPageOnce) {
  Session s(HistoryPath());
  s.settings.cache_size = 3;
  ASSERT_TRUE(s.Open(books().book));
  PageCache& cache = s.reader->GetDocument()->Cache();
  EXPECT_EQ(cache.Limit(), 3);
  s.reader->PrefetchNext();
  EXPECT_EQ(cache.Count(), 2);
  ASSERT_NE(cache.Find(1, 100), nullptr);
  EXPECT_EQ(s.reader->PageNumber(), 1);
  s.reader->PrefetchNext();
  EXPECT_EQ(cache.Count(), 2);
  const PageImage* prefetched = cache.Find(1, 100);
  s.reader->NextPage();
  EXPECT_EQ(s.reader->Page(), prefetched);
  EXPECT_EQ(cache.Count(), 2);
  s.reader->GoToPage(13, true);
  const int32_t count = cache.Count();
  s.reader->PrefetchNext();
  EXPECT_EQ(cache.Count(), count);

  s.reader->SetCacheSize(1);
  EXPECT_EQ(s.reader->CacheSize(), 1);
  EXPECT_EQ(cache.Limit(), 1);
}

TEST_F(ReaderTest, ReflowedScreenIsTheViewInTheBookStyle) {
  struct Case {
    int32_t width, height;
  } cases[] = {{240, 280}, {320, 200}, {225, 305}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    Session s(dir_.file("History" + std::to_string(c.width)), 100, c.width, c.height);
    ASSERT_EQ(s.settings.reflow_style, ReflowStyle::kBook);  // the default
    ASSERT_TRUE(s.Open(books().book));
    s.reader->GoToPage(3, false);
    for (int screen = 0; screen < 3; ++screen) {
      ASSERT_NE(s.reader->ReflowBuffer(), nullptr);
      EXPECT_EQ(s.reader->ReflowStride(), c.width);
      EXPECT_EQ(s.reader->ReflowRows(), c.height);
      // Nothing to scroll: the bars are sized to the view.
      EXPECT_EQ(s.reader->ContentWidth(), c.width);
      EXPECT_EQ(s.reader->ContentHeight(), c.height);
      // The text keeps clear of the left and right edges, by the same margin on both sides.
      const std::vector<uint8_t> pixels = s.Screen();
      int32_t left = c.width, right = c.width;
      for (int32_t y = 0; y < c.height; ++y) {
        for (int32_t x = 0; x < c.width; ++x) {
          if (pixels[static_cast<size_t>(y * c.width + x)] == 255) continue;
          left = std::min(left, x);
          right = std::min(right, c.width - 1 - x);
        }
      }
      ASSERT_LT(left, c.width) << "an empty screen";
      EXPECT_GE(left, 2);
      EXPECT_GE(right, 2);
      s.reader->PageDown();
    }
  }
  // The plain style keeps its page-sized buffer, starting at the left edge.
  Session plain(dir_.file("HistoryPlain"));
  plain.settings.reflow_style = ReflowStyle::kPlain;
  ASSERT_TRUE(plain.Open(books().book));
  ASSERT_NE(plain.reader->ReflowBuffer(), nullptr);
  EXPECT_EQ(plain.reader->ReflowStride(), plain.reader->PageWidth());
  EXPECT_EQ(plain.reader->ReflowRows(), plain.reader->PageHeight());
}

TEST_F(ReaderTest, MarkersOfTheOtherStyleStartThePageAtItsFirstItem) {
  struct Case {
    ReflowStyle saved, opened;
    bool kept;
  } cases[] = {
      {ReflowStyle::kPlain, ReflowStyle::kBook, false},
      {ReflowStyle::kBook, ReflowStyle::kPlain, false},
      {ReflowStyle::kBook, ReflowStyle::kBook, true},
      {ReflowStyle::kPlain, ReflowStyle::kPlain, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.saved)) + " -> " +
                 std::to_string(static_cast<int>(c.opened)));
    std::filesystem::remove(HistoryPath());
    int32_t up = -1;
    {
      Session first(HistoryPath(), 300);
      first.settings.reflow_style = c.saved;
      ASSERT_TRUE(first.Open(books().book));
      first.reader->GoToPage(5, true);
      first.reader->PageDown();
      ASSERT_EQ(first.reader->PageNumber(), 6);
      up = first.Reflow().upMarker;
      ASSERT_GT(up, 0);
    }
    const std::string file = ReadFile(HistoryPath()).value_or("");
    EXPECT_NE(
        file.find(c.saved == ReflowStyle::kBook ? "\tMarkerStyle book\n" : "\tMarkerStyle plain\n"),
        std::string::npos)
        << file;
    Session second(HistoryPath(), 300);
    second.settings.reflow_style = c.opened;
    ASSERT_TRUE(second.Open(books().book));
    EXPECT_EQ(second.reader->PageNumber(), 6);
    EXPECT_EQ(second.Reflow().upMarker, c.kept ? up : 0);
    EXPECT_EQ(second.Reflow().markerStyle, c.opened);
    ASSERT_NE(second.reader->ReflowBuffer(), nullptr);
  }
  // A record written before markers had a style was written by the plain layout.
  std::filesystem::remove(HistoryPath());
  {
    Session first(HistoryPath(), 300);
    first.settings.reflow_style = ReflowStyle::kPlain;
    ASSERT_TRUE(first.Open(books().book));
    first.reader->PageDown();
    ASSERT_GT(first.Reflow().upMarker, 0);
  }
  std::string file = ReadFile(HistoryPath()).value_or("");
  const size_t at = file.find("\tMarkerStyle plain\n");
  ASSERT_NE(at, std::string::npos);
  file.erase(at, std::string("\tMarkerStyle plain\n").size());
  ASSERT_TRUE(WriteFile(HistoryPath(), file));
  Session book(HistoryPath(), 300);
  ASSERT_TRUE(book.Open(books().book));
  EXPECT_EQ(book.Reflow().upMarker, 0);
}

TEST_F(ReaderTest, ReopenedBookReturnsToItsReflowedScreen) {
  for (const ReflowStyle style : {ReflowStyle::kBook, ReflowStyle::kPlain}) {
    SCOPED_TRACE(static_cast<int>(style));
    std::filesystem::remove(HistoryPath());
    std::vector<uint8_t> screen;
    int32_t up = -1;
    {
      Session first(HistoryPath());
      first.settings.reflow_style = style;
      ASSERT_TRUE(first.Open(books().book));
      first.reader->SetDisplayResolution(150);
      first.reader->GoToPage(11, true);
      first.reader->PageDown();
      ASSERT_EQ(first.reader->PageNumber(), 12);
      up = first.Reflow().upMarker;
      ASSERT_GT(up, 0);
      screen = first.Screen();
    }
    Session second(HistoryPath());
    second.settings.reflow_style = style;
    ASSERT_EQ(second.history.Records().size(), 1u);
    ASSERT_TRUE(second.Open(books().book));
    EXPECT_EQ(second.reader->PageNumber(), 12);
    EXPECT_EQ(second.reader->DisplayResolution(), 150);
    EXPECT_TRUE(second.reader->IsReflow());
    EXPECT_EQ(second.Reflow().upMarker, up);
    EXPECT_EQ(second.Screen(), screen);
    EXPECT_EQ(second.view.scale_selected, 1);
    // The page history starts again with the page shown.
    EXPECT_EQ(second.reader->Visited().Count(), 1);
  }
}

TEST_F(ReaderTest, ReopenedBookInPageMode) {
  {
    Session first(HistoryPath());
    ASSERT_TRUE(first.Open(books().book));
    first.reader->SetReflow(false);
    first.reader->GoToPage(5, true);
  }
  Session second(HistoryPath());
  ASSERT_TRUE(second.Open(books().book));
  EXPECT_EQ(second.reader->PageNumber(), 6);
  EXPECT_FALSE(second.reader->IsReflow());
  EXPECT_EQ(second.view.reflow_pressed, false);
  EXPECT_EQ(second.view.reflow_enabled, true);
}

TEST_F(ReaderTest, HandEditedRecordsAreTakenWithGuards) {
  struct Case {
    const char* name;
    std::filesystem::path path;
    const char* values;
    int32_t page;
    int32_t dpi;
    bool reflow;
    ReflowStyle style = ReflowStyle::kBook;
  };
  const Case cases[] = {
      {"book.djvu", books().book, "MaxPage 14 LookDPI 0 CurrentPage 99 Reflow 1", 1, 100, true},
      {"book.djvu", books().book, "MaxPage 14 LookDPI 150 CurrentPage -3 Reflow 0", 1, 150, false},
      {"book.djvu", books().book, "MaxPage 14 LookDPI 75 CurrentPage 13 Reflow 1", 14, 75, true},
      // Another page count: another document.
      {"book.djvu", books().book, "MaxPage 13 LookDPI 75 CurrentPage 4 Reflow 1", 1, 100, true},
      // Reflow mode on a page without text could never be left again in the plain style;
      // the book style reflows it from its ink.
      {"plain.djvu", books().plain, "MaxPage 3 LookDPI 150 CurrentPage 2 Reflow 1", 3, 150, false,
       ReflowStyle::kPlain},
      {"plain.djvu", books().plain, "MaxPage 3 LookDPI 150 CurrentPage 2 Reflow 1", 3, 150, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    ASSERT_TRUE(WriteFile(
        HistoryPath(), std::string("DjVuDoc {\n\tName {") + c.name + "}\n" + c.values + "\n}\n"));
    Session s(HistoryPath());
    s.settings.reflow_style = c.style;
    ASSERT_TRUE(s.Open(c.path));
    EXPECT_EQ(s.reader->PageNumber(), c.page);
    EXPECT_EQ(s.reader->DisplayResolution(), c.dpi);
    EXPECT_EQ(s.reader->IsReflow(), c.reflow);
  }
}

TEST_F(ReaderTest, HistoryKeepsTheTwentyNewestDocuments) {
  Session s(HistoryPath());
  std::vector<std::filesystem::path> copies;
  for (int i = 1; i <= 21; ++i) {
    const std::filesystem::path copy = dir_.file("doc " + std::to_string(100 + i) + ".djvu");
    std::filesystem::copy_file(books().small, copy);
    ASSERT_TRUE(s.Open(copy));
    copies.push_back(copy);
  }
  HistoryList written;
  ASSERT_EQ(written.ReadHistory(HistoryPath().c_str()), FileReadResult::kRead);
  ASSERT_EQ(written.Records().size(), 20u);
  EXPECT_STREQ(written.Records().front()->name.Text(), "doc 102.djvu");
  EXPECT_STREQ(written.Records().back()->path.Text(), copies.back().c_str());
  EXPECT_STREQ(written.Autoload().Text(), copies.back().c_str());

  // Reopening one makes it the newest without adding a record.
  ASSERT_TRUE(s.Open(copies[5]));
  ASSERT_EQ(s.history.Records().size(), 20u);
  EXPECT_STREQ(s.history.Records().back()->name.Text(), "doc 106.djvu");
  // With autoload off the file has no autoload entry.
  ASSERT_TRUE(s.history.WriteHistory(HistoryPath().c_str(), false));
  EXPECT_EQ(ReadFile(HistoryPath()).value_or("Autoload").find("Autoload"), std::string::npos);
}

TEST_F(ReaderTest, SameNameWithAnotherPageCountIsAnotherDocument) {
  std::filesystem::create_directories(dir_.file("a"));
  std::filesystem::create_directories(dir_.file("b"));
  std::filesystem::copy_file(books().small, dir_.file("a/x.djvu"));
  std::filesystem::copy_file(books().plain, dir_.file("b/x.djvu"));
  Session s(HistoryPath());
  ASSERT_TRUE(s.Open(dir_.file("a/x.djvu")));
  ASSERT_TRUE(s.Open(dir_.file("b/x.djvu")));
  s.reader->GoToPage(2, true);
  ASSERT_TRUE(s.Open(dir_.file("a/x.djvu")));
  ASSERT_EQ(s.history.Records().size(), 2u);
  EXPECT_EQ(s.history.Records()[0]->max_page, 3);
  EXPECT_EQ(s.history.Records()[0]->current_page, 2);
  EXPECT_EQ(s.history.Records()[1]->max_page, 1);
  EXPECT_EQ(s.reader->PageNumber(), 1);
}

// Corpus books.

// --- A marked search hit --------------------------------------------------------------------

// The first hit of query searching forwards from page 0 (page -1 when there is none).
SearchHit FindHit(Document& document, const std::string& query) {
  TextSearch search(document, query, 0, SearchDirection::kForward);
  while (search.Step() == TextSearch::State::kRunning) {
  }
  return search.state() == TextSearch::State::kFound ? search.hit() : SearchHit{};
}

// Whether r lies wholly in the view the bars show.
bool InView(const RecordingView& view, const ContentRect& r) {
  const ScrollBarState h = view.ScrollBar(kH);
  const ScrollBarState v = view.ScrollBar(kV);
  return r.x >= h.position && r.x + r.width <= h.position + h.page && r.y >= v.position &&
         r.y + r.height <= v.position + v.page;
}

TEST_F(ReaderTest, HitInPageModeIsTheWordBoxScrolledIntoView) {
  struct Case {
    const char* query;
    int32_t dpi;
    bool scrolls;  // the word lies outside the first view of the page
  };
  const Case cases[] = {
      {"w0", 100, false},   // top left, in view at once
      {"w55", 100, false},  // the whole page fits the view at 100 dpi
      {"w55", 300, true},   // the last word, lower right of a page larger than the view
      {"w40", 300, true},   // lower left: only the vertical bar moves
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.query) + " at " + std::to_string(c.dpi));
    std::filesystem::remove(HistoryPath());
    Session s(HistoryPath(), c.dpi);
    ASSERT_TRUE(s.Open(books().book));
    s.reader->SetReflow(false);
    const SearchHit hit = FindHit(*s.reader->GetDocument(), c.query);
    ASSERT_EQ(hit.page, 0);
    ASSERT_EQ(hit.boxes.size(), 1u);
    s.view.calls.clear();
    s.reader->ShowHit(hit);
    EXPECT_EQ(s.reader->PageNumber(), 1);
    EXPECT_EQ(s.reader->Mark().page, 0);

    // The word's box in the page as shown, rows counted from the top.
    const SearchBox box = ToRendering(hit.boxes[0], *s.reader->Page());
    const ContentRect expected{box.x_min, s.reader->PageHeight() - 1 - box.y_max,
                               box.x_max - box.x_min + 1, box.y_max - box.y_min + 1};
    const std::vector<ContentRect> rects = s.reader->MarkRects();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].x, expected.x);
    EXPECT_EQ(rects[0].y, expected.y);
    EXPECT_EQ(rects[0].width, expected.width);
    EXPECT_EQ(rects[0].height, expected.height);
    // It is the word's ink: the page is inked under it and white in the gap beside it (the
    // page is trimmed to its ink at its edges).
    const PageImage& page = *s.reader->Page();
    const auto inkAt = [&](int32_t x, int32_t top) {
      return page.ink.data()[static_cast<size_t>(page.height - 1 - top) * page.width + x] != 0;
    };
    EXPECT_TRUE(inkAt(expected.x + expected.width / 2, expected.y + expected.height / 2));
    const int32_t beside = expected.x >= 3 ? expected.x - 3 : expected.x + expected.width + 3;
    EXPECT_FALSE(inkAt(beside, expected.y + expected.height / 2));

    EXPECT_TRUE(InView(s.view, rects[0]));
    const bool moved = s.view.Position(kH) != 0 || s.view.Position(kV) != 0;
    EXPECT_EQ(moved, c.scrolls);
    if (c.scrolls) {
      // Moved just far enough: the mark keeps a small margin from the view's edge.
      EXPECT_GE(s.view.Position(kV) + s.view.ScrollBar(kV).page, expected.y + expected.height);
      EXPECT_LE(s.view.Position(kV) + s.view.ScrollBar(kV).page, expected.y + expected.height + 16);
      EXPECT_GE(s.view.Count("Repaint"), 1);
    } else {
      // Nothing moved: only the mark's area is painted again.
      EXPECT_EQ(s.view.Count("Repaint"), 0);
      ASSERT_EQ(s.view.repainted.size(), 1u);
      EXPECT_EQ(s.view.repainted[0].x, expected.x);
      EXPECT_EQ(s.view.repainted[0].y, expected.y);
    }
    // The same hit again leaves the view where it is.
    const int32_t h = s.view.Position(kH);
    const int32_t v = s.view.Position(kV);
    s.reader->ShowHit(hit);
    EXPECT_EQ(s.view.Position(kH), h);
    EXPECT_EQ(s.view.Position(kV), v);
  }
}

TEST_F(ReaderTest, HitInReflowModeIsMarkedOnTheScreenThatHoldsIt) {
  for (const ReflowStyle style : {ReflowStyle::kPlain, ReflowStyle::kBook}) {
    SCOPED_TRACE(static_cast<int>(style));
    std::filesystem::remove(HistoryPath());
    Session s(HistoryPath(), 300);
    s.settings.reflow_style = style;
    ASSERT_TRUE(s.Open(books().book));
    ASSERT_TRUE(s.reader->IsReflow());
    // The screens of page 1 as paging makes them.
    std::vector<int32_t> screens;
    for (int i = 0; i < 100; ++i) {
      screens.push_back(s.Reflow().upMarker);
      if (s.Reflow().downMarker >= s.Reflow().ItemCount()) break;
      s.reader->PageDown();
    }
    ASSERT_GT(screens.size(), 1u) << "the word must lie past the first screen";
    s.reader->GoToPage(2, true);

    const SearchHit hit = FindHit(*s.reader->GetDocument(), "w54");
    ASSERT_EQ(hit.page, 0);
    s.reader->ShowHit(hit);
    EXPECT_EQ(s.reader->PageNumber(), 1);
    EXPECT_TRUE(s.reader->IsReflow());
    EXPECT_NE(s.Reflow().upMarker, 0);
    EXPECT_NE(std::find(screens.begin(), screens.end(), s.Reflow().upMarker), screens.end())
        << "one of the page's own screens";
    const std::vector<ContentRect> rects = s.reader->MarkRects();
    ASSERT_EQ(rects.size(), 1u);
    const ContentRect& r = rects[0];
    ASSERT_GE(r.x, 0);
    ASSERT_GE(r.y, 0);
    ASSERT_LE(r.x + r.width, s.reader->ReflowWidth());
    ASSERT_LE(r.y + r.height, s.reader->ReflowRows());
    EXPECT_TRUE(InView(s.view, r));
    // The word's ink is where the mark is.
    const uint8_t* screen = s.reader->ReflowBuffer();
    const uint8_t middle =
        screen[static_cast<size_t>(r.y + r.height / 2) * s.reader->ReflowStride() + r.x +
               r.width / 2];
    EXPECT_LT(middle, 128);
    // The history keeps the screen shown.
    HistoryList written;
    ASSERT_EQ(written.ReadHistory(HistoryPath().c_str()), FileReadResult::kRead);
    EXPECT_EQ(written.Records()[0]->up_marker, s.Reflow().upMarker);
  }
}

TEST_F(ReaderTest, HitAcrossAHyphenatedLineBreakMarksBothParts) {
  for (const bool reflow : {false, true}) {
    for (const ReflowStyle style : {ReflowStyle::kPlain, ReflowStyle::kBook}) {
      SCOPED_TRACE(std::string(reflow ? "reflow " : "page ") + std::to_string(int(style)));
      std::filesystem::remove(HistoryPath());
      Session s(HistoryPath());
      s.settings.reflow_style = style;
      ASSERT_TRUE(s.Open(books().hyphen));
      s.reader->SetReflow(reflow);
      const SearchHit hit = FindHit(*s.reader->GetDocument(), "recursion");
      ASSERT_EQ(hit.boxes.size(), 2u);
      s.reader->ShowHit(hit);
      const std::vector<ContentRect> rects = s.reader->MarkRects();
      ASSERT_EQ(rects.size(), 2u);
      // "recur-" and "sion", not their neighbours: the first on the line above the second
      // on the page; in reflow mode, set one after the other.
      if (!reflow) {
        EXPECT_LT(rects[0].y, rects[1].y);
        EXPECT_GT(rects[0].x, rects[1].x);
      } else {
        EXPECT_TRUE(rects[0].y < rects[1].y || rects[0].x < rects[1].x);
      }
      for (const ContentRect& r : rects) EXPECT_TRUE(InView(s.view, r));
    }
  }
}

TEST_F(ReaderTest, MarkGoesWithPagingAndFarScrollsAndFollowsTheMode) {
  Session s(HistoryPath(), 300);
  ASSERT_TRUE(s.Open(books().book));
  s.reader->SetReflow(false);
  const SearchHit hit = FindHit(*s.reader->GetDocument(), "w55");
  ASSERT_EQ(hit.page, 0);
  s.reader->ShowHit(hit);
  ASSERT_EQ(s.reader->MarkRects().size(), 1u);

  // A line step keeps it in view; jumping a whole view up takes it out of view and away.
  s.reader->ScrollStep(ScrollDirection::kUp);
  EXPECT_EQ(s.reader->Mark().page, 0);
  s.reader->JumpStep(ScrollDirection::kUp);
  EXPECT_EQ(s.reader->Mark().page, -1);
  EXPECT_TRUE(s.reader->MarkRects().empty());

  // Reflow mode shows it on its screen, page mode again scrolled into view.
  s.reader->ShowHit(hit);
  s.reader->SetReflow(true);
  ASSERT_EQ(s.reader->MarkRects().size(), 1u);
  EXPECT_TRUE(InView(s.view, s.reader->MarkRects()[0]));
  s.reader->SetReflow(false);
  ASSERT_EQ(s.reader->MarkRects().size(), 1u);
  EXPECT_TRUE(InView(s.view, s.reader->MarkRects()[0]));

  // Paging, another page and taking it away each end it.
  s.reader->PageDown();
  EXPECT_EQ(s.reader->Mark().page, -1);
  s.reader->ShowHit(hit);
  s.reader->GoToPage(3, true);
  EXPECT_EQ(s.reader->Mark().page, -1);
  s.reader->ShowHit(hit);
  EXPECT_EQ(s.reader->PageNumber(), 1);
  s.view.calls.clear();
  s.view.repainted.clear();
  const ContentRect before = s.reader->MarkRects().at(0);
  s.reader->ClearMark();
  EXPECT_TRUE(s.reader->MarkRects().empty());
  ASSERT_EQ(s.view.repainted.size(), 1u);
  EXPECT_EQ(s.view.repainted[0].x, before.x);
  EXPECT_EQ(s.view.repainted[0].y, before.y);
  EXPECT_EQ(s.view.Count("Repaint"), 0);
  // A hit outside the book is ignored.
  SearchHit outside = hit;
  outside.page = 99;
  s.reader->ShowHit(outside);
  EXPECT_EQ(s.reader->Mark().page, -1);
  EXPECT_EQ(s.reader->PageNumber(), 1);
}

class ReaderCorpusTest : public testing::Test {
 protected:
  std::filesystem::path HistoryPath() const { return dir_.file("Quillet.ini"); }
  TempDir dir_;
};

TEST_F(ReaderCorpusTest, ReadsABookThroughInReflowModeAndBack) {
  const auto path = test::CorpusFile("DjVu3Spec_5-10.djvu");
  if (!path) GTEST_SKIP() << "QUILLET_CORPUS is not set";
  Session s(HistoryPath());
  ASSERT_TRUE(s.Open(*path));
  EXPECT_EQ(s.reader->PageCount(), 6);
  ASSERT_TRUE(s.reader->IsReflow());
  EXPECT_EQ(s.view.scale_list, (std::vector<int32_t>{300, 150, 100, 75, 60, 50}));
  int32_t page = 1, steps = 0;
  for (; steps < 2000; ++steps) {
    const int32_t up = s.Reflow().upMarker;
    s.reader->PageDown();
    if (s.reader->PageNumber() == page && s.Reflow().upMarker == up) break;
    EXPECT_GE(s.reader->PageNumber(), page);
    page = s.reader->PageNumber();
  }
  EXPECT_EQ(page, 6);
  EXPECT_GT(steps, 6);
  for (int i = 0; i < 2000 && (s.reader->PageNumber() > 1 || s.Reflow().upMarker > 0); ++i)
    s.reader->PageUp();
  EXPECT_EQ(s.reader->PageNumber(), 1);
  EXPECT_EQ(s.Reflow().upMarker, 0);
}

TEST_F(ReaderCorpusTest, PageResolutionsAndPagesWithoutText) {
  struct Case {
    const char* file;
    int32_t first;  // first entry of the scale list
    size_t entries;
    bool reflow;
  };
  const Case cases[] = {
      {"problem_page.djvu", 600, 12, false},
      {"boy.djvu", 100, 6, false},
      {"ccitt_2.djvu", 200, 6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto path = test::CorpusFile(c.file);
    if (!path) GTEST_SKIP() << "QUILLET_CORPUS is not set";
    Session s(HistoryPath());
    ASSERT_TRUE(s.Open(*path));
    ASSERT_FALSE(s.view.scale_list.empty());
    EXPECT_EQ(s.view.scale_list.front(), c.first);
    EXPECT_EQ(s.view.scale_list.size(), c.entries);
    EXPECT_EQ(s.reader->IsReflow(), c.reflow);
    s.reader->PageDown();
    s.reader->PageUp();
    EXPECT_EQ(s.reader->PageNumber(), 1);
  }
}

TEST_F(ReaderCorpusTest, MissingPagesOfAnIndirectBookFailAlone) {
  const auto path = test::CorpusFile("czech_indirect/index.djvu");
  if (!path) GTEST_SKIP() << "QUILLET_CORPUS is not set";
  Session s(HistoryPath());
  ASSERT_TRUE(s.Open(*path));
  ASSERT_EQ(s.reader->PageCount(), 85);
  s.reader->SetReflow(false);
  for (int32_t n = 0; n < 85; n += 7) {
    s.reader->GoToPage(n, true);
    EXPECT_EQ(s.reader->PageNumber(), n + 1);
  }
  for (int i = 0; i < 12; ++i) s.reader->PageBack();
  EXPECT_EQ(s.reader->PageNumber(), 1);
}

}  // namespace
}  // namespace quillet

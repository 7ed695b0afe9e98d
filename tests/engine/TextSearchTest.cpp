// Text search: matching on a page (case, hyphenation, line breaks), the stepwise round
// through a document, and searches of fixture and real documents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Document.h"
#include "engine/LibraryDocument.h"
#include "engine/PageImage.h"
#include "engine/TextSearch.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/SearchTestSupport.h"
#include "tests/support/Command.h"
#include "tests/support/DjvuFixture.h"
#include "tests/support/TempDir.h"

namespace quillet {
namespace {

using test::FileUrl;
using test::LinesTree;
using test::WordSpec;
using Lines = std::vector<std::vector<WordSpec>>;
using State = TextSearch::State;

// Word i of the page below has the box {i, 0, i + 1, 1}, so a hit's boxes name its words.
Lines NumberedLines(const std::vector<std::vector<std::string>>& words) {
  Lines lines;
  int n = 0;
  for (const auto& line : words) {
    lines.emplace_back();
    for (const std::string& w : line) {
      lines.back().push_back({w, n, 0, n + 1, 1});
      ++n;
    }
  }
  return lines;
}

std::vector<int> WordsOf(const std::vector<SearchBox>& boxes) {
  std::vector<int> words;
  for (const SearchBox& b : boxes) words.push_back(b.x_min);
  return words;
}

TEST(PageSearch, MatchesWordsAcrossLinesAndHyphens) {
  // 0 "The" 1 "Recur-" | 2 "sion" 3 "theorem," | 4 "well-" | 5 "known" 6 "ÉCOLE" 7 "semi-final"
  // | 8 "ﬁnal" 9 "-" | 10 "x" 11 "ΣΟΦΙΑ" 12 "Москва"
  const auto tree =
      LinesTree(NumberedLines({{"The", "Recur-"},
                               {"sion", "theorem,"},
                               {"well-"},
                               {"known",
                                "\xc3\x89"
                                "COLE",
                                "semi-final"},
                               {"\xef\xac\x81"
                                "nal",
                                "-"},
                               {"x", "\xce\xa3\xce\x9f\xce\xa6\xce\x99\xce\x91",
                                "\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0"}}));
  ASSERT_NE(tree, nullptr);
  const PageSearchText text(*tree);
  const struct {
    const char* query;
    std::vector<int> words;  // empty: no match
  } cases[] = {
      {"recursion", {1, 2}},
      {"RECUR-SION", {1, 2}},  // the hyphen may also be typed
      {"cursion", {1, 2}},
      {"recur", {1}},
      {"sion", {2}},
      {"the  Recursion   theorem", {0, 1, 2, 3}},
      {"recur sion", {}},         // a hyphenated word has no space in it
      {"theorem, well", {3, 4}},  // a plain line break is a space
      {"theoremwell", {}},
      {"wellknown", {4, 5}},
      {"well-known", {4, 5}},
      {"\xc3\xa9"
       "cole",
       {6}},              // Latin-1 letters fold
      {"semifinal", {}},  // a hyphen inside a line stays
      {"semi-final", {7}},
      {"final", {7}},       // the first match: "semi-final"
      {"final -", {8, 9}},  // the ligature spelt out; a lone hyphen joins nothing
      {"-x", {}},
      {"\xcf\x83\xce\xbf\xcf\x86\xce\xb9\xce\xb1", {11}},          // Greek, lower case
      {"\xd0\x9c\xd0\x9e\xd0\xa1\xd0\x9a\xd0\x92\xd0\x90", {12}},  // Cyrillic, upper case
      {"absent", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const std::u32string pattern = FoldSearchText(c.query);
    const int32_t at = text.Find(pattern, 0, text.Size(), SearchDirection::kForward);
    if (c.words.empty()) {
      EXPECT_EQ(at, -1);
      continue;
    }
    ASSERT_GE(at, 0);
    EXPECT_EQ(WordsOf(text.Boxes(pattern, at)), c.words);
  }
  EXPECT_EQ(FoldSearchText("  \t "), U"");
  EXPECT_EQ(FoldSearchText(std::string(1000, 'a')).size(), kMaxQueryLength);
}

// Pages of an in-memory document with a log of the pages whose text was read.
struct Book {
  std::vector<Lines> pages;  // an empty page has no text layer
  std::vector<int32_t> reads;

  TextSearch Search(const std::string& query, int32_t page, SearchDirection direction,
                    bool plain = false) {
    auto source = [this](int32_t p) -> std::unique_ptr<TextTree> {
      reads.push_back(p);
      if (pages[static_cast<size_t>(p)].empty()) return nullptr;
      return LinesTree(pages[static_cast<size_t>(p)]);
    };
    TextSearch::PlainTextSource plain_source;
    if (plain) {
      plain_source = [this](int32_t p, std::string& text) {
        if (pages[static_cast<size_t>(p)].empty()) return false;
        text = LinesTree(pages[static_cast<size_t>(p)])->Text();
        return true;
      };
    }
    return TextSearch(source, static_cast<int32_t>(pages.size()), query, page, direction,
                      plain_source);
  }
};

Book FiveWordPages(const std::vector<std::string>& words) {
  Book book;
  for (const std::string& w : words) {
    book.pages.push_back(w.empty() ? Lines{} : NumberedLines({{"page", w}}));
  }
  return book;
}

// Steps to the end of the round, checking that no step reads more than one page and that
// progress only grows; returns the hits as (page, first word) pairs.
std::vector<std::pair<int32_t, int>> RunRound(TextSearch& search, Book& book,
                                              std::vector<bool>* wrapped = nullptr) {
  std::vector<std::pair<int32_t, int>> hits;
  int32_t done = search.pages_done();
  for (int guard = 0; guard < 1000; ++guard) {
    const size_t before = book.reads.size();
    const State state = search.Step();
    EXPECT_LE(book.reads.size() - before, 1u);
    EXPECT_GE(search.pages_done(), done);
    EXPECT_LE(search.pages_done(), search.pages_in_round());
    done = search.pages_done();
    if (state == State::kRunning) continue;
    if (state != State::kFound) return hits;
    hits.push_back({search.hit().page, WordsOf(search.hit().boxes).at(0)});
    if (wrapped) wrapped->push_back(search.wrapped());
  }
  ADD_FAILURE() << "the search did not end";
  return hits;
}

TEST(DocumentSearch, NoHitWrapsOnceAndReportsIt) {
  const struct {
    SearchDirection direction;
    std::vector<int32_t> order;
  } cases[] = {
      {SearchDirection::kForward, {2, 3, 4, 0, 1}},
      {SearchDirection::kBackward, {2, 1, 0, 4, 3}},
  };
  for (const auto& c : cases) {
    Book book = FiveWordPages({"a", "b", "", "d", "e"});
    TextSearch search = book.Search("absent", 2, c.direction);
    EXPECT_TRUE(RunRound(search, book).empty());
    EXPECT_EQ(search.state(), State::kNotFound);
    EXPECT_TRUE(search.wrapped());
    EXPECT_EQ(book.reads, c.order);  // every page once, the page without text included
    EXPECT_EQ(search.pages_done(), 5);
    EXPECT_EQ(search.Step(), State::kNotFound);  // over: no more reading
    EXPECT_EQ(book.reads.size(), 5u);
  }
}

TEST(DocumentSearch, HitsInReadingOrderFromTheStartPage) {
  // "word" on pages 0 and 3 (twice on page 3); start on page 2.
  Book book;
  book.pages = {NumberedLines({{"a", "word"}}), NumberedLines({{"b"}}), NumberedLines({{"c"}}),
                NumberedLines({{"word", "x", "Word"}}), NumberedLines({{"e"}})};
  std::vector<bool> wrapped;
  TextSearch forward = book.Search("word", 2, SearchDirection::kForward);
  EXPECT_EQ(RunRound(forward, book, &wrapped),
            (std::vector<std::pair<int32_t, int>>{{3, 0}, {3, 2}, {0, 1}}));
  EXPECT_EQ(wrapped, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(book.reads, (std::vector<int32_t>{2, 3, 4, 0, 1}));

  book.reads.clear();
  wrapped.clear();
  TextSearch backward = book.Search("word", 2, SearchDirection::kBackward);
  EXPECT_EQ(RunRound(backward, book, &wrapped),
            (std::vector<std::pair<int32_t, int>>{{0, 1}, {3, 2}, {3, 0}}));
  EXPECT_EQ(wrapped, (std::vector<bool>{false, true, true}));
}

TEST(DocumentSearch, ContinueFromAHitInEitherDirection) {
  Book book;
  book.pages = {NumberedLines({{"word"}}), NumberedLines({{"b"}}),
                NumberedLines({{"word", "word"}}), NumberedLines({{"d"}})};
  TextSearch search = book.Search("word", 1, SearchDirection::kForward);
  while (search.Step() == State::kRunning) {
  }
  ASSERT_EQ(search.state(), State::kFound);
  EXPECT_EQ(search.hit().page, 2);
  EXPECT_EQ(WordsOf(search.hit().boxes), std::vector<int>{0});

  const struct {
    SearchDirection direction;
    int32_t page;
    int word;
    bool wrapped;
  } steps[] = {
      {SearchDirection::kForward, 2, 1, false},   // the next word on the same page
      {SearchDirection::kForward, 0, 0, true},    // past the end, round to page 0
      {SearchDirection::kBackward, 2, 1, true},   // back past the start to the last page
      {SearchDirection::kBackward, 2, 0, false},  // the word before it
      {SearchDirection::kBackward, 0, 0, false},
  };
  for (const auto& s : steps) {
    search.Continue(s.direction);
    while (search.Step() == State::kRunning) {
    }
    ASSERT_EQ(search.state(), State::kFound);
    EXPECT_EQ(search.hit().page, s.page);
    EXPECT_EQ(WordsOf(search.hit().boxes), std::vector<int>{s.word});
    EXPECT_EQ(search.wrapped(), s.wrapped);
  }
}

TEST(DocumentSearch, TheOnlyHitIsFoundAgainAfterAWholeRound) {
  Book book = FiveWordPages({"a", "b", "needle", "d"});
  TextSearch search = book.Search("needle", 0, SearchDirection::kForward);
  while (search.Step() == State::kRunning) {
  }
  ASSERT_EQ(search.state(), State::kFound);
  EXPECT_FALSE(search.wrapped());
  book.reads.clear();
  search.Continue(SearchDirection::kForward);
  while (search.Step() == State::kRunning) {
  }
  ASSERT_EQ(search.state(), State::kFound);
  EXPECT_EQ(search.hit().page, 2);
  EXPECT_TRUE(search.wrapped());
  // Pages 3, 0, 1 read once each; page 2's text is kept from the hit.
  EXPECT_EQ(book.reads, (std::vector<int32_t>{3, 0, 1}));
  search.Step();
  EXPECT_EQ(search.state(), State::kNotFound);
}

TEST(DocumentSearch, CancelEmptyQueryAndEmptyDocument) {
  Book book = FiveWordPages({"a", "b", "c"});
  TextSearch search = book.Search("zzz", 0, SearchDirection::kForward);
  EXPECT_EQ(search.Step(), State::kRunning);
  search.Cancel();
  EXPECT_EQ(search.Step(), State::kCancelled);
  EXPECT_EQ(book.reads.size(), 1u);

  TextSearch empty = book.Search(" \n ", 0, SearchDirection::kForward);
  EXPECT_EQ(empty.Step(), State::kEmpty);
  EXPECT_EQ(book.reads.size(), 1u);

  Book none;
  TextSearch nothing = none.Search("a", 0, SearchDirection::kForward);
  EXPECT_EQ(nothing.Step(), State::kNotFound);
}

// A page with far more text than one step may scan is searched over several steps, in
// both directions, and the hit at its far end is still found.
TEST(DocumentSearch, LongPageTakesSeveralSteps) {
  for (SearchDirection direction : {SearchDirection::kForward, SearchDirection::kBackward}) {
    // The needle where the scan ends: last going forward, first going backward.
    std::vector<std::string> words(30000, "filler");
    const bool forward = direction == SearchDirection::kForward;
    words.insert(forward ? words.end() : words.begin(), "needle");
    Book book;
    book.pages = {NumberedLines({{"needle"}}), NumberedLines({words})};
    TextSearch search = book.Search("NEEDLE", 1, direction);
    int steps = 1;
    while (search.Step() == State::kRunning) ++steps;
    ASSERT_EQ(search.state(), State::kFound);
    EXPECT_EQ(search.hit().page, 1);
    EXPECT_EQ(WordsOf(search.hit().boxes), std::vector<int>{forward ? 30000 : 0});
    EXPECT_EQ(book.reads, std::vector<int32_t>{1});  // read once, scanned in parts
    EXPECT_GE(steps, 7 * 30000 / kSearchStartsPerStep);
  }
}

// With the flat page text, zones are read only for pages that can hold the word, and a
// word hyphenated across a line break still counts as there.
TEST(DocumentSearch, FlatTextRulesPagesOut) {
  Book book;
  book.pages = {NumberedLines({{"no", "match"}}), NumberedLines({{"the", "recur-"}, {"sion"}}),
                Lines{}, NumberedLines({{"RECURSION"}})};
  TextSearch search = book.Search("Recursion", 0, SearchDirection::kForward, true);
  EXPECT_EQ(RunRound(search, book), (std::vector<std::pair<int32_t, int>>{{1, 1}, {3, 0}}));
  EXPECT_EQ(book.reads, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(search.pages_read(), 4);
  EXPECT_EQ(search.trees_read(), 2);
}

// Three pages: words on page 1, a hyphenated word over a line break on page 2, nothing on
// page 3.
class SearchDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::PageSpec first;
    first.text = test::LinesZones({{{"Alpha", 100, 700, 220, 740}, {"beta", 240, 700, 330, 740}}});
    first.ink = fixture::wordRects(*first.text);
    fixture::PageSpec second;
    second.text = test::LinesZones({{{"The", 60, 700, 150, 740}, {"recur-", 170, 700, 320, 740}},
                                    {{"sion", 60, 640, 160, 680}, {"works", 180, 640, 300, 680}}});
    second.ink = fixture::wordRects(*second.text);
    fixture::PageSpec bare;
    bare.ink = {{10, 10, 50, 50}};
    ASSERT_TRUE(fixture::writeBundled(book(), {first, second, bare}));
  }
  std::filesystem::path book() const { return dir_.file("book.djvu"); }
  fixture::TempDir dir_;
};

TEST_F(SearchDocument, HyphenatedWordOverALineBreak) {
  Document doc;
  ASSERT_TRUE(doc.Open(FileUrl(book())));
  TextSearch search(doc, "RECURSION", 2, SearchDirection::kForward);
  while (search.Step() == State::kRunning) {
  }
  ASSERT_EQ(search.state(), State::kFound);
  EXPECT_EQ(search.hit().page, 1);
  EXPECT_TRUE(search.wrapped());
  ASSERT_EQ(search.hit().boxes.size(), 2u);
  const SearchBox& a = search.hit().boxes[0];
  const SearchBox& b = search.hit().boxes[1];
  EXPECT_EQ((std::vector<int>{a.x_min, a.y_min, a.x_max, a.y_max}),
            (std::vector<int>{170, 700, 320, 740}));
  EXPECT_EQ((std::vector<int>{b.x_min, b.y_min, b.x_max, b.y_max}),
            (std::vector<int>{60, 640, 160, 680}));

  // On a rendering, the boxes are where the rendering's own text tree has those words.
  int32_t dpi = 100;
  PageImage* image = doc.GetPage(1, false, dpi, nullptr);
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->text, nullptr);
  for (const SearchBox& box : search.hit().boxes) {
    const SearchBox mapped = ToRendering(box, *image);
    ASSERT_GE(box.zone, 0);
    ASSERT_LT(static_cast<size_t>(box.zone), image->text->Zones().size());
    const TextZone& z = image->text->Zones()[static_cast<size_t>(box.zone)];
    EXPECT_EQ(z.kind, kZoneWord);
    EXPECT_EQ((std::vector<int>{mapped.x_min, mapped.y_min, mapped.x_max, mapped.y_max}),
              (std::vector<int>{z.xMin, z.yMin, z.xMax, z.yMax}));
  }

  search.Continue(SearchDirection::kForward);
  while (search.Step() == State::kRunning) {
  }
  EXPECT_EQ(search.state(), State::kFound);  // the same, after a whole round
  EXPECT_EQ(search.hit().page, 1);
}

TEST_F(SearchDocument, AbsentWordAndCaseInsensitivity) {
  Document doc;
  ASSERT_TRUE(doc.Open(FileUrl(book())));
  TextSearch absent(doc, "gamma", 0, SearchDirection::kBackward);
  while (absent.Step() == State::kRunning) {
  }
  EXPECT_EQ(absent.state(), State::kNotFound);
  EXPECT_TRUE(absent.wrapped());
  EXPECT_EQ(absent.pages_read(), 3);
  EXPECT_EQ(absent.trees_read(), 0);  // no page's text holds it

  for (const char* query : {"ALPHA BETA", "alpha beta", "aLpHa    bEtA"}) {
    SCOPED_TRACE(query);
    TextSearch search(doc, query, 0, SearchDirection::kForward);
    while (search.Step() == State::kRunning) {
    }
    ASSERT_EQ(search.state(), State::kFound);
    EXPECT_EQ(search.hit().page, 0);
    EXPECT_EQ(search.hit().boxes.size(), 2u);
  }
}

TEST(DocumentSearchText, WithoutTextOrOutline) {
  fixture::TempDir dir;
  fixture::PageSpec page;
  page.ink = {{10, 10, 50, 50}};
  ASSERT_TRUE(fixture::writeBundled(dir.file("bare.djvu"), {page, page}));
  Document doc;
  ASSERT_TRUE(doc.Open(FileUrl(dir.file("bare.djvu"))));
  std::string text = "stale";
  EXPECT_FALSE(doc.ExtractPlainText(0, text));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(doc.ExtractPlainText(2, text));
  EXPECT_FALSE(doc.ExtractPlainText(-1, text));
  TextSearch search(doc, "anything", 1, SearchDirection::kForward);
  while (search.Step() == State::kRunning) {
  }
  EXPECT_EQ(search.state(), State::kNotFound);
  EXPECT_EQ(search.pages_read(), 2);
  EXPECT_TRUE(doc.GetOutline().Empty());
}

// The text of a turned page is turned the same whether or not the page has been decoded
// (ExtractText reads the geometry from the page information when it has not).
TEST(DocumentSearchText, TurnedPagesBeforeAndAfterDecoding) {
  fixture::TempDir dir;
  for (int rotation : {0, 90, 180, 270}) {
    SCOPED_TRACE("rotation " + std::to_string(rotation));
    fixture::PageSpec page;
    page.width = 500;
    page.height = 700;
    page.rotation = rotation;
    page.text = test::LinesZones({{{"turned", 40, 600, 200, 650}, {"page", 220, 600, 330, 650}}});
    page.ink = fixture::wordRects(*page.text);
    const auto path = dir.file("turned" + std::to_string(rotation) + ".djvu");
    ASSERT_TRUE(fixture::writePage(path, page));
    LibraryDocument doc;
    ASSERT_TRUE(doc.Open(path.string()));
    std::unique_ptr<TextTree> before = doc.ExtractText(0);
    ASSERT_NE(doc.GetPageImage(0), nullptr);
    std::unique_ptr<TextTree> after = doc.ExtractText(0);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    ASSERT_EQ(before->Zones().size(), after->Zones().size());
    for (size_t i = 0; i < before->Zones().size(); ++i) {
      const TextZone& x = before->Zones()[i];
      const TextZone& y = after->Zones()[i];
      EXPECT_EQ((std::vector<int>{x.xMin, x.yMin, x.xMax, x.yMax}),
                (std::vector<int>{y.xMin, y.yMin, y.xMax, y.yMax}));
    }
  }
}

// A real book: the pages with hits are the pages whose text (as djvutxt prints it, line
// breaks after hyphens joined) holds the word, ignoring case.
TEST(DocumentSearchText, CorpusPagesWithHitsMatchDjvutxt) {
  auto path = test::CorpusFile("DjVu3Spec_5-10.djvu");
  if (!path) GTEST_SKIP() << "QUILLET_CORPUS not set";
  Document doc;
  ASSERT_TRUE(doc.Open(FileUrl(*path)));
  for (const std::string word : {"chunk", "djvu", "annotation", "zzzabsent"}) {
    SCOPED_TRACE(word);
    std::set<int32_t> expected;
    for (int32_t page = 1; page <= doc.PageCount(); ++page) {
      fixture::CommandResult r =
          fixture::runCommand({"djvutxt", "--page=" + std::to_string(page), path->string()});
      ASSERT_TRUE(r.ok()) << r.err;
      std::string text;
      for (size_t i = 0; i < r.out.size(); ++i) {
        if (r.out[i] == '-' && i + 1 < r.out.size() && r.out[i + 1] == '\n') {
          ++i;  // a hyphen ending a line
          continue;
        }
        text += static_cast<char>(std::tolower(static_cast<unsigned char>(r.out[i])));
      }
      if (text.find(word) != std::string::npos) expected.insert(page - 1);
    }
    std::set<int32_t> found;
    TextSearch search(doc, word, 0, SearchDirection::kForward);
    for (;;) {
      const State state = search.Step();
      if (state == State::kRunning) continue;
      if (state != State::kFound) break;
      found.insert(search.hit().page);
      EXPECT_FALSE(search.hit().boxes.empty());
    }
    EXPECT_EQ(found, expected);
    EXPECT_EQ(search.pages_read(), doc.PageCount());
  }
}

}  // namespace
}  // namespace quillet

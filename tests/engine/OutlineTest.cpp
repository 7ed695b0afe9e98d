// The table of contents: link resolution, the bounded walk of the library's outline
// expression, and outlines of real and fixture documents.
#include <gtest/gtest.h>
#include <libdjvu/miniexp.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/DecodeWorker.h"
#include "engine/Document.h"
#include "engine/Outline.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/SearchTestSupport.h"
#include "tests/support/Command.h"
#include "tests/support/DjvuFixture.h"
#include "tests/support/TempDir.h"

namespace quillet {
namespace {

using test::FileUrl;
using test::OutlineSpec;

// Reads one expression from `text` with the library's reader.
struct StringInput {
  // Borrowed: the string must outlive the read.
  const std::string* text;
  // Offset of the next byte to hand out.
  size_t pos;
};
// The reader pulls single bytes through two callbacks that find their state in data[0]. The
// returned expression belongs to the library's garbage collector, so callers store it in a
// minivar_t before anything else is allocated.
miniexp_t ReadExpression(const std::string& text) {
  StringInput input{&text, 0};
  miniexp_io_t io;
  miniexp_io_init(&io);
  io.data[0] = &input;
  io.fgetc = [](miniexp_io_t* io) -> int {
    auto* in = static_cast<StringInput*>(io->data[0]);
    // The cast keeps a byte such as 0xff from turning into a negative number that equals EOF.
    return in->pos < in->text->size() ? static_cast<unsigned char>((*in->text)[in->pos++]) : EOF;
  };
  io.ungetc = [](miniexp_io_t* io, int c) -> int {
    auto* in = static_cast<StringInput*>(io->data[0]);
    // Stepping back is enough because the reader returns the byte it has just taken. Reading EOF
    // did not advance `pos`, so there is nothing to undo for it.
    if (c != EOF && in->pos > 0) --in->pos;
    return c;
  };
  return miniexp_read_r(&io);
}

// What a test expects of one entry.
struct Expected {
  std::string title;
  // 0 for an entry at the top level.
  int32_t depth;
  // 1-based, with 0 for an entry that leads to no page.
  int32_t page_number;
  // Index of the enclosing entry in the same list, or -1 at the top level.
  int32_t parent;
};

// The size is asserted first so that the loop cannot index past either list. A failed ASSERT
// leaves just this helper; the calling test goes on.
void ExpectEntries(const Outline& outline, const std::vector<Expected>& expected) {
  ASSERT_EQ(outline.entries.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_EQ(outline.entries[i].title, expected[i].title);
    EXPECT_EQ(outline.entries[i].depth, expected[i].depth);
    EXPECT_EQ(outline.entries[i].page_number, expected[i].page_number);
    EXPECT_EQ(outline.entries[i].parent, expected[i].parent);
  }
}

TEST(OutlineLinks, ResolveToPages) {
  // Each row gives identifier, file name, title and page of a component, and a link may use any of
  // the three names. "7" and "ghost.djvu" are there to collide with the rules for numbers and for
  // the page range.
  const std::vector<OutlinePageName> names = {
      {"p0001.djvu", "chapter1.djvu", "Intro", 1},
      {"p0003.djvu", "p0003.djvu", "p0003.djvu", 3},
      {"7", "seven.djvu", "7", 2},  // a component whose identifier looks like a number
      {"ghost.djvu", "ghost.djvu", "ghost.djvu", 9},  // names a page past the end
  };
  // The document has 5 pages. A number in range wins; otherwise the text is looked up as a name,
  // so "#7" finds the component "7" on page 2, while "#ghost.djvu" leads to page 9 and gives 0.
  // Twenty digits with leading zeros still mean 2, and a value too large for 32 bits must not wrap
  // into the range. Signs and blanks, which the C number parsers accept, are refused.
  const struct {
    const char* link;
    int32_t page;
  } cases[] = {
      {"#1", 1},
      {"#005", 5},
      {"#00000000000000000002", 2},
      {"#6", 0},  // past the last page
      {"#0", 0},
      {"#99999999999999", 0},
      {"#p0003.djvu", 3},
      {"#chapter1.djvu", 1},  // file name
      {"#Intro", 1},          // title
      {"#7", 2},              // no page 7: the component named "7"
      {"#ghost.djvu", 0},
      {"#missing.djvu", 0},
      {"", 0},
      {"#", 0},
      {"p0003.djvu", 0},  // no '#': outside the document
      {"https://example.invalid/book.djvu#1", 0},
      {"#+1", 0},
      {"#-1", 0},
      {"# 2", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(ResolveOutlineLink(c.link, 5, names), c.page);
  }
}

TEST(OutlineTitles, CleanedAndCut) {
  // Each run of blanks and control characters becomes one space, and those at the ends vanish.
  EXPECT_EQ(CleanOutlineTitle("  Chapter\n1\t2 \r\n"), "Chapter 1 2");
  // The literal is split because A and B are hex digits that would join the escapes before them.
  // The leading 0x7f is trimmed and the 0x01 becomes the space.
  EXPECT_EQ(CleanOutlineTitle("\x7f"
                              "A\x01"
                              "B"),
            "A B");
  EXPECT_EQ(CleanOutlineTitle(""), "");
  EXPECT_EQ(CleanOutlineTitle(" \n "), "");
  // 300 two-byte characters: cut to whole characters within the bound.
  std::string long_title;
  for (int i = 0; i < 300; ++i) long_title += "\xc3\xa9";
  // The "x" puts each two-byte character at an odd offset, so whole characters give an odd length.
  // The result is the largest odd length within the bound, hence at most one byte below it.
  const std::string cut = CleanOutlineTitle("x" + long_title);
  EXPECT_LE(cut.size(), kOutlineMaxTitleBytes);
  EXPECT_GE(cut.size(), kOutlineMaxTitleBytes - 1);
  EXPECT_EQ(cut.size() % 2, 1u);  // "x" plus whole two-byte characters
  // 0xa9 is the second byte of the character; a cut in the middle would end in 0xc3.
  EXPECT_EQ(static_cast<unsigned char>(cut.back()), 0xa9);
}

TEST(OutlineExpression, SkipsMalformedItemsAndKeepsTheRest) {
  const std::vector<OutlinePageName> names = {{"p2.djvu", "p2.djvu", "p2.djvu", 2}};
  // A list with another head, or something that is no list, gives an empty outline. In the nested
  // case "#9" lies past the 3 pages, so C stays with page 0. In the malformed case C is entry 1
  // although its link is the number 7, and its child D still names it as parent; the dotted tail
  // after E ends the list.
  const struct {
    const char* text;
    std::vector<Expected> expected;
  } cases[] = {
      {"(bookmarks)", {}},
      {"(notbookmarks (\"A\" \"#1\"))", {}},
      {"\"bookmarks\"", {}},
      {"(bookmarks (\"A\" \"#1\" (\"B\" \"#p2.djvu\") (\"C\" \"#9\")) (\"D\" \"#2\"))",
       {{"A", 0, 1, -1}, {"B", 1, 2, 0}, {"C", 1, 0, 0}, {"D", 0, 2, -1}}},
      // Numbers, lists without a title and bare symbols are skipped with their children;
      // an entry without a link (or with a link that is no string) is kept without a page.
      {"(bookmarks 5 (1 (\"lost\" \"#1\")) sym (\"B\") (\"C\" 7 (\"D\" \"#2\")) (\"E\" \"#3\" . "
       "4))",
       {{"B", 0, 0, -1}, {"C", 0, 0, -1}, {"D", 1, 2, 1}, {"E", 0, 3, -1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The minivar_t keeps the expression from being collected while it is walked.
    minivar_t expr = ReadExpression(c.text);
    // miniexp_dummy is what the reader returns on a syntax error, so a mistake in a case's text
    // shows up here and not as an empty outline.
    ASSERT_NE(static_cast<miniexp_t>(expr), miniexp_dummy);
    const Outline outline = OutlineFromExpression(expr, 3, names);
    ExpectEntries(outline, c.expected);
    // Skipping malformed items is not truncation; the flag stands for entries lost to a bound.
    EXPECT_FALSE(outline.truncated);
  }
}

// An outline nested far deeper than any book: the walk keeps to its depth bound and does
// not recurse.
TEST(OutlineExpression, DeepNestingIsCutAtTheBound) {
  constexpr int kDepth = 100000;
  // Built from the innermost entry outwards, so building it needs no recursion either. Each new
  // cell is held in a minivar_t because the next allocation may run the collector.
  minivar_t inner = miniexp_nil;
  for (int k = 0; k < kDepth; ++k) {
    // The innermost entry gets no child list at all; consing nil would give it an empty list as a
    // child.
    minivar_t children = inner == miniexp_nil ? miniexp_nil : miniexp_cons(inner, miniexp_nil);
    minivar_t link = miniexp_string("#1");
    minivar_t rest = miniexp_cons(link, children);
    minivar_t title = miniexp_string("level");
    inner = miniexp_cons(title, rest);
  }
  minivar_t items = miniexp_cons(inner, miniexp_nil);
  minivar_t expr = miniexp_cons(miniexp_symbol("bookmarks"), items);
  const Outline outline = OutlineFromExpression(expr, 1, {});
  // One entry per level, so a cut at the depth bound leaves exactly that many entries, with depths
  // 0 to kOutlineMaxDepth - 1.
  ASSERT_EQ(outline.entries.size(), static_cast<size_t>(kOutlineMaxDepth));
  EXPECT_TRUE(outline.truncated);
  for (size_t i = 0; i < outline.entries.size(); ++i) {
    EXPECT_EQ(outline.entries[i].depth, static_cast<int32_t>(i));
    // In a single chain the parent is the entry before; for the first this gives -1, the mark of
    // the top level.
    EXPECT_EQ(outline.entries[i].parent, static_cast<int32_t>(i) - 1);
  }
}

TEST(OutlineExpression, LongListIsCutAtTheBound) {
  minivar_t items = miniexp_nil;
  // 500 entries more than the bound, all at the top level, so that depth plays no part in the cut.
  for (int k = 0; k < kOutlineMaxEntries + 500; ++k) {
    minivar_t link = miniexp_string("#1");
    minivar_t rest = miniexp_cons(link, miniexp_nil);
    minivar_t title = miniexp_string("entry");
    minivar_t item = miniexp_cons(title, rest);
    items = miniexp_cons(item, items);
  }
  minivar_t expr = miniexp_cons(miniexp_symbol("bookmarks"), items);
  const Outline outline = OutlineFromExpression(expr, 1, {});
  EXPECT_EQ(outline.entries.size(), static_cast<size_t>(kOutlineMaxEntries));
  EXPECT_TRUE(outline.truncated);
}

TEST(OutlineSelection, EntryOfTheCurrentPage) {
  Outline outline;
  // Title, link, page, depth and parent. The second entry leads to no page and must never be
  // chosen.
  for (int32_t page : {1, 0, 3, 3, 7}) outline.entries.push_back({"t", "", page, 0, -1});
  const struct {
    int32_t page;
    int32_t entry;
  } cases[] = {{1, 0}, {2, 0}, {3, 3}, {6, 3}, {7, 4}, {100, 4}};
  // The answer is the last entry with the greatest page not past the current one: page 2 gives
  // entry 0, page 3 the later of the two entries for it, page 6 still entry 3, and page 100 entry
  // 4.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(outline.EntryForPage(c.page), c.entry);
  }
  Outline late;
  late.entries.push_back({"t", "", 5, 0, -1});
  late.entries.push_back({"u", "", 0, 0, -1});
  // Page 4 comes before the first target, 5. The entry with page 0 must not count as lying before
  // it, so there is no current entry.
  EXPECT_EQ(late.EntryForPage(4), -1);
  EXPECT_EQ(Outline{}.EntryForPage(1), -1);
}

// Four pages with a nested outline: numbers, component identifiers, a page past the end, a
// component that does not exist and a link out of the document.
class OutlineDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::PageSpec page;
    page.ink = {{10, 10, 60, 60}};
    ASSERT_TRUE(fixture::writeBundled(book(), {page, page, page, page}));
    // The outline goes into the finished bundle, whose component names p0001.djvu and so on the
    // links refer to.
    const std::vector<OutlineSpec> outline = {
        {"Preface", "#1", {}},
        {"Part One",
         "#002",
         {{"Chapter 1", "#p0002.djvu", {}},
          {"Chapter 2", "#p0003.djvu", {{"Section 2.1", "#3", {}}, {"Lost", "#9", {}}}}}},
        {"Caf\xc3\xa9", "#p0004.djvu", {}},
        {"Nowhere", "#p0099.djvu", {}},
        {"Web", "https://example.invalid/", {}},
    };
    fixture::Status s = test::WriteOutline(book(), outline);
    ASSERT_TRUE(s) << s.message;
  }
  std::filesystem::path book() const { return dir_.file("book.djvu"); }
  // The nested outline flattened with parents before children: "Section 2.1" is entry 4 and its
  // parent 3 is "Chapter 2". "#9" is past the four pages, so "Lost" has page 0.
  const std::vector<Expected> expected_ = {
      {"Preface", 0, 1, -1},     {"Part One", 0, 2, -1},   {"Chapter 1", 1, 2, 1},
      {"Chapter 2", 1, 3, 1},    {"Section 2.1", 2, 3, 3}, {"Lost", 2, 0, 3},
      {"Caf\xc3\xa9", 0, 4, -1}, {"Nowhere", 0, 0, -1},    {"Web", 0, 0, -1},
  };
  fixture::TempDir dir_;
};

TEST_F(OutlineDocument, BundledAndIndirect) {
  // The split is made from the book after SetUp has written its outline, so the index file carries
  // the same outline.
  ASSERT_TRUE(fixture::makeIndirect(book(), dir_.file("indirect")));
  for (const auto& path : {book(), dir_.file("indirect") / "index.djvu"}) {
    // Reading in a worker process and in this one must give the same entries, although just the
    // first sends them across a process boundary.
    for (DecodeMode mode : {DecodeMode::Worker, DecodeMode::InProcess}) {
      SCOPED_TRACE(path.string() + (mode == DecodeMode::Worker ? " worker" : " in process"));
      Document doc(mode);
      ASSERT_TRUE(doc.Open(FileUrl(path)));
      const Outline outline = doc.GetOutline();
      ExpectEntries(outline, expected_);
      EXPECT_FALSE(outline.truncated);
      // A link that resolves to no page is still kept as text.
      EXPECT_EQ(outline.entries[5].link, "#9");
      // Entries 3 and 4 both lead to page 3; the later one is chosen.
      EXPECT_EQ(outline.EntryForPage(3), 4);
    }
  }
}

// Through the library: an outline nested deeper than the bound keeps its first levels.
TEST(OutlineDocuments, DeepOutlineInAFileIsCut) {
  fixture::TempDir dir;
  fixture::PageSpec page;
  ASSERT_TRUE(fixture::writeBundled(dir.file("deep.djvu"), {page, page}));
  OutlineSpec deep{"level 99", "#2", {}};
  // Wraps the innermost entry 99 times, giving 100 levels whose titles carry their depth. The last
  // title kept therefore shows where the cut fell.
  for (int level = 98; level >= 0; --level) {
    deep = OutlineSpec{"level " + std::to_string(level), "#1", {deep}};
  }
  fixture::Status s = test::WriteOutline(dir.file("deep.djvu"), {deep});
  ASSERT_TRUE(s) << s.message;
  Document doc;
  ASSERT_TRUE(doc.Open(FileUrl(dir.file("deep.djvu"))));
  const Outline outline = doc.GetOutline();
  EXPECT_TRUE(outline.truncated);
  ASSERT_EQ(outline.entries.size(), static_cast<size_t>(kOutlineMaxDepth));
  EXPECT_EQ(outline.entries.back().title, "level " + std::to_string(kOutlineMaxDepth - 1));
  EXPECT_EQ(outline.entries.back().depth, kOutlineMaxDepth - 1);
}

// A worker that stops while it reads the outline fails that call alone: the document has no
// table of contents (and does not ask again), and its pages and text still come.
TEST(OutlineDocuments, OutlineThatStopsTheWorkerFailsAlone) {
  fixture::TempDir dir;
  fixture::PageSpec page;
  page.text = test::LinesZones({{{"still", 40, 40, 120, 80}, {"here", 130, 40, 200, 80}}});
  page.ink = fixture::wordRects(*page.text);
  ASSERT_TRUE(fixture::writeBundled(dir.file("book.djvu"), {page, page}));
  ASSERT_TRUE(test::WriteOutline(dir.file("book.djvu"), {{"Start", "#2", {}}}));
  WorkerLimits limits;
  // Makes the worker hang when asked for the outline and at no page, so the failure can come from
  // this one call.
  limits.testHangPage = kTestHangAtOutline;
  // Short enough to keep the test quick; the failure message checked below quotes this number.
  limits.callTimeoutMs = 300;
  Document doc(DecodeMode::Worker, limits);
  ASSERT_TRUE(doc.Open(FileUrl(dir.file("book.djvu"))));
  EXPECT_TRUE(doc.GetOutline().Empty());
  EXPECT_NE(doc.LastFailure().find("longer than 300 ms"), std::string::npos) << doc.LastFailure();
  // The hung worker is gone and none has taken its place.
  EXPECT_EQ(doc.WorkerId(), 0);
  // If this call asked again, it would need a new worker, and the id would show it.
  EXPECT_TRUE(doc.GetOutline().Empty());
  EXPECT_EQ(doc.WorkerId(), 0) << "the outline is not asked for again";
  std::string text;
  // Text extraction after the failure must work, so the document has to obtain a fresh worker when
  // one is needed.
  EXPECT_TRUE(doc.ExtractPlainText(1, text));
  EXPECT_NE(text.find("still here"), std::string::npos) << text;
  // The failure belongs to the outline call and must not be charged to a page, which would then be
  // refused later.
  EXPECT_FALSE(doc.PageFailed(0));
  EXPECT_FALSE(doc.PageFailed(1));
  int32_t dpi = 100;
  const PageImage* image = doc.GetPage(0, false, dpi, nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_FALSE(image->ink.empty());
}

// What the worker sends is checked whole before an outline is built from it.
TEST(OutlineDocuments, ReceivedOutlinesAreChecked) {
  const std::string strings = "Part#1Chapter#2";
  // Each entry is depth, page, then offset and length of title and link in `strings`: "Chapter" is
  // 7 bytes from 6 and "#2" is 2 bytes from 13. Parents are not sent; they are worked out from the
  // depths.
  const std::vector<WireOutlineEntry> good = {{0, 1, 0, 4, 4, 2}, {1, 2, 6, 7, 13, 2}};
  Outline outline;
  ASSERT_TRUE(BuildReceivedOutline(good, strings, false, 3, outline));
  ASSERT_EQ(outline.entries.size(), 2u);
  EXPECT_EQ(outline.entries[1].title, "Chapter");
  EXPECT_EQ(outline.entries[1].link, "#2");
  EXPECT_EQ(outline.entries[1].parent, 0);
  EXPECT_FALSE(outline.truncated);

  // Each case replaces the second entry after a valid one at depth 0, breaking one rule. A depth
  // may grow by one step at most, so 2 is refused. 0xffffffff + 2 wraps to 1 in 32 bits and would
  // seem to end inside the strings if the sum were compared.
  struct Case {
    const char* what;
    WireOutlineEntry second;
  } cases[] = {
      {"two levels deeper", {2, 2, 6, 7, 13, 2}},
      {"negative depth", {-1, 2, 6, 7, 13, 2}},
      {"page past the end", {1, 4, 6, 7, 13, 2}},
      {"negative page", {1, -1, 6, 7, 13, 2}},
      {"title outside the strings", {1, 2, 500, 100, 13, 2}},
      {"link outside the strings", {1, 2, 6, 7, 527, 2}},
      {"title range wrapping around", {1, 2, 0xffffffffu, 2, 13, 2}},
      {"title longer than the bound", {1, 2, 0, uint32_t(kOutlineMaxTitleBytes) + 1, 13, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The 15 bytes of `strings` and this padding come to 13 more than the title bound. A title of
    // bound + 1 bytes from offset 0 thus fits the strings and can be refused just for its length.
    const std::string padded = strings + std::string(kOutlineMaxTitleBytes - 2, 'x');  // 528 bytes
    EXPECT_FALSE(BuildReceivedOutline({good[0], c.second}, padded, false, 3, outline));
    // `outline` still held the good result before the first case; a refusal must empty it and not
    // leave old or partial entries.
    EXPECT_TRUE(outline.Empty());
  }
  std::vector<WireOutlineEntry> chain;
  // Runs up to and including the bound, so the last entry is one level too deep. Removing it
  // leaves kOutlineMaxDepth entries, the last at index kOutlineMaxDepth - 1 with the one before as
  // its parent.
  for (int32_t d = 0; d <= kOutlineMaxDepth; ++d) chain.push_back({d, 1, 0, 4, 4, 2});
  EXPECT_FALSE(BuildReceivedOutline(chain, strings, true, 3, outline)) << "deeper than the bound";
  chain.pop_back();
  EXPECT_TRUE(BuildReceivedOutline(chain, strings, true, 3, outline));
  EXPECT_TRUE(outline.truncated);
  EXPECT_EQ(outline.entries.back().parent, kOutlineMaxDepth - 2);
  // All at depth 0 and valid on their own, so the count alone is over the bound.
  std::vector<WireOutlineEntry> many(kOutlineMaxEntries + 1, WireOutlineEntry{0, 1, 0, 4, 4, 2});
  EXPECT_FALSE(BuildReceivedOutline(many, strings, true, 3, outline)) << "longer than the bound";
}

TEST(OutlineDocuments, NoOutline) {
  fixture::TempDir dir;
  fixture::PageSpec page;  // no text either
  ASSERT_TRUE(fixture::writeBundled(dir.file("plain.djvu"), {page, page}));
  Document doc;
  // Asking before Open gives an empty outline instead of failing.
  EXPECT_TRUE(doc.GetOutline().Empty());  // not open
  ASSERT_TRUE(doc.Open(FileUrl(dir.file("plain.djvu"))));
  const Outline outline = doc.GetOutline();
  EXPECT_TRUE(outline.Empty());
  EXPECT_FALSE(outline.truncated);
}

// Real outlines against what djvused prints of them: the same entries at the same depths,
// and links resolved to the pages that djvused lists for page numbers and component names.
TEST(OutlineDocuments, CorpusOutlinesMatchDjvused) {
  std::vector<std::filesystem::path> books;
  if (auto p = test::CorpusFile("DjVu3Spec_5-10.djvu")) books.push_back(*p);
  if (auto p = test::CorpusFile("links.djvu")) books.push_back(*p);
  // The installed books below are extras: without a corpus file the test is skipped even if they
  // exist.
  if (books.empty()) GTEST_SKIP() << "QUILLET_CORPUS not set";
  // The documentation package's books, when installed: long outlines of other makers.
  for (const char* extra : {"/usr/share/doc/libdjvulibre-dev/djvulibre-book-ru.djvu",
                            "/usr/share/doc/libdjvulibre-dev/djvu3spec.djvu"}) {
    if (std::filesystem::exists(extra)) books.push_back(extra);
  }
  for (const auto& path : books) {
    SCOPED_TRACE(path.string());
    fixture::CommandResult printed =
        fixture::runCommand({"djvused", "-e", "print-outline", path.string()});
    ASSERT_TRUE(printed.ok()) << printed.err;
    fixture::CommandResult listed = fixture::runCommand({"djvused", "-e", "ls", path.string()});
    ASSERT_TRUE(listed.ok()) << listed.err;
    std::optional<int> pages = fixture::probePageCount(path);
    ASSERT_TRUE(pages);
    // "   3 P     6429  p0007.djvu": component identifier -> page.
    std::map<std::string, int> component_pages;
    // Takes the page number and the component identifier from lines of type P. Shared components
    // that are not pages do not match and stay out of the map.
    const std::regex page_line(R"(^\s*(\d+)\s+P\s+\d+\s+(\S+).*$)");
    std::istringstream ls(listed.out);
    for (std::string line; std::getline(ls, line);) {
      std::smatch m;
      if (std::regex_match(line, m, page_line)) component_pages[m[2]] = std::stoi(m[1]);
    }
    // djvused prints every entry as an indented ("TITLE" line (one space per level past
    // the first) followed by its "LINK" line.
    struct Printed {
      int depth;
      std::string link;
    };
    std::vector<Printed> expected;
    // The leading spaces give the depth: one is the top level, so two mean depth 1. The
    // "(bookmarks" line has no indent and matches neither pattern.
    const std::regex title_line(R"re(^( +)\(".*$)re");
    // The link may be followed by the closing brackets of its own entry and of the entries that
    // end with it.
    const std::regex link_line(R"re(^ +"(.*)"(\s*\))*\s*$)re");
    std::istringstream out(printed.out);
    // Title and link lines alternate; the flag keeps the two patterns in step, so each link goes
    // to the title just read.
    bool want_link = false;
    for (std::string line; std::getline(out, line);) {
      std::smatch m;
      if (!want_link && std::regex_match(line, m, title_line)) {
        expected.push_back({static_cast<int>(m[1].length()) - 1, ""});
        want_link = true;
      } else if (want_link && std::regex_match(line, m, link_line)) {
        expected.back().link = m[1];
        want_link = false;
      }
    }
    ASSERT_FALSE(expected.empty());

    Document doc;
    ASSERT_TRUE(doc.Open(FileUrl(path)));
    const Outline outline = doc.GetOutline();
    // Must hold before the loop, which indexes both lists with one counter.
    ASSERT_EQ(outline.entries.size(), expected.size());
    int resolved = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(expected[i].link);
      const OutlineEntry& e = outline.entries[i];
      EXPECT_EQ(e.depth, expected[i].depth);
      EXPECT_EQ(e.link, expected[i].link);
      // The expected page is worked out again from the djvused listings: a number in range first,
      // then a component name, otherwise 0. The digit pattern is tested before stoi, which throws
      // on text that is no number.
      int want = 0;
      const std::string& link = expected[i].link;
      if (link.size() > 1 && link[0] == '#') {
        const std::string target = link.substr(1);
        if (std::regex_match(target, std::regex(R"(\d+)")) && std::stoi(target) >= 1 &&
            std::stoi(target) <= *pages) {
          want = std::stoi(target);
        } else if (auto it = component_pages.find(target); it != component_pages.end()) {
          want = it->second;
        }
      }
      EXPECT_EQ(e.page_number, want);
      resolved += e.page_number > 0 ? 1 : 0;
    }
    // The books must have at least one link that leads to a page, or matching zeros could hide a
    // resolver that finds nothing. links.djvu is exempt from this.
    if (path.filename() != "links.djvu") {
      EXPECT_GT(resolved, 0);
    }
  }
}

}  // namespace
}  // namespace quillet

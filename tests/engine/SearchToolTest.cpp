// quillet-render outline and find on the command line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/SearchTestSupport.h"
#include "tests/support/Command.h"
#include "tests/support/DjvuFixture.h"
#include "tests/support/TempDir.h"

namespace quillet {
namespace {

using test::OutlineSpec;

// Runs the outline and find commands as a separate process against documents built afresh for each
// test, and compares exit status, standard output and messages exactly or by a key phrase. The
// two-page book has text and a nested outline; the bare one has neither. The tool is looked up in
// the folder QUILLET_BIN names, and without that variable the tests are skipped.
class SearchTool : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("QUILLET_BIN");
    if (bin == nullptr) GTEST_SKIP() << "QUILLET_BIN not set";
    tool_ = (std::filesystem::path(bin) / "quillet-render").string();
    ASSERT_TRUE(std::filesystem::exists(tool_)) << tool_;
    fixture::PageSpec first;
    // The boxes given here are the numbers the find tests expect back, as x_min,y_min,x_max,y_max.
    first.text = test::LinesZones({{{"Index", 100, 700, 220, 740}, {"see", 240, 700, 300, 740}}});
    first.ink = fixture::wordRects(*first.text);
    fixture::PageSpec second;
    // "semi-" ends its line and "colon;" starts the next, so a search for the joined word has to
    // cross the break. "INDEX" differs from page 1's "Index" only in case.
    second.text =
        test::LinesZones({{{"a", 60, 700, 80, 740}, {"semi-", 100, 700, 220, 740}},
                          {{"colon;", 60, 640, 200, 680}, {"INDEX", 220, 640, 400, 680}}});
    second.ink = fixture::wordRects(*second.text);
    ASSERT_TRUE(fixture::writeBundled(book(), {first, second}));
    // The document must exist already, since djvused edits it in place. The links cover a page
    // number, a component name and, with "#5", a page that a two-page book does not have.
    fixture::Status s = test::WriteOutline(
        book(),
        {{"Start", "#1", {{"Inner", "#p0002.djvu", {{"Deep", "#5", {}}}}}}, {"End", "#2", {}}});
    ASSERT_TRUE(s) << s.message;
    fixture::PageSpec bare;
    bare.ink = {{10, 10, 50, 50}};
    ASSERT_TRUE(fixture::writeBundled(dir_.file("bare.djvu"), {bare}));
  }
  std::filesystem::path book() const { return dir_.file("book.djvu"); }
  fixture::CommandResult Run(std::vector<std::string> args) {
    // The list is a copy, so callers can still use their own arguments after the call.
    args.insert(args.begin(), tool_);
    return fixture::runCommand(args);
  }
  fixture::TempDir dir_;
  std::string tool_;
};

TEST_F(SearchTool, OutlineIndentedWithPages) {
  fixture::CommandResult r = Run({"outline", book().string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Two spaces for each level, then the title, a tab and the page. "#p0002.djvu" resolves to page
  // 2, while "#5" leads nowhere and prints "-".
  EXPECT_EQ(r.out, "Start\t1\n  Inner\t2\n    Deep\t-\nEnd\t2\n");
  EXPECT_EQ(r.err, "");

  // A document without an outline is not a failure: the status stays 0 and the notice goes to
  // standard error, leaving standard output empty.
  fixture::CommandResult none = Run({"outline", dir_.file("bare.djvu").string()});
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_EQ(none.out, "");
  EXPECT_NE(none.err.find("has no outline"), std::string::npos) << none.err;
}

TEST_F(SearchTool, FindPrintsEveryHit) {
  fixture::CommandResult r = Run({"find", book().string(), "index"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "page 1 100,700,220,740\n"
            "page 2 220,640,400,680\n"
            "hits 2 pages 2\n");

  // One hit over two words prints both boxes on a single line and counts once.
  fixture::CommandResult joined = Run({"find", book().string(), "SEMICOLON", "-p", "2"});
  EXPECT_EQ(joined.exitCode, 0) << joined.err;
  EXPECT_EQ(joined.out, "page 2 100,700,220,740 60,640,200,680\nhits 1 pages 2\n");

  // From page 2 backwards: page 2, then page 1 after wrapping.
  fixture::CommandResult back = Run({"find", book().string(), "index", "-p", "2", "--backward"});
  // Page 1 lies before page 2, so going backwards reaches it without passing an end of the
  // document and its line carries no "wrapped".
  EXPECT_EQ(back.out,
            "page 2 220,640,400,680\n"
            "page 1 100,700,220,740\n"
            "hits 2 pages 2\n");
  // Forwards from page 2 the search passes the end of the book first, so the same hit on page 1 is
  // marked.
  fixture::CommandResult wrap = Run({"find", book().string(), "index", "-p", "2"});
  EXPECT_EQ(wrap.out,
            "page 2 220,640,400,680\n"
            "page 1 100,700,220,740 wrapped\n"
            "hits 2 pages 2\n");

  // After "--" a TEXT may start with '-': here the hyphen that ends a line. Backwards from
  // page 1, page 2 comes after wrapping.
  fixture::CommandResult dash = Run({"find", "--backward", "--", book().string(), "-COLON"});
  EXPECT_EQ(dash.exitCode, 0) << dash.err;
  // The match starts at the hyphen inside "semi-", yet the box printed is that of the whole word.
  EXPECT_EQ(dash.out, "page 2 100,700,220,740 60,640,200,680 wrapped\nhits 1 pages 2\n");

  fixture::CommandResult absent = Run({"find", book().string(), "absent"});
  // Finding nothing still counts as a successful run.
  EXPECT_EQ(absent.exitCode, 0);
  EXPECT_EQ(absent.out, "hits 0 pages 2\n");
}

TEST_F(SearchTool, Failures) {
  const std::string doc = book().string();
  // Mistakes that show in the arguments alone give status 2 and the usage text: a blank query,
  // page 0, an option without its value, or "-x" without a "--" before it.
  const std::vector<std::vector<std::string>> usage = {
      {"outline"},
      {"outline", doc, doc},
      {"find", doc},
      {"find", doc, "  "},
      {"find", doc, "x", "-p", "0"},
      {"find", doc, "x", "-p"},
      {"find", doc, "x", "--sideways"},
      {"find", doc, "x", "y"},
      {"find", doc, "-x"},
      {"find", "--", doc, "x", "y"},
  };
  for (const auto& args : usage) {
    SCOPED_TRACE(args.size() > 1 ? args[0] + " ... " + args.back() : args[0]);
    fixture::CommandResult r = Run(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("usage:"), std::string::npos);
  }
  const std::string missing = dir_.file("missing.djvu").string();
  // These are well formed and fail only against the document, with status 1: page 3 is a valid
  // number, but the book has two pages.
  const std::vector<std::vector<std::string>> failures = {
      {"outline", missing},
      {"find", missing, "x"},
      {"find", doc, "x", "-p", "3"},
  };
  for (const auto& args : failures) {
    fixture::CommandResult r = Run(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("quillet-render: "), std::string::npos);
  }
}

}  // namespace
}  // namespace quillet

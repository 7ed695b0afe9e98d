/*
 * Two commands that print what a reader would navigate by: the outline and the text matches. Both
 * check their arguments before opening the document, so a usage error costs no decoding. Results
 * go to stdout and notices to stderr, which keeps the output fit for other programs. Page numbers
 * are 1-based on the command line and in the output, while TextSearch counts from 0.
 */
#include "tools/quillet-render/NavigationCommands.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "engine/Document.h"
#include "engine/Outline.h"
#include "engine/TextSearch.h"
#include "tools/quillet-render/CommandLine.h"

namespace quillet {
namespace {

const char kOutlineUsage[] = "usage: quillet-render outline FILE\n";
const char kFindUsage[] =
    "usage: quillet-render find FILE TEXT [-p N] [--backward] [--in-process] (-- before a TEXT "
    "that starts with -)\n";

}  // namespace

int RunOutline(int argc, char** argv) {
  if (argc != 1) return UsageError("outline wants one FILE", kOutlineUsage);
  const std::string path = argv[0];
  Document doc;
  if (!doc.Open("file://" + path)) return Fail("cannot open " + path);
  const Outline outline = doc.GetOutline();
  // Only a notice: the loop below then prints nothing and the status is still kOk.
  if (outline.Empty()) std::fprintf(stderr, "quillet-render: %s has no outline\n", path.c_str());
  for (const OutlineEntry& e : outline.entries) {
    const std::string page = e.page_number > 0 ? std::to_string(e.page_number) : "-";
    // The width argument pads an empty string, which makes the indent: depth 2 gives four spaces,
    // depth 0 none.
    std::printf("%*s%s\t%s\n", 2 * e.depth, "", e.title.c_str(), page.c_str());
  }
  if (outline.truncated) {
    std::fprintf(stderr,
                 "quillet-render: the outline of %s is longer or deeper than %d entries"
                 " or %d levels; the rest is left out\n",
                 path.c_str(), kOutlineMaxEntries, kOutlineMaxDepth);
  }
  return kOk;
}

int RunFind(int argc, char** argv) {
  std::string file, text;
  bool have_text = false;
  int32_t page = 1;
  SearchDirection direction = SearchDirection::kForward;
  DecodeMode mode = DecodeMode::Worker;
  bool options = true;  // until "--": TEXT may start with '-'
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (!options) {
      // After "--" everything is positional, even "-p" or a second "--".
      if (file.empty()) {
        file = arg;
      } else if (!have_text) {
        text = arg;
        // A flag of its own, because an empty TEXT argument still counts as given and must not be
        // replaced by the next one.
        have_text = true;
      } else {
        return UsageError("more than FILE and TEXT given", kFindUsage);
      }
    } else if (arg == "-p" && i + 1 < argc) {
      auto n = ParseInt(argv[++i]);
      if (!n || *n < 1) return UsageError("-p wants a page number from 1", kFindUsage);
      page = *n;
    } else if (arg == "--backward") {
      direction = SearchDirection::kBackward;
    } else if (arg == "--in-process") {
      mode = DecodeMode::InProcess;  // for measuring what the worker costs
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A "-p" without a value after it ends up here too. A lone "-" has size 1 and goes on as
      // FILE or TEXT.
      return UsageError("unknown or incomplete option " + std::string(arg), kFindUsage);
    } else if (file.empty()) {
      file = arg;
    } else if (!have_text) {
      text = arg;
      have_text = true;
    } else {
      return UsageError("more than FILE and TEXT given", kFindUsage);
    }
  }
  if (file.empty() || !have_text) return UsageError("find wants FILE and TEXT", kFindUsage);
  // Tests the folded form, not TEXT as typed, so a TEXT that folds to nothing is refused before
  // the document is opened.
  if (FoldSearchText(text).empty()) return UsageError("TEXT has nothing to look for", kFindUsage);

  Document doc(mode);
  if (!doc.Open("file://" + file)) return Fail("cannot open " + file);
  // The option parser has already refused pages below 1, so after this test page - 1 is a valid
  // 0-based start. A document with no pages fails here even with the default page 1.
  if (page > doc.PageCount()) {
    return Fail("page " + std::to_string(page) + " is outside the document (1 to " +
                std::to_string(doc.PageCount()) + ")");
  }
  TextSearch search(doc, text, page - 1, direction);
  int32_t hits = 0;
  for (;;) {
    // One Step need not settle anything: kRunning means call again, kFound delivers one hit, and
    // every other state ends the search. The hit is printed before the next Step.
    const TextSearch::State state = search.Step();
    if (state == TextSearch::State::kRunning) continue;
    if (state != TextSearch::State::kFound) break;
    ++hits;
    std::printf("page %d", search.hit().page + 1);
    for (const SearchBox& b : search.hit().boxes) {
      std::printf(" %d,%d,%d,%d", b.x_min, b.y_min, b.x_max, b.y_max);
    }
    std::printf("%s\n", search.wrapped() ? " wrapped" : "");
  }
  std::printf("hits %d pages %d\n", hits, search.pages_read());
  return kOk;
}

}  // namespace quillet

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/TextTree.h"

namespace quillet {

class Document;
class PageImage;

enum class SearchDirection : uint8_t {
  kForward,
  kBackward,
};

// A rectangle in page pixels of the page as shown (origin bottom-left, y upwards), with
// the zone it came from.
struct SearchBox {
  int32_t zone = -1;  // index in TextTree::Zones() of the page's text tree (pre-order)
  int32_t x_min = 0;
  int32_t y_min = 0;
  int32_t x_max = 0;
  int32_t y_max = 0;
};

// One match of a search.
struct SearchHit {
  int32_t page = -1;             // 0-based
  int32_t offset = -1;           // where the match starts in the page's search text (orders hits)
  std::vector<SearchBox> boxes;  // one per word the match touches, in reading order
};

// The same rectangle in the pixels of a rendering of its page (ink-buffer pixels, row 0 at
// the bottom), mapped exactly as the rendering's text tree is.
SearchBox ToRendering(const SearchBox& box, const PageImage& image);

// A query as it is matched: letters folded to lower case (Latin, Greek and Cyrillic;
// the ligatures ff, fi, fl, ffi, ffl spelt out), runs of blanks made one space, blanks at
// both ends and soft hyphens dropped. Code points; at most kMaxQueryLength of them, from
// the first kMaxQueryInputBytes bytes.
std::u32string FoldSearchText(std::string_view utf8);
inline constexpr size_t kMaxQueryLength = 256;
inline constexpr size_t kMaxQueryInputBytes = 64 * 1024;
// Match starts one TextSearch::Step tries at most: a page with more text is searched over
// several steps.
inline constexpr int32_t kSearchStartsPerStep = 1 << 16;

// Folded text without blanks and hyphens, as UTF-8, appended to `out`. Whatever a page's
// words match, its skeleton is part of the skeleton of the page's text, however words and
// lines are cut (for a query without U+FFFD, the stand-in for bytes that are not UTF-8): a
// page whose text skeleton lacks the query's skeleton holds no match.
void AppendSearchSkeleton(std::string_view utf8, std::string& out);

// The words of one page in reading order as one folded string: words of a line are
// separated by one space, so are lines; a word that ends a line with a hyphen is joined to
// the first word of the next line and its hyphen becomes optional, so "recur-" + "sion" is
// found as "recursion" and as "recur-sion".
class PageSearchText {
 public:
  explicit PageSearchText(const TextTree& tree);

  // Where the first match of `pattern` (folded, not empty) starts among the starts in
  // [from, to), scanning upwards (forward) or downwards (backward); -1 when none.
  int32_t Find(const std::u32string& pattern, int32_t from, int32_t to,
               SearchDirection direction) const;
  // The boxes of the words the match of `pattern` starting at `start` touches.
  std::vector<SearchBox> Boxes(const std::u32string& pattern, int32_t start) const;
  int32_t Size() const { return static_cast<int32_t>(chars_.size()); }

 private:
  struct Word {
    SearchBox box;
  };
  // Length in chars_ of the match of pattern[j..] at i, or -1 (an optional hyphen may be
  // taken or skipped).
  int32_t MatchLength(const std::u32string& pattern, size_t i, size_t j) const;
  void AddWord(std::u32string_view folded, const SearchBox& box, bool glue, const void* line);

  std::u32string chars_;
  std::vector<int32_t> word_of_;  // per char: index in words_, -1 for a separator
  std::vector<bool> optional_;    // per char: a line-end hyphen that a match may skip
  std::vector<Word> words_;
  const void* last_line_ = nullptr;
};

// A search through a document's text layers, cut into steps so that a caller driven by
// ticks is never blocked for longer than one page. A round starts on a page and visits
// every page once in the given direction, wrapping past the last (first) page, and ends
// where it started:
//
//   TextSearch search(doc, "recursion", current_page, SearchDirection::kForward);
//   while (search.Step() == TextSearch::State::kRunning) { /* next tick; show Progress() */ }
//   if (search.state() == TextSearch::State::kFound) Show(search.hit());
//   search.Continue(SearchDirection::kForward);  // "next": a new round after the hit
//
// Step() after a hit goes on to the next hit of the same round. Single-threaded.
class TextSearch {
 public:
  enum class State : uint8_t {
    kRunning,    // call Step() again
    kFound,      // hit() holds the match
    kNotFound,   // the round is over without (further) matches
    kCancelled,  // Cancel() was called
    kEmpty,      // the query has nothing to look for
  };
  // The text of page `page` (0-based), null when it has none.
  using TextSource = std::function<std::unique_ptr<TextTree>(int32_t page)>;
  // The same page's text as one string (false when it has none): read first, so that the
  // zones are only read for pages that can hold a match.
  using PlainTextSource = std::function<bool(int32_t page, std::string& text)>;

  // Searches `document` (which must outlive the search) through Document::ExtractText,
  // starting at the beginning (forward) or end (backward) of `page`, clamped to the document.
  TextSearch(Document& document, std::string_view query, int32_t page, SearchDirection direction);
  // Searches `page_count` pages whose text comes from `source` (and `plain`, when given).
  TextSearch(TextSource source, int32_t page_count, std::string_view query, int32_t page,
             SearchDirection direction, PlainTextSource plain = nullptr);

  // Does the work of at most one page (reads its text once, tries at most
  // kSearchStartsPerStep match starts in it) and returns the state. Does nothing once the
  // round is over, cancelled or the query is empty.
  State Step();
  // Starts a new round from the current hit (or, without one, from where the last round
  // started) in `direction`: forward from just after the hit, backward from just before it.
  void Continue(SearchDirection direction);
  // Stops the search; Step() then does nothing.
  void Cancel();

  State state() const { return state_; }
  // The last match; page -1 before the first.
  const SearchHit& hit() const { return hit_; }
  // True once the round has passed the end (start, backward) of the document.
  bool wrapped() const { return wrapped_; }
  // Progress of the round: pages finished of pages to visit.
  int32_t pages_done() const { return visit_; }
  int32_t pages_in_round() const { return visits_; }
  // Pages whose text has been read, and of those the pages whose zones had to be read
  // too, over the search's life.
  int32_t pages_read() const { return pages_read_; }
  int32_t trees_read() const { return trees_read_; }

 private:
  void StartRound(int32_t page, int32_t anchor, SearchDirection direction);
  int32_t VisitPage(int32_t visit) const;
  const PageSearchText* TextOf(int32_t page, bool& read_now);

  TextSource source_;
  PlainTextSource plain_;
  int32_t page_count_ = 0;
  std::u32string pattern_;
  std::string skeleton_;  // the query's skeleton (see AppendSearchSkeleton)
  State state_ = State::kRunning;
  SearchDirection direction_ = SearchDirection::kForward;
  int32_t origin_page_ = 0;
  int32_t anchor_ = -1;  // offset of the match the round started from; -1 for none
  int32_t visit_ = 0;    // index of the page being visited in this round
  int32_t visits_ = 0;   // pages to visit: every page, the origin twice when anchored
  int32_t cursor_ = -1;  // next start to look at on the visited page; -1 = not placed yet
  bool wrapped_ = false;
  int32_t pages_read_ = 0;
  int32_t trees_read_ = 0;
  std::string plain_text_;      // scratch for plain_
  std::string plain_skeleton_;  // scratch: the skeleton of plain_text_
  SearchHit hit_;
  // The text of the page being visited and of the origin page, kept so that a page is read
  // once per visit.
  int32_t text_page_ = -1;
  std::unique_ptr<PageSearchText> text_;
  int32_t origin_text_page_ = -1;
  std::unique_ptr<PageSearchText> origin_text_;
};

}  // namespace quillet

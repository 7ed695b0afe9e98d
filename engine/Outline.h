#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct miniexp_s;

namespace quillet {

// One entry of a document's table of contents.
struct OutlineEntry {
  std::string title;  // UTF-8, one line (control characters become spaces), trimmed
  std::string link;   // the link as stored ("#12", "#p0012.djvu"), cut to kOutlineMaxLinkBytes
  int32_t page_number = 0;  // 1-based page the link names; 0 when it names no page of this document
  int32_t depth = 0;        // 0 for a top-level entry
  int32_t parent = -1;      // index of the parent entry in Outline::entries; -1 at top level
};

// A document's table of contents as plain data: entries in pre-order (every entry is
// followed by its children), so a list shows it as it stands, indented by depth.
struct Outline {
  std::vector<OutlineEntry> entries;
  bool truncated = false;  // the document's outline was deeper or longer than the bounds

  bool Empty() const { return entries.empty(); }
  // The entry to select while the reader is on `page_number` (1-based): the one with the
  // highest page not after it, the last such entry in pre-order when several share that
  // page; -1 when every entry lies after the page or has no page.
  int32_t EntryForPage(int32_t page_number) const;
};

// Bounds on what is read from a file: deeper entries are dropped with everything under them,
// entries past the count are dropped, longer titles are cut at a character boundary.
inline constexpr int32_t kOutlineMaxDepth = 32;
inline constexpr int32_t kOutlineMaxEntries = 20000;
inline constexpr size_t kOutlineMaxTitleBytes = 512;
inline constexpr size_t kOutlineMaxLinkBytes = 1024;  // kept in OutlineEntry::link (resolved whole)

// A name by which a link can point at a page: a page component's identifier, file name and
// title (what "#name" links may use).
struct OutlinePageName {
  std::string id;
  std::string name;
  std::string title;
  int32_t page_number = 0;  // 1-based
};

// The 1-based page a link names, 0 for none. "#N" is page N (leading zeros allowed) when
// 1 <= N <= page_count; any other "#name" is looked up among `names` (identifier first,
// then file name, then title). Links without '#' lead outside the document; relative links
// ("#+1", "#-1") have no base in a table of contents. All give 0.
int32_t ResolveOutlineLink(std::string_view link, int32_t page_count,
                           const std::vector<OutlinePageName>& names);

// A title as a list shows it: leading and trailing blanks are removed, every other byte
// below 0x20 and 0x7f becomes a space (all other bytes stay as they are), and a title longer
// than kOutlineMaxTitleBytes is cut before the first UTF-8 character that does not fit whole.
std::string CleanOutlineTitle(std::string_view title);

// Copies the library's outline expression "(bookmarks (TITLE LINK CHILD...) ...)" into an
// Outline, resolving every link against `page_count` and `names`. The walk keeps its own
// stack (no recursion) and stops at the bounds above, marking the outline truncated; items
// that are not a list starting with a title string are skipped with their children, a link
// that is not a string counts as empty. Anything that is not such an expression gives an
// empty outline.
Outline OutlineFromExpression(miniexp_s* bookmarks, int32_t page_count,
                              const std::vector<OutlinePageName>& names);

}  // namespace quillet

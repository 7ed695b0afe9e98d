// Builds a page's text from arbitrary bytes (first line the query, then lines of words
// whose zones are words, characters without words, or a line that carries its text) and
// matches the query in it: a match must be found from both ends, name valid zones, and be
// part of the page text's skeleton, which the search relies on to rule pages out (for
// patterns that are valid UTF-8).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/TextSearch.h"
#include "engine/TextTree.h"
#include "engine/TextZone.h"

using namespace quillet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t end_of_query = bytes.find('\n');
  if (end_of_query == std::string_view::npos) return 0;
  const std::string_view query = bytes.substr(0, end_of_query);

  std::vector<TextTree::Entry> entries;
  std::string text;
  auto add = [&](int32_t kind, int depth, std::string_view piece) {
    TextTree::Entry e;
    e.depth = depth;
    e.zone.kind = kind;
    e.zone.textStart = static_cast<int32_t>(text.size());
    e.zone.xMin = static_cast<int32_t>(entries.size());
    e.zone.xMax = e.zone.xMin + 1;
    text += piece;
    e.zone.textLength = static_cast<int32_t>(text.size()) - e.zone.textStart;
    entries.push_back(e);
    return entries.size() - 1;
  };
  add(kZonePage, 0, "");
  size_t pos = end_of_query + 1;
  while (pos < bytes.size()) {
    size_t eol = bytes.find('\n', pos);
    if (eol == std::string_view::npos) eol = bytes.size();
    std::string_view line = bytes.substr(pos, eol - pos);
    pos = eol + 1;
    const int style = line.empty() ? 0 : static_cast<unsigned char>(line[0]) % 3;
    if (!line.empty()) line.remove_prefix(1);
    const size_t line_index = add(kZoneLine, 1, style == 2 ? line : std::string_view());
    if (style != 2) {
      size_t w = 0;
      while (w <= line.size()) {
        size_t space = line.find(' ', w);
        if (space == std::string_view::npos) space = line.size();
        const std::string_view word = line.substr(w, space - w);
        if (style == 0) {
          add(kZoneWord, 2, word);
          text += ' ';
          entries.back().zone.textLength += 1;
        } else {
          for (char c : word) add(kZoneCharacter, 2, std::string_view(&c, 1));
        }
        w = space + 1;
      }
    }
    text += '\n';
    entries[line_index].zone.textLength =
        static_cast<int32_t>(text.size()) - entries[line_index].zone.textStart;
  }
  entries[0].zone.textLength = static_cast<int32_t>(text.size());
  TextTree tree;
  if (!tree.Build(entries, text)) return 0;

  const std::u32string pattern = FoldSearchText(query);
  if (pattern.empty()) return 0;
  const PageSearchText page(tree);
  const int32_t first = page.Find(pattern, 0, page.Size(), SearchDirection::kForward);
  const int32_t last = page.Find(pattern, 0, page.Size(), SearchDirection::kBackward);
  if ((first < 0) != (last < 0) || last < first) __builtin_trap();
  if (first < 0) return 0;
  for (int32_t at : {first, last}) {
    const std::vector<SearchBox> boxes = page.Boxes(pattern, at);
    if (boxes.empty()) __builtin_trap();
    for (const SearchBox& b : boxes) {
      if (b.zone < 0 || static_cast<size_t>(b.zone) >= tree.Zones().size()) __builtin_trap();
    }
  }
  // The search takes no skeleton of a pattern with U+FFFD (see TextSearch).
  if (pattern.find(U'\uFFFD') != std::u32string::npos) return 0;
  std::string page_skeleton, query_skeleton;
  AppendSearchSkeleton(tree.Text(), page_skeleton);
  std::string folded_query;
  for (char32_t c : pattern) {
    if (c == U' ' || c == U'-') continue;
    // Re-encode the folded pattern and take its skeleton the same way as the page's.
    char buffer[4];
    int n = 0;
    if (c < 0x80) {
      buffer[n++] = static_cast<char>(c);
    } else if (c < 0x800) {
      buffer[n++] = static_cast<char>(0xC0 | (c >> 6));
      buffer[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      buffer[n++] = static_cast<char>(0xE0 | (c >> 12));
      buffer[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      buffer[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      buffer[n++] = static_cast<char>(0xF0 | (c >> 18));
      buffer[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      buffer[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      buffer[n++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    folded_query.append(buffer, static_cast<size_t>(n));
  }
  AppendSearchSkeleton(folded_query, query_skeleton);
  if (page_skeleton.find(query_skeleton) == std::string::npos) __builtin_trap();
  return 0;
}

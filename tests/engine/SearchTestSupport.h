#pragma once

// Fixtures for the table-of-contents and search tests: outlines written with djvused and
// text trees built in memory.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/TextTree.h"
#include "tests/support/DjvuFixture.h"

namespace quillet::test {

// One outline entry as djvused's set-outline takes it.
struct OutlineSpec {
  std::string title;  // UTF-8
  std::string link;   // "#3", "#p0002.djvu", ...
  std::vector<OutlineSpec> children;
};

// Replaces the outline of the bundled document at `path` (djvused set-outline).
fixture::Status WriteOutline(const std::filesystem::path& path,
                             const std::vector<OutlineSpec>& entries);

// A word of an in-memory page: its text and its box in page pixels.
struct WordSpec {
  std::string text;
  int x_min, y_min, x_max, y_max;
};
// A page of lines of words as Document::ExtractText builds it (page > line > word zones,
// words followed by a space, lines closed by a line break).
std::unique_ptr<TextTree> LinesTree(const std::vector<std::vector<WordSpec>>& lines);

// The same lines as a fixture text layer (page > line > word).
fixture::ZoneSpec LinesZones(const std::vector<std::vector<WordSpec>>& lines);

}  // namespace quillet::test

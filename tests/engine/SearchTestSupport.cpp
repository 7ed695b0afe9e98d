/*
 * Turns plain lists of titles and words into test data: an outline stored in a document by running
 * djvused, a text tree held in memory, and zones for a fixture page. The outline goes through a
 * script file built recursively from quoted strings. The two word builders take the same lines and
 * nest them alike, page over line over word.
 */
#include "tests/engine/SearchTestSupport.h"

#include <cstdio>
#include <fstream>

#include "engine/TextZone.h"
#include "tests/support/Command.h"

namespace quillet::test {
namespace {

// A djvused string: printable ASCII as is, everything else in octal.
std::string Quote(const std::string& text) {
  std::string out = "\"";
  // Read as unsigned, so a UTF-8 byte above 0x7f stays positive when widened for %o.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char buffer[8];
      // Three digits at all times, so a digit that follows in the text is not taken into the
      // escape: the bytes C3 89 become \303\211.
      std::snprintf(buffer, sizeof buffer, "\\%03o", c);
      out += buffer;
    }
  }
  return out + "\"";
}

void AppendEntry(const OutlineSpec& e, std::string& out) {
  out += "(" + Quote(e.title) + " " + Quote(e.link);
  for (const OutlineSpec& child : e.children) {
    out += "\n ";
    // Children go inside the parent's parentheses, which is what nests them.
    AppendEntry(child, out);
  }
  out += ")";
}

}  // namespace

fixture::Status WriteOutline(const std::filesystem::path& path,
                             const std::vector<OutlineSpec>& entries) {
  std::string text = "(bookmarks";
  for (const OutlineSpec& e : entries) {
    text += "\n ";
    AppendEntry(e, text);
  }
  text += ")\n";
  const std::filesystem::path script = path.string() + ".outline";
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before djvused reads it.
  std::ofstream(script) << text;
  fixture::CommandResult r =
      fixture::runCommand({"djvused", "-s", "-e", "set-outline " + script.string(), path.string()});
  std::filesystem::remove(script);
  if (!r.ok()) return fixture::Status::failure("djvused set-outline failed: " + r.err);
  return fixture::Status::success();
}

std::unique_ptr<TextTree> LinesTree(const std::vector<std::vector<WordSpec>>& lines) {
  std::vector<TextTree::Entry> entries;
  std::string text;
  auto zone = [](int32_t kind, int depth, int32_t start) {
    TextTree::Entry e;
    e.depth = depth;
    e.zone.kind = kind;
    e.zone.textStart = start;
    return e;
  };
  entries.push_back(zone(kZonePage, 0, 0));
  for (const auto& line : lines) {
    // Kept as an index because adding words may reallocate the vector. The line's length is filled
    // in once its words are known.
    const size_t line_index = entries.size();
    entries.push_back(zone(kZoneLine, 1, static_cast<int32_t>(text.size())));
    for (const WordSpec& w : line) {
      TextTree::Entry e = zone(kZoneWord, 2, static_cast<int32_t>(text.size()));
      e.zone.xMin = w.x_min, e.zone.yMin = w.y_min, e.zone.xMax = w.x_max, e.zone.yMax = w.y_max;
      // The space counts towards the word: "a" then "semi-" gives starts 0 and 2, lengths 2 and 6,
      // and a line of 9 with its break.
      text += w.text + ' ';
      e.zone.textLength = static_cast<int32_t>(text.size()) - e.zone.textStart;
      entries.push_back(e);
    }
    text += '\n';
    entries[line_index].zone.textLength =
        static_cast<int32_t>(text.size()) - entries[line_index].zone.textStart;
  }
  // Must come before the text is moved into the tree below.
  entries[0].zone.textLength = static_cast<int32_t>(text.size());
  auto tree = std::make_unique<TextTree>();
  if (!tree->Build(entries, std::move(text))) return nullptr;
  return tree;
}

fixture::ZoneSpec LinesZones(const std::vector<std::vector<WordSpec>>& lines) {
  std::vector<fixture::ZoneSpec> line_zones;
  for (const auto& line : lines) {
    std::vector<fixture::ZoneSpec> words;
    for (const WordSpec& w : line) {
      words.push_back(fixture::ZoneSpec::leaf(fixture::ZoneKind::Word,
                                              {w.x_min, w.y_min, w.x_max, w.y_max}, w.text));
    }
    line_zones.push_back(fixture::ZoneSpec::make(fixture::ZoneKind::Line, {}, std::move(words)));
  }
  return fixture::ZoneSpec::make(fixture::ZoneKind::Page, {}, std::move(line_zones));
}

}  // namespace quillet::test

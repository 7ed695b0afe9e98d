/*
 * Turns the text of an input script into a checked list of commands. Load reads the file and hands
 * its text to Parse, which goes line by line through ParseLine and stops at the first error with
 * its line number. Stylus points get a second pass once all lines are known, because their limit
 * depends on the resize commands. The commands reach the caller's script only when both passes
 * succeed.
 */
#include "host/headless/HeadlessScript.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace quillet {

namespace {

// A carriage return counts as blank, so scripts with CRLF line ends parse the same.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// The words are views into the line, so they must not outlive its text.
std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    // Trailing blanks leave start at the end of the line and add no empty word.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Decimal digits only: signs, hex and trailing garbage are refused, and the
// value is bounded before it can overflow.
bool ParseNumber(std::string_view word, std::int32_t low, std::int32_t high, std::int32_t* out) {
  // Ten digits reach at most 9999999999, which fits the 64-bit value though not 32 bits. Leading
  // zeros count towards the ten.
  if (word.empty() || word.size() > 10) return false;
  std::int64_t value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return false;
  *out = static_cast<std::int32_t>(value);
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

using Kind = HeadlessScript::Command::Kind;

// Parses one non-blank, non-comment line; returns an empty message on success.
// Stylus points are checked later, against the largest panel of the script.
std::string ParseLine(std::string_view line, HeadlessScript::Command* command) {
  std::vector<std::string_view> w = Split(line);
  // w[0] exists because Parse passes on only trimmed lines that are not empty.
  const std::string_view verb = w[0];
  if (verb == "key" || verb == "stylus") {
    if (w.size() < 2)
      return std::string(verb) + " needs down, up" + (verb == "stylus" ? ", move" : "");
    const std::string_view how = w[1];
    if (verb == "key") {
      if (how == "down") {
        command->kind = Kind::kKeyDown;
      } else if (how == "up") {
        command->kind = Kind::kKeyUp;
      } else {
        return "key needs down or up";
      }
      // The word count is tested before w[2] is read; extra words are an error too.
      if (w.size() != 3) return "key " + std::string(how) + " needs one key code";
      if (!ParseNumber(w[2], 0, 255, &command->a)) return "key code must be a number 0..255";
      return {};
    }
    if (how == "down") {
      command->kind = Kind::kStylusDown;
    } else if (how == "move") {
      command->kind = Kind::kStylusMove;
    } else if (how == "up") {
      command->kind = Kind::kStylusUp;
    } else {
      return "stylus needs down, move or up";
    }
    if (w.size() != 4) return "stylus " + std::string(how) + " needs X and Y";
    // Coordinates start at 0, so the largest is one less than the longest side. Parse narrows this
    // bound afterwards to the panels the script really uses.
    if (!ParseNumber(w[2], 0, HeadlessScript::kMaxSide - 1, &command->a) ||
        !ParseNumber(w[3], 0, HeadlessScript::kMaxSide - 1, &command->b)) {
      return "stylus point must be two numbers 0..2047";
    }
    return {};
  }
  if (verb == "char") {
    command->kind = Kind::kChar;
    if (w.size() != 2) return "char needs one character code";
    if (!ParseNumber(w[1], 0, 255, &command->a)) return "character code must be a number 0..255";
    return {};
  }
  if (verb == "wait") {
    command->kind = Kind::kWait;
    if (w.size() != 2) return "wait needs milliseconds";
    if (!ParseNumber(w[1], 0, HeadlessScript::kMaxWait, &command->a)) {
      return "wait must be 0..3600000 milliseconds";
    }
    return {};
  }
  if (verb == "screenshot") {
    command->kind = Kind::kScreenshot;
    // The path is the rest of the line, so names with blanks work.
    std::string_view rest = Trim(line);
    // The line arrives trimmed, so the verb is at its very start and can be cut off by length:
    // "screenshot  my shot.png" leaves "my shot.png".
    rest = Trim(rest.substr(verb.size()));
    if (rest.empty()) return "screenshot needs a file name";
    // A length of 4 would be the bare extension with no name before it.
    if (!EndsWith(rest, ".png") || rest.size() == 4) return "screenshot file must end in .png";
    command->path = std::string(rest);
    return {};
  }
  if (verb == "resize") {
    command->kind = Kind::kResize;
    if (w.size() != 3) return "resize needs a width and a height";
    if (!ParseNumber(w[1], HeadlessScript::kMinSide, HeadlessScript::kMaxSide, &command->a) ||
        !ParseNumber(w[2], HeadlessScript::kMinSide, HeadlessScript::kMaxSide, &command->b)) {
      return "resize sides must be 240..2048";
    }
    return {};
  }
  if (verb == "quit") {
    command->kind = Kind::kQuit;
    if (w.size() != 1) return "quit takes nothing";
    return {};
  }
  return "unknown command '" + std::string(verb) + "'";
}

}  // namespace

bool HeadlessScript::Parse(std::string_view text, HeadlessScript* out, Error* error,
                           int panel_width, int panel_height) {
  // Cleared first, so that after a parse error the script is empty rather than holding old
  // commands.
  out->commands_.clear();
  std::vector<Command> commands;
  int number = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    // The last line may lack a line break; pos then passes the end and the loop stops.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    // Tested before comments are skipped, so a NUL is refused there too. In a screenshot path it
    // would cut the name short where the file is opened by its C string.
    if (line.find('\0') != std::string_view::npos) {
      *error = {number, "line holds a NUL byte"};
      return false;
    }
    std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    Command command;
    command.line = number;
    std::string message = ParseLine(trimmed, &command);
    if (!message.empty()) {
      *error = {number, message};
      return false;
    }
    commands.push_back(std::move(command));
  }
  // A resized window may be turned: its longest side can lie along either axis.
  int max_x = panel_width, max_y = panel_height;
  // The limits cover the whole script, not the panel size at each command. With a 240 x 320 panel
  // and "resize 400 300", both limits become 400, so "stylus down 350 350" passes even above the
  // resize line; without the resize it is refused.
  for (const Command& c : commands) {
    if (c.kind != Kind::kResize) continue;
    const int longest = std::max(c.a, c.b);
    max_x = std::max(max_x, longest);
    max_y = std::max(max_y, longest);
  }
  for (const Command& c : commands) {
    const bool stylus =
        c.kind == Kind::kStylusDown || c.kind == Kind::kStylusMove || c.kind == Kind::kStylusUp;
    if (stylus && (c.a >= max_x || c.b >= max_y)) {
      *error = {c.line, "stylus point must lie on the " + std::to_string(max_x) + " x " +
                            std::to_string(max_y) + " panel"};
      return false;
    }
  }
  out->commands_ = std::move(commands);
  return true;
}

bool HeadlessScript::Load(const std::string& path, HeadlessScript* out, Error* error,
                          int panel_width, int panel_height) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = {0, "cannot read " + path};
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) {
    *error = {0, "cannot read " + path};
    return false;
  }
  return Parse(text.str(), out, error, panel_width, panel_height);
}

}  // namespace quillet

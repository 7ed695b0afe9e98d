/*
 * Holds the preferences as plain values plus an ordered list of key bindings, and converts them to
 * and from the text of the settings file. A file is read word by word over a copy of the current
 * values, and the copy replaces them only when the text was not damaged. Writing builds the whole
 * text in memory before ReplaceFile gets it. Defaults and file lines both enter the list through
 * Bind, which keeps a single entry for a key.
 */
#include "viewer/Settings.h"

#include <cstring>

#include "viewer/TextFile.h"

namespace quillet {
namespace {

struct DefaultBinding {
  const char* key;
  const char* command;
};

// The order matters: FormatSettings writes the Key lines in list order, so after a reset these ten
// come first in the file.
constexpr DefaultBinding kDefaultBindings[] = {
    {"DownArrow", "PageDown"},  {"UpArrow", "PageUp"},         {"LeftArrow", "PrevPage"},
    {"RightArrow", "NextPage"}, {"Return", "Reflow"},          {"DownArrowS", "ScrollDown"},
    {"UpArrowS", "ScrollUp"},   {"LeftArrowS", "JumpScrollL"}, {"RightArrowS", "JumpScrollR"},
    {"ReturnS", "Reflow"},
};

String NameOf(const char* text) {
  String name;
  name.Assign(text, Settings::kMaxNameLength);
  return name;
}

}  // namespace

void Settings::ResetToDefaults() {
  bindings_.clear();
  for (const DefaultBinding& binding : kDefaultBindings) Bind(binding.key, binding.command);
  preferred_dpi = kDefaultPreferredDpi;
  cache_size = kDefaultCacheSize;
  reflow_style = ReflowStyle::kBook;
  night_mode = false;
  line_paging = false;
}

bool Settings::Bind(const char* key, const char* command) {
  String name = NameOf(key);
  String bound = NameOf(command);
  // Both copies are made before the list is touched, so a failed one leaves the old binding as it
  // was.
  if (!name.HasBuffer() || !bound.HasBuffer()) return false;
  for (KeyBinding& binding : bindings_) {
    if (binding.key == name) {
      binding.command = std::move(bound);
      return true;
    }
  }
  // Only a new key counts against the limit; with 50 entries stored, a known key can still get
  // another command.
  if (static_cast<int32_t>(bindings_.size()) >= kMaxBindings) return false;
  bindings_.push_back(KeyBinding{std::move(name), std::move(bound)});
  return true;
}

const char* Settings::BoundCommand(const char* key) const {
  for (const KeyBinding& binding : bindings_)
    if (binding.key == key) return binding.command.Text();
  return nullptr;
}

bool Settings::ParseSettings(std::FILE* file, TextProblem* problem) {
  // Read into a copy so that a damaged file leaves the values as they were.
  Settings read = *this;
  TextScanner scanner(file);
  char word[kMaxWordLength + 1];
  // A word that matches no branch is skipped, and so is its value on the next turn. A break on an
  // absent or unreadable value leaves the decision to Damaged below: without damage, what was read
  // so far is kept.
  while (scanner.Word(word, sizeof word)) {
    int32_t number = 0;
    if (std::strcmp(word, "PrefferedDPI") == 0) {
      if (scanner.Decimal(number) != TextScanner::Number::kRead) break;
      // Rendering divides by the resolution.
      if (number > 0) read.preferred_dpi = number;
    } else if (std::strcmp(word, "CacheSize") == 0) {
      if (scanner.Decimal(number) != TextScanner::Number::kRead) break;
      read.cache_size = number;
    } else if (std::strcmp(word, "Key") == 0) {
      char key[kMaxWordLength + 1];
      char command[kMaxWordLength + 1];
      if (!scanner.Word(key, sizeof key) || !scanner.Word(command, sizeof command)) break;
      // A key already in the list changes in place: over the defaults, "Key Return PageDown"
      // alters the fifth entry and leaves the other nine.
      read.Bind(key, command);
    } else if (std::strcmp(word, "Autoload") == 0) {
      if (!scanner.Word(word, sizeof word)) break;
      read.autoload = std::strcmp(word, "true") == 0;
    } else if (std::strcmp(word, "ReflowStyle") == 0) {
      if (!scanner.Word(word, sizeof word)) break;
      if (std::strcmp(word, "plain") == 0) read.reflow_style = ReflowStyle::kPlain;
      if (std::strcmp(word, "book") == 0) read.reflow_style = ReflowStyle::kBook;
    } else if (std::strcmp(word, "NightMode") == 0) {
      if (!scanner.Word(word, sizeof word)) break;
      read.night_mode = std::strcmp(word, "true") == 0;
    } else if (std::strcmp(word, "LinePaging") == 0) {
      if (!scanner.Word(word, sizeof word)) break;
      read.line_paging = std::strcmp(word, "true") == 0;
    }
  }
  if (scanner.Damaged()) {
    if (problem != nullptr) *problem = scanner.Problem();
    return false;
  }
  *this = std::move(read);
  return true;
}

std::string Settings::FormatSettings() const {
  std::string text;
  for (const KeyBinding& binding : bindings_) {
    text += "Key ";
    text += binding.key.Text() ? binding.key.Text() : "";
    text += ' ';
    text += binding.command.Text() ? binding.command.Text() : "";
    text += '\n';
  }
  text += "PrefferedDPI " + std::to_string(preferred_dpi) + "\n";
  text += "CacheSize " + std::to_string(cache_size) + "\n";
  // Keys newer than the file format are written only when they differ from their default,
  // so a file with the defaults is the same text as before they existed.
  if (reflow_style == ReflowStyle::kPlain) text += "ReflowStyle plain\n";
  if (night_mode) text += "NightMode true\n";
  if (line_paging) text += "LinePaging true\n";
  // The last line has no newline, so a new entry has to be added above it.
  text += autoload ? "Autoload true" : "Autoload false";
  return text;
}

FileReadResult Settings::ReadSettings(const char* path) {
  std::FILE* file = path != nullptr ? std::fopen(path, "r") : nullptr;
  if (file == nullptr) return FileReadResult::kMissing;
  TextProblem problem;
  const bool ok = ParseSettings(file, &problem);
  // Closed before the file is moved aside; what the parser noted in problem goes along.
  std::fclose(file);
  if (ok) return FileReadResult::kRead;
  SetAsideDamagedFile(path, problem);
  return FileReadResult::kDamaged;
}

bool Settings::WriteSettings(const char* path) const {
  return ReplaceFile(path, FormatSettings());
}

}  // namespace quillet

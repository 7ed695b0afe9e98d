/*
 * Turns argument text into numbers, and failures into a line on stderr plus the exit status, so a
 * command can end with a single return statement.
 */
#include "tools/quillet-render/CommandLine.h"

#include <charconv>
#include <cstdio>
#include <system_error>

namespace quillet {

int Fail(const std::string& message) {
  std::fprintf(stderr, "quillet-render: %s\n", message.c_str());
  return kFailed;
}

int UsageError(const std::string& problem, const char* usageText) {
  std::fprintf(stderr, "quillet-render: %s\n%s", problem.c_str(), usageText);
  return kUsage;
}

std::optional<int32_t> ParseInt(std::string_view text) {
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops quietly at the first character it cannot use, so "12x" is refused only by the
  // end test.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool ParsePair(std::string_view text, char separator, int32_t& a, int32_t& b) {
  const size_t at = text.find(separator);
  if (at == std::string_view::npos) return false;
  // "800x" fails here on its empty second part.
  auto first = ParseInt(text.substr(0, at));
  auto second = ParseInt(text.substr(at + 1));
  if (!first || !second) return false;
  a = *first;
  b = *second;
  return true;
}

}  // namespace quillet

// Caption formats come from skins: the C library's formatting for what is
// sound, the directive as it stands for anything else, and never a read past
// the arguments.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "toolkit/widgets/CaptionFormat.h"

namespace quillet {
namespace {

std::string Format(const char* format, std::vector<CaptionArg> args) {
  return FormatCaptionText(format, args.data(), args.size());
}

template <typename... T>
std::string Printf(const char* format, T... values) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

TEST(CaptionFormat, SoundDirectivesFormatAsTheCLibraryDoes) {
  struct Case {
    std::string got, expected;
  } cases[] = {
      {Format("Page %d of %d", {3, 120}), Printf("Page %d of %d", 3, 120)},
      {Format("%05d|%-6i|%+d", {42, -7, 9}), Printf("%05d|%-6i|%+d", 42, -7, 9)},
      {Format("%x %X %#x %u", {255, 255, 16, 7}), Printf("%x %X %#x %u", 255, 255, 16, 7)},
      {Format("%.3d %10.4d", {5, 12}), Printf("%.3d %10.4d", 5, 12)},
      {Format("[%s] [%8s] [%-8s] [%.2s]", {"abc", "abc", "abc", "abc"}),
       Printf("[%s] [%8s] [%-8s] [%.2s]", "abc", "abc", "abc", "abc")},
      {Format("%c%c", {'o', 'k'}), "ok"},
      {Format("%ld and %lld and %hd", {1, 2, 3}), "1 and 2 and 3"},
      {Format("100%%", {}), "100%"},
      {Format("%d", {int64_t{-9000000000}}), "-9000000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(CaptionFormat, AnythingElseStaysAsWritten) {
  const std::string long_text(300, 'q');
  struct Case {
    std::string got, expected;
  } cases[] = {
      // More directives than arguments: the rest stay.
      {Format("%d of %d", {3}), "3 of %d"},
      {Format("%s%s%s%s", {}), "%s%s%s%s"},
      // The wrong kind of argument.
      {Format("%s", {5}), "%s"},
      {Format("%d", {"five"}), "%d"},
      // Directives that would write, read pointers, take widths from the
      // arguments or format floating point.
      {Format("%n%p%*d%f", {1, 2, 3, 4}), "%n%p%*d%f"},
      // Fields wider than 64.
      {Format("%65d|%.99d|%1000d", {1, 2, 3}), "%65d|%.99d|%1000d"},
      {Format("%64d", {1}).size() == 64 ? "ok" : "wrong", "ok"},
      // A directive cut off at the end.
      {Format("50%", {1}), "50%"},
      {Format("%-", {1}), "%-"},
      // Long texts are taken whole.
      {Format("<%s>", {long_text.c_str()}), "<" + long_text + ">"},
      {Format(nullptr, {1}), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

}  // namespace
}  // namespace quillet

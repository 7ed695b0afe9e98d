/*
 * Feeds text to the script parser and checks both results: the list of commands, and the line
 * number and message of an error. A script is taken whole or not at all, so one bad line leaves no
 * commands even when good lines stand before it. Lines count from 1, with blank and comment lines
 * included.
 */
#include "host/headless/HeadlessScript.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

using Kind = HeadlessScript::Command::Kind;

TEST(HeadlessScript, ParsesEveryCommand) {
  const std::string text =
      "# a comment\n"
      "key down 40\n"
      "  key up 40  \r\n"
      "\n"
      "char 65\n"
      "stylus down 0 0\n"
      "stylus move 239 319\n"
      "stylus up 10 20\n"
      "wait 25\n"
      "screenshot out dir/shot 1.png\n"
      "   # indented comment\n"
      "quit\n";
  HeadlessScript script;
  HeadlessScript::Error error;
  ASSERT_TRUE(HeadlessScript::Parse(text, &script, &error)) << error.message;
  const auto& c = script.Commands();
  // Twelve lines give nine commands, since two comments and a blank line are skipped yet still
  // counted in the line numbers below.
  ASSERT_EQ(c.size(), 9u);
  struct Expected {
    Kind kind;
    int a, b, line;
  } expected[] = {
      {Kind::kKeyDown, 40, 0, 2},   {Kind::kKeyUp, 40, 0, 3},         {Kind::kChar, 65, 0, 5},
      {Kind::kStylusDown, 0, 0, 6}, {Kind::kStylusMove, 239, 319, 7}, {Kind::kStylusUp, 10, 20, 8},
      {Kind::kWait, 25, 0, 9},      {Kind::kScreenshot, 0, 0, 10},    {Kind::kQuit, 0, 0, 12},
  };
  for (std::size_t i = 0; i < c.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(c[i].kind, expected[i].kind);
    EXPECT_EQ(c[i].a, expected[i].a);
    EXPECT_EQ(c[i].b, expected[i].b);
    EXPECT_EQ(c[i].line, expected[i].line);
  }
  EXPECT_EQ(c[7].path, "out dir/shot 1.png");
}

TEST(HeadlessScript, RefusesBadLinesWithTheirNumber) {
  // Several rows sit just past a limit: key code 256, and x 240 or y 320 on a panel whose last
  // point is (239, 319). The twenty-digit wait is too large for 64 bits, so it must be refused
  // rather than wrap to another number.
  struct Case {
    const char* line;
  } cases[] = {
      {"key 40"},
      {"key down"},
      {"key down 256"},
      {"key down -1"},
      {"key down 0x28"},
      {"key down 40 41"},
      {"key sideways 40"},
      {"char"},
      {"char 300"},
      {"char 6a"},
      {"stylus down 240 0"},
      {"stylus down 0 320"},
      {"stylus down 10"},
      {"stylus tap 1 2"},
      {"stylus"},
      {"wait"},
      {"wait 3600001"},
      {"wait 99999999999999999999"},
      {"wait 10 20"},
      {"screenshot"},
      {"screenshot shot.bmp"},
      {"screenshot .png"},
      {"quit now"},
      {"jump 3"},
      {"KEY DOWN 40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    HeadlessScript script;
    HeadlessScript::Error error;
    const std::string text = std::string("# header\nwait 10\n") + c.line + "\nquit\n";
    EXPECT_FALSE(HeadlessScript::Parse(text, &script, &error));
    EXPECT_EQ(error.line, 3);
    EXPECT_FALSE(error.message.empty());
    EXPECT_TRUE(script.Commands().empty());
  }
}

TEST(HeadlessScript, RefusesNulBytesAndCountsLastLineWithoutNewline) {
  HeadlessScript script;
  HeadlessScript::Error error;
  // The length 13 is given because a string built from the bare literal would stop at the NUL and
  // hide it from the parser.
  EXPECT_FALSE(HeadlessScript::Parse(std::string("quit\nch\0ar 1\n", 13), &script, &error));
  EXPECT_EQ(error.line, 2);
  EXPECT_FALSE(HeadlessScript::Parse("quit\n\nbogus", &script, &error));
  EXPECT_EQ(error.line, 3);
  EXPECT_TRUE(HeadlessScript::Parse("", &script, &error));
  EXPECT_TRUE(script.Commands().empty());
}

TEST(HeadlessScript, MissingFileIsLineZero) {
  HeadlessScript script;
  HeadlessScript::Error error;
  EXPECT_FALSE(HeadlessScript::Load("/nonexistent/script.txt", &script, &error));
  EXPECT_EQ(error.line, 0);
}

}  // namespace
}  // namespace quillet

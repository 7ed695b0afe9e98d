/*
 * Checks the C string duplicator and the braced-value reader. Each text for the reader goes into a
 * temporary C file and is read back through its FILE pointer, so successive reads share one file
 * position and go on where the last one stopped.
 */
#include "toolkit/runtime/TextUtilities.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace quillet {
namespace {

// A temporary C run-time file holding text, positioned at its start.
struct TextFile {
  explicit TextFile(const std::string& text) : file(std::tmpfile()) {
    std::fwrite(text.data(), 1, text.size(), file);
    // C requires a positioning call between writing and reading the same stream.
    std::rewind(file);
  }
  ~TextFile() { std::fclose(file); }
  std::FILE* file;
};

TEST(TextUtilitiesTest, DuplicateText) {
  char* copy = DuplicateText("hello");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "hello");
  // The copy belongs to the caller and comes from the C heap, hence free and not delete.
  std::free(copy);
  char* empty = DuplicateText("");
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  std::free(empty);
  EXPECT_EQ(DuplicateText(nullptr), nullptr);
}

TEST(TextUtilitiesTest, ReadBracedValue) {
  struct Case {
    const char* line;
    const char* value;
  };
  // The value runs from the first opening character to the last closing one on the line, so {{x}}
  // gives {x}. Without a closing character the line's last character is dropped, whatever it is: a
  // line end, or the d of "end".
  const Case cases[] = {
      {"Path {a}b}c\n", "a}b"},
      {" {hello world}\n", "hello world"},
      {" {}\n", ""},
      {" {no close\n", "no close"},
      {" {no close and no line end", "no close and no line en"},
      {"no open}\n", ""},
      {"a}b{c}\n", "c"},
      {"", ""},
      {"{\n", ""},
      {"{{x}}\n", "{x}"},
  };
  for (const auto& c : cases) {
    TextFile text(c.line);
    char buffer[64];
    // The filler makes a missing terminator show, above all where the value is empty.
    std::memset(buffer, '#', sizeof buffer);
    size_t length = ReadBracedValue(buffer, sizeof buffer, '{', '}', text.file);
    EXPECT_STREQ(buffer, c.value) << c.line;
    EXPECT_EQ(length, std::strlen(c.value)) << c.line;
  }
}

TEST(TextUtilitiesTest, ReadBracedValueReadsOneLineAtATime) {
  TextFile text("LastDir {/home/me}\nName {book}\ntail");
  char buffer[32];
  ReadBracedValue(buffer, sizeof buffer, '{', '}', text.file);
  EXPECT_STREQ(buffer, "/home/me");
  ReadBracedValue(buffer, sizeof buffer, '{', '}', text.file);
  EXPECT_STREQ(buffer, "book");
  char rest[8] = {};
  ASSERT_NE(std::fgets(rest, sizeof rest, text.file), nullptr);
  EXPECT_STREQ(rest, "tail");
  // The buffer still holds "book", so this shows that a read at the end clears it.
  ReadBracedValue(buffer, sizeof buffer, '{', '}', text.file);  // at the end
  EXPECT_STREQ(buffer, "");
}

TEST(TextUtilitiesTest, ReadBracedValueCutsToTheBuffer) {
  std::string longValue(700, 'v');
  TextFile text("Path {" + longValue + "}\nnext {ok}\n");
  char small[8];
  // Eight bytes hold seven characters and the terminator; the result is the stored length, not
  // 700.
  EXPECT_EQ(ReadBracedValue(small, sizeof small, '{', '}', text.file), 7u);
  EXPECT_STREQ(small, "vvvvvvv");
  // The rest of the long line was consumed, not left for the next read.
  EXPECT_EQ(ReadBracedValue(small, sizeof small, '{', '}', text.file), 2u);
  EXPECT_STREQ(small, "ok");

  TextFile other("{abc}\n");
  char none[1] = {'#'};
  // With size 0 not even a terminator may be written.
  EXPECT_EQ(ReadBracedValue(none, 0, '{', '}', other.file), 0u);
  EXPECT_EQ(none[0], '#');
  EXPECT_EQ(ReadBracedValue(nullptr, 0, '{', '}', nullptr), 0u);
}

}  // namespace
}  // namespace quillet

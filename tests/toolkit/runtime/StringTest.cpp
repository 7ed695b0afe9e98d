/*
 * Checks a string class with a 16-bit capacity that includes the terminator, and the list class
 * built on it. A string without a buffer is a state of its own, distinct from empty text, and most
 * operations are tried on both. The tests pin exact capacities as well as text, because the
 * capacity is copied between strings and written to streams. Failed allocations and damaged stream
 * data are provoked through the shared test heap and memory stream.
 */
#include "toolkit/runtime/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/runtime/RuntimeTestHelpers.h"
#include "toolkit/runtime/StringList.h"

namespace quillet {
namespace {

using testing::FailingHeap;
using testing::MemoryStream;

// Null stands for "a String without buffer" on the left and "a null text" on the right.
struct EqualityCase {
  const char* value;
  const char* text;
  bool equal;
};

TEST(StringTest, EqualityDistinguishesNoBufferFromEmpty) {
  const EqualityCase cases[] = {
      {nullptr, nullptr, true}, {nullptr, "", false}, {"", nullptr, false},
      {"", "", true},           {"abc", "abc", true}, {"abc", "ABC", false},
      {"abc", "ab", false},     {"ab", "abc", false}, {"abc", nullptr, false},
  };
  for (const auto& c : cases) {
    String s(c.value);
    EXPECT_EQ(s.Equals(c.text), c.equal)
        << (c.value ? c.value : "(none)") << " vs " << (c.text ? c.text : "(null)");
    // A null text becomes a String without buffer, so the same table also holds for comparing two
    // strings.
    EXPECT_EQ(s == String(c.text), c.equal);
  }
  EXPECT_FALSE(String().HasBuffer());
  EXPECT_TRUE(String("").HasBuffer());
  EXPECT_TRUE(String().IsEmpty());
  EXPECT_TRUE(String("").IsEmpty());
  EXPECT_TRUE(String(8).IsEmpty());
  // The explicit type selects the constructor that takes a capacity; a bare 0 could also be read
  // as a null pointer.
  EXPECT_FALSE(String(uint16_t{0}).HasBuffer());
}

TEST(StringTest, ConstructionSetsExactCapacities) {
  String sized(8);
  EXPECT_EQ(sized.Capacity(), 8);
  EXPECT_EQ(sized.Length(), 0);
  EXPECT_STREQ(sized.Text(), "");

  String prefix("abcdef", 3);
  // Three characters and the terminator.
  EXPECT_EQ(prefix.Capacity(), 4);
  EXPECT_STREQ(prefix.Text(), "abc");

  String whole("abcdef");
  EXPECT_EQ(whole.Capacity(), 7);
  EXPECT_EQ(whole.Length(), 6);

  // A copy keeps the source's capacity and every byte of its buffer.
  String roomy(10);
  roomy = "ab";
  // Index 5 lies behind the terminator of "ab" but inside the buffer, so this byte shows whether a
  // copy takes the whole buffer or just the text.
  roomy.Data()[5] = 'z';
  String copy(roomy);
  EXPECT_EQ(copy.Capacity(), 10);
  EXPECT_STREQ(copy.Text(), "ab");
  EXPECT_EQ(copy.Data()[5], 'z');

  String assigned("a much longer text");
  assigned = roomy;
  // Assigning a String takes over its capacity, even downwards: the 18 characters needed 19
  // before, and now it is 10. Assigning plain text never shrinks.
  EXPECT_EQ(assigned.Capacity(), 10);
  EXPECT_EQ(assigned.Data()[5], 'z');
  assigned = assigned;
  EXPECT_STREQ(assigned.Text(), "ab");

  String none;
  String noneCopy(none);
  EXPECT_FALSE(noneCopy.HasBuffer());
}

TEST(StringTest, GrowthIsExact) {
  String s;
  s.Append('a');
  EXPECT_EQ(s.Capacity(), 2);
  s.Append('b');
  EXPECT_EQ(s.Capacity(), 3);
  s.Append("cd");
  // Four characters and the terminator; growth reserves nothing extra, so repeated appends to a
  // full string reallocate each time.
  EXPECT_EQ(s.Capacity(), 5);
  EXPECT_STREQ(s.Text(), "abcd");

  // Assigning text grows but never shrinks.
  s = "xy";
  EXPECT_EQ(s.Capacity(), 5);
  EXPECT_STREQ(s.Text(), "xy");
  s.Append('z');  // fits: no growth
  EXPECT_EQ(s.Capacity(), 5);
  s = "longer text";
  EXPECT_EQ(s.Capacity(), 12);

  // Assigning null removes the buffer instead of storing empty text.
  s = nullptr;
  EXPECT_FALSE(s.HasBuffer());

  String t("ab");
  ASSERT_TRUE(t.SetCapacity(20));
  EXPECT_STREQ(t.Text(), "ab");
  EXPECT_EQ(t.Capacity(), 20);
  // 3 is the smallest capacity that still holds "ab" and its terminator.
  ASSERT_TRUE(t.SetCapacity(3));
  EXPECT_STREQ(t.Text(), "ab");
  t.ReleaseBuffer();
  EXPECT_EQ(t.Capacity(), 0);
  EXPECT_EQ(t.Text(), nullptr);
  // A string that had no buffer gets one with empty, terminated text, so Text() is no longer null.
  ASSERT_TRUE(t.SetCapacity(4));
  EXPECT_STREQ(t.Text(), "");
}

TEST(StringTest, AppendAndAssignCounts) {
  struct Case {
    const char* start;
    const char* text;
    int32_t n;
    const char* result;
    uint16_t capacity;
  };
  // A count beyond the text takes all of it, and the capacity follows the characters really added:
  // n = 10 with "cdef" gives 4 + 2 + 1 = 7. Zero or a null text changes nothing.
  const Case appends[] = {
      {"ab", "cdef", -1, "abcdef", 7},     {"ab", "cdef", 2, "abcd", 5},
      {"ab", "cdef", 0, "ab", 3},          {"ab", "cdef", 10, "abcdef", 7},
      {"ab", "cdef", 0x8002, "abcdef", 7},  // bit 15 set means "all"
      {nullptr, "cd", -1, "cd", 3},        {"ab", nullptr, -1, "ab", 3},
  };
  for (const auto& c : appends) {
    String s(c.start);
    s.Append(c.text, c.n);
    EXPECT_STREQ(s.Text(), c.result) << c.text << " n=" << c.n;
    EXPECT_EQ(s.Capacity(), c.capacity) << c.text << " n=" << c.n;
  }

  String s("zzzzzz");
  s.Assign("abcdef", 3);
  EXPECT_STREQ(s.Text(), "abc");
  // The buffer for "zzzzzz" is large enough and is kept.
  EXPECT_EQ(s.Capacity(), 7);
  s.Assign("ab", 9);  // grows to n + 1 and terminates at n
  EXPECT_STREQ(s.Text(), "ab");
  // Unlike Append, Assign sizes the buffer by the count it was given, 9 + 1, and not by the two
  // characters found.
  EXPECT_EQ(s.Capacity(), 10);
  EXPECT_EQ(s.Data()[9], '\0');
  s.Assign("new", -1);
  EXPECT_STREQ(s.Text(), "new");

  String joined = String("ab") + "cd" + 'e';
  EXPECT_STREQ(joined.Text(), "abcde");
  EXPECT_EQ(joined.Capacity(), 6);

  // Sources inside the String's own buffer survive the growth.
  String self("abc");
  // The source pointer refers to the buffer that has to grow, so the text must still be readable
  // when it is copied.
  self.Append(self.Text());
  EXPECT_STREQ(self.Text(), "abcabc");
  // Source and destination share one buffer: the second "abc" starts at index 3, and two of its
  // characters move to the front.
  self.Assign(self.Text() + 3, 2);
  EXPECT_STREQ(self.Text(), "ab");
  self = self.Text() + 1;
  EXPECT_STREQ(self.Text(), "b");
}

TEST(StringTest, TextIsCutAtTheLargestCapacity) {
  // More than a 16-bit capacity can express. The text is cut to 65534 characters plus the
  // terminator, and from then on each attempt to add a character fails without changing the
  // length.
  std::string big(70000, 'q');
  String s(big.c_str());
  EXPECT_EQ(s.Capacity(), 65535);
  EXPECT_EQ(s.Length(), 65534);
  EXPECT_FALSE(s.Append('x'));
  EXPECT_FALSE(s.Append("more"));
  EXPECT_EQ(s.Length(), 65534);
  EXPECT_FALSE(s.InsertAt(0, 'x'));
}

TEST(StringTest, SearchesAndCuts) {
  String s("key=value=more");
  EXPECT_EQ(s.IndexOf('='), 3);
  EXPECT_EQ(s.IndexOf('#'), -1);
  // The terminator is not part of the searched text, unlike with strchr.
  EXPECT_EQ(s.IndexOf('\0'), -1);
  EXPECT_EQ(String().IndexOf('a'), -1);
  EXPECT_EQ(s.Find('v'), s.Text() + 4);
  EXPECT_EQ(String().Find('a'), nullptr);

  // Cuts at the first separator; the second '=' stays in the part that is returned.
  char* rest = s.CutAt('=');
  ASSERT_NE(rest, nullptr);
  EXPECT_STREQ(s.Text(), "key");
  EXPECT_STREQ(rest, "value=more");
  EXPECT_EQ(s.CutAt('#'), nullptr);
  EXPECT_EQ(String().CutAt('a'), nullptr);
}

TEST(StringTest, Replace) {
  struct Case {
    const char* text;
    char from, to;
    uint16_t count;
    const char* result;
  };
  // Replacing a character by itself counts as no replacement, so "aaa" gives 0.
  const Case cases[] = {
      {"a\\b\\c", '\\', '/', 2, "a/b/c"},
      {"abc", 'x', 'y', 0, "abc"},
      {"aaa", 'a', 'a', 0, "aaa"},
      {"", 'a', 'b', 0, ""},
  };
  for (const auto& c : cases) {
    String s(c.text);
    EXPECT_EQ(s.Replace(c.from, c.to), c.count) << c.text;
    EXPECT_STREQ(s.Text(), c.result);
  }
  EXPECT_EQ(String().Replace('a', 'b'), 0);
}

TEST(StringTest, InsertAt) {
  struct Case {
    const char* text;
    uint16_t index;
    char c;
    const char* result;
  };
  // An index past the end appends, as 40 does on "ab", and a string without a buffer gets one.
  const Case cases[] = {
      {"bc", 0, 'a', "abc"},  {"ac", 1, 'b', "abc"},  {"ab", 2, 'c', "abc"},
      {"ab", 40, 'c', "abc"}, {nullptr, 0, 'a', "a"}, {"", 0, 'a', "a"},
  };
  for (const auto& c : cases) {
    String s(c.text);
    ASSERT_TRUE(s.InsertAt(c.index, c.c));
    EXPECT_STREQ(s.Text(), c.result);
    EXPECT_EQ(s.Capacity(), std::string(c.result).size() + 1);
  }
  String roomy(10);
  roomy = "ac";
  roomy.InsertAt(1, 'b');
  // The new character fits, so the larger capacity is kept; the cases above had to grow by exactly
  // one.
  EXPECT_EQ(roomy.Capacity(), 10);
  EXPECT_STREQ(roomy.Text(), "abc");
}

TEST(StringTest, DeleteRange) {
  struct Case {
    const char* text;
    uint16_t index, n;
    const char* result;
  };
  // The count is clipped to what follows the index: 100 from index 4 removes the last two
  // characters. An index at or past the end removes nothing.
  const Case cases[] = {
      {"abcdef", 1, 2, "adef"},   {"abcdef", 0, 6, ""},        {"abcdef", 4, 100, "abcd"},
      {"abcdef", 6, 1, "abcdef"}, {"abcdef", 60, 1, "abcdef"}, {"abcdef", 2, 0, "abcdef"},
  };
  for (const auto& c : cases) {
    String s(c.text);
    s.DeleteRange(c.index, c.n);
    EXPECT_STREQ(s.Text(), c.result) << c.text << " " << c.index << "+" << c.n;
    // Deleting never shrinks the buffer, even when no text is left.
    EXPECT_EQ(s.Capacity(), 7);
  }
  String none;
  none.DeleteRange(0, 3);
  EXPECT_FALSE(none.HasBuffer());
}

TEST(StringTest, LineCount) {
  EXPECT_EQ(String().LineCount(), 0);
  // The result is the number of newlines plus one, so "a\n" has two lines and empty text has one.
  // Only a string without a buffer has none.
  const std::pair<const char*, uint16_t> cases[] = {
      {"", 1}, {"abc", 1}, {"a\nb", 2}, {"a\n", 2}, {"\n\n\n", 4},
  };
  for (const auto& [text, lines] : cases) EXPECT_EQ(String(text).LineCount(), lines) << text;
}

TEST(StringTest, SplitSkipsEmptyPieces) {
  struct Case {
    const char* text;
    char separator;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {",,a,,b,", ',', {"a", "b"}},
      {"a,b", ',', {"a", "b"}},
      {"abc", ',', {"abc"}},
      {",,,", ',', {}},
      {"", ',', {}},
      {nullptr, ',', {}},
      {" one  two three ", ' ', {"one", "two", "three"}},
  };
  for (const auto& c : cases) {
    StringList pieces;
    // The split string is a temporary that is gone after this statement, so the pieces have to be
    // copies.
    ASSERT_TRUE(String(c.text).Split(c.separator, pieces));
    std::vector<std::string> got;
    for (uint16_t i = 0; i < pieces.Count(); ++i) {
      got.emplace_back(pieces.Item(i)->Text());
      EXPECT_EQ(pieces.Item(i)->Capacity(), got.back().size() + 1);
    }
    EXPECT_EQ(got, c.pieces) << (c.text ? c.text : "(none)");
  }
}

TEST(StringTest, FormatCutsLongResults) {
  String s;
  EXPECT_TRUE(s.Format("%d pages of %s", 12, "text"));
  EXPECT_STREQ(s.Text(), "12 pages of text");
  std::string big(600, 'w');
  // The full result would have 602 characters. It is cut to 511, the '<' and 510 letters; false
  // reports the cut, but the shortened text is stored.
  EXPECT_FALSE(s.Format("<%s>", big.c_str()));
  EXPECT_EQ(s.Length(), 511);
  EXPECT_EQ(std::string(s.Text()), "<" + std::string(510, 'w'));
}

TEST(StringTest, ToUpperAndNumbers) {
  String s("Mixed 9 case\xe9");
  s.ToUpper();
  // The byte 0xE9 lies outside ASCII and stays as it was.
  EXPECT_STREQ(s.Text(), "MIXED 9 CASE\xe9");
  String none;
  none.ToUpper();
  EXPECT_FALSE(none.HasBuffer());

  struct Case {
    int32_t value;
    const char* decimal;
    const char* hex;
  };
  // Hex shows the 32-bit pattern without a sign: -42 is 0x100000000 - 0x2A = 0xFFFFFFD6.
  const Case cases[] = {
      {0, "0", "0"},
      {255, "255", "ff"},
      {-42, "-42", "ffffffd6"},
      {INT32_MIN, "-2147483648", "80000000"},
  };
  for (const auto& c : cases) {
    String d("x");
    ASSERT_TRUE(d.SetDecimal(c.value));
    EXPECT_STREQ(d.Text(), c.decimal);
    // The capacity is 24 whatever the digits; the longest decimal, "-2147483648", needs 12 with
    // its terminator.
    EXPECT_EQ(d.Capacity(), 24);
    String h;
    ASSERT_TRUE(h.SetHex(c.value));
    EXPECT_STREQ(h.Text(), c.hex);
    EXPECT_EQ(h.Capacity(), 16);
  }
}

TEST(StringTest, StreamRoundTrip) {
  String roomy(6);
  roomy = "abc";
  MemoryStream stream;
  ASSERT_TRUE(stream.WriteObject(roomy));
  ASSERT_TRUE(stream.WriteObject(String()));
  ASSERT_TRUE(stream.WriteObject(String("")));
  // Each string is stored as a 2-byte capacity followed by that many buffer bytes: 2 + 6 for the
  // roomy one, 2 alone without a buffer, and 2 + 1 for empty text.
  ASSERT_EQ(stream.bytes.size(), 2u + 6 + 2 + 2 + 1);
  EXPECT_EQ(stream.bytes[0], 6);
  EXPECT_EQ(stream.bytes[1], 0);
  EXPECT_EQ(stream.bytes[2], 'a');
  // Index 5 is the terminator after 'a', 'b' and 'c' at 2 to 4. No length is stored, so the
  // terminator marks the end of the text.
  EXPECT_EQ(stream.bytes[5], 0);

  stream.Rewind();
  // Two targets start with old text to show that reading replaces it, and that a stored capacity
  // of 0 removes the buffer.
  String a("previous"), b("previous"), c;
  ASSERT_TRUE(stream.ReadObject(a));
  ASSERT_TRUE(stream.ReadObject(b));
  ASSERT_TRUE(stream.ReadObject(c));
  EXPECT_EQ(a.Capacity(), 6);
  EXPECT_STREQ(a.Text(), "abc");
  EXPECT_FALSE(b.HasBuffer());
  EXPECT_TRUE(c.Equals(""));
  EXPECT_TRUE(stream.AtEnd());
}

TEST(StringTest, StreamReadRefusesBadInputSafely) {
  // Unterminated bytes come back terminated.
  MemoryStream unterminated(std::vector<uint8_t>{3, 0, 'x', 'y', 'z'});
  String s;
  EXPECT_TRUE(s.Read(unterminated));
  // The capacity of 3 has to include a terminator, so the 'z' gives way to it and the read still
  // succeeds.
  EXPECT_STREQ(s.Text(), "xy");
  EXPECT_EQ(s.Capacity(), 3);

  // A capacity that promises more than the stream has.
  MemoryStream truncated(std::vector<uint8_t>{200, 0, 'h', 'i'});
  EXPECT_FALSE(s.Read(truncated));
  // A failed read can still change the string: the two bytes that arrived are kept and the full
  // 200 are reserved. If even the capacity is missing, as below, the string is left untouched.
  EXPECT_STREQ(s.Text(), "hi");
  EXPECT_EQ(s.Capacity(), 200);

  // Not even the capacity.
  MemoryStream empty;
  String kept("kept");
  EXPECT_FALSE(kept.Read(empty));
  EXPECT_STREQ(kept.Text(), "kept");
}

TEST(StringTest, AllocationFailureLeavesTheStringAsItWas) {
  // Declared before the strings, so their buffers come from this heap and are released before it
  // is destroyed.
  FailingHeap heap;
  String s("abc");
  heap.failing = true;
  String failed("text");
  // A constructor cannot return failure, so the missing buffer is the sign that the allocation
  // failed.
  EXPECT_FALSE(failed.HasBuffer());
  EXPECT_FALSE(s.Append("def"));
  EXPECT_FALSE(s.Append('d'));
  EXPECT_FALSE(s.InsertAt(0, 'x'));
  EXPECT_FALSE(s.SetCapacity(100));
  EXPECT_FALSE(s.Format("%s", "a long enough text"));
  EXPECT_STREQ(s.Text(), "abc");
  EXPECT_EQ(s.Capacity(), 4);
  String* created = new String("x");
  // Allocating a String object returns null here instead of throwing, so callers have to check the
  // pointer.
  EXPECT_EQ(created, nullptr);
  heap.failing = false;
  // The one live block is the buffer of s; neither failed nor created holds memory.
  EXPECT_EQ(heap.LiveBlocks(), 1u);
}

TEST(StringListTest, CopiesContainsAndSort) {
  StringList list;
  ASSERT_NE(list.Add("beta"), nullptr);
  ASSERT_NE(list.Add("Alpha"), nullptr);
  ASSERT_NE(list.Add("alpha"), nullptr);
  ASSERT_NE(list.Add("gamma ray", 5), nullptr);
  EXPECT_TRUE(list.Owns());
  EXPECT_TRUE(list.Contains("alpha"));
  EXPECT_FALSE(list.Contains("ALPHA"));
  EXPECT_FALSE(list.Contains(nullptr));
  EXPECT_TRUE(list.Contains("gamma"));
  // The comparison is case-sensitive, so "Alpha" at index 1 is passed over.
  EXPECT_EQ(list.IndexOfText("alpha"), 2);

  StringList copy(list);
  ASSERT_EQ(copy.Count(), 4);
  // Both lists own their items, so a shared pointer would be deleted twice.
  EXPECT_NE(copy.Item(0), list.Item(0));  // deep copy
  EXPECT_TRUE(copy.Item(0)->Equals("beta"));

  list.Sort();
  const char* sorted[] = {"Alpha", "alpha", "beta", "gamma"};
  for (uint16_t i = 0; i < 4; ++i) EXPECT_STREQ(list.Item(i)->Text(), sorted[i]);

  StringList assigned;
  assigned.Add("old");
  assigned = list;
  ASSERT_EQ(assigned.Count(), 4);
  EXPECT_STREQ(assigned.Item(3)->Text(), "gamma");
  EXPECT_NE(assigned.Item(3), list.Item(3));
  // Assigning a list to itself must not empty it before the items are copied.
  assigned = assigned;
  EXPECT_EQ(assigned.Count(), 4);
}

TEST(StringListTest, ReleasesEverythingThroughTheHeap) {
  Heap heap;
  {
    StringList list;
    list.Add("one");
    list.Add("two");
    StringList copy(list);
    EXPECT_GT(heap.LiveBlocks(), 0u);
    // Remove has already deleted the item and returns null, and deleting null does nothing.
    delete list.Remove(list.Item(0));  // owning: deleted, returns null
    EXPECT_EQ(list.Count(), 1);
  }
  // Both lists ended with the block above, so each item, text buffer and slot buffer must be back
  // by now.
  EXPECT_EQ(heap.LiveBlocks(), 0u);
  EXPECT_EQ(heap.BytesInUse(), 0u);
}

}  // namespace
}  // namespace quillet

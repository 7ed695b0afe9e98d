// Parsing of the text description language and the node accessors.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/toolkit/runtime/RuntimeTestHelpers.h"
#include "tests/toolkit/runtime/WadBuilder.h"
#include "toolkit/runtime/ArchiveVolume.h"
#include "toolkit/runtime/BlockStore.h"
#include "toolkit/runtime/DescriptionFile.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/DescriptionParser.h"
#include "toolkit/runtime/DescriptionRegistry.h"
#include "toolkit/runtime/MemoryBlock.h"
#include "toolkit/runtime/UnionVolume.h"
#include "toolkit/runtime/VfsFolder.h"

namespace quillet {
namespace {

// The length is passed explicitly, so a text with a NUL inside reaches the parser whole. The
// caller owns the returned file, and the nodes point into its text, so the file must stay alive
// while they are used.
std::unique_ptr<DescriptionFile> Parse(const std::string& text) {
  return std::unique_ptr<DescriptionFile>(
      DescriptionFile::FromText(text.data(), static_cast<int32_t>(text.size())));
}

// Each value is turned into a std::string, so this works only for values that are not null. An
// empty value shows up as "".
std::vector<std::string> Values(const DescriptionNode& node) {
  std::vector<std::string> values;
  for (uint8_t i = 0; i < node.ValueCount(); ++i) values.push_back(node.Value(i));
  return values;
}

// Needs a name on each child, which may be empty but not null. An entry made of a lone ';' is
// listed as "".
std::vector<std::string> ChildNames(const DescriptionNode& node) {
  std::vector<std::string> names;
  for (uint16_t i = 0; i < node.ChildCount(); ++i) names.push_back(node.Child(i)->Name());
  return names;
}

// Every text of the tree must lie inside the file's block (or be null).
void ExpectTextsInBlock(const DescriptionNode& node, const MemoryBlock& block) {
  // Compares addresses, not contents: a text that was copied elsewhere or came from a literal
  // would fail. Null passes because the root has no name and some entries have no type.
  auto inside = [&](const char* text) {
    if (!text) return true;
    auto* p = reinterpret_cast<const uint8_t*>(text);
    return p >= block.Data() && p < block.Data() + block.Size();
  };
  EXPECT_TRUE(inside(node.Name()));
  EXPECT_TRUE(inside(node.Type()));
  for (uint8_t i = 0; i < node.ValueCount(); ++i) EXPECT_TRUE(inside(node.Value(i)));
  for (uint16_t i = 0; i < node.PropertyCount(); ++i) ExpectTextsInBlock(*node.Property(i), block);
  for (uint16_t i = 0; i < node.ChildCount(); ++i) ExpectTextsInBlock(*node.Child(i), block);
}

TEST(DescriptionParser, EmptyTextOrOnlyCommentsGiveARootWithoutChildren) {
  // The last text has a comment that is never closed. It runs to the end of the text and still
  // yields a usable, empty file.
  for (const char* text : {"", "   \r\n\t", "// nothing\n", "/* a */ // b", "/* never closed"}) {
    auto file = Parse(text);
    ASSERT_TRUE(file) << text;
    EXPECT_EQ(file->Root().ChildCount(), 0) << text;
    EXPECT_EQ(file->Root().PropertyCount(), 0) << text;
    EXPECT_EQ(file->Root().Name(), nullptr);
  }
}

TEST(DescriptionParser, EntryWithTypeValuesPropertyAndChild) {
  auto file = Parse("Window : Frame (1, 2) {\n  .Caption(\"Hi\");\n  Button;\n}\n");
  ASSERT_EQ(file->Root().ChildCount(), 1);
  const DescriptionNode& window = *file->Root().Child(0);
  EXPECT_STREQ(window.Name(), "Window");
  EXPECT_STREQ(window.Type(), "Frame");
  EXPECT_TRUE(window.HasOwnType());
  EXPECT_EQ(Values(window), (std::vector<std::string>{"1", "2"}));
  ASSERT_EQ(window.PropertyCount(), 1);
  EXPECT_STREQ(window.Property(0)->Name(), "Caption");
  // An entry that ends without a type of its own reports its name as its type. HasOwnType tells
  // this fallback from a written type.
  EXPECT_STREQ(window.Property(0)->Type(), "Caption");
  EXPECT_FALSE(window.Property(0)->HasOwnType());
  EXPECT_EQ(Values(*window.Property(0)), (std::vector<std::string>{"Hi"}));
  ASSERT_EQ(window.ChildCount(), 1);
  EXPECT_STREQ(window.Child(0)->Name(), "Button");
  EXPECT_TRUE(window.Child(0)->TypeIs("Button"));
  // A null list means that no braces were written, which callers can tell apart from a block that
  // is present but empty.
  EXPECT_EQ(window.Child(0)->Children(), nullptr);  // no block: no list
  EXPECT_EQ(window.Child(0)->Properties(), nullptr);
  ExpectTextsInBlock(file->Root(), *file->Block());
}

TEST(DescriptionParser, ValueLists) {
  struct Case {
    const char* text;
    std::vector<std::string> values;
  };
  // Blanks before a value are skipped, but a blank after a bare word already ends that value. The
  // comma or parenthesis that follows then closes one more, empty value: "a ,b" gives "a", "",
  // "b". For the same reason "()" holds one empty value, not none.
  const Case cases[] = {
      {"E(a,b);", {"a", "b"}},
      {"E(a ,b);", {"a", "", "b"}},
      {"E(a ,b );", {"a", "", "b", ""}},
      {"E();", {""}},
      {"E( a, \tb);", {"a", "b"}},
      {"E(\"x, y\",z);", {"x, y", "z"}},
      {"E(1,2,3,4,5,6,7,8,9,10);", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      {"E(-3,0x1F,_a.b);", {"-3", "0x1F", "_a.b"}},
      {"E(a,", {"a", ""}},  // the end of the text closes the list
  };
  for (const Case& c : cases) {
    auto file = Parse(c.text);
    ASSERT_GE(file->Root().ChildCount(), 1) << c.text;
    EXPECT_EQ(Values(*file->Root().Child(0)), c.values) << c.text;
  }
}

TEST(DescriptionParser, EleventhValueIsReadAsTheNextEntry) {
  auto file = Parse("E(1,2,3,4,5,6,7,8,9,10,eleven);Next;");
  const DescriptionNode& root = file->Root();
  // How many entries the leftover ");" produces is left open, so the count is only a lower bound
  // and Next is looked up from the end.
  ASSERT_GE(root.ChildCount(), 2);
  EXPECT_EQ(root.Child(0)->ValueCount(), 10);
  EXPECT_STREQ(root.Child(0)->Value(9), "10");
  // The text after the tenth value starts the following entries.
  EXPECT_STREQ(root.Child(1)->Name(), "eleven");
  EXPECT_STREQ(root.Child(root.ChildCount() - 1)->Name(), "Next");
}

TEST(DescriptionParser, EntriesWithoutSemicolonHaveNoType) {
  auto file = Parse("Outer { A B; C }");
  const DescriptionNode& outer = *file->Root().Child(0);
  EXPECT_EQ(ChildNames(outer), (std::vector<std::string>{"A", "B", "C"}));
  // The name stands in for the type only when the entry is properly ended, as B is by its
  // semicolon. A and C are cut off by what follows them and keep a null type.
  EXPECT_EQ(outer.Child(0)->Type(), nullptr);  // followed by another entry
  EXPECT_STREQ(outer.Child(1)->Type(), "B");
  EXPECT_EQ(outer.Child(2)->Type(), nullptr);  // followed by '}'
  // A null type matches no type that is asked for, although the entry's name is "A".
  EXPECT_EQ(outer.FindChild(nullptr, "A"), nullptr);
}

TEST(DescriptionParser, Comments) {
  struct Case {
    const char* text;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"A; // note\nB;", {"A", "B"}},
      {"A; // note\r\nB;", {"A", "B"}},
      {"A /* x { y } */ ; B;", {"A", "B"}},
      {"/* a */A /* b */;", {"A"}},
      // Directly after a word a comment is a syntax error: the entry has no
      // type, but the comment is still skipped.
      {"A// note\nB;", {"A", "B"}},
  };
  for (const Case& c : cases) {
    auto file = Parse(c.text);
    EXPECT_EQ(ChildNames(file->Root()), c.names) << c.text;
  }
  auto file = Parse("A// note\nB;");
  EXPECT_EQ(file->Root().Child(0)->Type(), nullptr);
  EXPECT_GT(file->SyntaxErrors(), 0u);
  // So is a '/*' comment: what follows it starts a new (here empty) entry.
  file = Parse("A/* b */;");
  EXPECT_EQ(ChildNames(file->Root()), (std::vector<std::string>{"A", ""}));
  EXPECT_GT(file->SyntaxErrors(), 0u);

  // After a blank, comments may stand between the name, type, values and semicolon of a single
  // entry. They neither split it nor count as errors.
  file = Parse("A // note\n : T // more\r\n (1) // after\n ;");
  ASSERT_EQ(file->Root().ChildCount(), 1);
  EXPECT_STREQ(file->Root().Child(0)->Type(), "T");
  EXPECT_EQ(Values(*file->Root().Child(0)), (std::vector<std::string>{"1"}));
  EXPECT_EQ(file->SyntaxErrors(), 0u);
}

TEST(DescriptionParser, LineCommentEndsAtTheNextLineWhateverTheLineEnd) {
  for (const char* text : {"A(x) // c\nB(y);", "A(x) // c\r\nB(y);"}) {
    auto file = Parse(text);
    ASSERT_EQ(file->Root().ChildCount(), 2) << text;
    EXPECT_STREQ(file->Root().Child(1)->Name(), "B");
    EXPECT_STREQ(file->Root().Child(1)->Value(0), "y");
  }
}

// Messages to skin authors name the line of an entry, so lines must survive
// everything the parser overwrites: word ends, quoted line breaks, comments.
TEST(DescriptionParser, EntriesKnowTheLineTheirNameStartsOn) {
  auto file = Parse(
      "A;\n"                      // 1
      "\r\n"                      // 2
      "B(\"two\nlines\") {\n"     // 3-4
      "  .P(1)\n"                 // 5
      "  /* a\n comment */ C;\n"  // 6-7
      "}\n"                       // 8
      "// only a comment\n"       // 9
      "D");                       // 10
  const DescriptionNode& root = file->Root();
  ASSERT_EQ(ChildNames(root), (std::vector<std::string>{"A", "B", "D"}));
  EXPECT_EQ(root.Child(0)->Line(), 1u);
  EXPECT_EQ(root.Child(1)->Line(), 3u);
  EXPECT_EQ(root.Child(1)->Property(0)->Line(), 5u);
  EXPECT_EQ(root.Child(1)->Child(0)->Line(), 7u);
  EXPECT_EQ(root.Child(2)->Line(), 10u);
  EXPECT_EQ(file->SyntaxErrors(), 0u);
  // Zero means that no error was found, since real lines start at 1.
  EXPECT_EQ(file->Syntax().firstLine, 0u);

  // Copies keep the line of the entry they were made from.
  std::unique_ptr<DescriptionNode> copy(root.Child(1)->CopyWithSubstitution(nullptr, 0));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Line(), 3u);
  EXPECT_EQ(copy->Child(0)->Line(), 7u);

  // The first syntax error is located too (a ')' where an entry should end).
  auto broken = Parse("A;\nB;\nC) ;\nD) ;\n");
  EXPECT_GT(broken->SyntaxErrors(), 1u);
  EXPECT_EQ(broken->Syntax().firstLine, 3u);
  EXPECT_EQ(broken->Syntax().firstCharacter, ')');
}

TEST(DescriptionFile, KnowsItsArchivePathAndWhichNodesAreItsOwn) {
  testing::WadBuilder wad;
  wad.Folder("forms").File("main.dat", "Main:Form(1);\nT(W) { X:Frame(W); }").End().End();
  auto* archive = new ArchiveVolume(new testing::MemoryStream(wad.bytes));
  // The volume's name becomes the first part of the source name checked below, in front of the
  // path inside the archive.
  archive->SetName("skin.wad");
  UnionVolume merged;
  ASSERT_TRUE(merged.AddVolume(archive));
  VfsFile* source = merged.Root()->FindFile("forms/main.dat");
  ASSERT_NE(source, nullptr);

  DescriptionRegistry registry;
  DescriptionFile* file = DescriptionFile::Load(*source);
  ASSERT_NE(file, nullptr);
  EXPECT_STREQ(file->SourceName(), "skin.wad/forms/main.dat");
  // The registry takes over the file here. The raw pointer is kept only to compare it with what
  // FileOf returns.
  ASSERT_TRUE(registry.AddFile(file));
  ASSERT_TRUE(registry.AddFile(DescriptionFile::FromText("Other;")));

  DescriptionNode* templ = registry.FindNode("T");
  ASSERT_NE(templ, nullptr);
  EXPECT_EQ(templ->Line(), 2u);
  EXPECT_EQ(registry.FileOf(*templ), file);
  EXPECT_EQ(registry.FileOf(*registry.FindNode("Other")), registry.File(1));
  // An instance whose name was substituted is still found by its other texts.
  SubstitutionPair pair{"T", "Instance"};
  // The copy's name now points at the literal "Instance", outside the file's text. Its value W and
  // the child X with its type Frame still point into that text, which is enough to find the file.
  std::unique_ptr<DescriptionNode> copy(templ->CopyWithSubstitution(&pair, 1));
  EXPECT_EQ(registry.FileOf(*copy), file);
  // This node's only text comes from outside the loaded files, so no file can claim it.
  DescriptionNode built;
  built.SetName("Built");
  EXPECT_EQ(registry.FileOf(built), nullptr);
}

TEST(DescriptionParser, QuotedStringEscapes) {
  struct Case {
    const char* quoted;
    const char* stored;
  };
  // Stored strings keep their length, so nothing behind them has to move: an escape of two
  // characters becomes a TAB and the resulting character. In the first case the backslash and the
  // 'n' at positions 1 and 2 become TAB and LF. A bare line break is one character and so becomes
  // a single TAB.
  const Case cases[] = {
      {"a\\nb", "a\t\nb"},   // backslash-n: TAB, LF
      {"a\nb", "a\tb"},      // a line break: TAB
      {"a\rb", "a\tb"},      //
      {"a\\\nb", "a\t\tb"},  // backslash, line break: two TABs
      {"a\\\rb", "a\t\tb"},  //
      {"a\\\"b", "a\t\"b"},  // escaped quote does not end the string
      {"a\\\\b", "a\t\\b"},  // escaped backslash
      {"a\\\\", "a\t\\"},    // ... which cannot escape the closing quote
      {"a\\xb", "a\\xb"},    // other escapes stay
      {"it's {x}", "it's {x}"},
  };
  for (const Case& c : cases) {
    // The tail after the closing quote is part of the check. If an escape wrongly swallowed that
    // quote, the value would run on into ");".
    std::string text = std::string("E(\"") + c.quoted + "\");";
    auto file = Parse(text);
    ASSERT_EQ(file->Root().ChildCount(), 1) << text;
    EXPECT_STREQ(file->Root().Child(0)->Value(0), c.stored) << text;
  }
}

TEST(DescriptionParser, QuotedNamesAndTypes) {
  auto file = Parse("\"Two words\" : \"A type\" (\"v\") { Inner; }\n\"Plain\";");
  ASSERT_EQ(file->Root().ChildCount(), 2);
  const DescriptionNode& first = *file->Root().Child(0);
  EXPECT_STREQ(first.Name(), "Two words");
  EXPECT_STREQ(first.Type(), "A type");
  EXPECT_EQ(ChildNames(first), (std::vector<std::string>{"Inner"}));
  EXPECT_STREQ(file->Root().Child(1)->Name(), "Plain");
  // The fallback from type to name works for quoted names just as for bare words.
  EXPECT_STREQ(file->Root().Child(1)->Type(), "Plain");
  EXPECT_EQ(file->SyntaxErrors(), 0u);
}

TEST(DescriptionParser, UnterminatedConstructsEndAtTheEndOfTheText) {
  auto file = Parse("A(\"open");
  ASSERT_EQ(file->Root().ChildCount(), 1);
  EXPECT_STREQ(file->Root().Child(0)->Value(0), "open");

  file = Parse("A { B { C(1");
  // Neither the value list nor any of the three blocks is closed. The end of the text closes them
  // all, and the recursive search must still reach C two levels below A.
  const DescriptionNode* c = file->Root().FindChild("C", nullptr, true);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->Value(0), "1");
}

TEST(DescriptionParser, StrayCharactersAndClosingBraces) {
  // A '}' that closes nothing ends the file; stray characters are dropped
  // without stopping the parse.
  auto file = Parse(") , ) A; } B;");
  EXPECT_EQ(ChildNames(file->Root()), (std::vector<std::string>{"A"}));
  // A word right after the value list starts a new entry even without a semicolon between them.
  file = Parse("A:T(1)x;");
  EXPECT_EQ(ChildNames(file->Root()), (std::vector<std::string>{"A", "x"}));
}

TEST(DescriptionParser, TextEndsAtItsFirstNul) {
  // The length of 5 is needed: built from the bare literal, the string would already end at the
  // NUL, and the parser would never be given the B behind it.
  std::string text("A;\0B;", 5);
  auto file = Parse(text);
  EXPECT_EQ(ChildNames(file->Root()), (std::vector<std::string>{"A"}));
}

TEST(DescriptionParser, HostileNestingIsCutOffInsteadOfOverflowingTheStack) {
  std::string deep;
  for (int i = 0; i < 200000; ++i) deep += "N{";
  deep += "Leaf;";
  auto file = Parse(deep);
  ASSERT_TRUE(file);
  int depth = 0;
  const DescriptionNode* node = &file->Root();
  // Follows the first child in a loop rather than by recursion, so the test's own stack use does
  // not depend on the depth.
  while (node->ChildCount() > 0) {
    node = node->Child(0);
    ++depth;
  }
  // The root counts as depth 0. Blocks are read down to kMaxDepth levels, so the deepest entry
  // that is kept lies one level below that, and only its block is skipped.
  EXPECT_EQ(depth, DescriptionParser::kMaxDepth + 1);  // the innermost kept entry lost its block
  EXPECT_NE(node->Children(), nullptr);                // the skipped block still counts as a block

  // Text after a skipped block is parsed normally, with braces inside quoted
  // strings and comments not counted.
  std::string nested;
  // These blocks use up the whole limit, so the one that belongs to Skipped is the first to be
  // passed over. The root shows both N and After only if the skip stops at exactly the right
  // brace: one miscounted brace would put the closing ones out of step.
  for (int i = 0; i < DescriptionParser::kMaxDepth; ++i) nested += "N{";
  nested += "Skipped { \"}}}\" /* } */ // }\n }";
  for (int i = 0; i < DescriptionParser::kMaxDepth; ++i) nested += "}";
  nested += "After;";
  file = Parse(nested);
  EXPECT_EQ(ChildNames(file->Root()), (std::vector<std::string>{"N", "After"}));
}

TEST(DescriptionParser, BlocksHoldAtMost65535Entries) {
  // Each lone ';' is an empty entry. 65535 is the largest index type value used for children here,
  // and 70000 would wrap to 4464. The surplus entries are dropped, but the parser still reads on
  // to the closing brace, so B is found after it.
  auto file = Parse("A{" + std::string(70000, ';') + "}B;");
  ASSERT_EQ(file->Root().ChildCount(), 2);
  EXPECT_EQ(file->Root().Child(0)->ChildCount(), 65535);
  EXPECT_STREQ(file->Root().Child(1)->Name(), "B");
}

TEST(DescriptionNode, ValueAccessors) {
  auto file = Parse(
      "V(\"  -12abc\", abc, 70000, 0x1F, 0x1G, 0X1F, 0xff, true, True, alRight);"
      "W(taCenter, alClient, nope, 99999999999);");
  const DescriptionNode& v = *file->Root().Child(0);
  const DescriptionNode& w = *file->Root().Child(1);
  // Leading blanks are skipped and reading stops at the first character that is not a digit.
  EXPECT_EQ(v.IntValue(0), -12);
  // The default covers missing values only. A value that is there but holds no number reads as 0,
  // not 7.
  EXPECT_EQ(v.IntValue(1, 7), 0);   // no digits
  EXPECT_EQ(v.IntValue(10, 7), 7);  // past the values: default
  EXPECT_EQ(v.IntValue(2), 70000);
  // Only the low 16 bits are kept: 70000 - 65536 = 4464.
  EXPECT_EQ(v.ShortValue(2), static_cast<int16_t>(70000 - 65536));
  EXPECT_EQ(v.HexValue(3, 5), 31u);
  // A character that is not a hex digit adds zero but still takes up a place, so 0x1G reads as
  // 0x10, which is 16. Reading does not stop there as it does for IntValue.
  EXPECT_EQ(v.HexValue(4, 5), 16u);
  // The prefix must be a lowercase "0x". With "0X", or with no prefix as in "abc" below, the
  // default is returned, even though the digits themselves would be valid.
  EXPECT_EQ(v.HexValue(5, 5), 5u);
  EXPECT_EQ(v.HexValue(6, 5), 255u);
  EXPECT_EQ(v.HexValue(1, 5), 5u);
  EXPECT_TRUE(v.BoolValue(7));
  // The comparison respects case, and a value that is present but is not "true" reads as false
  // whatever the default says. The default of true counts only for index 10, which does not exist.
  EXPECT_FALSE(v.BoolValue(8, true));
  EXPECT_TRUE(v.BoolValue(10, true));
  EXPECT_EQ(v.AlignValue(9), alRight);
  EXPECT_EQ(v.AlignValue(8, -1), -1);
  EXPECT_EQ(w.TextAlignValue(0), taCenter);
  // alClient is a valid alignment but not a text alignment. The two sets of names are separate, so
  // the default comes back.
  EXPECT_EQ(w.TextAlignValue(1, -1), -1);
  EXPECT_EQ(w.AlignValue(1), alClient);
  EXPECT_STREQ(w.Value(2), "nope");
  EXPECT_STREQ(w.Value(4, "dflt"), "dflt");
  // Too large a number keeps its low 32 bits instead of being clamped: 99999999999 becomes
  // 1215752191.
  EXPECT_EQ(w.IntValue(3), static_cast<int32_t>(99999999999LL & 0xFFFFFFFF));
}

TEST(DescriptionNode, StructureAccessors) {
  auto file = Parse(
      "Form:Frame { .Visible; .Enabled(false); Label:Text(a); Box:Panel { Label:Text(b); "
      "Deep:Text(c); } Flag(true); Off(no); }");
  const DescriptionNode& form = *file->Root().Child(0);
  EXPECT_TRUE(form.PropertyBool("Visible", false));  // a property without value reads true
  EXPECT_FALSE(form.PropertyBool("Enabled", true));
  EXPECT_TRUE(form.PropertyBool("Missing", true));
  EXPECT_TRUE(form.ChildBool("Flag", false));
  EXPECT_FALSE(form.ChildBool("Off", true));
  EXPECT_FALSE(form.ChildBool("Missing", false));
  EXPECT_EQ(form.FindProperty("Label"), nullptr);  // children are not properties
  // The OrEmpty lookups return the shared empty node instead of null, so a caller can read values
  // and children from the result without a check.
  EXPECT_EQ(form.PropertyOrEmpty("Missing"), DescriptionNode::Empty());

  EXPECT_STREQ(form.FindChild("Label")->Value(0), "a");
  EXPECT_STREQ(form.FindChild(nullptr, "Panel")->Name(), "Box");
  // Deep sits inside Box, and the search stays among direct children unless the third argument
  // asks for the whole subtree.
  EXPECT_EQ(form.FindChild("Deep"), nullptr);
  EXPECT_STREQ(form.FindChild("Deep", nullptr, true)->Value(0), "c");
  // Name and type must match on the same entry. Deep exists, but its type is Text.
  EXPECT_EQ(form.FindChild("Deep", "Panel", true), nullptr);
  EXPECT_EQ(form.ChildOrEmpty("Nothing"), DescriptionNode::Empty());
  EXPECT_EQ(DescriptionNode::Empty()->ValueCount(), 0);
  EXPECT_EQ(DescriptionNode::Empty()->ChildCount(), 0);

  // The array starts out as the owner of its items. Collecting must switch that off, because the
  // nodes belong to the tree and would otherwise be deleted twice.
  PtrArray<DescriptionNode> texts(true);
  ASSERT_TRUE(form.ChildrenOfType("Text", true, texts));
  EXPECT_FALSE(texts.Owns());
  ASSERT_EQ(texts.Count(), 3);
  // Direct children first, then the subtrees.
  EXPECT_STREQ(texts.Item(0)->Value(0), "a");
  EXPECT_STREQ(texts.Item(1)->Value(0), "b");
  EXPECT_STREQ(texts.Item(2)->Value(0), "c");
  // A null type accepts every child: Label, Box, Flag and Off. The two properties are not counted.
  PtrArray<DescriptionNode> all;
  form.ChildrenOfType(nullptr, false, all);
  EXPECT_EQ(all.Count(), 4);
}

TEST(DescriptionNode, CopyWithSubstitutionReplacesWholeTextsOnly) {
  auto file = Parse("Template(W, T) { Button:T(W, WT) { .Caption(T); W; } }");
  const DescriptionNode& tpl = *file->Root().Child(0);
  const char* forty = "40";
  const char* ok = "OK";
  // Pairs match by content, since the W inside the block is another occurrence than the one in the
  // value list. The third pair has the same key as the first, so it shows that the first match
  // wins.
  SubstitutionPair pairs[] = {{tpl.Value(0), forty}, {tpl.Value(1), ok}, {"W", "ignored"}};
  std::unique_ptr<DescriptionNode> copy(tpl.CopyWithSubstitution(pairs, 3));
  ASSERT_TRUE(copy);
  EXPECT_EQ(Values(*copy), (std::vector<std::string>{"40", "OK"}));
  const DescriptionNode& button = *copy->Child(0);
  EXPECT_STREQ(button.Name(), "Button");
  EXPECT_STREQ(button.Type(), "OK");
  EXPECT_EQ(Values(button), (std::vector<std::string>{"40", "WT"}));
  EXPECT_STREQ(button.Property(0)->Value(0), "OK");
  EXPECT_STREQ(button.Child(0)->Name(), "40");
  EXPECT_FALSE(button.Child(0)->HasOwnType());
  // Because of this, replacement texts have to outlive the copy.
  EXPECT_EQ(button.Value(0), forty);  // the copy points at the given texts
  // The original is untouched.
  EXPECT_STREQ(tpl.Child(0)->Type(), "T");
  EXPECT_STREQ(tpl.Child(0)->Child(0)->Name(), "W");
  // Lists: present where the original had them.
  EXPECT_NE(copy->Children(), nullptr);
  EXPECT_EQ(button.Child(0)->Children(), nullptr);
}

TEST(DescriptionRegistry, LooksUpFilesInLoadOrder) {
  // Declared before the registry so that its count can still be read after the registry is gone.
  BlockStore store;
  {
    DescriptionRegistry registry;
    EXPECT_EQ(DescriptionRegistry::Current(), &registry);
    ASSERT_TRUE(registry.AddFile(DescriptionFile::FromText("Main:Form(1); Skin:Look { X:Form; }")));
    ASSERT_TRUE(registry.AddFile(DescriptionFile::FromText("Main:Form(2); Other:Form;")));
    EXPECT_EQ(store.Count(), 2);  // each file's text lives in a block of the store
    // Both files define Main, and the one loaded first wins.
    EXPECT_STREQ(registry.FindNode("Main")->Value(0), "1");
    EXPECT_STREQ(registry.FindNode("Other", "Form")->Name(), "Other");
    EXPECT_EQ(registry.FindNode("X"), nullptr);
    EXPECT_NE(registry.FindNode("X", nullptr, true), nullptr);
    EXPECT_EQ(registry.FindNode(nullptr, "Form"), nullptr);  // a name is required
    EXPECT_EQ(registry.NodeOrEmpty("Nope"), registry.EmptyNode());
    PtrArray<DescriptionNode> forms;
    ASSERT_TRUE(registry.AllOfType("Form", false, forms));
    // Main from each file and Other make three. X lies inside Skin and is added only by the search
    // of the subtrees below, which makes four.
    EXPECT_EQ(forms.Count(), 3);
    forms.Clear();
    ASSERT_TRUE(registry.AllOfType("Form", true, forms));
    ASSERT_EQ(forms.Count(), 4);
    EXPECT_STREQ(forms.Item(1)->Name(), "X");  // file 1's matches, then file 2's
    // The copy is a new tree that nothing in this test deletes. It is handed over to the registry.
    EXPECT_TRUE(registry.AddInstance(registry.FindNode("Main")->CopyWithSubstitution(nullptr, 0)));
    EXPECT_FALSE(registry.AddFile(nullptr));
  }
  EXPECT_EQ(DescriptionRegistry::Current(), nullptr);
  EXPECT_EQ(store.Count(), 0);  // destroying the registry released the blocks
}

}  // namespace
}  // namespace quillet

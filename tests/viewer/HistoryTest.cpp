// The history file without documents: its exact format, braced values and numbers as the
// reader takes them, damaged and cut files, and writes that never leave a broken file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/viewer/ViewerTestSupport.h"
#include "viewer/History.h"

namespace quillet {
namespace {

using fixture::TempDir;
using test::ReadFile;
using test::WriteFile;

// Two records and a last folder as WriteHistory writes them (no autoload without a current
// record).
const char kTwoRecords[] =
    "LastDir {/home/reader/books/}\n"
    "\n"
    "DjVuDoc {\n"
    "\tName {first.djvu}\n"
    "\tPath {/home/reader/books/first.djvu}\n"
    "\tMaxPage 14\n"
    "\tMaxDPI 300\n"
    "\tLookDPI 150\n"
    "\tCurrentPage 11\n"
    "\tReflow 1\n"
    "\tUpMarker 37\n"
    "\tDownMarker 52\n"
    "}\n"
    "\n"
    "\n"
    "\n"
    "DjVuDoc {\n"
    "\tName {second one.djvu}\n"
    "\tPath {/home/reader/my books/second one.djvu}\n"
    "\tMaxPage 1\n"
    "\tMaxDPI 600\n"
    "\tLookDPI 100\n"
    "\tCurrentPage 0\n"
    "\tReflow 0\n"
    "\tUpMarker -1\n"
    "\tDownMarker -1\n"
    "}\n"
    "\n";

// text with a "MarkerStyle" line after the DownMarker line of each record, styles[i] for the
// i-th record, as the history is written now.
std::string WithMarkerStyles(std::string text, const std::vector<const char*>& styles) {
  size_t at = 0;
  for (const char* style : styles) {
    at = text.find("\tDownMarker", at);
    if (at == std::string::npos) break;
    at = text.find('\n', at) + 1;
    const std::string line = std::string("\tMarkerStyle ") + style + "\n";
    text.insert(at, line);
    at += line.size();
  }
  return text;
}

HistoryList Parse(const std::string& text, bool expectOk = true) {
  HistoryList list;
  std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return list;
  EXPECT_EQ(list.ParseHistory(file), expectOk) << text;
  std::fclose(file);
  return list;
}

TEST(HistoryTest, RecordsAreReadAndWrittenInTheFileFormat) {
  const HistoryList list = Parse(kTwoRecords);
  ASSERT_EQ(list.Records().size(), 2u);
  const HistoryRecord& first = *list.Records()[0];
  EXPECT_STREQ(first.name.Text(), "first.djvu");
  EXPECT_STREQ(first.path.Text(), "/home/reader/books/first.djvu");
  EXPECT_EQ(first.max_page, 14);
  EXPECT_EQ(first.max_dpi, 300);
  EXPECT_EQ(first.look_dpi, 150);
  EXPECT_EQ(first.current_page, 11);
  EXPECT_TRUE(first.reflow);
  EXPECT_EQ(first.up_marker, 37);
  EXPECT_EQ(first.down_marker, 52);
  const HistoryRecord& second = *list.Records()[1];
  EXPECT_STREQ(second.path.Text(), "/home/reader/my books/second one.djvu");
  EXPECT_EQ(second.up_marker, -1);
  EXPECT_STREQ(list.LastDir().Text(), "/home/reader/books/");
  EXPECT_FALSE(list.Autoload().HasBuffer());

  // Records written before markers had a style count as plain, and are written back the
  // same apart from the new line. No current record after reading: nothing to autoload.
  EXPECT_EQ(first.marker_style, ReflowStyle::kPlain);
  EXPECT_EQ(list.FormatHistory(true), WithMarkerStyles(kTwoRecords, {"plain", "plain"}));
}

TEST(HistoryTest, MarkerStyleIsReadAndWrittenBesideTheMarkers) {
  struct Case {
    std::vector<const char*> styles;  // as the file gives them
    ReflowStyle first, second;
    std::vector<const char*> written;
  };
  const Case cases[] = {
      {{"book", "plain"}, ReflowStyle::kBook, ReflowStyle::kPlain, {"book", "plain"}},
      {{"plain", "book"}, ReflowStyle::kPlain, ReflowStyle::kBook, {"plain", "book"}},
      // Any other word is the plain style, which older records have.
      {{"Book", "columns"}, ReflowStyle::kPlain, ReflowStyle::kPlain, {"plain", "plain"}},
  };
  for (const Case& c : cases) {
    const std::string text = WithMarkerStyles(kTwoRecords, c.styles);
    SCOPED_TRACE(text);
    const HistoryList list = Parse(text);
    ASSERT_EQ(list.Records().size(), 2u);
    EXPECT_EQ(list.Records()[0]->marker_style, c.first);
    EXPECT_EQ(list.Records()[1]->marker_style, c.second);
    EXPECT_EQ(list.Records()[0]->down_marker, 52);  // the fields around it are still read
    EXPECT_STREQ(list.Records()[1]->name.Text(), "second one.djvu");
    EXPECT_EQ(list.FormatHistory(false), WithMarkerStyles(kTwoRecords, c.written));
  }
  // A file cut after the key keeps its record, in the plain style.
  const HistoryList cut = Parse("DjVuDoc {\n\tName {a}\n\tUpMarker 4\n\tMarkerStyle");
  ASSERT_EQ(cut.Records().size(), 1u);
  EXPECT_EQ(cut.Records()[0]->up_marker, 4);
  EXPECT_EQ(cut.Records()[0]->marker_style, ReflowStyle::kPlain);
}

TEST(HistoryTest, PathWithBlanksSurvivesAWriteAndARead) {
  TempDir dir;
  const std::filesystem::path path = dir.file("Quillet.ini");
  HistoryList list = Parse(kTwoRecords);
  list.SetLastDir("/media/card/old books/");
  ASSERT_TRUE(list.WriteHistory(path.c_str(), true));
  HistoryList read;
  ASSERT_EQ(read.ReadHistory(path.c_str()), FileReadResult::kRead);
  ASSERT_EQ(read.Records().size(), 2u);
  EXPECT_STREQ(read.Records()[1]->name.Text(), "second one.djvu");
  EXPECT_STREQ(read.Records()[1]->path.Text(), "/home/reader/my books/second one.djvu");
  EXPECT_STREQ(read.LastDir().Text(), "/media/card/old books/");
}

TEST(HistoryTest, BracedValues) {
  struct Case {
    const char* line;  // after "DjVuDoc { Name"
    const char* name;
  };
  const Case cases[] = {
      {" {a b  c}\n", "a b  c"},     {" {a}b}\n", "a}b"},  // up to the last brace
      {" {x} and more\n", "x"},                            // words after the value are dropped
      {" {{nested}}\n", "{nested}"},                       // from the first brace
      {" {no close\n", "no close"},                        // all but the line end
      {" no braces\n", ""},          {" {}\n", ""},
      {"\n{next line}\n", ""},  // the value must be on the key's line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const HistoryList list = Parse(std::string("DjVuDoc {\n\tName") + c.line + "\tMaxPage 3\n}\n");
    ASSERT_EQ(list.Records().size(), 1u);
    EXPECT_STREQ(list.Records()[0]->name.Text(), c.name);
    EXPECT_EQ(list.Records()[0]->max_page, 3);
  }
  // At the end of the text without a line end, the last byte is dropped as the line end
  // would be.
  const HistoryList cut = Parse("DjVuDoc {\n\tName {abc");
  ASSERT_EQ(cut.Records().size(), 1u);
  EXPECT_STREQ(cut.Records()[0]->name.Text(), "ab");
}

TEST(HistoryTest, NumbersAndMissingKeys) {
  const HistoryList list = Parse(
      "DjVuDoc {\n\tReflow 5\n}\n"
      "DjVuDoc {\n\tReflow 0\n}\n"
      "DjVuDoc {\n\tReflow -1\n\tCurrentPage +4\n}\n"
      "DjVuDoc { Name {bare} }\n"
      "junk words 12 } DjVuDoc {\n\tUnknown 7 MaxPage 9\n}\n");
  ASSERT_EQ(list.Records().size(), 5u);
  EXPECT_TRUE(list.Records()[0]->reflow);
  EXPECT_FALSE(list.Records()[1]->reflow);
  EXPECT_TRUE(list.Records()[2]->reflow);
  EXPECT_EQ(list.Records()[2]->current_page, 4);
  const HistoryRecord& bare = *list.Records()[3];
  EXPECT_STREQ(bare.name.Text(), "bare} ");  // the value runs to the line's last brace
  EXPECT_TRUE(bare.path.IsEmpty());
  EXPECT_EQ(bare.max_page, 0);
  EXPECT_EQ(bare.up_marker, 0);
  EXPECT_EQ(list.Records()[4]->max_page, 9);
}

TEST(HistoryTest, CutFileKeepsWhatWasRead) {
  const std::string text = kTwoRecords;
  const HistoryList list = Parse(text.substr(0, text.find("\tLookDPI 100") + 8));
  ASSERT_EQ(list.Records().size(), 2u);
  EXPECT_EQ(list.Records()[0]->up_marker, 37);
  EXPECT_STREQ(list.Records()[1]->name.Text(), "second one.djvu");

  const HistoryList inNumber = Parse("DjVuDoc {\n\tName {a}\n\tMaxPage");
  ASSERT_EQ(inNumber.Records().size(), 1u);
  EXPECT_STREQ(inNumber.Records()[0]->name.Text(), "a");
}

TEST(HistoryTest, LongValuesAreCut) {
  const std::string longName(700, 'n');
  const std::string longWord(3000, 'w');
  const HistoryList list =
      Parse(longWord + "\nDjVuDoc {\n\tName {" + longName + "}\n" + longWord + " MaxPage 2\n}\n");
  ASSERT_EQ(list.Records().size(), 1u);
  EXPECT_EQ(std::string(list.Records()[0]->name.Text()), longName.substr(0, 511));
  EXPECT_EQ(list.Records()[0]->max_page, 2);
}

TEST(HistoryTest, DamagedFileIsKeptAsideAndTheListStaysAsItWas) {
  const char* damaged[] = {
      "DjVuDoc {\n\tName {a}\n\tMaxPage twelve\n}\n",
      "DjVuDoc {\n\tCurrentPage 4294967296\n}\n",
      "DjVuDoc {\n\tName {a\x02z}\n}\n",
      "\x7f"
      "ELF binary",
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    TempDir dir;
    const std::filesystem::path path = dir.file("Quillet.ini");
    ASSERT_TRUE(WriteFile(path, text));
    ASSERT_TRUE(WriteFile(dir.file("Quillet.ini.bad"), "an older damaged file"));
    HistoryList list = Parse(kTwoRecords);
    testing::internal::CaptureStderr();
    EXPECT_EQ(list.ReadHistory(path.c_str()), FileReadResult::kDamaged);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(list.Records().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(path));
    // An earlier damaged file is not replaced.
    EXPECT_EQ(ReadFile(dir.file("Quillet.ini.bad")), std::string("an older damaged file"));
    EXPECT_EQ(ReadFile(dir.file("Quillet.ini.bad.1")), std::string(text));
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_NE(message.find("Quillet.ini.bad.1"), std::string::npos) << message;
  }
}

TEST(HistoryTest, MissingFileIsAnEmptyHistory) {
  TempDir dir;
  HistoryList list;
  EXPECT_EQ(list.ReadHistory(dir.file("Quillet.ini").c_str()), FileReadResult::kMissing);
  EXPECT_TRUE(list.Records().empty());
  EXPECT_FALSE(list.LastDir().HasBuffer());
  EXPECT_EQ(list.FormatHistory(true), "");
}

TEST(HistoryTest, TextsWithLineEndsAreNotWritten) {
  HistoryList list = Parse(kTwoRecords);
  list.SetLastDir("/tmp/a\nAutoload {/elsewhere}");
  const std::string text = list.FormatHistory(true);
  EXPECT_EQ(text.find("LastDir"), std::string::npos);
  EXPECT_EQ(text.find("elsewhere"), std::string::npos);
  const HistoryList read = Parse(text);
  EXPECT_EQ(read.Records().size(), 2u);
  EXPECT_FALSE(read.Autoload().HasBuffer());
}

// Runs body in a child process and returns its wait status.
template <typename Body>
int InChild(Body body) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

TEST(HistoryTest, WriteKilledBeforeTheRenameLeavesTheOldFile) {
  TempDir dir;
  const std::filesystem::path path = dir.file("Quillet.ini");
  ASSERT_TRUE(WriteFile(path, kTwoRecords));
  const int status = InChild(
      [&] { ReplaceFile(path.c_str(), "DjVuDoc {\n\tName {new}\n}\n", [] { raise(SIGKILL); }); });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_EQ(ReadFile(path), std::string(kTwoRecords));
  HistoryList read;
  EXPECT_EQ(read.ReadHistory(path.c_str()), FileReadResult::kRead);
  EXPECT_EQ(read.Records().size(), 2u);
  // The next write goes through.
  HistoryList list = Parse("DjVuDoc {\n\tName {new}\n}\n");
  ASSERT_TRUE(list.WriteHistory(path.c_str(), true));
  EXPECT_EQ(ReadFile(path), list.FormatHistory(true));
  EXPECT_FALSE(std::filesystem::exists(dir.file("Quillet.ini.new")));
}

TEST(HistoryTest, WriteOnAFullDiskLeavesTheOldFile) {
  TempDir dir;
  const std::filesystem::path path = dir.file("Quillet.ini");
  ASSERT_TRUE(WriteFile(path, "LastDir {/x/}\n\n"));
  const HistoryList list = Parse(kTwoRecords);
  // A file size limit makes every write past 100 bytes fail as a full disk does.
  const int status = InChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(list.WriteHistory(path.c_str(), true) ? 1 : 0);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write should have failed";
  EXPECT_EQ(ReadFile(path), std::string("LastDir {/x/}\n\n"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("Quillet.ini.new")));
}

}  // namespace
}  // namespace quillet

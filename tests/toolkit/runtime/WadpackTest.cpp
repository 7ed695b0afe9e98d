// The wadpack tool: pack / list / extract round trips and hostile archives.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/toolkit/runtime/WadBuilder.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using testing::WadBuilder;

// Each test works in its own temporary folder, dir_, which holds its input trees, its archives and
// the captured output. The tool runs as a separate process, so a test judges it by exit status,
// stdout and the files it leaves.
class WadpackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("QUILLET_BIN");
    if (!bin) GTEST_SKIP() << "QUILLET_BIN is not set";
    tool_ = fs::path(bin) / "wadpack";
    ASSERT_TRUE(fs::exists(tool_)) << tool_;
    // mkdtemp writes the final name over the X characters, so it needs a writable string. dir_ is
    // set only once that has worked; after a skip or an earlier failure it stays empty and
    // TearDown removes nothing.
    std::string pattern = (fs::temp_directory_path() / "quillet-wadpack-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Runs wadpack with args (no shell quoting needed: paths are ours);
  // returns the exit status and keeps stdout in out_.
  int Run(const std::string& args) {
    std::string command = tool_.string() + " " + args + " >" + (dir_ / "stdout").string() + " 2>" +
                          (dir_ / "stderr").string();
    int status = std::system(command.c_str());
    out_ = ReadFile(dir_ / "stdout");
    // std::system returns a wait status, not an exit code. A tool killed by a signal shows up as
    // -1 or as the shell's 128 plus the signal number, so a crash cannot pass for the refusals 1
    // and 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A file that cannot be opened reads as an empty string, just like a file with no bytes.
  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteFile(const fs::path& path, const std::string& data) {
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of the statement, so the data is complete before
    // the tool runs.
    std::ofstream(path, std::ios::binary) << data;
  }
  void WriteWad(const fs::path& path, const WadBuilder& wad) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(wad.bytes.data()), wad.bytes.size());
  }
  std::string P(const char* name) const { return (dir_ / name).string(); }

  fs::path tool_;
  fs::path dir_;
  std::string out_;
};

// 131 is odd, so the values pass through all 256 bytes, NUL and newline included, before they
// repeat: 7, 138, 13 and so on.
std::string Binary(size_t n) {
  std::string data(n, '\0');
  for (size_t i = 0; i < n; ++i) data[i] = static_cast<char>((i * 131 + 7) % 256);
  return data;
}

TEST_F(WadpackTest, PackListExtractGivesBackIdenticalBytes) {
  fs::path src = dir_ / "src";
  WriteFile(src / "skin" / "main.dat", "Main:Form(1);\n");
  WriteFile(src / "skin" / "pics" / "big.bin", Binary(200000));
  WriteFile(src / "zero", "");
  // Upper-case B (0x42) sorts before lower-case a (0x61) only when names are compared as bytes; an
  // order that ignores case would swap these two.
  WriteFile(src / "B.txt", "upper");
  WriteFile(src / "a.txt", "lower");
  fs::create_directories(src / "empty");

  ASSERT_EQ(Run("pack " + P("src") + " " + P("one.wad") + " --priority -3"), 0);
  ASSERT_EQ(Run("list " + P("one.wad")), 0);
  // Byte-wise name order, files and folders together.
  EXPECT_EQ(out_,
            "priority -3\n"
            "B.txt 5\n"
            "a.txt 5\n"
            "empty/\n"
            "skin/\n"
            "  main.dat 14\n"
            "  pics/\n"
            "    big.bin 200000\n"
            "zero 0\n");

  ASSERT_EQ(Run("extract " + P("one.wad") + " " + P("out")), 0);
  for (const char* file : {"skin/main.dat", "skin/pics/big.bin", "zero", "B.txt", "a.txt"})
    EXPECT_EQ(ReadFile(dir_ / "out" / file), ReadFile(src / file)) << file;
  EXPECT_TRUE(fs::is_directory(dir_ / "out" / "empty"));

  // Deterministic: the extracted tree packs to the very same bytes.
  ASSERT_EQ(Run("pack " + P("out") + " " + P("two.wad") + " --priority -3"), 0);
  // This also catches a lost "zero" file or "empty" folder: the comparison of contents above
  // cannot tell a missing file from an empty one.
  EXPECT_EQ(ReadFile(dir_ / "one.wad"), ReadFile(dir_ / "two.wad"));
}

TEST_F(WadpackTest, PackSkipsTheArchiveItWrites) {
  WriteFile(dir_ / "src" / "f", "data");
  ASSERT_EQ(Run("pack " + P("src") + " " + P("src/self.wad")), 0);
  ASSERT_EQ(Run("pack " + P("src") + " " + P("src/self.wad")), 0);  // now it exists
  ASSERT_EQ(Run("list " + P("src/self.wad")), 0);
  EXPECT_EQ(out_, "priority 0\nf 4\n");
}

TEST_F(WadpackTest, BadArgumentsFail) {
  WriteFile(dir_ / "src" / "f", "x");
  EXPECT_EQ(Run("pack " + P("src") + " " + P("x.wad") + " --priority nine"), 2);
  // Well formed, but beyond the int32_t range of the stored priority.
  EXPECT_EQ(Run("pack " + P("src") + " " + P("x.wad") + " --priority 99999999999"), 2);
  EXPECT_EQ(Run("pack " + P("missing") + " " + P("x.wad")), 1);
  EXPECT_EQ(Run("list " + P("missing.wad")), 1);
  EXPECT_EQ(Run("frobnicate"), 2);
  // These 21 bytes are longer than the 16-byte header, so the file has to be refused for its
  // content, not its length.
  WriteFile(dir_ / "text.wad", "not an archive at all");
  EXPECT_EQ(Run("list " + P("text.wad")), 1);
}

TEST_F(WadpackTest, ExtractRefusesNamesThatLeaveTheTarget) {
  struct Case {
    const char* what;
    WadBuilder wad;
  };
  std::vector<Case> cases;
  // The chained calls return a reference to the temporary builder, so the case stores a copy, made
  // before the temporary goes away.
  cases.push_back({"dot-dot file", WadBuilder().File("..", "x")});
  cases.push_back({"dot-dot folder", WadBuilder().Folder("..").File("evil", "x").End()});
  cases.push_back({"dot folder", WadBuilder().Folder(".").File("f", "x").End()});
  cases.push_back({"slash", WadBuilder().File("../../evil", "x")});
  cases.push_back({"absolute", WadBuilder().File("/tmp/evil", "x")});
  cases.push_back({"empty", WadBuilder().File("", "x")});
  // A good file comes first and the bad name sits one level down, so the tool must check the names
  // of the whole tree before it writes "fine".
  cases.push_back({"deep", WadBuilder().File("fine", "x").Folder("a").Folder("..").End().End()});
  for (Case& c : cases) {
    WriteWad(dir_ / "evil.wad", c.wad);
    EXPECT_EQ(Run("extract " + P("evil.wad") + " " + P("target")), 1) << c.what;
    // Refused before anything was written.
    EXPECT_FALSE(fs::exists(dir_ / "target")) << c.what;
    // A ".." folder followed from inside "target" would put its file here.
    EXPECT_FALSE(fs::exists(dir_ / "evil")) << c.what;
  }
}

TEST_F(WadpackTest, ExtractDoesNotFollowLinksPlantedInTheTarget) {
  fs::create_directories(dir_ / "outside");
  fs::create_directories(dir_ / "target");
  fs::create_directory_symlink(dir_ / "outside", dir_ / "target" / "skin");
  WriteFile(dir_ / "outside" / "secret", "keep");
  fs::create_symlink(dir_ / "outside" / "secret", dir_ / "target" / "link");
  WriteWad(dir_ / "a.wad", WadBuilder().Folder("skin").File("x", "bad").End());
  EXPECT_EQ(Run("extract " + P("a.wad") + " " + P("target")), 1);
  EXPECT_FALSE(fs::exists(dir_ / "outside" / "x"));
  // A file entry does not write through a planted link, nor remove it: it is refused.
  WriteWad(dir_ / "b.wad", WadBuilder().File("link", "new"));
  EXPECT_EQ(Run("extract " + P("b.wad") + " " + P("target")), 1);
  EXPECT_EQ(ReadFile(dir_ / "outside" / "secret"), "keep");
  EXPECT_TRUE(fs::is_symlink(dir_ / "target" / "link"));
}

TEST_F(WadpackTest, DamagedArchivesListWhatIsReadableAndFail) {
  WadBuilder wad(1);
  // Put together by hand because File() stores the true size: this entry claims 1000 bytes and
  // only 5 follow.
  wad.File("ok", "12").U8(2).Name("cut").U32(1000).Raw("short");
  WriteWad(dir_ / "cut.wad", wad);
  EXPECT_EQ(Run("list " + P("cut.wad")), 1);
  EXPECT_EQ(out_, "priority 1\nok 2\n");
  EXPECT_EQ(Run("extract " + P("cut.wad") + " " + P("t")), 1);
  // Entries before the damage are still extracted although the run fails, unlike an archive with a
  // bad name, which leaves nothing behind.
  EXPECT_EQ(ReadFile(dir_ / "t" / "ok"), "12");
}

TEST_F(WadpackTest, ListEscapesUnprintableNames) {
  // The name holds an escape byte and a backslash. The backslash is escaped too, so a name that
  // merely spells out "\x1B" cannot look the same in the listing.
  WriteWad(dir_ / "esc.wad", WadBuilder().File("a\x1b[2Jb\\", "x"));
  ASSERT_EQ(Run("list " + P("esc.wad")), 0);
  EXPECT_EQ(out_, "priority 0\na\\x1B[2Jb\\x5C 1\n");
}

}  // namespace
}  // namespace quillet

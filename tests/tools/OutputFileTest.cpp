// OutputFile: a tool's output replaces its path only once complete, never through a link and
// never at the cost of anything but its own temporary file.
#include "tools/common/OutputFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "tests/tools/Planted.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

bool Write(OutputFile& out, const std::string& text) {
  std::FILE* f = out.Stream();
  return f != nullptr && std::fwrite(text.data(), 1, text.size(), f) == text.size();
}

TEST(OutputFile, WritesANewFileAndReplacesARegularOne) {
  fixture::TempDir dir;
  const fs::path path = dir.file("out.txt");
  {
    OutputFile out;
    ASSERT_TRUE(out.Open(path.string())) << out.Error();
    ASSERT_TRUE(Write(out, "first"));
    EXPECT_FALSE(fs::exists(path)) << "nothing at the path before Commit";
    ASSERT_TRUE(out.Commit()) << out.Error();
  }
  EXPECT_EQ(fixture::readFile(path), "first");
  // Created with the permissions any new file gets (0666 less the umask), not the 0600 of a
  // private temporary file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0666 & ~mask));

  // A hard link to the old file keeps the old content: the name is replaced, not the file.
  fs::create_hard_link(path, dir.file("other-name.txt"));
  OutputFile again;
  ASSERT_TRUE(again.Open(path.string())) << again.Error();
  ASSERT_TRUE(Write(again, "second"));
  ASSERT_TRUE(again.Commit()) << again.Error();
  EXPECT_EQ(fixture::readFile(path), "second");
  EXPECT_EQ(fixture::readFile(dir.file("other-name.txt")), "first");
  EXPECT_EQ(test::Entries(dir.path()), (std::set<std::string>{"out.txt", "other-name.txt"}));
}

TEST(OutputFile, AnUncommittedFileLeavesThePathAsItWas) {
  fixture::TempDir dir;
  const fs::path path = dir.file("out.txt");
  std::ofstream(path) << "old";
  {
    OutputFile out;
    ASSERT_TRUE(out.Open(path.string())) << out.Error();
    ASSERT_TRUE(Write(out, "half a fi"));
  }  // destroyed without Commit
  {
    OutputFile out;
    ASSERT_TRUE(out.Open(path.string())) << out.Error();
    ASSERT_TRUE(Write(out, "half a fi"));
    out.Abandon();
    EXPECT_FALSE(out.Commit());
  }
  EXPECT_EQ(fixture::readFile(path), "old");
  EXPECT_EQ(test::Entries(dir.path()), std::set<std::string>{"out.txt"});
}

// Whatever stands at the path and is not a regular file is refused with a message naming the
// path, and stays as it was; nothing else is left in the folder.
TEST(OutputFile, RefusesAPathThatIsNotARegularFile) {
  for (test::PlantedKind kind : test::AllPlantedKinds()) {
    SCOPED_TRACE(test::KindName(kind));
    fixture::TempDir dir;
    const fs::path path = dir.file("out.png");
    auto planted = test::Plant(kind, dir, path);
    if (!planted) GTEST_SKIP() << "cannot make " << test::KindName(kind) << " here";
    OutputFile out;
    EXPECT_FALSE(out.Open(path.string()));
    EXPECT_NE(out.Error().find(path.string()), std::string::npos) << out.Error();
    EXPECT_EQ(out.Stream(), nullptr);
    EXPECT_TRUE(planted->Intact()) << out.Error();
    EXPECT_EQ(test::Entries(dir.path()), planted->entries);
  }
}

// Something planted between Open and Commit is not replaced either.
TEST(OutputFile, ChecksThePathAgainBeforeTheRename) {
  for (test::PlantedKind kind : test::AllPlantedKinds()) {
    SCOPED_TRACE(test::KindName(kind));
    fixture::TempDir dir;
    const fs::path path = dir.file("out.png");
    OutputFile out;
    ASSERT_TRUE(out.Open(path.string())) << out.Error();
    ASSERT_TRUE(Write(out, "data"));
    const std::set<std::string> temporary = test::Entries(dir.path());
    ASSERT_EQ(temporary.size(), 1u);
    auto planted = test::Plant(kind, dir, path);
    if (!planted) GTEST_SKIP() << "cannot make " << test::KindName(kind) << " here";
    EXPECT_FALSE(out.Commit());
    EXPECT_NE(out.Error().find(path.string()), std::string::npos) << out.Error();
    EXPECT_TRUE(planted->Intact());
    std::set<std::string> expected = planted->entries;
    expected.erase(*temporary.begin());
    EXPECT_EQ(test::Entries(dir.path()), expected);
  }
}

TEST(OutputFile, RefusesPathsItCannotWrite) {
  fixture::TempDir dir;
  for (const std::string& path :
       {dir.file("missing-folder/out.png").string(), dir.path().string() + "/", std::string()}) {
    SCOPED_TRACE(path);
    OutputFile out;
    EXPECT_FALSE(out.Open(path));
    EXPECT_FALSE(out.Error().empty());
  }
  EXPECT_TRUE(test::Entries(dir.path()).empty());
}

}  // namespace
}  // namespace quillet

/*
 * Runs real programs such as sh, printf and wc through runCommand and checks what comes back, then
 * checks that a TempDir folder disappears with its owner or when another folder is moved over it.
 * The checks that a folder is gone are skipped when QUILLET_KEEP_FIXTURES is set in the
 * environment.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/Command.h"
#include "tests/support/TempDir.h"

namespace quillet::fixture {
namespace {

TEST(FixtureCommand, CapturesOutputErrorAndExitCode) {
  CommandResult r = runCommand({"sh", "-c", "printf out; printf err >&2; exit 3"});
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.out, "out");
  EXPECT_EQ(r.err, "err");
  const std::string line = r.describe({"sh", "-c", "x"});
  EXPECT_NE(line.find("exited with 3"), std::string::npos) << line;
  EXPECT_NE(line.find("err"), std::string::npos) << line;
}

TEST(FixtureCommand, ArgumentsReachTheProgramUninterpreted) {
  // A shell would replace $(echo no), expand the star and split at the semicolon; unchanged output
  // shows that none of this happened.
  CommandResult r = runCommand({"printf", "%s|%s", "$(echo no) *", "a b;c"});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.out, "$(echo no) *|a b;c");
}

TEST(FixtureCommand, LargeOutputOnBothStreamsDoesNotBlock) {
  // Far more than a pipe holds, written to both streams alternately.
  CommandResult r =
      runCommand({"sh", "-c",
                  "i=0; while [ $i -lt 2000 ]; do echo 0123456789012345678901234567890123456789;"
                  " echo abcdefghijabcdefghijabcdefghijabcdefghij >&2; i=$((i+1)); done"});
  ASSERT_TRUE(r.ok()) << r.err.substr(0, 100);
  // Each echo writes 40 characters and a newline, so 2000 rounds give 82000 bytes per stream.
  EXPECT_EQ(r.out.size(), 2000u * 41u);
  EXPECT_EQ(r.err.size(), 2000u * 41u);
}

TEST(FixtureCommand, MissingProgramIsReportedNotRun) {
  CommandResult r = runCommand({"quillet-no-such-program-xyz"});
  EXPECT_FALSE(r.started);
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.describe({"quillet-no-such-program-xyz"}).find("could not run"), std::string::npos);
  EXPECT_FALSE(runCommand({}).ok());
}

TEST(FixtureCommand, SignalledProgramHasNoExitCode) {
  // $$ is the shell's own process id, so it kills itself and has no exit status to report.
  CommandResult r = runCommand({"sh", "-c", "kill -9 $$"});
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exitCode, -1);
  EXPECT_FALSE(r.ok());
}

TEST(FixtureCommand, StandardInputIsEmpty) {
  CommandResult r = runCommand({"wc", "-c"});
  ASSERT_TRUE(r.ok());
  // wc ends its line with a newline, which this cut removes before the comparison.
  EXPECT_EQ(r.out.substr(0, r.out.find_first_not_of("0123456789 ")), "0");
}

TEST(FixtureTempDir, IsRemovedWithItsContents) {
  // Declared outside the block because the path is needed after dir is gone.
  std::filesystem::path kept;
  {
    TempDir dir;
    ASSERT_TRUE(dir.valid());
    kept = dir.path();
    EXPECT_TRUE(std::filesystem::is_directory(kept));
    std::filesystem::create_directories(dir.file("a/b"));
    std::ofstream(dir.file("a/b/c.txt")) << "x";
    EXPECT_EQ(dir.file("a/b/c.txt"), kept / "a/b/c.txt");
  }
  if (std::getenv("QUILLET_KEEP_FIXTURES") == nullptr) {
    EXPECT_FALSE(std::filesystem::exists(kept));
  }
}

TEST(FixtureTempDir, MovedDirectoryIsRemovedOnceByItsNewOwner) {
  TempDir first, second;
  ASSERT_TRUE(first.valid() && second.valid());
  EXPECT_NE(first.path(), second.path());
  const std::filesystem::path a = first.path(), b = second.path();
  {
    TempDir moved(std::move(first));
    EXPECT_FALSE(first.valid());
    EXPECT_EQ(moved.path(), a);
    // Ownership of a passes on to second, so the end of moved's scope must not delete it; the
    // check after the block confirms that.
    second = std::move(moved);  // the folder second held goes now
    if (std::getenv("QUILLET_KEEP_FIXTURES") == nullptr) {
      EXPECT_FALSE(std::filesystem::exists(b));
    }
  }
  EXPECT_TRUE(std::filesystem::exists(a));
  EXPECT_EQ(second.path(), a);
}

}  // namespace
}  // namespace quillet::fixture

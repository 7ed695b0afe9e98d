// The quillet program itself, run from headless scripts: its command line, start-up and
// shutdown, and what it leaves in its files and on the screen.
#include <gtest/gtest.h>

#include "tests/support/Golden.h"
#include "tests/viewer/AppFixture.h"
#include "tests/viewer/ViewerTestSupport.h"

#include <cstdlib>

namespace quillet::test {
namespace {

// Runs the built quillet program as a separate process and judges it by its exit code, its output
// and the files it leaves in the program folder. Most tests pass RunQuillet a script of timed key
// and stylus events and look at the history or a screenshot after the process has ended. The
// command-line test and the relative-path test build their own command instead. Settings must be
// written before the run, and a second run on the same folder picks up what the first one saved.
const char* const kRealBook = "/usr/share/doc/libdjvulibre-dev/djvu3spec.djvu";

class ViewerScriptTest : public ::testing::Test {
 protected:
  // Checks the books and the program before each test; a failure here skips the test body, so a
  // missing build is reported as such.
  void SetUp() override {
    ASSERT_TRUE(GetAppBooks().error.empty()) << GetAppBooks().error;
    ASSERT_TRUE(std::filesystem::exists(BinFolder() / "quillet"))
        << "no quillet in " << BinFolder() << " (set QUILLET_BIN)";
  }
  // Serves as the program's home folder, made anew for each test but shared by the runs within one
  // test.
  ProgramFolder folder_;
};

TEST_F(ViewerScriptTest, CommandLine) {
  const std::string quillet = (BinFolder() / "quillet").string();
  const auto help = fixture::runCommand({quillet, "--help"});
  EXPECT_TRUE(help.ok());
  EXPECT_NE(help.out.find("Usage: quillet [--home DIR] [--scale N] [FILE]"), std::string::npos);
  const auto version = fixture::runCommand({quillet, "--version"});
  EXPECT_TRUE(version.ok());
  // rfind with position 0 can match only at the start, so this checks that the output begins with
  // the program's name.
  EXPECT_EQ(version.out.rfind("quillet ", 0), 0u) << version.out;
  // Bad usage must end with exit code 2 and a message on the error stream. The 9 lies just above
  // the accepted range of 1 to 8.
  struct Bad {
    std::vector<std::string> arguments;
    const char* message;
  } bad[] = {{{"--frobnicate"}, "unknown option --frobnicate"},
             {{"--scale", "9"}, "--scale needs a number 1..8"},
             {{"--headless"}, "--headless needs --script FILE"}};
  for (const Bad& b : bad) {
    std::vector<std::string> argv = {quillet};
    argv.insert(argv.end(), b.arguments.begin(), b.arguments.end());
    const auto result = fixture::runCommand(argv);
    EXPECT_EQ(result.exitCode, 2) << b.message;
    EXPECT_NE(result.err.find(b.message), std::string::npos) << result.err;
  }
}

TEST_F(ViewerScriptTest, ABadScriptIsRefusedWithItsLine) {
  const auto result = RunQuillet(folder_, "wait 10\nkey sideways 3\n");
  EXPECT_EQ(result.exitCode, 2);
  // The first line is valid and the second is not, so the message must carry line number 2,
  // counted from 1.
  EXPECT_NE(result.err.find(":2:"), std::string::npos) << result.err;
}

TEST_F(ViewerScriptTest, StartsAndStopsWithoutSkinOrFiles) {
  ProgramFolder bare(false);
  const auto result = RunQuillet(bare, "wait 200\nscreenshot shot.png\nquit\n");
  EXPECT_TRUE(result.ok()) << result.err;
  // The script gives a bare file name, and the picture is expected in the program folder.
  EXPECT_TRUE(std::filesystem::exists(bare.Path() / "shot.png"));
}

TEST_F(ViewerScriptTest, OpensTheFileGivenAndRemembersItsPage) {
  const auto result = RunQuillet(folder_,
                                 "wait 100\n"
                                 "key down 39\nwait 30\nkey up 39\nwait 30\n"
                                 "key down 39\nwait 30\nkey up 39\nwait 100\nquit\n",
                                 {GetAppBooks().plain.string()});
  EXPECT_TRUE(result.ok()) << result.err;
  // Two presses of the right key, code 39, move from index 0 to index 2.
  EXPECT_EQ(folder_.CurrentPage("plain.djvu"), 2);
  // Autoload is off: the file written at exit names no document to reopen.
  EXPECT_EQ(folder_.ReadHistory().find("Autoload"), std::string::npos);
}

TEST_F(ViewerScriptTest, AutoloadWhenTheSettingsAskForIt) {
  folder_.WriteSettings("Autoload true");
  // This run only opens the book and quits, so the book is remembered at index 0.
  ASSERT_TRUE(RunQuillet(folder_, "wait 100\nquit\n", {GetAppBooks().plain.string()}).ok());
  EXPECT_NE(folder_.ReadHistory().find("Autoload {" + GetAppBooks().plain.string() + "}"),
            std::string::npos);
  // The next start reopens it where it was.
  const auto result = RunQuillet(folder_, "wait 100\nkey down 39\nwait 30\nkey up 39\nwait 50\n");
  EXPECT_TRUE(result.ok()) << result.err;
  // One press from the remembered index 0 gives 1, which is possible only if the book was opened
  // again.
  EXPECT_EQ(folder_.CurrentPage("plain.djvu"), 1);
}

TEST_F(ViewerScriptTest, ABookNamedRelativelyIsRememberedByItsFullPath) {
  const std::filesystem::path book = GetAppBooks().plain;
  const std::string script = (folder_.Path() / "script.txt").string();
  WriteFile(script, "wait 100\nquit\n");
  // Run from the book's folder with the bare file name.
  const std::string command = "cd '" + book.parent_path().string() + "' && '" +
                              (BinFolder() / "quillet").string() + "' --headless --script '" +
                              script + "' --home '" + folder_.Path().string() + "' " +
                              book.filename().string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_NE(folder_.ReadHistory().find("Path {" + book.string() + "}"), std::string::npos)
      << folder_.ReadHistory();
}

TEST_F(ViewerScriptTest, PageFieldTakesATypedNumber) {
  // A tap on the page field, "5" and Enter.
  const auto result = RunQuillet(folder_,
                                 "wait 100\nstylus down 182 12\nwait 30\nstylus up 182 12\n"
                                 "wait 300\nchar 53\nwait 20\nkey down 13\nwait 20\nkey up 13\n"
                                 "wait 100\nquit\n",
                                 {GetAppBooks().plain.string()});
  EXPECT_TRUE(result.ok()) << result.err;
  EXPECT_EQ(folder_.CurrentPage("plain.djvu"), 4);
}

TEST_F(ViewerScriptTest, FieldMenuTurnsTheScreen) {
  // A tap on the page opens the field menu at (40, 32); its fourth row is "Landscape".
  const auto result = RunQuillet(folder_,
                                 "wait 100\nstylus down 40 32\nwait 30\nstylus up 40 32\n"
                                 "wait 300\nstylus down 90 105\nwait 30\nstylus up 90 105\n"
                                 "wait 300\nscreenshot turned.png\nquit\n",
                                 {GetAppBooks().plain.string()});
  ASSERT_TRUE(result.ok()) << result.err;
  int w = 0, h = 0;
  const auto pixels = ReadScreenshot(folder_.Path() / "turned.png", &w, &h);
  ASSERT_FALSE(pixels.empty());
  // The upright screen is 240 by 320, so the swapped sizes show that the screen has turned.
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
}

TEST_F(ViewerScriptTest, MainFormOnARealBook) {
  // The book comes from a system package that may be absent, so the test is skipped and not failed
  // without it.
  if (!std::filesystem::exists(kRealBook)) GTEST_SKIP() << kRealBook << " is not installed";
  const auto result = RunQuillet(folder_, "wait 300\nscreenshot main.png\nquit\n", {kRealBook});
  ASSERT_TRUE(result.ok()) << result.err;
  int w = 0, h = 0;
  const auto pixels = ReadScreenshot(folder_.Path() / "main.png", &w, &h);
  ASSERT_FALSE(pixels.empty());
  EXPECT_TRUE(MatchesGolden(pixels, w, h, "viewer-main-document"));
}

}  // namespace
}  // namespace quillet::test

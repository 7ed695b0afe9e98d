// Runs the quillet-host tool on scripts: exit status, stderr and the
// screenshot it writes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/ScreenshotPng.h"

namespace quillet {
namespace {

struct RunResult {
  int status = -1;
  std::string out, err;
};

// A folder of this test alone: ctest runs the cases of this file side by
// side, and other checkouts run them in the same temporary folder.
std::string OwnFolder() {
  const std::string dir = testing::TempDir() + "quillet_host_run_" + std::to_string(::getpid()) +
                          "_" + testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
  std::filesystem::create_directories(dir);
  return dir;
}

RunResult RunHost(const std::string& script_text, const std::string& extra = "") {
  const char* bin = std::getenv("QUILLET_BIN");
  RunResult run;
  if (!bin) {
    ADD_FAILURE() << "QUILLET_BIN is not set";
    return run;
  }
  const std::string dir = OwnFolder();
  const std::string script = dir + "run_script.txt";
  std::ofstream(script) << script_text;
  const std::string command = "'" + std::string(bin) + "/quillet-host' --headless --script '" +
                              script + "' " + extra + " >'" + dir + "run_out.txt' 2>'" + dir +
                              "run_err.txt'";
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::stringstream out, err;
  out << std::ifstream(dir + "run_out.txt").rdbuf();
  err << std::ifstream(dir + "run_err.txt").rdbuf();
  run.out = out.str();
  run.err = err.str();
  return run;
}

TEST(HostRun, BadLineStopsWithItsNumberAndStatusTwo) {
  const RunResult run = RunHost("# start\nkey down 40\nstylus down 1 2 3\nquit\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("run_script.txt:3: "), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");  // nothing of the script ran
}

TEST(HostRun, MissingScriptIsStatusTwo) {
  const char* bin = std::getenv("QUILLET_BIN");
  ASSERT_NE(bin, nullptr);
  const std::string command =
      "'" + std::string(bin) + "/quillet-host' --headless --script /nonexistent 2>/dev/null";
  const int raw = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(raw), 2);
}

TEST(HostRun, ScriptDrivesEventsAndScreenshotInLandscape) {
  const std::string shot = OwnFolder() + "run_shot.png";
  const RunResult run =
      RunHost("key down 37\nkey down 37\nkey up 37\nstylus down 10 20\nwait 20\nscreenshot " +
                  shot + "\nquit\nchar 1\n",
              "--landscape --ticks");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "key down 38\nkey up 38\nstylus down 299 10\ntick 10 10\ntick 10 10\nquit\n");
  std::vector<std::uint16_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadScreenshotPng(shot, &pixels, &w, &h));
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 240);
  // The tool's pattern: a red bar across the top, the stylus mark in yellow.
  EXPECT_EQ(pixels[5 * w + 0], 0xF800);
  EXPECT_EQ(pixels[5 * w + 319], 0xF800);
  EXPECT_EQ(pixels[10 * w + 299], 0xFFE0);
  EXPECT_EQ(pixels[200 * w + 300], 0x0000);
}

}  // namespace
}  // namespace quillet

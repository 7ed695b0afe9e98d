#pragma once

#include <string>
#include <vector>

namespace quillet::fixture {

// What a finished command gave back.
struct CommandResult {
  bool started = false;  // false when the program could not be run at all
  int exitCode = -1;     // exit status; -1 when it did not exit normally (signal) or never ran
  std::string out;       // everything written to standard output
  std::string err;       // everything written to standard error

  // True when the program ran and exited with status 0.
  bool ok() const { return started && exitCode == 0; }
  // One line for failure messages: the command line, exit code and standard error.
  std::string describe(const std::vector<std::string>& argv) const;
};

// Runs argv[0] (looked up in PATH) with the given arguments and no shell, so nothing in an
// argument is interpreted; standard input is /dev/null. Blocks until it exits.
CommandResult runCommand(const std::vector<std::string>& argv);

}  // namespace quillet::fixture

#pragma once

#include <string>
#include <utility>

namespace quillet::fixture {

// Outcome of a fixture step: ok, or failed with a message that names the step and, for tool
// runs, the command line, exit code and the tool's error output.
struct Status {
  bool ok = true;
  std::string message;

  static Status success() { return {}; }
  static Status failure(std::string why) { return {false, std::move(why)}; }
  explicit operator bool() const { return ok; }
};

}  // namespace quillet::fixture

/*
 * Turns the command line into HostOptions and those into the backend the host runs on. Parsing
 * goes left to right and stops at the first bad argument with a message in error; options read
 * before it stay set. The backend is then chosen from the finished options: a headless one, whose
 * script must load first, or an SDL window.
 */
#include "host/HostOptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/HostApplication.h"
#include "host/headless/HeadlessBackend.h"
#include "host/sdl/SdlBackend.h"

namespace quillet {

// "480x640" is split at the first 'x'; a second one lands in the height part and fails the digit
// test. The outputs are written only after both sides pass, so a failure leaves them unchanged.
bool ParseScreenSize(const std::string& text, int* width, int* height) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  auto side = [](const std::string& digits, int* out) {
    // Four digits keep the value below 10000, so the sum cannot overflow before the range test.
    if (digits.empty() || digits.size() > 4) return false;
    int value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    if (value < kMinPanelSide || value > kMaxPanelSide) return false;
    *out = value;
    return true;
  };
  int w = 0, h = 0;
  if (!side(text.substr(0, x), &w) || !side(text.substr(x + 1), &h)) return false;
  *width = w;
  *height = h;
  return true;
}

bool ParseHostOptions(int argc, const char* const* argv, HostOptions* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument as the value, even one starting with a dash, and advances i so the
    // loop does not read it again.
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) {
        *error = arg + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    if (arg == "--headless") {
      options->headless = true;
    } else if (arg == "--script") {
      if (!value(&options->script)) return false;
    } else if (arg == "--home") {
      if (!value(&options->home)) return false;
    } else if (arg == "--scale") {
      std::string text;
      if (!value(&text)) return false;
      char* end = nullptr;
      const long n = std::strtol(text.c_str(), &end, 10);
      // The end test rejects trailing text such as "2x"; empty text needs its own test, as strtol
      // then also stops at the terminator.
      if (text.empty() || *end != '\0' || n < 1 || n > 8) {
        *error = "--scale needs a number 1..8";
        return false;
      }
      options->scale = static_cast<int>(n);
    } else if (arg == "--screen") {
      std::string text;
      if (!value(&text)) return false;
      if (!ParseScreenSize(text, &options->screen_width, &options->screen_height)) {
        *error = "--screen needs WIDTHxHEIGHT, each 240..2048";
        return false;
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      *error = "unknown option " + arg;
      return false;
    } else {
      // A lone "-" also ends up here, and the last plain argument replaces earlier ones.
      options->file = arg;
    }
  }
  // Tested after the loop, so --script may come before or after --headless.
  if (options->headless && options->script.empty()) {
    *error = "--headless needs --script FILE";
    return false;
  }
  return true;
}

std::unique_ptr<HostBackend> CreateHostBackend(const HostOptions& options, int* exit_status) {
  *exit_status = 0;
  if (options.headless) {
    HeadlessScript script;
    HeadlessScript::Error error;
    if (!HeadlessScript::Load(options.script, &script, &error, options.screen_width,
                              options.screen_height)) {
      std::fprintf(stderr, "%s:%d: %s\n", options.script.c_str(), error.line,
                   error.message.c_str());
      *exit_status = 2;
      return nullptr;
    }
    return std::make_unique<HeadlessBackend>(std::move(script), options.screen_width,
                                             options.screen_height);
  }
  SdlOptions sdl;
  sdl.scale = options.scale;
  sdl.width = options.screen_width;
  sdl.height = options.screen_height;
  sdl.instance_folder = options.home.empty() ? ExecutableFolder() : options.home;
  sdl.open_file = options.file;
  return std::make_unique<SdlBackend>(std::move(sdl));
}

}  // namespace quillet

#pragma once

#include <memory>
#include <string>

#include "host/HostBackend.h"

namespace quillet {

// What the command line chooses about the host:
//   [--headless --script FILE] [--scale N] [--screen WxH] [--home DIR] [FILE]
struct HostOptions {
  bool headless = false;
  std::string script;  // headless input script
  int scale = 2;       // SDL window scale, 1..8
  // Logical screen at start, upright, in pixels: each side 240..2048.
  int screen_width = kPanelWidth;
  int screen_height = kPanelHeight;
  std::string home;  // program folder; empty: the executable's folder
  std::string file;  // the document to open, if any
};

// "WIDTHxHEIGHT" with each side 240..2048 in decimal digits; false for
// anything else (the outputs then stay as they were).
bool ParseScreenSize(const std::string& text, int* width, int* height);

// Parses the host's options from argv; unknown options and missing values
// are errors (false, `error` says which). Later FILE arguments replace
// earlier ones.
bool ParseHostOptions(int argc, const char* const* argv, HostOptions* options, std::string* error);

// The backend the options ask for. Headless: the script is read and checked
// first; a bad script prints "FILE:LINE: message" on stderr and gives null
// with *exit_status = 2.
std::unique_ptr<HostBackend> CreateHostBackend(const HostOptions& options, int* exit_status);

}  // namespace quillet

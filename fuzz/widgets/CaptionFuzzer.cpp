// Formats arbitrary caption templates with arbitrary arguments.
// Input: the first line lists the arguments, separated by '|' (none when it
// is empty): "#" and a decimal number is an integer, anything else a text.
// The rest is the template. Besides memory faults, the output must stay within what the
// template and the arguments can produce.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/widgets/CaptionFormat.h"

using namespace quillet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string line = input.substr(0, newline);
  // The template as a C string: it ends at its first NUL.
  const std::string format =
      newline == std::string::npos ? std::string() : input.substr(newline + 1).c_str();

  std::vector<std::string> texts;
  // An empty first line: no arguments.
  for (size_t start = 0; !line.empty() && start <= line.size() && texts.size() < 16;) {
    size_t bar = line.find('|', start);
    if (bar == std::string::npos) bar = line.size();
    texts.push_back(line.substr(start, bar - start).c_str());
    start = bar + 1;
  }
  std::vector<CaptionArg> args;
  size_t bound = format.size();
  for (const std::string& text : texts) {
    if (!text.empty() && text[0] == '#') {
      args.emplace_back(static_cast<int64_t>(std::strtoll(text.c_str() + 1, nullptr, 10)));
    } else {
      args.emplace_back(text.c_str());
    }
    // A carried-out directive writes at most a field of 64 with a 64-digit
    // precision, sign and prefix, or the whole text.
    bound += text.size() + 160;
  }

  const std::string out = FormatCaptionText(format.c_str(), args.data(), args.size());
  if (out.size() > bound) std::abort();
  // Without a directive the template stands as written.
  if (format.find('%') == std::string::npos && out != format) std::abort();
  // Without arguments directives stand as written and "%%" shrinks.
  if (args.empty() && out.size() > format.size()) std::abort();
  return 0;
}

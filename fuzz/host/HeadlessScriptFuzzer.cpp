// Reads arbitrary bytes as a headless script. A refused script names a line
// of the text and keeps no commands; an accepted one holds only commands whose
// values lie in their ranges, and written out again it parses to the same
// commands.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/headless/HeadlessScript.h"

using namespace quillet;

namespace {

using Kind = HeadlessScript::Command::Kind;

// Aborting makes the fuzzer record the input as a finding. The text goes out through "%.*s" with
// its length because a string_view need not end in NUL; an embedded NUL still cuts the printed
// script short there.
[[noreturn]] void Fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s\nscript:\n%.*s\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

// The switch has no default, so a kind outside the listed ones falls through to the false at the
// end and counts as a finding.
bool InRange(const HeadlessScript::Command& c) {
  switch (c.kind) {
    case Kind::kKeyDown:
    case Kind::kKeyUp:
    case Kind::kChar:
      return c.a >= 0 && c.a <= 255;
    case Kind::kStylusDown:
    case Kind::kStylusMove:
    case Kind::kStylusUp:
      // Both upper bounds are exclusive, unlike the wait limit below, which may itself be reached.
      return c.a >= 0 && c.a < HeadlessScript::kPanelWidth && c.b >= 0 &&
             c.b < HeadlessScript::kPanelHeight;
    case Kind::kWait:
      return c.a >= 0 && c.a <= HeadlessScript::kMaxWait;
    case Kind::kScreenshot:
      // More than 4 characters means that something stands before ".png". The set is built with an
      // explicit length of 2, since a plain literal would end at its NUL and leave that byte
      // unchecked. A newline in the path would split the command when Write puts it on one line.
      return c.path.size() > 4 && c.path.ends_with(".png") &&
             c.path.find_first_of(std::string_view("\n\0", 2)) == std::string::npos;
    case Kind::kQuit:
      return true;
  }
  return false;
}

// Puts each command on a line of its own in script order. The line numbers of the source script
// are not carried over, so the round trip cannot compare them.
std::string Write(const HeadlessScript& script) {
  std::string text;
  for (const HeadlessScript::Command& c : script.Commands()) {
    switch (c.kind) {
      case Kind::kKeyDown:
        text += "key down " + std::to_string(c.a);
        break;
      case Kind::kKeyUp:
        text += "key up " + std::to_string(c.a);
        break;
      case Kind::kChar:
        text += "char " + std::to_string(c.a);
        break;
      case Kind::kStylusDown:
        text += "stylus down " + std::to_string(c.a) + " " + std::to_string(c.b);
        break;
      case Kind::kStylusMove:
        text += "stylus move " + std::to_string(c.a) + " " + std::to_string(c.b);
        break;
      case Kind::kStylusUp:
        text += "stylus up " + std::to_string(c.a) + " " + std::to_string(c.b);
        break;
      case Kind::kWait:
        text += "wait " + std::to_string(c.a);
        break;
      case Kind::kScreenshot:
        text += "screenshot " + c.path;
        break;
      case Kind::kQuit:
        text += "quit";
        break;
    }
    text += '\n';
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int lines = 0;
  // Counts a last line without a newline too: "a\nb" and "a\nb\n" both give 2. Empty input gives
  // 0, so a refusal of it could name no valid line and would fail the check below.
  for (std::size_t pos = 0; pos < text.size(); ++lines) {
    const std::size_t end = text.find('\n', pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
  }

  HeadlessScript script;
  HeadlessScript::Error error;
  if (!HeadlessScript::Parse(text, &script, &error)) {
    if (error.line < 1 || error.line > lines) Fail("a refusal names no line of the script", text);
    if (error.message.empty()) Fail("a refusal gives no reason", text);
    if (!script.Commands().empty()) Fail("a refused script kept commands", text);
    return 0;
  }
  int previous = 0;
  for (const HeadlessScript::Command& c : script.Commands()) {
    if (c.line <= previous || c.line > lines) Fail("command lines out of order", text);
    previous = c.line;
    if (!InRange(c)) Fail("a command's value lies outside its range", text);
  }

  const std::string written = Write(script);
  HeadlessScript again;
  // The error is reused here, so its line now counts in the written text, not in the input.
  if (!HeadlessScript::Parse(written, &again, &error)) {
    std::fprintf(stderr, "written line %d refused: %s\n", error.line, error.message.c_str());
    Fail("a written script does not parse again", written);
  }
  const auto& a = script.Commands();
  const auto& b = again.Commands();
  if (a.size() != b.size()) Fail("a written script parses to a different count", written);
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Both numbers and the path are compared for every kind, so Parse must also give the fields a
    // kind does not use the same values each time.
    if (a[i].kind != b[i].kind || a[i].a != b[i].a || a[i].b != b[i].b || a[i].path != b[i].path)
      Fail("a written script parses to different commands", written);
  }
  return 0;
}

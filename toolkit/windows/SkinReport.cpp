/*
 * Formats messages about skin descriptions and writes each distinct one once. The public reporters
 * work out a place and a line and pass them to Write, which builds the full text and checks it
 * against the set of texts already written. Place and line belong to that text, so the same fault
 * in two places is told twice.
 */
#include "toolkit/windows/SkinReport.h"

#include <cstdarg>
#include <cstdio>
#include <set>
#include <string>

#include "toolkit/runtime/DescriptionFile.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/DescriptionRegistry.h"

namespace quillet {

namespace {

std::FILE* output = stderr;

std::set<std::string>& Written() {
  static std::set<std::string> written;
  return written;
}

void Write(const char* place, uint32_t line, const char* format, va_list arguments) {
  char message[512];
  // Longer messages are cut to 511 characters, so two that differ only beyond that count as the
  // same.
  std::vsnprintf(message, sizeof message, format, arguments);
  std::string text = place && place[0] ? place : "description";
  if (line) text += ":" + std::to_string(line);
  text += ": ";
  text += message;
  // The output is tested first, so a message discarded while it is null is not remembered and can
  // still appear once an output is set.
  if (!output || !Written().insert(text).second) return;
  std::fprintf(output, "%s\n", text.c_str());
}

const char* PlaceOf(const DescriptionNode& node) {
  const DescriptionRegistry* registry = DescriptionRegistry::Current();
  const DescriptionFile* file = registry ? registry->FileOf(node) : nullptr;
  return file ? file->SourceName() : nullptr;
}

}  // namespace

void ReportSkinProblem(const DescriptionNode& node, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Write(PlaceOf(node), node.Line(), format, arguments);
  va_end(arguments);
}

void ReportSkinProblemAt(const char* place, uint32_t line, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Write(place, line, format, arguments);
  va_end(arguments);
}

void ReportSyntaxErrors(const DescriptionFile& file) {
  const DescriptionSyntaxReport& syntax = file.Syntax();
  if (syntax.errors == 0) return;
  // The longest text, "end of text", needs 12 bytes with its terminator.
  char what[16];
  if (syntax.firstCharacter == 0)
    std::snprintf(what, sizeof what, "end of text");
  else if (syntax.firstCharacter > ' ' && syntax.firstCharacter < 127)
    std::snprintf(what, sizeof what, "'%c'", syntax.firstCharacter);
  else
    std::snprintf(what, sizeof what, "byte 0x%02X", syntax.firstCharacter & 0xFF);
  ReportSkinProblemAt(file.SourceName(), syntax.firstLine, "syntax error at %s (%u in the file)",
                      what, syntax.errors);
}

void SetSkinReportOutput(std::FILE* to) {
  output = to;
}

void ForgetSkinReports() {
  Written().clear();
}

}  // namespace quillet

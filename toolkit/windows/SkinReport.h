// Messages to skin authors about description entries that cannot be used.
#pragma once

#include <cstdint>
#include <cstdio>

namespace quillet {

class DescriptionFile;
class DescriptionNode;

// Writes "PLACE:LINE: message" and a line break to stderr, where PLACE is the
// source name of the description file the node comes from (found through the
// current DescriptionRegistry; "description" when unknown) and LINE the
// node's line. The same text is written only once per run, so a skin fault
// met at every paint or by every window built from one template is told once.
// The caller goes on with the defaults. format is printf-style.
void ReportSkinProblem(const DescriptionNode& node, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// The same for a place without a node (line 0 is left out).
void ReportSkinProblemAt(const char* place, uint32_t line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Reports the first syntax error of file, if it has any, with the number of
// errors it holds.
void ReportSyntaxErrors(const DescriptionFile& file);
// Where the messages go: stderr unless set; null discards them (fuzzing).
void SetSkinReportOutput(std::FILE* output);
// Forgets which messages were written (tests start from a clean slate).
void ForgetSkinReports();

}  // namespace quillet

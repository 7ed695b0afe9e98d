// The three commands of the wadpack tool.
#pragma once

#include <cstdint>
#include <cstdio>

namespace quillet {

// Each command prints its messages to err, its results to out, and returns
// the process exit status (0 success, 1 failure).
class Wadpack {
 public:
  // Writes every file below directory into a new archive at output, with the
  // priority in its header. Entries of each folder are stored sorted by name
  // (byte-wise, files and folders together), so the same tree always gives
  // the same bytes. Files that cannot be read fail the command.
  static int Pack(const char* directory, const char* output, int32_t priority, FILE* err);
  // Prints "priority N", then one line per entry, indented two spaces per
  // level: folders as "name/", files as "name size". Bytes that are not
  // printable ASCII are shown as \xNN. Fails on a bad header or a damaged
  // directory (after printing what was readable).
  static int List(const char* archive, FILE* out, FILE* err);
  // Recreates the archive's tree below directory (created when missing).
  // Refuses, before writing anything, archives holding a name that is empty,
  // contains '/', or is "." or ".."; never follows a symbolic link found
  // below directory, so nothing is written outside it.
  static int Extract(const char* archive, const char* directory, FILE* err);
};

}  // namespace quillet

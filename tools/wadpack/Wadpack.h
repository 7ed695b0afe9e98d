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
  // the same bytes. Files that cannot be read fail the command. A tree past
  // what an archive holds (more than 65535 files or folders in one folder,
  // folders deeper than 64 levels) is refused before anything is written,
  // naming the first path past the limit. The archive replaces output only
  // once complete; an output that is not a regular file is refused.
  static int Pack(const char* directory, const char* output, int32_t priority, FILE* err);
  // Prints "priority N", then one line per entry, indented two spaces per
  // level: folders as "name/", files as "name size". Bytes that are not
  // printable ASCII are shown as \xNN. Fails on a bad header or a damaged
  // directory (after printing what was readable).
  static int List(const char* archive, FILE* out, FILE* err);
  // Recreates the archive's tree below directory (created, with the folders
  // above it, when missing). Refuses, before writing anything, archives
  // holding a name that is empty, contains '/', or is "." or ".."; never
  // follows a symbolic link found below directory, so nothing is written
  // outside it. Each file replaces an existing regular file of its name once
  // complete; an existing link, device or FIFO of that name fails the command
  // and is left as it is.
  static int Extract(const char* archive, const char* directory, FILE* err);
};

}  // namespace quillet

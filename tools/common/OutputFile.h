// Output files of the command-line tools, written so that nothing but the tool's own
// temporary file is ever replaced through a link, removed or left half written.
#pragma once

#include <cstdio>
#include <string>

namespace quillet {

// A file that takes the place of a path only once it is complete. The data goes to a new
// temporary file created beside the path (same folder, so the rename stays on one file
// system); Commit renames it over the path. An existing path that is not a regular file (a
// symbolic link, a device, a FIFO, a socket, a folder) is refused before anything is written
// and again just before the rename. The only file ever removed is the object's own temporary
// file; the path keeps its old content until Commit succeeds.
class OutputFile {
 public:
  OutputFile() = default;
  // Abandons an uncommitted file.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Prepares to write `path`. False, with Error() saying what and where, when the path exists
  // and is not a regular file, its folder cannot be opened or the temporary file cannot be
  // created. One Open per object.
  bool Open(const std::string& path);
  // The same for `name` (no '/') in the folder open as the descriptor `folder`, which the
  // caller keeps open until Commit or Abandon; `shown` is the path used in messages.
  bool OpenAt(int folder, const std::string& name, const std::string& shown);

  // The temporary file as a stdio stream, made on the first call and owned by this object;
  // null when not open.
  std::FILE* Stream();
  // The temporary file's descriptor; -1 when not open.
  int Descriptor() const { return fd_; }

  // Flushes and closes the temporary file and renames it to the path. False, with Error() set
  // and the temporary file removed, on a write error or when the path has meanwhile become
  // something other than a regular file.
  bool Commit();
  // Removes the temporary file, if any; the path stays as it was.
  void Abandon();

  // The reason for the last failure, naming the path.
  const std::string& Error() const { return error_; }

 private:
  bool Fail(const std::string& why);
  // Closes the temporary file; the errno of a failed write or close, else 0.
  int Close();
  // "" when `name` in the folder is missing or a regular file, else what it is.
  std::string Obstacle(const std::string& name) const;

  int folder_ = -1;  // where the path lies
  bool owns_folder_ = false;
  int fd_ = -1;  // the temporary file
  std::FILE* stream_ = nullptr;
  std::string name_;       // the path's last component
  std::string temp_name_;  // the temporary file's name in the folder; empty when none
  std::string shown_;
  std::string error_;
};

}  // namespace quillet

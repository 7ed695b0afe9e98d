// A folder tree of the virtual file system as text, for comparing with what a test expects.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/runtime/String.h"
#include "toolkit/runtime/VfsFile.h"
#include "toolkit/runtime/VfsFolder.h"

namespace quillet::testing {

// Appends the entries below `folder` to `out`, depth first as stored after sorting: files as
// "/a/f=size", folders as "/a/b/". Folders deeper than `depth` levels below `folder` are
// neither listed nor entered.
inline void Collect(const VfsFolder& folder, std::vector<std::string>& out, int depth = INT_MAX) {
  String path;
  folder.Path(path);
  std::string prefix = path.Text();
  if (prefix != "/") prefix += "/";
  for (uint16_t i = 0; i < folder.FileCount(); ++i)
    out.push_back(prefix + folder.File(i)->Name() + "=" + std::to_string(folder.File(i)->Size()));
  for (uint16_t i = 0; i < folder.FolderCount() && depth > 0; ++i) {
    out.push_back(prefix + folder.Folder(i)->Name() + "/");
    Collect(*folder.Folder(i), out, depth - 1);
  }
}

}  // namespace quillet::testing

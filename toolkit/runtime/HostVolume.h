// A volume over a host directory tree.
#pragma once

#include "toolkit/runtime/Volume.h"

namespace quillet {

// Shows a host directory and everything below it as a tree (read once at
// construction, sorted by name). Host paths use '/' as the separator, so
// MakeHostPath("/a/b", "f.dat") over "/opt/app" gives "/opt/app/a/b/f.dat".
class HostVolume : public Volume {
 public:
  // directory: the base path (bytes passed unchanged; trailing '/' removed
  // except for "/" itself). A directory that cannot be read gives an empty root.
  explicit HostVolume(const char* directory);

  // A FileStream (owned by the caller) on hostPath in mode, null when the
  // open failed.
  Stream* OpenStream(const char* hostPath, int mode) override;
};

}  // namespace quillet

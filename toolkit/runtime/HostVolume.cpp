/*
 * Normalises the base path, then builds and sorts the folder tree once in the constructor; streams
 * are opened later on request, and a FileStream that did not open is deleted here so that callers
 * only see null.
 */
#include "toolkit/runtime/HostVolume.h"

#include <cstring>

#include "toolkit/runtime/FileStream.h"
#include "toolkit/runtime/HostFolder.h"

namespace quillet {

HostVolume::HostVolume(const char* directory) {
  hostBase_ = directory ? directory : "";
  if (char* base = hostBase_.Data()) {
    // Shortens the text in place: "/opt/app//" becomes "/opt/app", and "///" stops at "/".
    size_t length = std::strlen(base);
    while (length > 1 && base[length - 1] == '/') base[--length] = 0;
  }
  root_ = new HostFolder(this, nullptr, nullptr);
  if (root_) root_->Sort(true);
}

Stream* HostVolume::OpenStream(const char* hostPath, int mode) {
  auto* stream = new FileStream(hostPath, mode);
  if (stream && !stream->IsOpen()) {
    delete stream;
    return nullptr;
  }
  return stream;
}

}  // namespace quillet

/*
 * Joins the host base, a folder path and an optional name into one host path, and deletes the
 * folder tree with the volume. The base OpenStream opens nothing, so volumes with host files
 * override it.
 */
#include "toolkit/runtime/Volume.h"

#include <cstring>

#include "toolkit/runtime/VfsFolder.h"

namespace quillet {

Volume::~Volume() {
  delete root_;
}

bool Volume::MakeHostPath(String& out, const char* folderPath, const char* name) const {
  if (!folderPath) folderPath = "";
  size_t baseLength = hostBase_.Length();
  size_t pathLength = std::strlen(folderPath);
  size_t length = baseLength + pathLength;
  // The last byte belongs to folderPath, or to the base when folderPath is empty. Base "data" with
  // "/" makes 5 bytes, cut to 4, leaving just "data".
  if (length > 0 &&
      (pathLength ? folderPath[pathLength - 1] : hostBase_.Text()[baseLength - 1]) == '/')
    --length;
  size_t nameLength = name ? std::strlen(name) : 0;
  size_t total = length + (name ? 1 + nameLength : 0);
  // Built in one exact buffer: a String cannot hold more than 65534 bytes.
  if (total > 65534 || !out.SetCapacity(static_cast<uint16_t>(total + 1))) {
    out.ReleaseBuffer();
    return false;
  }
  char* text = out.Data();
  if (baseLength) std::memcpy(text, hostBase_.Text(), baseLength < length ? baseLength : length);
  if (length > baseLength) std::memcpy(text + baseLength, folderPath, length - baseLength);
  // Runs before the name is appended, so a slash inside name stays as it is.
  for (size_t i = 0; i < length; ++i)
    if (text[i] == '/') text[i] = separator_;
  if (name) {
    text[length] = separator_;
    if (nameLength) std::memcpy(text + length + 1, name, nameLength);
  }
  text[total] = 0;
  return true;
}

Stream* Volume::OpenStream(const char*, int) {
  return nullptr;
}

}  // namespace quillet

/*
 * Works out the program name handed to the library by looking for a catalog file at fixed places
 * relative to the running executable. The search runs on the first call only; the result stays in
 * a static string, so the returned pointer remains valid afterwards.
 */
#include "engine/LibraryProfile.h"

#include <unistd.h>

#include <string>

namespace quillet {

namespace {

std::string ProgramFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n <= 0) return std::string();
  // readlink writes no terminating zero, so the string takes its length from n.
  std::string folder(path, static_cast<std::size_t>(n));
  const std::size_t slash = folder.rfind('/');
  if (slash == std::string::npos) return std::string();
  folder.erase(slash);
  return folder;
}

std::string FindProgramName() {
  const std::string folder = ProgramFolder();
  if (folder.empty()) return "quillet";
  // bin/quillet-render, the build tree's bin/ and tests/, and lib/quillet/quillet.
  for (const char* up : {"/../share/quillet/library", "/../../share/quillet/library"}) {
    const std::string profile = folder + up;
    if (access((profile + "/en/messages.xml").c_str(), R_OK) == 0) return profile + "/quillet";
  }
  return "quillet";
}

}  // namespace

const char* LibraryProgramName() {
  static const std::string name = FindProgramName();
  return name.c_str();
}

}  // namespace quillet

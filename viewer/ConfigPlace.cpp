/*
 * Decides where the viewer keeps its settings and where its file dialog first opens, from the
 * process environment and the rights on the program folder. ProcessConfigEnvironment gathers the
 * inputs, and the two choosing functions work on that plain struct. Both ask FolderIsWritable
 * first, so one test decides between a portable and an installed copy. Choosing creates nothing;
 * MakeConfigFolder does that as a separate step.
 */
#include "viewer/ConfigPlace.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace quillet {

namespace {

constexpr const char* kConfigName = "quillet";

bool IsAbsolute(const std::string& path) {
  return !path.empty() && path.front() == '/';
}

// The effective group is tested apart because POSIX leaves open whether getgroups lists it. If the
// second getgroups fails, got is -1, the loop is skipped and the answer is false.
bool InGroup(gid_t group) {
  if (group == getegid()) return true;
  const int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  const int got = getgroups(count, groups.data());
  for (int i = 0; i < got; ++i) {
    if (groups[static_cast<size_t>(i)] == group) return true;
  }
  return false;
}

// The write and search bits of the class the caller falls in, as the kernel picks it for
// anyone but the superuser: owner, else group, else others.
bool BitsAllowWriting(const struct stat& info) {
  // The first matching class decides alone: an owner facing mode 0575 is refused here, although
  // the group bits would allow writing.
  if (info.st_uid == geteuid()) return (info.st_mode & (S_IWUSR | S_IXUSR)) == (S_IWUSR | S_IXUSR);
  if (InGroup(info.st_gid)) return (info.st_mode & (S_IWGRP | S_IXGRP)) == (S_IWGRP | S_IXGRP);
  return (info.st_mode & (S_IWOTH | S_IXOTH)) == (S_IWOTH | S_IXOTH);
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

ConfigEnvironment ProcessConfigEnvironment() {
  ConfigEnvironment env;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME")) env.xdg_config_home = xdg;
  // A HOME that is set but empty still counts as found here; the password database is asked only
  // when the variable is missing.
  if (const char* home = std::getenv("HOME")) {
    env.home = home;
  } else if (const struct passwd* user = getpwuid(geteuid())) {
    if (user->pw_dir) env.home = user->pw_dir;
  }
  return env;
}

bool FolderIsWritable(const std::string& folder) {
  struct stat info;
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  if (!BitsAllowWriting(info)) return false;
  // The bits can say yes where the system still says no: a read-only mount (also for root),
  // an access list.
  return faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::string ConfigFolder(const std::string& program_folder, const ConfigEnvironment& env) {
  if (FolderIsWritable(program_folder)) return program_folder;
  if (IsAbsolute(env.xdg_config_home))
    return WithoutTrailingSlashes(env.xdg_config_home) + "/" + kConfigName;
  if (IsAbsolute(env.home)) {
    const std::string home = WithoutTrailingSlashes(env.home);
    // A home of "/" becomes empty first, giving "/.config/quillet" and not a doubled slash;
    // "/home/u/" gives "/home/u/.config/quillet".
    return (home == "/" ? "" : home) + "/.config/" + kConfigName;
  }
  return program_folder;
}

std::string FirstBrowseFolder(const std::string& program_folder, const ConfigEnvironment& env) {
  if (FolderIsWritable(program_folder) || !IsAbsolute(env.home)) return program_folder;
  return env.home;
}

bool MakeConfigFolder(const std::string& folder, std::string* error) {
  // Every prefix ending before a '/', then the whole path.
  std::string path;
  size_t start = 0;
  while (start <= folder.size()) {
    size_t slash = folder.find('/', start);
    if (slash == std::string::npos) slash = folder.size();
    path = folder.substr(0, slash);
    start = slash + 1;
    // For "/a//b" the prefixes are "", "/a", "/a/" and "/a//b"; the first and third are skipped.
    if (path.empty() || path.back() == '/') continue;
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
      if (error) *error = path + ": " + std::strerror(errno);
      return false;
    }
  }
  // EEXIST is also reported for a plain file of that name, so only this check proves that the
  // result is a folder. An empty argument reaches it too and fails here.
  struct stat info;
  if (stat(folder.c_str(), &info) != 0) {
    if (error) *error = folder + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    if (error) *error = folder + ": " + std::strerror(ENOTDIR);
    return false;
  }
  return true;
}

}  // namespace quillet

// Where the viewer keeps its settings and history files: beside the program when its
// folder can be written (a portable copy), else in the user's configuration folder.
#pragma once

#include <string>

namespace quillet {

// What the choice reads from the process's surroundings; "" means unset.
struct ConfigEnvironment {
  std::string xdg_config_home;  // $XDG_CONFIG_HOME
  std::string home;             // $HOME, or the user's home folder from the password database
};

// The environment of this process. HOME falls back to the password database when unset.
ConfigEnvironment ProcessConfigEnvironment();

// True when folder is a folder in which the calling user may create files by its permission
// bits and in which the system lets it do so (no read-only mount, no ACL refusing it). The
// superuser's exemption does not count: a folder without a write bit for the caller, such as
// an installed program folder of mode 0555, is read-only for root too.
bool FolderIsWritable(const std::string& folder);

// The folder for "Quillet.cfg" and "Quillet.ini": program_folder when it is writable;
// otherwise "$XDG_CONFIG_HOME/quillet", or "$HOME/.config/quillet" when XDG_CONFIG_HOME is
// unset. Relative values count as unset. When neither gives a place, program_folder (the
// files are then read from there and writing them fails quietly).
std::string ConfigFolder(const std::string& program_folder, const ConfigEnvironment& env);

// Where the file dialog starts when no folder was used before: the program folder of a
// portable copy (its books often lie beside it); for an installed copy, whose folder holds
// only the program, the user's home folder when it is known (absolute), else the program
// folder.
std::string FirstBrowseFolder(const std::string& program_folder, const ConfigEnvironment& env);

// Creates folder and any missing parents, each new one with mode 0700; folders that exist
// keep their mode. False when folder is not a folder afterwards; *error then says which
// path failed and why.
bool MakeConfigFolder(const std::string& folder, std::string* error);

}  // namespace quillet

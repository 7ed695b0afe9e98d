// The user's preferences: key bindings, the preferred display resolution, the render cache
// size, whether the last document is reopened at start and the style of reflowed screens; and
// the settings file that keeps them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/ReflowData.h"
#include "toolkit/runtime/String.h"
#include "viewer/TextFile.h"

namespace quillet {

// A hardware key name bound to a command name, each at most 31 bytes.
struct KeyBinding {
  String key;
  String command;
};

// Outcome of reading one of the viewer's files.
enum class FileReadResult {
  kRead,     // read (a file cut short keeps what was read before the cut)
  kMissing,  // no such file (or it cannot be opened): nothing changed
  kDamaged,  // not a file of this kind: nothing changed, the file was moved aside (NAME.bad)
             // and one line went to stderr
};

// The settings as a value. The settings dialog holds one; the rest of the program reads them
// from there. A default-constructed value holds the defaults.
class Settings {
 public:
  static constexpr int32_t kMaxBindings = 50;
  static constexpr int32_t kMaxNameLength = 31;  // bytes of a key or command name
  static constexpr int32_t kDefaultPreferredDpi = 100;
  static constexpr int32_t kDefaultCacheSize = 10;

  Settings() { ResetToDefaults(); }

  // The ten default bindings, 100 dpi, a cache of 10 pages, the book style, day tone, paging
  // by pages. Autoload is not touched.
  void ResetToDefaults();

  // Binds key to command: replaces the command of an existing binding of key in place,
  // otherwise appends a binding while there are fewer than 50. Names are cut to 31 bytes.
  // False when the binding was not stored (list full, memory).
  bool Bind(const char* key, const char* command);
  // The command bound to key, or null.
  const char* BoundCommand(const char* key) const;
  const std::vector<KeyBinding>& Bindings() const { return bindings_; }

  // Dots per inch for documents without history; the file may hold any value above 0.
  int32_t preferred_dpi = kDefaultPreferredDpi;
  // Render cache limit in pages; taken from the file as it stands.
  int32_t cache_size = kDefaultCacheSize;
  bool autoload = false;
  // How reflowed screens are laid out. Files written before the key existed lack it and read
  // as the default; a value other than "plain" or "book" leaves the style as it was.
  ReflowStyle reflow_style = ReflowStyle::kBook;
  // The page shown with light ink on a dark ground ("NightMode" in the file).
  bool night_mode = false;
  // Page-mode paging that keeps text lines whole ("LinePaging" in the file); off: PageDown
  // and PageUp go to the next page and to the previous page's bottom.
  bool line_paging = false;

  // Reads the file at path over the current values. A missing file changes nothing; a
  // damaged one (control bytes, a value that is not a number) changes nothing and is moved
  // aside, see FileReadResult.
  FileReadResult ReadSettings(const char* path);
  // Rewrites the whole file through a new file and a rename, so the old file stays whole
  // when writing fails. False on failure. "NightMode" and "LinePaging" lines are written
  // (before the last entry, "Autoload") only when on, so a file of settings that leave them
  // off reads the same to older programs, byte for byte.
  bool WriteSettings(const char* path) const;

  // The reading and the text of the file without touching the disk. ParseSettings reads
  // over the current values and returns false, keeping the values it had, when the text is
  // damaged (where and why in *problem when given).
  bool ParseSettings(std::FILE* file, TextProblem* problem = nullptr);
  std::string FormatSettings() const;

 private:
  std::vector<KeyBinding> bindings_;
};

}  // namespace quillet

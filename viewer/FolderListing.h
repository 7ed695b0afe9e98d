// What the file dialog shows of a host folder: its sub-folders and its books, in the order
// the folder gives them, plus the path steps into a folder and up to its parent and the
// conversion of host names into text the skin's fonts can show.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// Separator of host paths; a folder text always ends with it.
inline constexpr char kFolderSeparator = '/';

// True for a book's file name: longer than 5 bytes and ending in ".djvu" or ".djv", the
// letters in either case and the dot exact. Bytes are compared as they are.
bool IsBookName(std::string_view name);

// One read of a host folder. Names are the host's own bytes, in enumeration order.
struct FolderListing {
  // A folder holds at most this many listed entries (folders and books together); the rest
  // of a larger folder is left out so that the list's 16-bit counts hold.
  static constexpr size_t kMaxEntries = 65000;

  // Something besides "." and ".." was found. False for a folder that cannot be read, does
  // not exist or is empty.
  bool found_entries = false;
  // More than kMaxEntries entries were listable.
  bool truncated = false;
  std::vector<std::string> folders;  // sub-folders (links to folders included)
  std::vector<std::string> books;    // regular files (or links to them) with IsBookName
};

// Reads folder (a host path ending with the separator). Other files, special files, "." and
// ".." are not listed. A folder that cannot be read gives an empty listing.
FolderListing ListFolder(const std::string& folder);

// folder + name + separator.
std::string ChildFolder(const std::string& folder, std::string_view name);
// The folder above: the trailing separator and then everything after the previous separator
// removed ("/a/b/" gives "/a/"). A folder with nothing above it ("/" or a relative "x/") is
// its own parent.
std::string ParentFolder(const std::string& folder);
// The root of the host's tree: a lone separator.
bool IsRootFolder(std::string_view folder);
// text with the separator appended unless it already ends with one (empty stays empty).
std::string AsFolder(std::string text);

// A host name (UTF-8 bytes) as Latin-1 text for the skin's fonts: code points up to U+00FF
// become their byte; control characters, other code points and bytes that are not valid
// UTF-8 become '?'. Display only: the name is opened with its own bytes.
std::string DisplayName(std::string_view host_name);

}  // namespace quillet

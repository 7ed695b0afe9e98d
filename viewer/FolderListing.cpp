/*
 * Reads a host folder into separate lists of sub-folders and books, and does the path and name
 * work that goes with browsing. ListFolder walks the directory stream, sorts entries with KindOf
 * and IsBookName, and stores the names as raw host bytes. ChildFolder and ParentFolder build the
 * next path to list from the current one, relying on the closing separator that AsFolder supplies.
 * DisplayName makes a separate text for showing, which can lose characters and so cannot serve to
 * open a file.
 */
#include "viewer/FolderListing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>

namespace quillet {
namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only the name is folded to lower case, so ending must be given in lower case already.
bool EndsWithIgnoringCase(std::string_view name, std::string_view ending) {
  if (name.size() < ending.size()) return false;
  const std::string_view tail = name.substr(name.size() - ending.size());
  for (size_t i = 0; i < ending.size(); ++i)
    if (Lower(tail[i]) != ending[i]) return false;
  return true;
}

// Owns an open directory stream.
class Directory {
 public:
  explicit Directory(const char* path) : dir_(::opendir(path)) {}
  ~Directory() {
    // The stream is null when opendir failed, and closedir must not be given null.
    if (dir_ != nullptr) ::closedir(dir_);
  }
  // A copy would close the same stream a second time.
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

enum class EntryKind { kFolder, kFile, kOther };

// Uses the type stored in the directory entry where the platform has one, which spares a stat
// call. Links and entries of unknown type go on to stat.
EntryKind KindOf(const std::string& folder, const struct dirent& entry) {
#ifdef _DIRENT_HAVE_D_TYPE
  if (entry.d_type == DT_DIR) return EntryKind::kFolder;
  if (entry.d_type == DT_REG) return EntryKind::kFile;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return EntryKind::kOther;
#endif
  // Links are followed; a link that leads nowhere is not listed.
  struct stat info;
  // The name is appended directly, so folder must already end with the separator.
  const std::string path = folder + entry.d_name;
  if (::stat(path.c_str(), &info) != 0) return EntryKind::kOther;
  if (S_ISDIR(info.st_mode)) return EntryKind::kFolder;
  // Pipes and devices would block or mislead the reader that opens them.
  if (S_ISREG(info.st_mode)) return EntryKind::kFile;
  return EntryKind::kOther;
}

// Length of the UTF-8 sequence that starts with lead, and the bits the lead byte carries;
// 0 for a byte that cannot start one.
int SequenceLength(uint8_t lead, uint32_t* bits) {
  if (lead < 0x80) {
    *bits = lead;
    return 1;
  }
  // 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only begin overlong forms, so
  // two-byte leads start at 0xC2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    *bits = lead & 0x1Fu;
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    *bits = lead & 0x0Fu;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    *bits = lead & 0x07u;
    return 4;
  }
  return 0;
}

}  // namespace

bool IsBookName(std::string_view name) {
  // A bare ".djvu" has exactly 5 bytes and is turned down, while "a.djvu" with 6 passes.
  if (name.size() <= 5) return false;
  return EndsWithIgnoringCase(name, ".djvu") || EndsWithIgnoringCase(name, ".djv");
}

FolderListing ListFolder(const std::string& folder) {
  FolderListing listing;
  if (folder.empty()) return listing;
  Directory directory(folder.c_str());
  if (directory.get() == nullptr) return listing;
  // opendir accepts the path with or without the closing separator, but KindOf needs it.
  const std::string base = AsFolder(folder);
  while (const struct dirent* entry = ::readdir(directory.get())) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    // Set before the filter below: a folder with nothing but text files has found_entries true and
    // both lists empty.
    listing.found_entries = true;
    const bool is_book = IsBookName(name);
    const EntryKind kind = KindOf(base, *entry);
    if (kind == EntryKind::kOther || (kind == EntryKind::kFile && !is_book)) continue;
    // Tested only when another listable entry turns up, so a folder with exactly kMaxEntries of
    // them is not marked truncated.
    if (listing.folders.size() + listing.books.size() >= FolderListing::kMaxEntries) {
      listing.truncated = true;
      break;
    }
    (kind == EntryKind::kFolder ? listing.folders : listing.books).emplace_back(name);
  }
  return listing;
}

std::string ChildFolder(const std::string& folder, std::string_view name) {
  std::string child = AsFolder(folder);
  child.append(name);
  child += kFolderSeparator;
  return child;
}

std::string ParentFolder(const std::string& folder) {
  std::string parent = folder;
  // The closing separator goes first, or the loop below would stop at it at once. "/a/b" without
  // one also gives "/a/".
  if (!parent.empty() && parent.back() == kFolderSeparator) parent.pop_back();
  while (!parent.empty() && parent.back() != kFolderSeparator) parent.pop_back();
  // Going up from the top must leave a folder to list.
  if (parent.empty()) return folder;
  return parent;
}

bool IsRootFolder(std::string_view folder) {
  return folder.size() == 1 && folder[0] == kFolderSeparator;
}

std::string AsFolder(std::string text) {
  // An empty text must stay empty, since adding the separator would turn it into the root.
  if (!text.empty() && text.back() != kFolderSeparator) text += kFolderSeparator;
  return text;
}

// Decodes one code point at a time and writes one byte for it. The bytes C3 A9 give lead bits 3
// and then (3 << 6) | 0x29 = 0xE9, a single Latin-1 byte.
std::string DisplayName(std::string_view host_name) {
  std::string shown;
  shown.reserve(host_name.size());
  size_t i = 0;
  while (i < host_name.size()) {
    uint32_t code = 0;
    const int length = SequenceLength(static_cast<uint8_t>(host_name[i]), &code);
    // A sequence cut off by the end of the name is invalid; the test also keeps the loop below
    // from reading past the end.
    bool valid = length > 0 && i + length <= host_name.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<uint8_t>(host_name[i + k]);
      if ((next & 0xC0u) != 0x80u) {
        valid = false;
        break;
      }
      code = (code << 6) | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not valid UTF-8.
    if (valid && ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
                  (length == 4 && (code < 0x10000 || code > 0x10FFFF))))
      valid = false;
    if (!valid) {
      // One byte at a time, so that the next valid character is still found.
      shown += '?';
      ++i;
      continue;
    }
    // Besides the codes below 0x20, this covers 0x7F and the control range 0x80 to 0x9F, which
    // would otherwise pass as Latin-1 bytes.
    const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
    shown += (code <= 0xFF && !control) ? static_cast<char>(code) : '?';
    i += static_cast<size_t>(length);
  }
  return shown;
}

}  // namespace quillet

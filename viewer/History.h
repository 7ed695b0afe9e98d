// Where the reader was in each recently read document, the folder last used in the file
// dialog and the document to reopen at start; and the history file that keeps them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/runtime/String.h"
#include "viewer/Settings.h"
#include "viewer/TextFile.h"

namespace quillet {

class Reader;

// One document's place. A record read from a file starts with empty texts and zero numbers.
struct HistoryRecord {
  String name;               // file name: the part of the path after the last separator
  String path;               // full path
  int32_t max_page = 0;      // page count of the document
  int32_t max_dpi = 0;       // own resolution of the page shown last (dots per inch)
  int32_t look_dpi = 0;      // display resolution in use (dots per inch)
  int32_t current_page = 0;  // 0-based
  bool reflow = false;
  int32_t up_marker = 0;    // first reflow item of the screen shown, -1 = not set
  int32_t down_marker = 0;  // first reflow item not shown, -1 = not set
  // The reflow style the markers index the items of; records written before the field
  // existed lack it and count as plain.
  ReflowStyle marker_style = ReflowStyle::kPlain;
};

// The records in memory, oldest first, with the last folder and the autoload document.
class HistoryList {
 public:
  // Every update drops the oldest record while there are more than this many.
  static constexpr int32_t kMaxRecords = 20;

  // Loads the file at path in place of the current contents. A missing file changes
  // nothing; a damaged one (control bytes, a value that is not a number) changes nothing and
  // is moved aside, see FileReadResult. The list is not trimmed.
  FileReadResult ReadHistory(const char* path);
  // Rewrites the whole file through a new file and a rename, so the old file stays whole
  // when writing fails or the program dies on the way; the "Autoload" entry (the current
  // record's path) only when writeAutoload. Texts that cannot be stored on one line (a path
  // with a line end) are left out with their record. False on failure.
  bool WriteHistory(const char* path, bool writeAutoload) const;

  // The record of the reader's document: same file name (case-sensitive) and same page
  // count; null when there is none or the reader has no document name. Owned by the list.
  HistoryRecord* FindRecord(const Reader& reader);
  // Stores the reader's place into its record (appended when missing), makes it the newest
  // and the current record, and drops the oldest record when there are more than 20.
  // Nothing happens when the reader has no document name.
  void UpdateFromReader(const Reader& reader);
  // Gives the reader the record's display resolution, page, reflow mode and markers (see
  // Reader::RestorePlace for the guards).
  static void ApplyRecord(const HistoryRecord& record, Reader& reader);
  // Replaces the last folder (null clears it).
  void SetLastDir(const char* folder);

  const std::vector<std::unique_ptr<HistoryRecord>>& Records() const { return records_; }
  // Null text when unset.
  const String& LastDir() const { return last_dir_; }
  const String& Autoload() const { return autoload_; }
  // The record last updated, or null; owned by the list.
  const HistoryRecord* CurrentRecord() const { return current_; }

  // The reading and the text of the file without touching the disk. ParseHistory replaces
  // the contents and returns true, or returns false for a damaged text and keeps them
  // (where and why in *problem when given).
  bool ParseHistory(std::FILE* file, TextProblem* problem = nullptr);
  std::string FormatHistory(bool writeAutoload) const;

 private:
  std::vector<std::unique_ptr<HistoryRecord>> records_;
  String last_dir_;
  String autoload_;
  HistoryRecord* current_ = nullptr;
};

}  // namespace quillet

/*
 * Keeps reading places in memory and converts them to and from a text of words and braced values.
 * ReadHistory hands the opened file to ParseHistory, and WriteHistory passes the text from
 * FormatHistory to ReplaceFile. UpdateFromReader copies the reader's state into the record
 * FindRecord matches, or into a new one, and moves it to the end of records_, so that the order
 * runs from oldest to newest. ApplyRecord carries a place back to the reader. current_ points into
 * records_, so code that replaces or erases records must keep it valid.
 */
#include "viewer/History.h"

#include <algorithm>
#include <cstring>

#include "viewer/Reader.h"

namespace quillet {
namespace {

void AppendBraced(std::string& text, const char* key, const String& value) {
  text += key;
  text += " {";
  // A null text is written as empty braces, since appending a null pointer to a std::string is
  // undefined.
  text += value.Text() ? value.Text() : "";
  text += "}\n";
}

void AppendNumber(std::string& text, const char* key, int32_t value) {
  text += key;
  text += ' ';
  text += std::to_string(value);
  text += '\n';
}

bool Storable(const String& text) {
  return text.Text() == nullptr || FitsOnOneLine(text.Text());
}

}  // namespace

bool HistoryList::ParseHistory(std::FILE* file, TextProblem* problem) {
  // Everything is collected in locals and moved into the members only at the end, so a damaged
  // text leaves the list as it was.
  std::vector<std::unique_ptr<HistoryRecord>> records;
  String lastDir;
  String autoload;
  TextScanner scanner(file);
  char word[kMaxWordLength + 1];
  char value[kMaxWordLength + 1];
  bool cut = false;  // the text ended inside an entry
  // Words that match no entry name are passed over, and reading goes on with the next word.
  while (!cut && scanner.Word(word, sizeof word)) {
    if (std::strcmp(word, "LastDir") == 0) {
      scanner.BracedValue(value, sizeof value);
      lastDir = value;
    } else if (std::strcmp(word, "Autoload") == 0) {
      scanner.BracedValue(value, sizeof value);
      autoload = value;
    } else if (std::strcmp(word, "DjVuDoc") == 0) {
      std::unique_ptr<HistoryRecord> record(new (std::nothrow) HistoryRecord);
      if (!record) break;
      while (scanner.Word(word, sizeof word) && word[0] != '}') {
        // Points at the field the current word names; it stays null for words that take no number.
        int32_t* number = nullptr;
        // The record's flag is a bool, so the number is read into this local and converted
        // afterwards.
        int32_t reflow = 0;
        if (std::strcmp(word, "Name") == 0 || std::strcmp(word, "Path") == 0) {
          scanner.BracedValue(value, sizeof value);
          (word[0] == 'N' ? record->name : record->path) = value;
        } else if (std::strcmp(word, "MaxPage") == 0) {
          number = &record->max_page;
        } else if (std::strcmp(word, "MaxDPI") == 0) {
          number = &record->max_dpi;
        } else if (std::strcmp(word, "LookDPI") == 0) {
          number = &record->look_dpi;
        } else if (std::strcmp(word, "CurrentPage") == 0) {
          number = &record->current_page;
        } else if (std::strcmp(word, "UpMarker") == 0) {
          number = &record->up_marker;
        } else if (std::strcmp(word, "DownMarker") == 0) {
          number = &record->down_marker;
        } else if (std::strcmp(word, "Reflow") == 0) {
          number = &reflow;
        } else if (std::strcmp(word, "MarkerStyle") == 0) {
          if (!scanner.Word(value, sizeof value)) {
            // At the plain end of the text the entry is only cut short, and what was read of it is
            // still stored. Damage is left to the check after the loop.
            cut = !scanner.Damaged();
            break;
          }
          // Any word other than "book" counts as plain.
          record->marker_style =
              std::strcmp(value, "book") == 0 ? ReflowStyle::kBook : ReflowStyle::kPlain;
          // The value has already been read, so the number step below must be skipped.
          continue;
        }
        // An unknown word is ignored. A value after it is then read as a word of its own and, if
        // it is unknown too, ignored in the same way.
        if (number == nullptr) continue;
        const TextScanner::Number read = scanner.Decimal(*number);
        if (read != TextScanner::Number::kRead) {
          // A text that ends where a number should stand sets cut, which ends the outer loop after
          // this record is stored.
          cut = read == TextScanner::Number::kEnd;
          break;
        }
        // Comparing the pointers tells whether the number just read was the Reflow value.
        if (number == &reflow) record->reflow = reflow != 0;
      }
      // Leaves before the half-read record is stored; the check below then rejects the whole text.
      if (scanner.Damaged()) break;
      records.push_back(std::move(record));
    }
  }
  if (scanner.Damaged()) {
    if (problem != nullptr) *problem = scanner.Problem();
    return false;
  }
  records_ = std::move(records);
  last_dir_ = std::move(lastDir);
  autoload_ = std::move(autoload);
  // The old records were freed by the move above, so the pointer into them must not survive.
  current_ = nullptr;
  return true;
}

std::string HistoryList::FormatHistory(bool writeAutoload) const {
  std::string text;
  if (last_dir_.HasBuffer() && Storable(last_dir_)) AppendBraced(text, "LastDir", last_dir_);
  if (!text.empty()) text += '\n';
  bool first = true;
  for (const std::unique_ptr<HistoryRecord>& record : records_) {
    // A text with a line end would end its value early and spill into the next entries.
    if (!Storable(record->name) || !Storable(record->path)) continue;
    // The blank lines go in front of a record only if one was written before it, so skipped
    // records leave no extra gap.
    if (!first) text += "\n\n";
    first = false;
    text += "DjVuDoc {\n";
    AppendBraced(text, "\tName", record->name);
    AppendBraced(text, "\tPath", record->path);
    AppendNumber(text, "\tMaxPage", record->max_page);
    AppendNumber(text, "\tMaxDPI", record->max_dpi);
    AppendNumber(text, "\tLookDPI", record->look_dpi);
    AppendNumber(text, "\tCurrentPage", record->current_page);
    AppendNumber(text, "\tReflow", record->reflow ? 1 : 0);
    AppendNumber(text, "\tUpMarker", record->up_marker);
    AppendNumber(text, "\tDownMarker", record->down_marker);
    text += record->marker_style == ReflowStyle::kBook ? "\tMarkerStyle book\n"
                                                       : "\tMarkerStyle plain\n";
    text += "}\n\n";
  }
  // The path comes from the record last updated, not from autoload_. After a read without an
  // update current_ is null and no Autoload entry is written.
  if (writeAutoload && current_ != nullptr && Storable(current_->path))
    AppendBraced(text, "Autoload", current_->path);
  return text;
}

FileReadResult HistoryList::ReadHistory(const char* path) {
  std::FILE* file = path != nullptr ? std::fopen(path, "r") : nullptr;
  if (file == nullptr) return FileReadResult::kMissing;
  TextProblem problem;
  const bool ok = ParseHistory(file, &problem);
  // Closed before the damaged file is moved aside, so that it is not moved while still open here.
  std::fclose(file);
  if (ok) return FileReadResult::kRead;
  SetAsideDamagedFile(path, problem);
  return FileReadResult::kDamaged;
}

bool HistoryList::WriteHistory(const char* path, bool writeAutoload) const {
  return ReplaceFile(path, FormatHistory(writeAutoload));
}

HistoryRecord* HistoryList::FindRecord(const Reader& reader) {
  if (reader.FileName().IsEmpty()) return nullptr;
  for (const std::unique_ptr<HistoryRecord>& record : records_) {
    // The folder is not compared: a copy of the book elsewhere, with the same name and page count,
    // shares the record, and the next update stores its path.
    if (record->name == reader.FileName() && record->max_page == reader.PageCount())
      return record.get();
  }
  return nullptr;
}

void HistoryList::UpdateFromReader(const Reader& reader) {
  if (reader.FileName().IsEmpty()) return;
  HistoryRecord* record = FindRecord(reader);
  if (record == nullptr) {
    std::unique_ptr<HistoryRecord> added(new (std::nothrow) HistoryRecord);
    // When memory runs out the list stays as it was, and this place is simply not recorded.
    if (!added) return;
    record = added.get();
    // Moving the unique_ptr into the vector does not move the record itself, so the raw pointer
    // taken above stays valid.
    records_.push_back(std::move(added));
  }
  const PageImage* page = reader.Page();
  record->name = reader.FileName();
  record->path = reader.Path();
  record->max_page = reader.PageCount();
  // Without a page the own resolution is stored as 0, and the markers below as -1, meaning not
  // set.
  record->max_dpi = page != nullptr ? page->pageResolution : 0;
  record->look_dpi = reader.DisplayResolution();
  record->current_page = reader.CurrentPage();
  record->reflow = reader.IsReflow();
  record->up_marker = page != nullptr && page->reflow ? page->reflow->upMarker : -1;
  record->down_marker = page != nullptr && page->reflow ? page->reflow->downMarker : -1;
  // The page's own style is preferred because the markers stored above index items laid out in
  // that style. The reader's setting serves when there is no reflowed page.
  record->marker_style =
      page != nullptr && page->reflow ? page->reflow->markerStyle : reader.Style();

  auto at = std::find_if(records_.begin(), records_.end(),
                         [record](const auto& r) { return r.get() == record; });
  // Moves the record to the end and keeps the order of the others: updating A in A, B, C gives B,
  // C, A.
  std::rotate(at, at + 1, records_.end());
  // The updated record has just become the last one, so the one erased at the front is another,
  // and the pointer stored in current_ stays valid.
  if (static_cast<int32_t>(records_.size()) > kMaxRecords) records_.erase(records_.begin());
  current_ = record;
}

void HistoryList::ApplyRecord(const HistoryRecord& record, Reader& reader) {
  reader.RestorePlace(record.look_dpi, record.current_page, record.reflow, record.up_marker,
                      record.down_marker, record.marker_style);
}

void HistoryList::SetLastDir(const char* folder) {
  last_dir_ = folder;
}

}  // namespace quillet

// The dialog that opens a book: it browses the host's folders and lists their sub-folders
// and DjVu files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/windows/Dialog.h"

namespace quillet {

class Bevel;
class Button;
class ListBox;
class ListItem;

// A modal dialog built from the description "FileDialog": the list "ListBox" holds ".."
// (except at the root), the folders, a separator and the books of the folder shown, each
// in the order the folder gives them; "AcceptButton" is enabled while a book is selected.
// Tapping the selected entry again opens a book, enters a folder or goes up. Names are shown
// converted for the skin's fonts and opened with their own bytes.
class FileDialog : public Dialog {
 public:
  // Item values: folders and ".." carry 1, books 0.
  static constexpr int32_t kFolderValue = 1;
  static constexpr int32_t kBookValue = 0;
  static constexpr const char* kParentEntry = "..";

  // Registers "Accept", "OnSelectItem", "OnFlashItem" (the description connects the list
  // to the last two).
  explicit FileDialog(const DescriptionNode& node);
  ~FileDialog() override;

  // Builds the dialog and finds the list and the accept button.
  void Load(const DescriptionNode& node) override;

  // Lists start (a host folder; a separator is added when missing), or the program's folder
  // when start is null or empty, and shows the dialog modally. Returns the folder + the
  // chosen book's name when the dialog was accepted with a book selected, else "".
  std::string Run(const char* start);
  // Lists folder in place of the current one (nothing else changes).
  void ShowFolder(const std::string& folder);
  // Lists the folder above the current one.
  void GoUp();
  // The chosen book's name (host bytes) once the dialog was accepted, else null.
  const char* SelectedFile() const;
  // The folder shown, ending with the separator.
  const std::string& Folder() const { return folder_; }

  // Services.
  void Accept();
  // The list's selection moved to item (a ListItem, may be null).
  void OnSelectItem(void* item);
  // The selected item (may be null) was tapped again.
  void OnFlashItem(void* item);

  ListBox* List() const { return list_; }
  Button* AcceptButton() const { return accept_button_; }
  // The separator between the folders and the books (owned by the list's frame), or null.
  Bevel* Separator() const { return separator_; }
  const std::vector<std::string>& FolderNames() const { return folder_names_; }
  const std::vector<std::string>& FileNames() const { return file_names_; }
  bool Accepted() const { return accepted_; }

 private:
  // Refills the list from folder_.
  void Fill();
  // The separator shows only while the place between folders and books is in view.
  void SyncSeparator();
  // Index in file_names_ of the selected item, or -1.
  int SelectedFileIndex() const;

  ListBox* list_ = nullptr;
  Button* accept_button_ = nullptr;
  Bevel* separator_ = nullptr;
  std::string folder_;
  std::vector<std::string> folder_names_;
  std::vector<std::string> file_names_;
  // The captions of the items, which borrow them.
  std::vector<std::string> captions_;
  bool has_parent_entry_ = false;
  bool accepted_ = false;
};

}  // namespace quillet

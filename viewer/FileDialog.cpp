/*
 * Lets the user walk through folders in a list and pick a book, whose full path Run returns. Each
 * folder change goes through Fill, which rebuilds the list as an optional parent entry, then
 * folders, then books. The other methods rely on that order to turn a list index into a folder or
 * a book. Selecting an item only switches the accept button; flashing one opens the folder or
 * accepts the book. The texts shown are borrowed from captions_, while paths are built from the
 * real names.
 */
#include "viewer/FileDialog.h"

#include "host/HostApplication.h"
#include "toolkit/widgets/Button.h"
#include "toolkit/widgets/ControlSupport.h"
#include "toolkit/widgets/ListBox.h"
#include "toolkit/widgets/Panel.h"
#include "toolkit/widgets/ScrollBar.h"
#include "toolkit/widgets/ScrollFrame.h"
#include "toolkit/widgets/WidgetSupport.h"
#include "viewer/FolderListing.h"

namespace quillet {
namespace {

constexpr char kAccept[] = "Accept";
constexpr char kOnSelectItem[] = "OnSelectItem";
constexpr char kOnFlashItem[] = "OnFlashItem";
constexpr char kSyncSeparator[] = "SyncSeparator";

// Falls back to the root folder when there is no host or it knows no program folder, so Run has a
// folder to list.
std::string ProgramFolder() {
  const HostApplication* host = HostApplication::Instance();
  if (host == nullptr || host->ProgramFolder().empty()) return std::string(1, kFolderSeparator);
  return AsFolder(host->ProgramFolder());
}

}  // namespace

FileDialog::FileDialog(const DescriptionNode& node) : Dialog(node) {
  // The services are registered in the constructor so that Load can find "SyncSeparator" by name.
  AddService(new MemberService<FileDialog>(kAccept, this, &FileDialog::Accept));
  AddService(
      new controls::ControlService<FileDialog>(kOnSelectItem, this, &FileDialog::OnSelectItem));
  AddService(
      new controls::ControlService<FileDialog>(kOnFlashItem, this, &FileDialog::OnFlashItem));
  AddService(new MemberService<FileDialog>(kSyncSeparator, this, &FileDialog::SyncSeparator));
}

FileDialog::~FileDialog() = default;

void FileDialog::Load(const DescriptionNode& node) {
  Dialog::Load(node);
  list_ = dynamic_cast<ListBox*>(FindWindow("ListBox", nullptr));
  accept_button_ = dynamic_cast<Button*>(FindWindow("AcceptButton", nullptr));
  // After the list's own handling of the bar, which moves the items shown.
  if (list_ != nullptr && list_->GetScrollBar() != nullptr)
    list_->GetScrollBar()->ConnectDefault(FindService(kSyncSeparator));
}

std::string FileDialog::Run(const char* start) {
  folder_ = start != nullptr && *start != '\0' ? AsFolder(start) : ProgramFolder();
  Fill();
  // Cleared before opening, so that an acceptance from an earlier run cannot count. The result is
  // read as soon as Open returns; a dialog closed without Accept gives an empty string.
  accepted_ = false;
  Open();
  const char* name = SelectedFile();
  // The two parts are joined as they are, so folder_ has to end in a separator.
  return name != nullptr ? folder_ + name : std::string();
}

void FileDialog::ShowFolder(const std::string& folder) {
  folder_ = AsFolder(folder);
  Fill();
}

void FileDialog::GoUp() {
  ShowFolder(ParentFolder(folder_));
}

void FileDialog::Fill() {
  if (list_ == nullptr) return;
  // The items borrow their captions: they go before the texts change.
  delete separator_;
  separator_ = nullptr;
  list_->Clear();
  FolderListing listing = ListFolder(folder_);
  folder_names_ = std::move(listing.folders);
  file_names_ = std::move(listing.books);
  // The root normally has no parent entry, but gets one when its listing found nothing, so the
  // list is not left empty.
  has_parent_entry_ = !IsRootFolder(folder_) || !listing.found_entries;
  captions_.clear();
  captions_.reserve(folder_names_.size() + file_names_.size());
  for (const std::string& name : folder_names_) captions_.push_back(DisplayName(name));
  for (const std::string& name : file_names_) captions_.push_back(DisplayName(name));

  if (has_parent_entry_) list_->AddItem(kParentEntry, nullptr, kFolderValue);
  if (listing.found_entries) {
    // Runs on through both loops, as captions_ holds folders first: with 2 folders and 3 books,
    // the books use captions 2 to 4.
    size_t caption = 0;
    for (size_t i = 0; i < folder_names_.size(); ++i)
      list_->AddItem(captions_[caption++].c_str(), nullptr, kFolderValue);
    if (ScrollFrame* frame = list_->GetScrollFrame()) {
      // Made between the two loops, so that the line falls after the last folder and before the
      // first book.
      separator_ = new Bevel(frame, alTop, false);
      if (separator_ != nullptr) separator_->Loaded();
    }
    for (size_t i = 0; i < file_names_.size(); ++i)
      list_->AddItem(captions_[caption++].c_str(), nullptr, kBookValue);
  }
  list_->SelectIndex(0);
  SyncSeparator();
  if (accept_button_ != nullptr) accept_button_->SetEnabled(false);
  if (IsShowing(true)) Invalidate();
}

void FileDialog::SyncSeparator() {
  if (separator_ == nullptr || list_ == nullptr) return;
  // The list index of the first book: 4 folders and a parent entry give 5. With 10 items to a page
  // the line is shown at top index 0 and hidden at 6, where the boundary has scrolled off.
  const int boundary = static_cast<int>(folder_names_.size()) + (has_parent_entry_ ? 1 : 0);
  const int top = list_->TopIndex();
  const bool shown = boundary >= top && boundary <= top + list_->PageItems();
  if (shown == separator_->IsVisible()) return;
  if (shown)
    separator_->Show();
  else
    separator_->Hide();
}

int FileDialog::SelectedFileIndex() const {
  if (list_ == nullptr) return -1;
  // With a parent entry and 4 folders, list index 6 is book 1 and index 3 gives -2, which is
  // reported as -1.
  const int index =
      list_->SelectedIndex() - (has_parent_entry_ ? 1 : 0) - static_cast<int>(folder_names_.size());
  if (index < 0 || index >= static_cast<int>(file_names_.size())) return -1;
  return index;
}

// The pointer belongs to file_names_ and lasts only until the next Fill.
const char* FileDialog::SelectedFile() const {
  if (!accepted_) return nullptr;
  const int index = SelectedFileIndex();
  return index >= 0 ? file_names_[static_cast<size_t>(index)].c_str() : nullptr;
}

void FileDialog::Accept() {
  // Set before closing, because Run reads the selection through it afterwards.
  accepted_ = true;
  Close();
}

void FileDialog::OnSelectItem(void* item) {
  auto* selected = static_cast<ListItem*>(item);
  if (accept_button_ != nullptr)
    accept_button_->SetEnabled(selected != nullptr && selected->Value() == kBookValue);
}

void FileDialog::OnFlashItem(void* item) {
  auto* flashed = static_cast<ListItem*>(item);
  if (flashed == nullptr || list_ == nullptr) {
    if (accept_button_ != nullptr) accept_button_->SetEnabled(false);
    return;
  }
  if (flashed->Value() == kBookValue) {
    Accept();
    return;
  }
  // Parent entry and folders carry the same value, so the position tells them apart. It is taken
  // before any folder change, since Fill clears the list that holds the flashed item.
  const int index = list_->Items().IndexOf(flashed);
  if (has_parent_entry_ && index == 0) {
    GoUp();
    return;
  }
  const int folder = index - (has_parent_entry_ ? 1 : 0);
  if (folder >= 0 && folder < static_cast<int>(folder_names_.size()))
    ShowFolder(ChildFolder(folder_, folder_names_[static_cast<size_t>(folder)]));
}

}  // namespace quillet

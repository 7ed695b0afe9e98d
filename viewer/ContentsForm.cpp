/*
 * Shows a book's outline in a list box and turns the reader to the page of the chosen entry.
 * SetOutline keeps a copy of the outline and adds one list item per entry in the same order, so a
 * list index is also an index into the entries. The two list services both end in Choose, which
 * closes the form before moving the reader. Without a list box, filling and choosing do nothing.
 */
#include "viewer/ContentsForm.h"

#include <algorithm>
#include <cstring>

#include "toolkit/widgets/ListBox.h"
#include "toolkit/widgets/WidgetSupport.h"
#include "viewer/Reader.h"
#include "viewer/ViewerApplication.h"

namespace quillet {
namespace {

constexpr const char* kSelectService = "OnSelectItem";
constexpr const char* kFlashService = "OnFlashItem";

}  // namespace

ContentsForm::ContentsForm(const DescriptionNode& node) : Dialog(node) {}

ContentsForm::~ContentsForm() = default;

void ContentsForm::Load(const DescriptionNode& node) {
  Dialog::Load(node);
  list_ = dynamic_cast<ListBox*>(FindWindow("ListBox", nullptr));
}

Service* ContentsForm::CreateService(const char* name) {
  if (name && std::strcmp(name, kSelectService) == 0)
    return AddService(
        new MemberService<ContentsForm>(kSelectService, this, &ContentsForm::OnSelectItem));
  if (name && std::strcmp(name, kFlashService) == 0)
    return AddService(new MemberService<ContentsForm>(kFlashService, this, &ContentsForm::Choose));
  return Dialog::CreateService(name);
}

// Three blanks per level: depth 2 gives 6, depth 9 is held at 6 levels and gives 18, and a
// negative depth gives none.
std::string ContentsForm::Caption(const OutlineEntry& entry) {
  const int32_t depth = std::clamp(entry.depth, 0, kMaxIndentDepth);
  // No-break spaces (the toolkit's fonts are Latin-1): the list trims ordinary blanks from
  // the start of a caption.
  std::string caption;
  for (int32_t i = 0; i < depth * 3; ++i) caption += '\xa0';
  return caption + entry.title;
}

void ContentsForm::SetOutline(const Outline& outline, int32_t page) {
  if (!list_) return;
  // Set while the list is filled, so that OnSelectItem ignores selections made by the code and the
  // form does not close at once.
  filling_ = true;
  // The old items go before captions_ changes, since they point into its strings. For the same
  // reason the new captions are all complete before the first AddItem.
  list_->Clear();
  outline_ = outline;
  captions_.clear();
  captions_.reserve(outline_.entries.size());
  for (const OutlineEntry& entry : outline_.entries) captions_.push_back(Caption(entry));
  for (size_t i = 0; i < captions_.size(); ++i)
    list_->AddItem(captions_[i].c_str(), nullptr, static_cast<int32_t>(i));
  // AddItem selects the first item of a list without selection: the current page decides.
  const int32_t current = outline_.EntryForPage(page + 1);
  if (current >= 0) {
    list_->SelectIndex(current);
    list_->ShowItem(list_->Selected());
  } else {
    list_->SelectItem(nullptr);
    list_->SetTopIndex(0);
  }
  filling_ = false;
}

void ContentsForm::OnSelectItem() {
  if (!filling_) Choose();
}

void ContentsForm::Choose() {
  const int index = list_ ? list_->SelectedIndex() : -1;
  if (index < 0 || static_cast<size_t>(index) >= outline_.entries.size()) return;
  const int32_t page_number = outline_.entries[static_cast<size_t>(index)].page_number;
  ViewerApplication* app = ViewerApplication::Instance();
  Reader* reader = app ? app->GetReader() : nullptr;
  Close();
  // An entry that names no page of the book only closes the list.
  if (reader && page_number >= 1 && page_number <= reader->PageCount())
    reader->GoToPage(page_number - 1, true);
}

}  // namespace quillet

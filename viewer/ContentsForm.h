// The table of contents: a list of the book's outline, nested entries indented; choosing
// an entry goes to its page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Outline.h"
#include "toolkit/windows/Dialog.h"

namespace quillet {

class ListBox;

class ContentsForm : public Dialog {
 public:
  // Deeper entries are shown at this depth's indent, so that titles keep room on the screen.
  static constexpr int32_t kMaxIndentDepth = 6;

  explicit ContentsForm(const DescriptionNode& node);
  ~ContentsForm() override;

  void Load(const DescriptionNode& node) override;
  Service* CreateService(const char* name) override;

  // Fills the list with `outline` (copied), selects the entry of `page` (0-based) and
  // scrolls it into view; nothing is selected when every entry lies after the page.
  void SetOutline(const Outline& outline, int32_t page);
  // The entry's title as the list shows it: indented by depth.
  static std::string Caption(const OutlineEntry& entry);

  ListBox* List() const { return list_; }
  const Outline& Entries() const { return outline_; }

 private:
  // A tap on another entry selects it, a tap on the selected entry flashes it: both choose.
  void OnSelectItem();
  // Goes to the selected entry's page (kept in the page history) and closes the list.
  void Choose();

  ListBox* list_ = nullptr;
  Outline outline_;
  std::vector<std::string> captions_;  // the list's items borrow them
  bool filling_ = false;
};

}  // namespace quillet

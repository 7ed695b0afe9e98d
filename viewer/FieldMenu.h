// The popup menu opened where the stylus leaves the page area: display modes, the jump
// band, and the recent files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/widgets/PopupMenu.h"

namespace quillet {

class FieldMenu : public PopupMenu {
 public:
  static constexpr const char* kRecentCaption = "Recent files...";
  // Most recent documents listed in the recent-files submenu.
  static constexpr size_t kMaxRecent = 7;

  explicit FieldMenu(const DescriptionNode& node);
  ~FieldMenu() override;

  // Builds the items from the description and connects them to ItemChosen.
  void Load(const DescriptionNode& node) override;

  // Adds the "Recent files..." item with one entry per document (newest first, at most
  // seven): its name as caption, opened by its path when chosen.
  void SetRecentFiles(const std::vector<std::pair<std::string, std::string>>& name_and_path);

  // Acts on the chosen item by name; a recent file opens its document.
  void ItemChosen(MenuItem* item);
  // The submenu of recent files, or null.
  PopupMenu* RecentMenu() const { return recent_; }

 private:
  void ConnectItem(MenuItem* item);

  PopupMenu* recent_ = nullptr;
  // Captions and paths of the recent files; the items borrow the captions.
  std::vector<std::string> recent_names_;
  std::vector<std::string> recent_paths_;
  std::vector<MenuItem*> recent_items_;
};

}  // namespace quillet

/*
 * Connects each menu item to one handler, ItemChosen, which turns the choice into a command, a
 * change of the form, a jump mark or an opened document. Load connects the items of the
 * description, and SetRecentFiles adds a submenu whose items take the same route. Recent files are
 * recognised by item pointer, the others by name. Where a mode has a command, the menu works
 * through the command table, so that the command's pressed state follows the choice.
 */
#include "viewer/FieldMenu.h"

#include <cstring>

#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/widgets/WidgetSupport.h"
#include "viewer/BackForm.h"
#include "viewer/Command.h"
#include "viewer/Reader.h"
#include "viewer/ViewerApplication.h"

namespace quillet {

namespace {

// Tells the menu which item was chosen.
class ItemService : public Service {
 public:
  ItemService(FieldMenu* menu, MenuItem* item) : Service("Chosen"), menu_(menu), item_(item) {}
  // Names the menu and the item as well as the service itself, because Invoke uses both pointers.
  bool RefersTo(const void* object) const override {
    return object == this || object == menu_ || object == item_;
  }
  void Invoke() override { menu_->ItemChosen(item_); }

 private:
  FieldMenu* menu_;
  MenuItem* item_;
};

}  // namespace

FieldMenu::FieldMenu(const DescriptionNode& node) : PopupMenu(nullptr, node) {}

FieldMenu::~FieldMenu() = default;

void FieldMenu::Load(const DescriptionNode& node) {
  PopupMenu::Load(node);
  PtrArray<Window> windows(false);
  CollectWindows(windows, nullptr, true);
  for (uint16_t i = 0; i < windows.Count(); ++i) {
    auto* item = dynamic_cast<PopupMenuItem*>(windows.Item(i));
    if (item && !item->IsSeparator()) ConnectItem(item);
  }
}

void FieldMenu::ConnectItem(MenuItem* item) {
  if (Service* service = AddService(new ItemService(this, item))) item->ConnectDefault(service);
}

// Works once per menu: when the submenu exists, later calls change nothing. An empty list adds no
// opener item at all.
void FieldMenu::SetRecentFiles(
    const std::vector<std::pair<std::string, std::string>>& name_and_path) {
  if (recent_ || name_and_path.empty()) return;
  PopupMenuItem* opener = AddItem(kRecentCaption, nullptr, 0);
  if (!opener) return;
  recent_ = opener->CreateSubmenu();
  if (!recent_) return;
  // Ten documents give seven entries, the first seven of the list.
  const size_t count = std::min(name_and_path.size(), kMaxRecent);
  recent_names_.reserve(count);
  recent_paths_.reserve(count);
  // All captions are stored before the first item borrows one, as a string moved by a growing
  // vector could leave an item with a dead pointer.
  for (size_t i = 0; i < count; ++i) {
    recent_names_.push_back(name_and_path[i].first);
    recent_paths_.push_back(name_and_path[i].second);
  }
  for (size_t i = 0; i < count; ++i) {
    PopupMenuItem* item =
        recent_->AddItem(recent_names_[i].c_str(), nullptr, static_cast<int32_t>(i));
    if (!item) continue;
    recent_items_.push_back(item);
    ConnectItem(item);
  }
}

void FieldMenu::ItemChosen(MenuItem* item) {
  ViewerApplication* app = ViewerApplication::Instance();
  BackForm* form = app ? app->MainForm() : nullptr;
  if (!item || !form) return;
  for (size_t i = 0; i < recent_items_.size(); ++i) {
    if (recent_items_[i] == item) {
      app->OpenDocument(recent_paths_[i].c_str());
      return;
    }
  }
  const char* name = item->Name();
  if (!name) return;
  CommandTable* table = CommandTable::Instance();
  Reader* reader = form->GetReader();
  // The tap is made relative to the form's left edge: a tap at x 130 on a form starting at 10
  // gives 120. The jump marks below take this value.
  const int32_t tap_x = form->LastTap().x - form->Area().left;
  if (std::strcmp(name, "LColour") == 0) {
    form->SetGrayMode(false);
  } else if (std::strcmp(name, "LGray") == 0) {
    form->SetGrayMode(true);
  } else if (std::strcmp(name, "Portrait") == 0) {
    // Portrait has no command of its own; it is the released state of "Landscape". Release does
    // nothing when that command is not pressed, so choosing Portrait twice is harmless.
    if (table) table->Release("Landscape");
  } else if (std::strcmp(name, "Landscape") == 0) {
    if (table) table->Press("Landscape");
  } else if (std::strcmp(name, "NightMode") == 0) {
    Command* command = table ? table->Find("NightMode") : nullptr;
    // One item switches both ways, so the command's present state picks the action. Without such a
    // command the form's night mode is flipped directly.
    if (command && command->IsPressed())
      command->Release();
    else if (command)
      command->Press();
    else
      form->SetNightMode(!form->IsNightMode());
  } else if (std::strcmp(name, "Contents") == 0) {
    if (table) table->Press("Contents");
  } else if (std::strcmp(name, "Find") == 0) {
    if (table) table->Press("Find");
  } else if (std::strcmp(name, "Fullscreen") == 0) {
    // Switches like night mode, but has no fallback: without the command nothing happens.
    Command* command = table ? table->Find("Fullscreen") : nullptr;
    if (command && command->IsPressed())
      command->Release();
    else if (command)
      command->Press();
  } else if (reader && std::strcmp(name, "SetJumpL") == 0) {
    reader->SetJumpMark(JumpSide::kLeft, tap_x);
  } else if (reader && std::strcmp(name, "ClearJumpL") == 0) {
    reader->ClearJumpMark(JumpSide::kLeft);
  } else if (reader && std::strcmp(name, "SetJumpR") == 0) {
    reader->SetJumpMark(JumpSide::kRight, tap_x);
  } else if (reader && std::strcmp(name, "ClearJumpR") == 0) {
    reader->ClearJumpMark(JumpSide::kRight);
  }
}

}  // namespace quillet

// The task bar: one icon per command, and the display resolution list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/runtime/PtrArray.h"
#include "toolkit/widgets/Panel.h"

namespace quillet {

class ComboBox;
class DropDownItem;
class Command;
class Picture;

// An icon that presses and releases its command. Drawn at its origin through the glass
// filter while its command is released, through the gray filter while it is disabled,
// and as it is while pressed.
class TaskIcon : public Window {
 public:
  // Values: width, height, icon image name.
  TaskIcon(Frame* parent, const DescriptionNode& node);
  ~TaskIcon() override;

  // Values: width, height and the icon image's name (which sets the size when found).
  void SetPlacement(const DescriptionNode& node) override;
  bool IsTransparent() override { return true; }
  void Draw() override;
  // An enabled command: pressed when released, released when pressed.
  bool StylusDown(const InputEvent& event) override;
  // A pressed repeating command is released.
  bool StylusUp(const InputEvent& event) override;

  // The icon takes the picture's size (0 x 0 without one). picture is borrowed.
  void SetImage(Picture* picture);
  void SetCommand(Command* command) { command_ = command; }
  Command* GetCommand() const { return command_; }
  Picture* Image() const { return image_; }

 private:
  Command* command_ = nullptr;
  Picture* image_ = nullptr;
};

// A panel that finds its task icons and the "ScaleBox" resolution list when it is loaded,
// and offers "UpdateScale": the Reader takes the resolution selected in the list.
class TaskBar : public Panel {
 public:
  static constexpr const char* kUpdateScaleService = "UpdateScale";

  TaskBar(Frame* parent, const DescriptionNode& node);
  ~TaskBar() override;

  // Loads the panel, then finds the icons and the resolution list.
  void Load(const DescriptionNode& node) override;
  Service* CreateService(const char* name) override;

  // The task icon of that name, or null.
  TaskIcon* FindIcon(const char* name) const;
  // Replaces the resolution list (dots per inch) and selects entry `selected` (-1: none)
  // without changing the Reader's resolution.
  void ShowScaleList(const std::vector<int32_t>& dpis, int32_t selected);
  void UpdateScale();
  ComboBox* ScaleBox() const { return scale_box_; }
  const PtrArray<Window>& Icons() const { return icons_; }

 private:
  PtrArray<Window> icons_{false};
  ComboBox* scale_box_ = nullptr;
  // The entries' texts: the list borrows them.
  std::vector<std::string> scale_texts_;
  bool filling_ = false;
  DropDownItem* shown_selection_ = nullptr;
};

}  // namespace quillet

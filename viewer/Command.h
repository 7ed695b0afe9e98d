// The viewer's named commands: pressed and released by task icons and bound keys,
// repeated by the idle tick, and the table that makes them from the "Tasks" description.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillet {

class DescriptionNode;
class TaskBar;
class TaskIcon;

class Command {
 public:
  // Idle ticks (10 ms) between two repeats unless a class says otherwise.
  static constexpr uint16_t kDefaultPeriod = 33;

  // name is copied; icon (may be null) is the task-bar icon of the same name.
  Command(const char* name, TaskIcon* icon, bool repeating, uint16_t period);
  virtual ~Command();
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  // Virtual operations, in slot order after the destructor. Tick runs every period while
  // pressed; DoPress and DoRelease act on a press and a release.
  virtual void Tick();
  virtual void DoPress();
  virtual void DoRelease();

  // Nothing when already pressed; else pressed, MarkActivity, icon repainted, DoPress.
  void Press();
  // Nothing when not pressed; else released, MarkActivity, icon repainted, DoRelease.
  void Release();
  void Enable();
  // Releases a pressed command.
  void Disable();
  // Shows a state without acting (the reflow state after an open).
  void SetPressedQuietly(bool pressed);

  const std::string& Name() const { return name_; }
  bool IsEnabled() const { return enabled_; }
  bool IsPressed() const { return pressed_; }
  bool IsRepeating() const { return repeating_; }
  uint16_t Period() const { return period_; }
  TaskIcon* Icon() const { return icon_; }
  // The icon went away (its form is destroyed before the commands).
  void ForgetIcon() { icon_ = nullptr; }

 protected:
  std::string name_;
  bool enabled_ = true;
  bool pressed_ = false;
  bool repeating_;
  uint16_t period_;
  TaskIcon* icon_;
};

// A command that acts while it is held: every Tick acts; a press released before the
// first Tick acts once on release.
class RepeatingCommand : public Command {
 public:
  RepeatingCommand(const char* name, TaskIcon* icon, uint16_t period);
  void Tick() override;
  void DoPress() override;
  void DoRelease() override;
  bool Acted() const { return acted_; }

 protected:
  virtual void Act() = 0;
  bool acted_ = false;
};

// Scroll commands: at a scroll edge they press "PageUp" or "PageDown", which stays pressed
// (and repeats) until the scroll command is released.
class ScrollCommand : public RepeatingCommand {
 public:
  using RepeatingCommand::RepeatingCommand;
  void DoPress() override;
  void DoRelease() override;
  bool Chained() const { return chained_ != nullptr; }

 protected:
  // Presses the named page command and remembers it.
  void Chain(const char* page_command);
  Command* chained_ = nullptr;
};

// The commands made from "Tasks", looked up by name.
class CommandTable {
 public:
  // Sets Instance().
  CommandTable();
  ~CommandTable();
  CommandTable(const CommandTable&) = delete;
  CommandTable& operator=(const CommandTable&) = delete;

  static CommandTable* Instance();

  // Creates the commands that tasks lists, in its order: each entry's type names the
  // command class (entries of unknown classes are skipped); bar (may be null) gives the
  // icons of the same names.
  void CreateCommands(const DescriptionNode& tasks, TaskBar* bar);

  // The command of that name (case-sensitive), or null.
  Command* Find(const char* name) const;
  // Index in the table (the command's bit in the busy mask), -1 when unknown.
  int32_t IndexOf(const char* name) const;
  // Names of every command class, in factory order.
  static const std::vector<const char*>& ClassNames();
  const std::vector<std::unique_ptr<Command>>& Commands() const { return commands_; }

  // Presses, releases and repeats by name; nothing for unknown names.
  void Press(const char* name);
  void Release(const char* name);
  // Icons are going away with their form.
  void ForgetIcons();

 private:
  std::vector<std::unique_ptr<Command>> commands_;
};

}  // namespace quillet

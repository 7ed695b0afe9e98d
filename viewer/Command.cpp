/*
 * Turns named user actions into objects that are pressed, released and ticked, and keeps them in
 * one table searched by name. CreateCommands builds them from a description, choosing the class by
 * entry type. Press and Release guard the pressed flag and then call DoPress and DoRelease:
 * toggles switch a mode on and off, dialog commands open something, and repeating commands act on
 * each Tick, or once on release if no Tick came. Reader and form are looked up through the
 * application at each use, so an absent one makes the action do nothing.
 */
#include "viewer/Command.h"

#include <cstring>
#include <new>

#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/widgets/ControlSupport.h"
#include "viewer/BackForm.h"
#include "viewer/ConfigPlace.h"
#include "viewer/Reader.h"
#include "viewer/TaskBar.h"
#include "viewer/ViewerApplication.h"

namespace quillet {

namespace {

CommandTable* g_table = nullptr;

Reader* TheReader() {
  ViewerApplication* app = ViewerApplication::Instance();
  return app ? app->GetReader() : nullptr;
}

BackForm* TheForm() {
  ViewerApplication* app = ViewerApplication::Instance();
  return app ? app->MainForm() : nullptr;
}

void Mark(const std::string& name, ActivityMode mode) {
  if (ViewerApplication* app = ViewerApplication::Instance()) app->MarkActivity(name.c_str(), mode);
}

// --- Toggles ---------------------------------------------------------------------------

// Runs the file dialog and opens what was chosen; the command does not stay pressed.
class OpenCommand : public Command {
 public:
  OpenCommand(const char* name, TaskIcon* icon) : Command(name, icon, false, kDefaultPeriod) {}
  void DoPress() override {
    ViewerApplication* app = ViewerApplication::Instance();
    if (!app) return;
    // The starting folder is the one last opened from in this run, then the one in the history,
    // then the first browse folder.
    std::string folder = last_folder_;
    if (folder.empty() && app->History() && !app->History()->LastDir().IsEmpty())
      folder = app->History()->LastDir().Text();
    if (folder.empty())
      folder = FirstBrowseFolder(app->ProgramFolder(), ProcessConfigEnvironment());
    chosen_ = app->RunFileDialog(folder);
    // Leads straight into DoRelease, which opens what chosen_ holds, so chosen_ has to be set
    // before this call.
    Release();
  }
  void DoRelease() override {
    // An empty result from the dialog opens nothing and leaves both remembered folders as they
    // were.
    if (chosen_.empty()) return;
    const std::string path = chosen_;
    // Emptied before the document is opened, so another release cannot open the same file again.
    chosen_.clear();
    const size_t slash = path.rfind('/');
    // The slash is kept: "/books/a.pdf" gives "/books/", and a name without a slash gives an empty
    // folder.
    last_folder_ = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    ViewerApplication* app = ViewerApplication::Instance();
    if (!app) return;
    if (app->History()) app->History()->SetLastDir(last_folder_.c_str());
    app->OpenDocument(path.c_str());
  }

 private:
  std::string chosen_;
  std::string last_folder_;
};

// Opens the table of contents; the command does not stay pressed.
class ContentsCommand : public Command {
 public:
  ContentsCommand(const char* name, TaskIcon* icon) : Command(name, icon, false, kDefaultPeriod) {}
  void DoPress() override {
    if (ViewerApplication* app = ViewerApplication::Instance()) app->ShowContents();
    Release();
  }
};

// Opens the search form; the command does not stay pressed.
class FindCommand : public Command {
 public:
  FindCommand(const char* name, TaskIcon* icon) : Command(name, icon, false, kDefaultPeriod) {}
  void DoPress() override {
    if (ViewerApplication* app = ViewerApplication::Instance()) app->ShowFind();
    Release();
  }
};

// Stays pressed while its dialog is shown. A release from outside closes the dialog; if the dialog
// was closed by other means, the next Tick notices and releases the command.
class SettingsCommand : public Command {
 public:
  SettingsCommand(const char* name, TaskIcon* icon) : Command(name, icon, false, kDefaultPeriod) {}
  void DoPress() override {
    if (ViewerApplication* app = ViewerApplication::Instance()) app->ShowSettingsDialog();
  }
  void Tick() override {
    ViewerApplication* app = ViewerApplication::Instance();
    if (app && !app->SettingsDialogShown()) Release();
  }
  void DoRelease() override {
    if (ViewerApplication* app = ViewerApplication::Instance()) app->CloseSettingsDialog();
  }
};

// The pressed flag mirrors the Reader's reflow mode. When the mode changes from the other side,
// BackForm updates the flag quietly so that these calls do not run again.
class ReflowCommand : public Command {
 public:
  ReflowCommand(const char* name, TaskIcon* icon) : Command(name, icon, false, kDefaultPeriod) {}
  void DoPress() override {
    if (Reader* reader = TheReader()) reader->SetReflow(true);
  }
  void DoRelease() override {
    if (Reader* reader = TheReader()) reader->SetReflow(false);
  }
};

// Both directions call the same toggle. This works because Press and Release ignore repeats and so
// alternate; toggling the form from elsewhere would put the command out of step with it.
class FullscreenCommand : public Command {
 public:
  FullscreenCommand(const char* name, TaskIcon* icon)
      : Command(name, icon, false, kDefaultPeriod) {}
  void DoPress() override {
    if (BackForm* form = TheForm()) form->ToggleFullScreen();
  }
  void DoRelease() override {
    if (BackForm* form = TheForm()) form->ToggleFullScreen();
  }
};

class LandscapeCommand : public Command {
 public:
  LandscapeCommand(const char* name, TaskIcon* icon) : Command(name, icon, false, kDefaultPeriod) {}
  void DoPress() override {
    if (BackForm* form = TheForm()) form->SetLandscape(true);
  }
  void DoRelease() override {
    if (BackForm* form = TheForm()) form->SetLandscape(false);
  }
};

class NightModeCommand : public Command {
 public:
  NightModeCommand(const char* name, TaskIcon* icon) : Command(name, icon, false, kDefaultPeriod) {}
  void DoPress() override {
    if (BackForm* form = TheForm()) form->SetNightMode(true);
  }
  void DoRelease() override {
    if (BackForm* form = TheForm()) form->SetNightMode(false);
  }
};

// --- Paging --------------------------------------------------------------------------

// A repeating command that calls one Reader operation.
class ReaderCommand : public RepeatingCommand {
 public:
  using Operation = void (Reader::*)();
  ReaderCommand(const char* name, TaskIcon* icon, Operation operation)
      : RepeatingCommand(name, icon, kDefaultPeriod), operation_(operation) {}

 protected:
  void Act() override {
    if (Reader* reader = TheReader()) (reader->*operation_)();
  }

 private:
  Operation operation_;
};

// --- Scrolling -----------------------------------------------------------------------

class ScrollStepCommand : public ScrollCommand {
 public:
  ScrollStepCommand(const char* name, TaskIcon* icon, ScrollDirection direction, bool jump,
                    uint16_t period)
      : ScrollCommand(name, icon, period), direction_(direction), jump_(jump) {}

 protected:
  // Makes one step and follows the Reader's answer: stay as is, chain to a page command, or end
  // the press.
  void Act() override {
    Reader* reader = TheReader();
    if (!reader) return;
    const ScrollOutcome outcome =
        jump_ ? reader->JumpStep(direction_) : reader->ScrollStep(direction_);
    switch (outcome) {
      case ScrollOutcome::kPressPageUp:
        Chain("PageUp");
        break;
      case ScrollOutcome::kPressPageDown:
        Chain("PageDown");
        break;
      case ScrollOutcome::kRelease:
        // When Act was called from DoRelease the pressed flag is already down, so this returns at
        // once and the two cannot call each other without end.
        Release();
        break;
      case ScrollOutcome::kMoved:
        break;
    }
    // Horizontal jumps count as activity of their own.
    if (jump_ && direction_ == ScrollDirection::kRight) Mark(name_, ActivityMode::kOther);
  }

 private:
  ScrollDirection direction_;
  bool jump_;
};

// --- The factories -------------------------------------------------------------------

using Maker = Command* (*)(const char* name, TaskIcon* icon);

struct CommandClass {
  const char* name;
  Maker make;
};

// Direction, kind and period are template arguments, so each table row can hold a plain function
// pointer with the same signature.
template <ScrollDirection D, bool Jump, uint16_t Period>
Command* MakeScroll(const char* name, TaskIcon* icon) {
  // Returns null when memory runs out; CreateCommands then skips the entry.
  return new (std::nothrow) ScrollStepCommand(name, icon, D, Jump, Period);
}

template <void (Reader::*Operation)()>
Command* MakeReader(const char* name, TaskIcon* icon) {
  return new (std::nothrow) ReaderCommand(name, icon, Operation);
}

template <class T>
Command* Make(const char* name, TaskIcon* icon) {
  return new (std::nothrow) T(name, icon);
}

// These names are matched with an entry's type, while Find goes by the entry's own name. Chain
// therefore reaches a page command only if its entry is named "PageUp" or "PageDown".
const CommandClass kClasses[] = {
    {"Open", Make<OpenCommand>},
    {"PageBack", MakeReader<&Reader::PageBack>},
    {"PrevPage", MakeReader<&Reader::PrevPage>},
    {"NextPage", MakeReader<&Reader::NextPage>},
    {"Settings", Make<SettingsCommand>},
    {"PageUp", MakeReader<&Reader::PageUp>},
    {"PageDown", MakeReader<&Reader::PageDown>},
    {"Reflow", Make<ReflowCommand>},
    {"ScrollUp", MakeScroll<ScrollDirection::kUp, false, 5>},
    {"ScrollDown", MakeScroll<ScrollDirection::kDown, false, 5>},
    {"ScrollLeft", MakeScroll<ScrollDirection::kLeft, false, 5>},
    {"ScrollRight", MakeScroll<ScrollDirection::kRight, false, 5>},
    {"JumpScrollU", MakeScroll<ScrollDirection::kUp, true, 25>},
    {"JumpScrollD", MakeScroll<ScrollDirection::kDown, true, 25>},
    {"JumpScrollL", MakeScroll<ScrollDirection::kLeft, true, 25>},
    {"JumpScrollR", MakeScroll<ScrollDirection::kRight, true, 25>},
    {"Fullscreen", Make<FullscreenCommand>},
    {"Landscape", Make<LandscapeCommand>},
    {"NightMode", Make<NightModeCommand>},
    {"Contents", Make<ContentsCommand>},
    {"Find", Make<FindCommand>},
};

}  // namespace

// --- Command -------------------------------------------------------------------------

Command::Command(const char* name, TaskIcon* icon, bool repeating, uint16_t period)
    : name_(name ? name : ""), repeating_(repeating), period_(period), icon_(icon) {
  // The link runs both ways and the icon is not owned. The destructor uses it again, so the icon
  // must outlive the command unless the link is cut first.
  if (icon_) icon_->SetCommand(this);
}

Command::~Command() {
  if (icon_) icon_->SetCommand(nullptr);
}

void Command::Tick() {}
void Command::DoPress() {}
void Command::DoRelease() {}

void Command::Press() {
  if (pressed_) return;
  // Set before DoPress because some commands release themselves inside it, and Release ignores a
  // command that is not pressed.
  pressed_ = true;
  Mark(name_, ActivityMode::kPressed);
  if (icon_) icon_->Invalidate();
  DoPress();
}

void Command::Release() {
  if (!pressed_) return;
  // Cleared before DoRelease, so a nested Release ends at once.
  pressed_ = false;
  Mark(name_, ActivityMode::kReleased);
  if (icon_) icon_->Invalidate();
  DoRelease();
}

void Command::Enable() {
  enabled_ = true;
  if (icon_) icon_->Invalidate();
}

void Command::Disable() {
  enabled_ = false;
  // Disabling a pressed command runs its full release, so a mode it switched on is switched off
  // again. Release redraws the icon itself.
  if (pressed_)
    Release();
  else if (icon_)
    icon_->Invalidate();
}

// Brings the flag and icon into line with a state changed elsewhere, without DoPress, DoRelease or
// an activity mark.
void Command::SetPressedQuietly(bool pressed) {
  if (pressed_ == pressed) return;
  pressed_ = pressed;
  if (icon_) icon_->Invalidate();
}

RepeatingCommand::RepeatingCommand(const char* name, TaskIcon* icon, uint16_t period)
    : Command(name, icon, true, period) {}

void RepeatingCommand::Tick() {
  Act();
  acted_ = true;
}

void RepeatingCommand::DoPress() {
  acted_ = false;
}

void RepeatingCommand::DoRelease() {
  // Three ticks during a press give three actions and none here; a press too short for a tick
  // gives exactly one, here.
  if (!acted_) Act();
}

void ScrollCommand::DoPress() {
  RepeatingCommand::DoPress();
  chained_ = nullptr;
}

void ScrollCommand::DoRelease() {
  RepeatingCommand::DoRelease();
  // Read only after the base release, because a short press acts inside it and may chain a page
  // command just then. Read earlier, that command would be missed and stay pressed.
  Command* chained = chained_;
  chained_ = nullptr;
  if (chained) chained->Release();
}

// Presses the page command and remembers it, so it is held until the scroll command is released.
// Chaining again while it is held changes nothing, as Press ignores a pressed command.
void ScrollCommand::Chain(const char* page_command) {
  CommandTable* table = CommandTable::Instance();
  Command* command = table ? table->Find(page_command) : nullptr;
  if (!command || !command->IsEnabled()) return;
  chained_ = command;
  command->Press();
}

// --- CommandTable --------------------------------------------------------------------

CommandTable::CommandTable() {
  g_table = this;
}

CommandTable::~CommandTable() {
  commands_.clear();
  // A table created later may have taken over the shared pointer, which is then left alone.
  if (g_table == this) g_table = nullptr;
}

CommandTable* CommandTable::Instance() {
  return g_table;
}

const std::vector<const char*>& CommandTable::ClassNames() {
  static const std::vector<const char*> names = [] {
    std::vector<const char*> list;
    for (const CommandClass& c : kClasses) list.push_back(c.name);
    return list;
  }();
  return names;
}

void CommandTable::CreateCommands(const DescriptionNode& tasks, TaskBar* bar) {
  const char* icon_set = tasks.PropertyOrEmpty("Icons")->Value(0);
  for (uint16_t i = 0; i < tasks.ChildCount(); ++i) {
    const DescriptionNode* entry = tasks.Child(i);
    if (!entry) continue;
    const CommandClass* found = nullptr;
    for (const CommandClass& c : kClasses)
      if (entry->TypeIs(c.name)) found = &c;
    // Unknown types are skipped. Of entries with the same name the first wins, since Find would
    // not get to a later one.
    if (!found || Find(entry->Name())) continue;
    // A command without an icon is still created and can be used by name, for example from a key.
    TaskIcon* icon = bar ? bar->FindIcon(entry->Name()) : nullptr;
    std::unique_ptr<Command> command(found->make(entry->Name(), icon));
    if (!command) continue;
    if (icon) {
      const DescriptionNode* image = entry->FindChild("Icon");
      if (image && image->Value(0)) icon->SetImage(controls::FindIcon(image->Value(0)));
      if (icon_set && *icon_set) {
        // A picture from the icon set takes precedence: with the set "Large", the entry "Find"
        // looks for "Large.Find". If there is none, the entry's own image stays.
        const std::string qualified = std::string(icon_set) + "." + entry->Name();
        if (Picture* picture = controls::FindIcon(qualified.c_str())) icon->SetImage(picture);
      }
    }
    commands_.push_back(std::move(command));
  }
}

// The table keeps ownership. Adding commands does not invalidate the result, because the vector
// moves only the owning pointers.
Command* CommandTable::Find(const char* name) const {
  if (!name) return nullptr;
  for (const auto& command : commands_)
    if (command->Name() == name) return command.get();
  return nullptr;
}

int32_t CommandTable::IndexOf(const char* name) const {
  if (!name) return -1;
  for (size_t i = 0; i < commands_.size(); ++i)
    if (commands_[i]->Name() == name) return static_cast<int32_t>(i);
  return -1;
}

void CommandTable::Press(const char* name) {
  if (Command* command = Find(name)) command->Press();
}

void CommandTable::Release(const char* name) {
  if (Command* command = Find(name)) command->Release();
}

// Needed when the icons go before the commands, which otherwise still use them when pressed,
// released or destroyed.
void CommandTable::ForgetIcons() {
  for (const auto& command : commands_) command->ForgetIcon();
}

}  // namespace quillet

// The viewer program: start-up in its order, the idle tick, and shutdown in reverse.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include <vector>
#include "engine/Outline.h"
#include "viewer/History.h"
#include "viewer/Settings.h"

namespace quillet {

class BackForm;
class CommandTable;
class Desktop;
class Form;
class HostApplication;
class HostVolume;
class Reader;
class Timer;
class UnionVolume;
template <typename Host>
class EventSourceOf;

// The viewer's logical screen in pixels: 240 x 320, swapped while landscape is on.
extern int32_t ScreenWidth;
extern int32_t ScreenHeight;

// What MarkActivity is told about a command or a paint.
enum class ActivityMode : int32_t {
  kPressed = 0,
  kReleased = 1,
  kOther = 2,  // a repeat, a paint, any other activity
};

// One per process (Instance()). Built inside a running HostApplication; owns the desktop,
// the forms (through the desktop), the command table, the history and the Reader.
class ViewerApplication {
 public:
  // Seconds between the last activity and a prefetch of the next page.
  static constexpr int32_t kPrefetchIdleSeconds = 3;
  // Period of the idle timer in milliseconds.
  static constexpr uint32_t kIdlePeriodMs = 10;

  // Runs the start-up sequence on host (which must outlive the application). file, when
  // not empty, is opened after start-up in place of the history's autoload document.
  ViewerApplication(HostApplication& host, const std::string& file = {});
  // Writes the history, then takes everything down in the reverse order.
  ~ViewerApplication();
  ViewerApplication(const ViewerApplication&) = delete;
  ViewerApplication& operator=(const ViewerApplication&) = delete;

  // The application while it lives, else null.
  static ViewerApplication* Instance();

  // Runs the desktop loop until the main form closes or the host quits.
  void Run();

  // A command (by name) was pressed, released or repeated, or the screen was painted
  // ("Paint"): holds the next prefetch back by three idle seconds. Pressed commands are
  // kept in the busy mask until released; "Reflow" never is.
  void MarkActivity(const char* name, ActivityMode mode);

  // The idle clock: day of the month, hours, minutes and seconds folded into seconds.
  // It follows the host's clock from the local time at start, so that a headless run on
  // its virtual clock sees idle seconds pass as the script waits.
  int32_t IdleClock();

  // Opens the document at path through the main form (the file name is the part after
  // the last '/'). False when it cannot be opened (the page area stays black).
  bool OpenDocument(const char* path);

  // Hooks for the file and settings dialogs. RunFileDialog runs the file dialog from
  // folder and gives the chosen file's full path, or an empty text when nothing was
  // chosen; ShowSettingsDialog / CloseSettingsDialog / SettingsDialogShown drive the
  // modeless settings dialog. Until those dialogs exist here, the file dialog chooses
  // nothing and the settings dialog never shows.
  std::string RunFileDialog(const std::string& folder);
  void ShowSettingsDialog();
  void CloseSettingsDialog();
  bool SettingsDialogShown() const;
  // Reads the open book's table of contents (after every open): the "Contents" command and
  // field-menu item are enabled only when it has entries.
  void UpdateContents();
  // Opens the list of the table of contents at the current page's entry; nothing without one.
  void ShowContents();
  Form* ContentsDialog() const { return contents_dialog_; }
  // Opens the search form over the lower part of the page (nothing without a book).
  void ShowFind();
  Form* FindDialog() const { return find_dialog_; }
  const Outline& BookOutline() const { return outline_; }

  // The command bound to a key name ("DownArrow", "ReturnS"), or null.
  const char* BoundCommand(const char* key) const;

  Desktop* GetDesktop() const { return desktop_.get(); }
  HostApplication& Host() const { return host_; }
  BackForm* MainForm() const { return main_form_; }
  Form* FieldMenuForm() const { return field_menu_; }
  CommandTable* Commands() const { return commands_.get(); }
  HistoryList* History() const { return history_.get(); }
  Reader* GetReader() const { return reader_.get(); }
  Settings& GetSettings() { return settings_; }
  const std::string& SettingsPath() const { return settings_path_; }
  const std::string& HistoryPath() const { return history_path_; }
  // The program folder (no trailing '/').
  const std::string& ProgramFolder() const { return program_folder_; }
  uint32_t BusyMask() const { return busy_mask_; }
  int32_t LastActivity() const { return last_activity_; }
  uint32_t TickCounter() const { return tick_counter_; }

 private:
  static void IdleTick(void* owner, Timer& timer);
  void OnIdleTick();
  void MountArchives();
  // Form of that description name and class built from its description, or null.
  Form* CreateForm(const char* name);
  void TakeOpenRequests();

  HostApplication& host_;
  std::unique_ptr<EventSourceOf<HostApplication>> source_;
  std::unique_ptr<Desktop> desktop_;
  std::vector<std::unique_ptr<HostVolume>> host_volumes_;
  std::unique_ptr<UnionVolume> resources_;
  std::string program_folder_;
  std::string settings_path_;
  std::string history_path_;
  Settings settings_;
  BackForm* main_form_ = nullptr;
  Form* file_dialog_ = nullptr;
  Form* settings_dialog_ = nullptr;
  Form* about_dialog_ = nullptr;
  Form* field_menu_ = nullptr;
  Form* contents_dialog_ = nullptr;
  Form* find_dialog_ = nullptr;
  Outline outline_;  // of the open book
  std::unique_ptr<CommandTable> commands_;
  std::unique_ptr<HistoryList> history_;
  std::unique_ptr<Reader> reader_;
  Timer* idle_timer_ = nullptr;
  uint32_t tick_counter_ = 0;
  int32_t last_activity_ = 0;
  uint32_t busy_mask_ = 0;
  std::time_t start_time_ = 0;
  uint32_t start_tick_ = 0;
};

}  // namespace quillet

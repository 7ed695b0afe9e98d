/*
 * Brings the viewer up in a fixed order, keeps it going from a 10 ms timer and takes it down
 * again. Each start-up step leans on earlier ones: archives supply the descriptions, descriptions
 * the forms, and the Reader needs the main form, settings and history. Forms that the descriptions
 * lack stay null, so the code tests its pointers instead of assuming a complete skin. While
 * running, MarkActivity records the time of the last activity and the pressed commands, and the
 * idle tick reads both to decide when to prefetch.
 */
#include "viewer/ViewerApplication.h"

#include <cstdio>
#include <cstring>

#include "host/HostApplication.h"
#include "host/sdl/SdlBackend.h"
#include "toolkit/graphics/BitmapKind.h"
#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/graphics/ScreenSurface.h"
#include "toolkit/runtime/ArchiveVolume.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/DescriptionRegistry.h"
#include "toolkit/runtime/HostVolume.h"
#include "toolkit/runtime/UnionVolume.h"
#include "toolkit/runtime/VfsFile.h"
#include "toolkit/runtime/VfsFolder.h"
#include "toolkit/widgets/Controls.h"
#include "toolkit/widgets/EditBox.h"
#include "toolkit/widgets/Panel.h"
#include "toolkit/widgets/WidgetClasses.h"
#include "toolkit/windows/Desktop.h"
#include "toolkit/windows/Dialog.h"
#include "toolkit/windows/EventSource.h"
#include "toolkit/windows/LookRegistry.h"
#include "toolkit/windows/SkinLoading.h"
#include "toolkit/windows/Timer.h"
#include "viewer/BackForm.h"
#include "viewer/Command.h"
#include "viewer/ConfigPlace.h"
#include "viewer/ContentsForm.h"
#include "viewer/FieldMenu.h"
#include "viewer/FileDialog.h"
#include "viewer/FindForm.h"
#include "viewer/FolderListing.h"
#include "viewer/Reader.h"
#include "viewer/SettingsDialog.h"
#include "viewer/TaskBar.h"

namespace quillet {

int32_t ScreenWidth = 240;
int32_t ScreenHeight = 320;

namespace {

ViewerApplication* g_application = nullptr;

constexpr const char* kSettingsFile = "Quillet.cfg";
constexpr const char* kHistoryFile = "Quillet.ini";

// The context is the host registered with SetDelayHook. The destructor clears the hook, so no
// delay reaches the host through it afterwards.
void HostDelayHook(void* context, uint32_t ms) {
  static_cast<HostApplication*>(context)->Delay(ms);
}

// "/books/a.txt" gives "a.txt"; a path without a slash is returned whole, and one that ends in a
// slash gives an empty name.
std::string FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ViewerApplication::ViewerApplication(HostApplication& host, const std::string& file) : host_(host) {
  // Set before anything else, so that code called during start-up can already use Instance().
  // Members made in later steps, such as the Reader, are still null then.
  g_application = this;
  // These are globals: without the reset a second application in the process would start with the
  // size the first one left.
  ScreenWidth = 240;
  ScreenHeight = 320;
  // The screen may be any size (--screen, a resized window).
  if (ScreenSurface* screen = ScreenSurface::Screen()) {
    ScreenWidth = screen->Width();
    ScreenHeight = screen->Height();
  }
  // The two starting points belong together: IdleClock adds the ticks passed since start_tick_ to
  // start_time_.
  start_time_ = std::time(nullptr);
  start_tick_ = host_.TickCount();

  // 1. The desktop, fed by the host.
  source_ = std::make_unique<EventSourceOf<HostApplication>>(host_);
  desktop_ = std::make_unique<Desktop>(source_.get());
  RegisterWidgetClasses(*desktop_);
  RegisterControls(*desktop_);
  SetDelayHook(HostDelayHook, &host_);

  // 2. The viewer's form classes.
  desktop_->RegisterFormClass(new FormFactory<BackForm>("BackForm"));
  desktop_->RegisterFormClass(new FormFactory<FileDialog>("FileDialog"));
  desktop_->RegisterFormClass(new FormFactory<SettingsDialog>("SettingsDialog"));
  desktop_->RegisterFormClass(new FormFactory<Dialog>("AboutDialog"));
  desktop_->RegisterFormClass(new FormFactory<FieldMenu>("FieldMenu"));
  desktop_->RegisterFormClass(new FormFactory<ContentsForm>("ContentsDialog"));
  desktop_->RegisterFormClass(new FormFactory<FindForm>("FindDialog"));
  // 3. The viewer's control classes.
  desktop_->RegisterWindowClass(new WindowFactory<TaskBar>("TaskBar"));
  desktop_->RegisterWindowClass(new WindowFactory<TaskIcon>("TaskIcon"));
  desktop_->RegisterWindowClass(new WindowFactory<PageEdit>("PageEdit"));
  desktop_->RegisterWindowClass(new WindowFactory<DPIEdit>("DPIEdit"));
  desktop_->RegisterWindowClass(new WindowFactory<CacheEdit>("CacheEdit"));
  desktop_->RegisterWindowClass(new WindowFactory<Panel>("PanelForKeys"));

  // 4. Archives, descriptions, graphics sets, the "System" look set and the file paths.
  MountArchives();

  // 5. The main form, open.
  main_form_ = dynamic_cast<BackForm*>(CreateForm("BackForm"));
  // Without a main form start-up still goes on, but no Reader is made and OpenDocument returns
  // false.
  if (main_form_) main_form_->Open();

  // 6, 7. Commands and their task icons.
  commands_ = std::make_unique<CommandTable>();
  // This comes after the main form because CreateCommands is handed that form's Tasks().
  if (DescriptionRegistry* descriptions = desktop_->Descriptions()) {
    if (DescriptionNode* tasks = descriptions->FindNode("Tasks"))
      commands_->CreateCommands(*tasks, main_form_ ? main_form_->Tasks() : nullptr);
  }

  // 8. The dialogs, closed.
  file_dialog_ = CreateForm("FileDialog");
  settings_dialog_ = CreateForm("SettingsDialog");
  about_dialog_ = CreateForm("AboutDialog");
  contents_dialog_ = CreateForm("ContentsDialog");
  find_dialog_ = CreateForm("FindDialog");

  // 9. Settings, kept by the settings dialog when there is one: its key lists offer the
  // commands, and Save writes the file.
  if (auto* dialog = dynamic_cast<SettingsDialog*>(settings_dialog_)) {
    std::vector<std::string> names;
    for (const auto& command : commands_->Commands()) names.push_back(command->Name());
    dialog->SetCommandNames(names);
    dialog->UseSettings(&settings_);
    dialog->SetSettingsPath(settings_path_.c_str());
    dialog->ReadSettings(settings_path_.c_str());
  } else {
    settings_.ReadSettings(settings_path_.c_str());
  }
  if (settings_.night_mode && main_form_) {
    main_form_->SetNightMode(true);
    // The form has been switched directly above; marking the command pressed keeps it in step, so
    // that the next stylus press on its icon releases it.
    if (Command* night = commands_->Find("NightMode")) night->SetPressedQuietly(true);
  }

  // 10. The field menu, closed.
  field_menu_ = CreateForm("FieldMenu");

  // No book yet: no table of contents (an open sets it again).
  UpdateContents();

  // 11. The idle timer.
  idle_timer_ = new Timer(kIdlePeriodMs, true, IdleTick, this);

  // 12. History and the recent files.
  history_ = std::make_unique<HistoryList>();
  history_->ReadHistory(history_path_.c_str());
  if (auto* menu = dynamic_cast<FieldMenu*>(field_menu_)) {
    std::vector<std::pair<std::string, std::string>> recent;
    const auto& records = history_->Records();
    // Runs from the last record to the first. The limit counts entries added, not records seen, so
    // a record without a name or path does not use up a place.
    for (auto it = records.rbegin(); it != records.rend() && recent.size() < FieldMenu::kMaxRecent;
         ++it) {
      const HistoryRecord& record = **it;
      if (record.name.IsEmpty() || record.path.IsEmpty()) continue;
      // Shown in the skin's Latin-1 fonts; the path keeps its own bytes for opening.
      recent.emplace_back(DisplayName(record.name.Text()), record.path.Text());
    }
    menu->SetRecentFiles(recent);
  }

  // 13. Nothing pressed, no activity yet.
  last_activity_ = 0;
  busy_mask_ = 0;

  // 14. The Reader, shown by the main form.
  if (main_form_) {
    // Made this late because it is handed the form, the settings and the history; the destructor
    // therefore resets it before the history and the forms.
    reader_ = std::make_unique<Reader>(*main_form_, settings_, *history_, history_path_.c_str());
    main_form_->SetReader(reader_.get());
    if (auto* dialog = dynamic_cast<SettingsDialog*>(settings_dialog_))
      dialog->SetReader(reader_.get());
  }

  // 15. The document to reopen, or the one named on the command line.
  std::string document = file;
  // A file named by the caller wins over the autoload document. The path is copied into a string
  // of its own, so it stays valid whatever opening does to the history.
  if (document.empty() && !history_->Autoload().IsEmpty()) document = history_->Autoload().Text();
  // The result is not checked: when the document cannot be opened, the viewer runs on without a
  // book.
  if (!document.empty()) OpenDocument(document.c_str());
}

ViewerApplication::~ViewerApplication() {
  // 1. The place in the open document, and the history file.
  if (history_) {
    // The place must be read while the Reader still exists, and before the history is written.
    if (reader_) history_->UpdateFromReader(*reader_);
    history_->WriteHistory(history_path_.c_str(), settings_.autoload);
  }
  // 2. Reader, history, commands.
  if (main_form_) main_form_->SetReader(nullptr);
  // The main form and this dialog outlive the Reader, so both give up their pointers to it before
  // it is deleted.
  if (auto* dialog = dynamic_cast<SettingsDialog*>(settings_dialog_)) dialog->SetReader(nullptr);
  reader_.reset();
  history_.reset();
  commands_.reset();
  if (idle_timer_) {
    // The timer calls back with this object as its owner, so it must be gone before the object is.
    idle_timer_->Destroy();
    idle_timer_ = nullptr;
  }
  SetDelayHook(nullptr, nullptr);
  // 3. Host volumes (the archives go with the resources).
  // 4. The forms, then the desktop.
  if (main_form_) main_form_->ForgetNumberPad();
  // Exactly the reverse of the order of creation: the field menu was made last and the main form
  // first.
  for (Form* form : {field_menu_, find_dialog_, contents_dialog_, about_dialog_, settings_dialog_,
                     file_dialog_, static_cast<Form*>(main_form_)}) {
    if (form) form->Release();
  }
  field_menu_ = find_dialog_ = contents_dialog_ = about_dialog_ = settings_dialog_ = file_dialog_ =
      nullptr;
  main_form_ = nullptr;
  // The desktop goes while the archives its skin was loaded from still exist. The archives in turn
  // read from streams opened on the host volumes, so those follow, and the event source outlives
  // the desktop built on it.
  desktop_.reset();
  resources_.reset();
  host_volumes_.clear();
  source_.reset();
  // Cleared last, so code that runs during the teardown still finds the application, with its
  // forms already null. The test leaves the pointer alone if a newer application has replaced it.
  if (g_application == this) g_application = nullptr;
}

ViewerApplication* ViewerApplication::Instance() {
  return g_application;
}

void ViewerApplication::MountArchives() {
  // The host's folders are numbered without gaps as far as this loop is concerned: the first index
  // that gives null ends it. Each volume is owned from here on.
  for (int index = 0;; ++index) {
    HostVolume* volume = host_.HostFolder(index);
    if (!volume) break;
    host_volumes_.emplace_back(volume);
  }
  resources_ = std::make_unique<UnionVolume>();
  for (const auto& volume : host_volumes_) {
    VfsFolder* root = volume->Root();
    if (!root) continue;
    PtrArray<VfsFile> archives(false);
    root->FindFiles("*.wad", archives, false);
    for (uint16_t i = 0; i < archives.Count(); ++i) {
      Stream* stream = archives.Item(i)->Open(OpenRead);
      // An archive that cannot be opened is passed over, and the others are still mounted.
      if (!stream) continue;
      auto* archive = new ArchiveVolume(stream);
      archive->SetName(archives.Item(i)->Name());
      // The union owns an archive once it accepts it; a refused one still belongs to this method.
      if (!resources_->AddVolume(archive)) delete archive;
    }
  }

  DescriptionRegistry* descriptions = desktop_->Descriptions();
  if (descriptions && resources_->Root()) {
    // Descriptions are loaded first, because both the graphics sets and the looks below are built
    // from them.
    LoadDescriptionFiles(*descriptions, *resources_->Root());
    if (GraphicsRegistry* graphics = GraphicsRegistry::Current()) {
      // The kinds of pictures, icon families and fonts the skin's sets are made of.
      BitmapKind::RegisterAll(*graphics);
      graphics->LoadSets(*descriptions, *resources_->Root());
    }
    if (LookRegistry* looks = desktop_->Looks()) looks->LoadStyle(*descriptions, "System");
  }

  program_folder_ = host_.ProgramFolder();
  // Beside the program when its folder can be written, else in the user's configuration
  // folder (viewer/ConfigPlace.h).
  const std::string config_folder = ConfigFolder(program_folder_, ProcessConfigEnvironment());
  std::string error;
  // A failure is only reported: start-up continues, and the two paths below still point into that
  // folder.
  if (config_folder != program_folder_ && !MakeConfigFolder(config_folder, &error))
    std::fprintf(stderr, "quillet: cannot make the settings folder %s\n", error.c_str());
  settings_path_ = config_folder + "/" + kSettingsFile;
  history_path_ = config_folder + "/" + kHistoryFile;
}

Form* ViewerApplication::CreateForm(const char* name) {
  DescriptionRegistry* descriptions = desktop_->Descriptions();
  DescriptionNode* node = descriptions ? descriptions->FindNode(name) : nullptr;
  // Null when the skin does not describe the form, which makes every dialog optional for the
  // callers.
  return node ? desktop_->CreateForm(*node) : nullptr;
}

void ViewerApplication::Run() {
  desktop_->Run();
}

int32_t ViewerApplication::IdleClock() {
  // Ticks are milliseconds, and the division drops the fraction: a start at tick 5000 and a
  // current tick of 12500 add 7 seconds.
  const std::time_t now = start_time_ + (host_.TickCount() - start_tick_) / 1000;
  std::tm local{};
  localtime_r(&now, &local);
  // On the 3rd at 10:00:05 this is 259200 + 36000 + 5 = 295205. The day is at least 1, so the
  // result is never 0, which leaves 0 free to mean "no activity yet" in last_activity_.
  return local.tm_mday * 86400 + local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

void ViewerApplication::MarkActivity(const char* name, ActivityMode mode) {
  const bool reflow = name && std::strcmp(name, "Reflow") == 0;
  // OnIdleTick reports each repeat as kOther. Dropping those of "Reflow" lets the idle seconds run
  // on while it repeats; pressing or releasing it still counts as activity.
  if (reflow && mode == ActivityMode::kOther) return;
  if (commands_ && !reflow) {
    const int32_t index = commands_->IndexOf(name);
    // The mask has 32 bits, one per command index: index 3 sets or clears 0x8. A name outside that
    // range leaves the mask alone but still renews the time below.
    if (index >= 0 && index < 32) {
      if (mode == ActivityMode::kPressed) busy_mask_ |= 1u << index;
      if (mode == ActivityMode::kReleased) busy_mask_ &= ~(1u << index);
    }
  }
  last_activity_ = IdleClock();
}

void ViewerApplication::IdleTick(void* owner, Timer&) {
  static_cast<ViewerApplication*>(owner)->OnIdleTick();
}

void ViewerApplication::OnIdleTick() {
  ++tick_counter_;
  if (commands_) {
    for (const auto& command : commands_->Commands()) {
      // The test for 0 also protects the remainder below from a division by zero.
      if (!command->IsPressed() || command->Period() == 0) continue;
      // Periods count ticks of the shared counter, not time since the press. With a period of 20 a
      // command repeats every 200 ms, and its first repeat comes 1 to 20 ticks after it was
      // pressed.
      if (tick_counter_ % command->Period() != 0) continue;
      command->Tick();
      MarkActivity(command->Name().c_str(), ActivityMode::kOther);
    }
  }
  // The comparison is strict and in whole seconds: after activity at 1000 the prefetch comes when
  // the clock reads 1004. A command held in the mask puts it off until its release.
  if (last_activity_ != 0 && busy_mask_ == 0 &&
      IdleClock() > last_activity_ + kPrefetchIdleSeconds) {
    if (reader_) reader_->PrefetchNext();
    // Restarting the clock here spaces the prefetches out; otherwise the condition would hold
    // again at the next tick, 10 ms later.
    last_activity_ = IdleClock();
  }
  TakeOpenRequests();
}

void ViewerApplication::TakeOpenRequests() {
  // Only the SDL backend collects open requests; with another backend the cast gives null and
  // there is nothing to do.
  auto* sdl = dynamic_cast<SdlBackend*>(host_.Backend());
  if (!sdl) return;
  for (const std::string& path : sdl->TakeOpenRequests()) OpenDocument(path.c_str());
}

bool ViewerApplication::OpenDocument(const char* path) {
  if (!path || !main_form_) return false;
  const std::string name = FileNameOf(path);
  return main_form_->OpenFile(path, name.c_str());
}

std::string ViewerApplication::RunFileDialog(const std::string& folder) {
  auto* dialog = dynamic_cast<FileDialog*>(file_dialog_);
  // A missing dialog gives the same empty text as one closed without a choice, so callers have a
  // single case to handle.
  if (!dialog) return {};
  // Laid out over the whole screen (alClient), turned or not.
  return dialog->Run(folder.c_str());
}

void ViewerApplication::ShowSettingsDialog() {
  if (settings_dialog_) settings_dialog_->Open();
}

void ViewerApplication::CloseSettingsDialog() {
  if (settings_dialog_ && settings_dialog_->IsOpen()) settings_dialog_->Close();
}

bool ViewerApplication::SettingsDialogShown() const {
  return settings_dialog_ && settings_dialog_->IsOpen();
}

void ViewerApplication::UpdateContents() {
  Document* document = reader_ ? reader_->GetDocument() : nullptr;
  // Without a Reader or a document the outline is emptied, so entries of an earlier book cannot
  // linger.
  outline_ = document ? document->GetOutline() : Outline{};
  const bool any = !outline_.Empty();
  if (commands_) {
    if (Command* command = commands_->Find("Contents")) {
      if (any)
        command->Enable();
      else
        command->Disable();
    }
  }
  if (field_menu_) {
    if (Window* item = field_menu_->FindWindow("Contents", nullptr)) item->SetEnabled(any);
  }
  // An open list would otherwise go on showing entries although the outline is now empty.
  if (!any && contents_dialog_ && contents_dialog_->IsOpen()) contents_dialog_->Close();
}

void ViewerApplication::ShowFind() {
  // A page count above 0 stands for an open book. A form that is already open is left as it is.
  if (find_dialog_ && reader_ && reader_->PageCount() > 0 && !find_dialog_->IsOpen())
    find_dialog_->Open();
}

void ViewerApplication::ShowContents() {
  auto* list = dynamic_cast<ContentsForm*>(contents_dialog_);
  if (!list || !reader_ || outline_.Empty()) return;
  // The outline and the current page go in before the list opens, so that it can start at the
  // right entry.
  list->SetOutline(outline_, reader_->CurrentPage());
  list->Open();
}

const char* ViewerApplication::BoundCommand(const char* key) const {
  // What the settings dialog's key list shows; a key without a list binds nothing.
  if (auto* dialog = dynamic_cast<SettingsDialog*>(settings_dialog_))
    return dialog->BoundCommand(key);
  // Reached when there is no settings dialog, the case in which start-up reads the file straight
  // into settings_.
  return settings_.BoundCommand(key);
}

}  // namespace quillet

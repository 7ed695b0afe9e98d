/*
 * Puts the settings on screen and takes the user's choices back into them. settings_ points at the
 * dialog's own values or at ones a caller lent; the Show methods copy from there to the controls,
 * while TakeField, Apply and the autoload handler copy the other way. Load has to run before
 * settings are read or lent, since it finds the controls and then resets the values in force to
 * defaults. The number pad follows the focus of the fields, and Apply and Cancel do nothing while
 * it is shown.
 */
#include "viewer/SettingsDialog.h"

#include <cstdio>
#include <cstring>

#include "toolkit/widgets/CheckBox.h"
#include "toolkit/widgets/ComboBox.h"
#include "toolkit/widgets/Keyboard.h"
#include "toolkit/widgets/WidgetSupport.h"
#include "viewer/Reader.h"

namespace quillet {
namespace {

constexpr char kDigits[] = "0123456789";

constexpr char kAccept[] = "Accept";
constexpr char kDefault[] = "Default";
constexpr char kSave[] = "Save";
constexpr char kCancel[] = "Cancel";
constexpr char kCheckDpi[] = "CheckDPI";
constexpr char kCheckCache[] = "CheckCache";
constexpr char kAutoloadChanged[] = "AutoloadChanged";

// Takes the first item whose caption matches exactly, case included. Null, for no list or no
// match, is what ShowBindings passes on to clear a selection.
DropDownItem* ItemWithCaption(const ComboBox& list, const char* caption) {
  if (list.List() == nullptr || caption == nullptr) return nullptr;
  const PtrArray<DropDownItem>& items = list.List()->Items();
  for (uint16_t i = 0; i < items.Count(); ++i)
    if (items[i]->Caption() != nullptr && std::strcmp(items[i]->Caption(), caption) == 0)
      return items[i];
  return nullptr;
}

}  // namespace

// Builds the number digit by digit and stops once it exceeds high, so the 64-bit value cannot
// overflow however long the text is. Within 10 ... 500, "600" goes 6, 60, 600 and is refused, and
// "7" fails the lower bound; within 1 ... 50, "007" gives 7. On false, *value is untouched.
bool TakeFieldNumber(const char* text, int32_t low, int32_t high, int32_t* value) {
  if (text == nullptr || *text == '\0') return false;
  int64_t number = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    number = number * 10 + (*c - '0');
    // Past the range already: more digits cannot bring it back.
    if (number > high) return false;
  }
  if (number < low) return false;
  *value = static_cast<int32_t>(number);
  return true;
}

// --- PadEdit ---------------------------------------------------------------------------

void PadEdit::SelectedChanged(bool selected) {
  EditBox::SelectedChanged(selected);
  auto* dialog = dynamic_cast<SettingsDialog*>(GetForm());
  if (dialog == nullptr || dialog->NumberPad() == nullptr) return;
  if (selected)
    dialog->NumberPad()->Show();
  else
    dialog->NumberPad()->Hide();
}

// --- SettingsDialog --------------------------------------------------------------------

SettingsDialog::SettingsDialog(const DescriptionNode& node) : Dialog(node) {
  AddService(new MemberService<SettingsDialog>(kAccept, this, &SettingsDialog::Accept));
  AddService(new MemberService<SettingsDialog>(kDefault, this, &SettingsDialog::Default));
  AddService(new MemberService<SettingsDialog>(kSave, this, &SettingsDialog::Save));
  AddService(new MemberService<SettingsDialog>(kCancel, this, &SettingsDialog::Cancel));
  AddService(new MemberService<SettingsDialog>(kCheckDpi, this, &SettingsDialog::CheckDpi));
  AddService(new MemberService<SettingsDialog>(kCheckCache, this, &SettingsDialog::CheckCache));
  AddService(
      new MemberService<SettingsDialog>(kAutoloadChanged, this, &SettingsDialog::AutoloadChanged));
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::Load(const DescriptionNode& node) {
  // The base class comes first because the lookups below search by name for the windows it builds.
  // A control that is missing or of another type stays null, and the other methods test for that.
  Dialog::Load(node);
  dpi_field_ = dynamic_cast<EditBox*>(FindWindow("DPIEdit", nullptr));
  cache_field_ = dynamic_cast<EditBox*>(FindWindow("CacheEdit", nullptr));
  if (dpi_field_ != nullptr) {
    dpi_field_->SetFilter(kDigits);
    dpi_field_->ConnectDefault(FindService(kCheckDpi));
    dpi_field_->Clear();
  }
  if (cache_field_ != nullptr) {
    cache_field_->SetFilter(kDigits);
    cache_field_->ConnectDefault(FindService(kCheckCache));
    cache_field_->Clear();
  }
  number_pad_ = dynamic_cast<Keyboard*>(FindWindow("NumboardFrame2", nullptr));
  if (number_pad_ != nullptr) number_pad_->Hide();
  autoload_box_ = dynamic_cast<CheckBox*>(FindWindow("AutoLoadCheck", nullptr));
  if (autoload_box_ != nullptr) autoload_box_->ConnectDefault(FindService(kAutoloadChanged));
  ResetToDefaults();
}

ComboBox* SettingsDialog::KeyList(const char* key) const {
  if (key == nullptr) return nullptr;
  // Only names from kKeyNames are looked up, so a binding read from a file under another name,
  // such as "DPIEdit", does not reach an unrelated control.
  for (const char* name : kKeyNames)
    if (std::strcmp(name, key) == 0)
      return dynamic_cast<ComboBox*>(const_cast<SettingsDialog*>(this)->FindWindow(key, nullptr));
  return nullptr;
}

void SettingsDialog::SetCommandNames(const std::vector<std::string>& names) {
  // The items borrow their captions: they go before the texts change.
  for (const char* key : kKeyNames) {
    ComboBox* list = KeyList(key);
    if (list != nullptr && list->List() != nullptr) list->List()->Clear();
  }
  command_names_ = names;
  for (const char* key : kKeyNames) {
    ComboBox* list = KeyList(key);
    if (list == nullptr || list->List() == nullptr) continue;
    // The captions point into command_names_, not into the caller's vector, so that copy must not
    // change while the items exist.
    for (const std::string& name : command_names_) list->List()->AddItem(name.c_str(), nullptr, 0);
  }
  ShowBindings();
}

void SettingsDialog::UseSettings(Settings* settings) {
  settings_ = settings != nullptr ? settings : &own_settings_;
  if (autoload_box_ != nullptr) autoload_box_->SetChecked(settings_->autoload);
  ShowValues();
  ShowBindings();
}

void SettingsDialog::SetSettingsPath(const char* path) {
  settings_path_ = path;
}

const char* SettingsDialog::BoundCommand(const char* key) const {
  ComboBox* list = KeyList(key);
  if (list == nullptr || list->Selection() == nullptr) return nullptr;
  return list->Selection()->Caption();
}

void SettingsDialog::ResetToDefaults() {
  settings_->ResetToDefaults();
  ShowValues();
  ShowBindings();
}

void SettingsDialog::ShowValues() {
  char text[16];
  if (dpi_field_ != nullptr) {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(settings_->preferred_dpi));
    dpi_field_->SetText(text);
  }
  if (cache_field_ != nullptr) {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(settings_->cache_size));
    cache_field_->SetText(text);
  }
}

void SettingsDialog::ShowBindings() {
  for (const KeyBinding& binding : settings_->Bindings()) {
    ComboBox* list = KeyList(binding.key.Text());
    if (list == nullptr) continue;
    // A command the list does not offer (a hand-edited file) leaves the key unbound rather
    // than bound to whatever the list showed before.
    list->SetSelection(ItemWithCaption(*list, binding.command.Text()));
  }
}

bool SettingsDialog::NumberPadShown() const {
  return number_pad_ != nullptr && number_pad_->IsVisible();
}

bool SettingsDialog::Autoload() const {
  return autoload_box_ != nullptr ? autoload_box_->IsChecked() : settings_->autoload;
}

void SettingsDialog::AutoloadChanged() {
  settings_->autoload = Autoload();
}

// Stores a valid entry and replaces anything else in the field by the stored number: with 100
// stored, typing 600 as the resolution brings 100 back. A stored value that came from a file may
// itself be out of range: a cache size of 80 is refused against 50, and 80 stays in force.
void SettingsDialog::TakeField(EditBox* field, int32_t low, int32_t high, int32_t* stored) {
  if (field == nullptr) return;
  int32_t value = 0;
  if (TakeFieldNumber(field->Text(), low, high, &value)) {
    *stored = value;
    return;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(*stored));
  field->SetText(text);
}

bool SettingsDialog::Apply() {
  if (NumberPadShown()) return false;
  // Bindings whose key has no list stay as they are.
  for (const KeyBinding& binding : settings_->Bindings()) {
    const char* command = BoundCommand(binding.key.Text());
    // Bind finds this key and replaces its command in place; an append could move the entries the
    // loop is walking over. A null command, from a list without a selection, keeps the stored one.
    if (command != nullptr) settings_->Bind(binding.key.Text(), command);
  }
  TakeField(cache_field_, kMinCache, kMaxCache, &settings_->cache_size);
  TakeField(dpi_field_, kMinDpi, kMaxDpi, &settings_->preferred_dpi);
  // Comes after TakeField, so the Reader gets the accepted size and not the one it replaces.
  if (reader_ != nullptr) reader_->SetCacheSize(settings_->cache_size);
  Close();
  return true;
}

FileReadResult SettingsDialog::ReadSettings(const char* path) {
  const FileReadResult result = settings_->ReadSettings(path);
  if (autoload_box_ != nullptr) autoload_box_->SetChecked(settings_->autoload);
  ShowValues();
  ShowBindings();
  return result;
}

bool SettingsDialog::WriteSettings(const char* path) const {
  // settings_ is a pointer, so this const method can still update the values it points to; the box
  // has the last word on autoload.
  settings_->autoload = Autoload();
  return settings_->WriteSettings(path);
}

void SettingsDialog::HideNumberPad() {
  if (number_pad_ != nullptr) number_pad_->Hide();
  // The dialog itself takes the focus: no field keeps it.
  FocusGroup().SelectMember(nullptr);
}

bool SettingsDialog::KeyUp(int32_t key) {
  if (Dialog::KeyUp(key)) return true;
  if (key == kEnterKey) {
    HideNumberPad();
    return true;
  }
  if (key == kEscapeKey) {
    HideNumberPad();
    // Overwrites whatever was typed with the stored numbers; Enter does not do this.
    ShowValues();
    return true;
  }
  return false;
}

// --- Services ----------------------------------------------------------------------------

void SettingsDialog::Accept() {
  Apply();
}

void SettingsDialog::Default() {
  ResetToDefaults();
  Invalidate();
}

void SettingsDialog::Save() {
  // By the time the file is written, Apply has stored the choices and closed the dialog. When it
  // refuses because of the number pad, nothing is written.
  if (!Apply()) return;
  if (settings_path_.Text() != nullptr) WriteSettings(settings_path_.Text());
}

void SettingsDialog::Cancel() {
  if (NumberPadShown()) return;
  // Puts list choices that were not applied back to the stored commands.
  ShowBindings();
  Close();
}

void SettingsDialog::CheckDpi() {
  TakeField(dpi_field_, kMinDpi, kMaxDpi, &settings_->preferred_dpi);
}

void SettingsDialog::CheckCache() {
  // Stores an accepted size at once; the call that passes it to the Reader comes from Apply.
  TakeField(cache_field_, kMinCache, kMaxCache, &settings_->cache_size);
}

}  // namespace quillet

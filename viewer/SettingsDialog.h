// The settings dialog: the commands bound to the hardware keys, the preferred resolution,
// the page cache size and the autoload choice. It also holds the settings while the program
// runs: key handling reads the bound commands from its key lists, the Reader its values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/widgets/EditBox.h"
#include "toolkit/windows/Dialog.h"
#include "viewer/Settings.h"

namespace quillet {

class CheckBox;
class ComboBox;
class Keyboard;
class Reader;

// A number typed into a settings field: true with *value when text is a decimal number
// within low ... high; false for empty text, other characters or a number out of range.
bool TakeFieldNumber(const char* text, int32_t low, int32_t high, int32_t* value);

// An edit box that shows its dialog's number pad while it has the focus and hides it when
// it loses the focus.
class PadEdit : public EditBox {
 public:
  PadEdit(Frame* parent, const DescriptionNode& node) : EditBox(parent, node) {}
  void SelectedChanged(bool selected) override;
};

// The resolution field ("DPIEdit") and the cache field ("CacheEdit").
class DPIEdit : public PadEdit {
 public:
  using PadEdit::PadEdit;
};
class CacheEdit : public PadEdit {
 public:
  using PadEdit::PadEdit;
};

class SettingsDialog : public Dialog {
 public:
  static constexpr int32_t kMinDpi = 10;
  static constexpr int32_t kMaxDpi = 500;
  static constexpr int32_t kMinCache = 1;
  static constexpr int32_t kMaxCache = 50;
  static constexpr int32_t kEnterKey = 13;
  static constexpr int32_t kEscapeKey = 27;
  // The key lists, named like the keys they bind.
  static constexpr const char* kKeyNames[] = {
      "DownArrow",  "UpArrow",  "LeftArrow",  "RightArrow",  "Return",
      "DownArrowS", "UpArrowS", "LeftArrowS", "RightArrowS", "ReturnS",
  };

  // Registers "Accept", "Default", "Save", "Cancel", "CheckDPI", "CheckCache" (and
  // "AutoloadChanged", which keeps the settings' autoload flag with the box).
  explicit SettingsDialog(const DescriptionNode& node);
  ~SettingsDialog() override;

  // Builds the dialog, then finds its fields, hides the number pad and resets to defaults.
  // The key lists stay empty until SetCommandNames fills them.
  void Load(const DescriptionNode& node) override;
  // Enter hides the number pad and takes the focus; Escape also puts the stored values back.
  bool KeyUp(int32_t key) override;

  // Fills every key list with names (copied, in order) and selects the stored bindings.
  void SetCommandNames(const std::vector<std::string>& names);
  // Makes settings (owned by the caller, which keeps it while the dialog lives) the values
  // the dialog edits in place of its own, and shows them. Null goes back to its own.
  void UseSettings(Settings* settings);
  // The Reader that takes a new cache size at Apply (may be null; must outlive the dialog
  // or be cleared).
  void SetReader(Reader* reader) { reader_ = reader; }
  // Where "Save" writes the settings file (copied).
  void SetSettingsPath(const char* path);

  // The command selected in the key list named key, or null (no such list, no selection).
  const char* BoundCommand(const char* key) const;
  // The ten default bindings, 100 dpi, 10 pages; shown in the fields and lists. The
  // autoload box keeps its state.
  void ResetToDefaults();
  // Takes the key lists' choices and both fields (each when in range, else the stored value
  // goes back), passes the cache size to the Reader and closes. Nothing while the number
  // pad is shown; false then.
  bool Apply();
  // The stored resolution and cache size as text in the two fields.
  void ShowValues();
  // Selects each binding's command in the key list of its key; a list without that
  // command shows no selection, so the key does nothing (the binding itself is kept).
  void ShowBindings();
  // Reads the settings file over the current settings and shows them (the autoload box
  // follows the file).
  FileReadResult ReadSettings(const char* path);
  // Writes the current settings (autoload from the box). False on failure.
  bool WriteSettings(const char* path) const;

  // Services.
  void Accept();
  void Default();
  void Save();
  void Cancel();
  void CheckDpi();
  void CheckCache();
  void AutoloadChanged();

  // The settings in force; the autoload flag follows the box.
  const Settings& Values() const { return *settings_; }
  bool Autoload() const;
  bool NumberPadShown() const;

  EditBox* DpiField() const { return dpi_field_; }
  EditBox* CacheField() const { return cache_field_; }
  Keyboard* NumberPad() const { return number_pad_; }
  CheckBox* AutoloadBox() const { return autoload_box_; }
  ComboBox* KeyList(const char* key) const;

 private:
  void HideNumberPad();
  void TakeField(EditBox* field, int32_t low, int32_t high, int32_t* stored);

  Settings own_settings_;
  Settings* settings_ = &own_settings_;
  std::vector<std::string> command_names_;
  EditBox* dpi_field_ = nullptr;
  EditBox* cache_field_ = nullptr;
  Keyboard* number_pad_ = nullptr;
  CheckBox* autoload_box_ = nullptr;
  Reader* reader_ = nullptr;
  String settings_path_;
};

}  // namespace quillet

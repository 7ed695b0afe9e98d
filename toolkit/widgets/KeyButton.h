// A key of the on-screen keyboard.
#pragma once

#include <cstdint>

#include "toolkit/widgets/Button.h"

namespace quillet {

// A repeating button that turns presses into the key-down, key-up and
// character events a hardware key produces (posted to the desktop, so they
// reach the focused window like typed keys). Shows its shifted caption while
// the keyboard is shifted, when it has one. Aligned alLeft by default, so
// keys flow left to right in their row.
class KeyButton : public Button {
 public:
  // captions borrowed (shifted may be null); key_code a virtual-key code.
  KeyButton(Frame* parent, int width, const char* normal, const char* shifted, int32_t key_code,
            bool no_character = false);
  // Values: width, normal caption, shifted caption, key code ("0x" hex),
  // no-character flag.
  KeyButton(Frame* parent, const DescriptionNode& node);

  void SetPlacement(const DescriptionNode& node) override;
  // The button's repaint and repetition, then the key event for the new state.
  void StateChanged() override;
  // The character of the key (unless it has none), then the default event.
  void Click() override;

  void ShowNormalCaption();
  // The shifted caption when there is one, else unchanged.
  void ShowShiftedCaption();
  // Set while a hardware key of the same code holds the key down: the key
  // then shows pressed but sends nothing of its own.
  void SetMirrored(bool mirrored) { mirrored_ = mirrored; }

  const char* NormalCaption() const { return normal_; }
  const char* ShiftedCaption() const { return shifted_; }
  int32_t KeyCode() const { return key_code_; }
  bool NoCharacter() const { return no_character_; }
  bool Mirrored() const { return mirrored_; }

 private:
  bool DefaultBlocked();

  const char* normal_ = nullptr;
  const char* shifted_ = nullptr;
  int32_t key_code_ = 0;
  bool no_character_ = false;
  bool mirrored_ = false;
};

}  // namespace quillet

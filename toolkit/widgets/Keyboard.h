// The on-screen keyboard: key buttons laid out from a layout description.
#pragma once

#include <cstdint>

#include "toolkit/runtime/PtrArray.h"
#include "toolkit/windows/Frame.h"

namespace quillet {

class KeyButton;

// A frame filled from a layout entry with KeyButtons. Keeps the shift, caps
// and control keys in step (a shift drops after the next key; shifted
// captions show while Caps XOR LShift is pressed) and mirrors hardware keys
// on the keys of the same code, as a key handler of its form. Service
// "OnPress" (argument: the key button) is what every key's default event
// reaches.
class Keyboard : public Frame {
 public:
  static constexpr int32_t kShiftKey = 16;
  static constexpr int32_t kControlKey = 17;
  static constexpr int32_t kCapsLockKey = 20;
  static constexpr const char* kOnPressService = "OnPress";

  // Values x, y (position) and the name of the layout entry (value 2; the
  // keyboard's own name without it). The layout's values 0 and 1 give the
  // width and height; its properties and children are loaded as if they
  // were the keyboard's own.
  Keyboard(Frame* parent, const DescriptionNode& node);
  // A keyboard for code-built layouts: call Loaded() after adding the keys.
  Keyboard(Frame* parent, int x, int y, int width, int height);
  // Leaves its form's key handlers.
  ~Keyboard() override;

  void SetPlacement(const DescriptionNode& node) override;
  void Load(const DescriptionNode& node) override;
  void Loaded() override;
  Service* CreateService(const char* name) override;
  // Hardware keys, seen as a key handler; both report not handled.
  bool KeyDown(int32_t key) override;
  bool KeyUp(int32_t key) override;

  // What a key's default event runs: one-shot shift, caps and captions.
  void OnPress(void* key);
  // Every key shows its shifted caption while Caps XOR LShift is pressed.
  void RefreshCaptions();
  bool Shifted() const;

  KeyButton* LastStylusKey() const { return last_stylus_key_; }
  KeyButton* Back() const { return back_; }
  KeyButton* Tab() const { return tab_; }
  KeyButton* Caps() const { return caps_; }
  KeyButton* Return() const { return return_; }
  KeyButton* LShift() const { return lshift_; }
  KeyButton* RShift() const { return rshift_; }
  KeyButton* Ctrl() const { return ctrl_; }
  KeyButton* Intl() const { return intl_; }
  const PtrArray<Window>& Keys() const { return keys_; }
  // The first key with that code, or null.
  KeyButton* FindKey(int32_t code) const;

 private:
  // Special keys, toggles, connections and the key-handler registration.
  void Finish();
  KeyButton* Special(const char* name);

  KeyButton* last_stylus_key_ = nullptr;
  KeyButton* back_ = nullptr;
  KeyButton* tab_ = nullptr;
  KeyButton* caps_ = nullptr;
  KeyButton* return_ = nullptr;
  KeyButton* lshift_ = nullptr;
  KeyButton* rshift_ = nullptr;
  KeyButton* ctrl_ = nullptr;
  KeyButton* intl_ = nullptr;
  PtrArray<Window> keys_{false};
  Form* handler_form_ = nullptr;
};

}  // namespace quillet

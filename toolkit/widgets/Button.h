// The pressable control: a caption and optional glyph on a skinned face.
#pragma once

#include <cstdint>
#include <memory>

#include "toolkit/graphics/Point.h"
#include "toolkit/windows/Look.h"
#include "toolkit/windows/Window.h"

namespace quillet {

class Picture;
class SoundResource;

enum class ButtonType : int32_t {
  kNormal = 0,  // clicks when released over the button
  kToggle = 1,  // every stylus down flips it and clicks
  kRepeat = 2,  // clicks at the press, after 300 ms, then every 50 ms, later every 15 ms
};

// Reports a click as its default event. A default button takes Enter (13), a
// cancel button Escape (27), through the form's key handlers: key down
// presses, key up releases.
class Button : public Window {
 public:
  static constexpr int32_t kEnterKey = 13;
  static constexpr int32_t kEscapeKey = 27;
  // Repeat timing: the timer period (ms), the periods waited before the
  // first repeat, the repeats at that period and the period after them.
  static constexpr uint32_t kRepeatPeriodMs = 50;
  static constexpr uint16_t kRepeatDelay = 5;
  static constexpr uint16_t kRepeatCount = 20;
  static constexpr uint32_t kFastRepeatMs = 15;

  Button(Frame* parent, int x, int y, int width, int height, ButtonType type);
  // caption borrowed; glyph borrowed from the registry (may be null).
  Button(Frame* parent, int x, int y, int width, int height, const char* caption, Picture* glyph);
  // The window placement, then value 4 the caption and value 5 the glyph's bitmap name.
  Button(Frame* parent, const DescriptionNode& node);
  // Leaves the form's key handlers.
  ~Button() override;

  void SetPlacement(const DescriptionNode& node) override;
  // Adds "Type", "Default", "Cancel".
  bool SetProperty(const DescriptionNode& node) override;
  // A pressed button that is not a toggle shows released again.
  void Shown() override;
  void OnTimer() override;
  bool KeyDown(int32_t key) override;
  bool KeyUp(int32_t key) override;
  bool StylusDown(const InputEvent& event) override;
  bool StylusUp(const InputEvent& event) override;
  bool StylusMove(const InputEvent& event) override;

  // --- Virtual operations added by buttons, in slot order ----------------------
  // point in the button's coordinates; true when it presses the button.
  virtual bool HitTest(const Point& point);
  // The pressed state changed: repaint; a repeat button starts or stops repeating.
  virtual void StateChanged();
  // Plays the look's sound, then fires the default event.
  virtual void Click();

  void Press();
  void Release();
  void Toggle();
  void SetType(ButtonType type) { type_ = type; }
  void SetGlyph(Picture* glyph);
  // Join or leave the form's key handlers as the flags require.
  void SetDefault(bool is_default);
  void SetCancel(bool is_cancel);

  ButtonType Type() const { return type_; }
  bool IsDefault() const { return default_; }
  bool IsCancel() const { return cancel_; }
  bool IsPressed() const { return pressed_; }
  Picture* Glyph() const { return glyph_; }
  uint16_t RepeatDelay() const { return repeat_delay_; }
  uint16_t RepeatCount() const { return repeat_count_; }

 protected:
  // The pressed flag without notification.
  void SetPressedFlag(bool pressed) { pressed_ = pressed; }

 private:
  void UpdateKeyHandler();

  ButtonType type_ = ButtonType::kNormal;
  bool default_ = false;
  bool cancel_ = false;
  bool pressed_ = false;
  uint16_t repeat_delay_ = 0;
  uint16_t repeat_count_ = 0;
  Picture* glyph_ = nullptr;
};

// Look class "Button": slices of the look bitmap (normal, pressed, disabled,
// mask), each `Height` rows, drawn with end caps of `Side` columns and a tiled
// middle; or a filled, framed face darkened while pressed or disabled.
class ButtonLook : public Look {
 public:
  explicit ButtonLook(const LookState& defaults);
  ButtonLook(const ButtonLook& other);

  // Adds "Height", "Side", "IconSpace", "Offset", "Shift", "Mask", "Sound",
  // "Normal", "Default".
  bool SetProperty(const DescriptionNode& entry) override;
  // Disabled state when disabled; else the Default state for a default
  // button and the Normal state for others; the look itself when missing.
  void PrepareState(Window& window) override;
  void Paint(Window& window) override;

  int Height() const { return height_; }
  int Side() const { return side_; }
  int IconSpace() const { return icon_space_; }
  const Point& Offset() const { return offset_; }
  const Point& Shift() const { return shift_; }
  bool Mask() const { return mask_; }
  SoundResource* Sound() const { return sound_; }
  const LookState* NormalState() const { return normal_.get(); }
  const LookState* DefaultState() const { return default_.get(); }

 private:
  int16_t height_ = 20;
  int16_t side_ = 10;
  int16_t icon_space_ = 3;
  Point offset_;
  Point shift_{1, 1};
  bool mask_ = false;
  SoundResource* sound_ = nullptr;
  std::unique_ptr<LookState> normal_;
  std::unique_ptr<LookState> default_;
};

// The mask rule of every mask test: exactly black is outside.
bool MaskAllows(Picture& mask, int x, int y);

}  // namespace quillet

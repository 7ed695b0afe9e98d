// An indicator square (or bitmap slices) followed by a caption.
#pragma once

#include <cstdint>

#include "toolkit/windows/Look.h"
#include "toolkit/windows/Window.h"

namespace quillet {

// Toggles when a tap that went down on it is released on it, and fires its
// default event whenever the checked state changes.
class CheckBox : public Window {
 public:
  // caption borrowed.
  CheckBox(Frame* parent, int x, int y, const char* caption, bool checked);
  // Placement "x y caption [checked]".
  CheckBox(Frame* parent, const DescriptionNode& node);

  void SetPlacement(const DescriptionNode& node) override;
  // Width := the preferred width; Invalidate.
  void CaptionChanged() override;
  // Size := (preferred width, the look's Height).
  void LookChanged() override;
  bool StylusDown(const InputEvent& event) override;
  bool StylusUp(const InputEvent& event) override;
  bool StylusMove(const InputEvent& event) override;

  // Nothing when unchanged; else stores, stops tracking, repaints and fires
  // the default event.
  void SetChecked(bool checked);
  void Uncheck() { SetChecked(false); }
  void Toggle() { SetChecked(!checked_); }
  bool IsChecked() const { return checked_; }
  // The stylus went down on the box and is still inside.
  bool IsTracking() const { return tracking_; }
  // Indicator width + Space + caption width (0 without a look).
  int PreferredWidth();

 private:
  bool checked_ = false;
  bool tracking_ = false;
};

// Look class "CheckBox": transparent unless its entry says otherwise.
// Bitmap slices of `Height` rows: unchecked, checked, the two while tracking,
// the two while disabled.
class CheckBoxLook : public Look {
 public:
  // Height := the height of defaults' font; transparent.
  explicit CheckBoxLook(const LookState& defaults);
  CheckBoxLook(const CheckBoxLook& other) = default;

  // Adds "Height", "Space".
  bool SetProperty(const DescriptionNode& entry) override;
  void Paint(Window& window) override;

  // Bitmap width, or Height without a bitmap.
  int IndicatorWidth() const;
  int Height() const { return height_; }
  int Space() const { return space_; }

 private:
  int16_t height_ = 0;
  int16_t space_ = 0;
};

}  // namespace quillet

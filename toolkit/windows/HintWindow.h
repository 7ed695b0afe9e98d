// Windows that show a hint next to themselves when tapped or held.
#pragma once

#include "toolkit/windows/Window.h"

namespace quillet {

// A window with an optional hint text. The text is borrowed from the
// description ("Hint" property, first value); "HoldHint" true shows the hint
// on a hold instead of at the stylus down. Destroying the owner of the
// current hint destroys the hint.
class HintWindow : public Window {
 public:
  HintWindow(Frame* parent, Align align);
  HintWindow(Frame* parent, int x, int y, int width, int height);
  // Reads "Hint" and "HoldHint" from the node.
  HintWindow(Frame* parent, const DescriptionNode& node);
  ~HintWindow() override;

  // "Hint" and "HoldHint" are read by the constructor; here they are only
  // reported as known.
  bool SetProperty(const DescriptionNode& node) override;
  // With a hint that is not hold-only: shows it and reports the tap as
  // handled. Otherwise false (no group selection).
  bool StylusDown(const InputEvent& event) override;
  // With a hold-only hint: shows it. Always false.
  bool Hold(const Point& point) override;

  // Replaces the current hint by one with this window's text, placed next
  // to the window. Nothing without a hint text.
  void ShowHint();

  // text is borrowed (may be null: no hint).
  void SetHint(const char* text, bool hold_only) {
    hint_text_ = text;
    hold_only_ = hold_only;
  }
  const char* HintText() const { return hint_text_; }
  bool HoldOnly() const { return hold_only_; }

 private:
  const char* hint_text_ = nullptr;
  bool hold_only_ = false;
};

}  // namespace quillet

// The short-lived tool form that shows a hint text, and its look.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/windows/Form.h"
#include "toolkit/windows/Look.h"

namespace quillet {

// A tool form of class "Hint" holding its own copy of the text as caption.
// At most one exists at a time (Current()); it closes itself when its
// reading time ran out (fading first when its look is transparent) and at
// any tap, on it or anywhere else.
class HintForm : public Form {
 public:
  // Reading time of a text of `length` characters, in ms.
  static uint32_t ReadingTime(size_t length) { return length < 100 ? 5000 : 50 * length; }
  // Opacity lost per fading step, and the step's length in ms.
  static constexpr uint8_t kFadeStep = 20;
  static constexpr uint32_t kFadeMs = 50;

  // A closed hint form with a copy of text (null: ""), opacity 255, whose
  // timer runs for the reading time.
  explicit HintForm(const char* text);
  // Forgets being the current hint.
  ~HintForm() override;

  // The current hint form and the window it was opened for; null when none.
  static HintForm* Current();
  static Window* CurrentOwner();
  // Destroys the current hint form, if any.
  static void DestroyCurrent();
  // Destroys the current hint and opens one with text next to owner's
  // screen rect, styled by owner's form.
  static HintForm* ShowFor(Window& owner, const char* text);

  // Sizes the form to its text with the look's font and border: one line
  // when it fits the screen width, else wrapped to the screen width.
  // Nothing without a look.
  void AutoSize();
  // Places the form below r (screen coordinates), or above it when there is
  // no room below, inside the screen, then opens it.
  void PlaceNear(const Rect& r);

  // The caption is the owned copy; a description's first value replaces it.
  void SetPlacement(const DescriptionNode& node) override;
  void CaptionChanged() override;
  void LookChanged() override;
  // Reading time over: an opaque hint goes at once, a transparent one fades.
  void OnTimer() override;
  // A tap on the hint takes it away and is handled.
  bool StylusDown(const InputEvent& event) override;
  // A tap elsewhere takes it away and goes on to the form below.
  bool OutsideTap(const InputEvent& event) override;

  const char* Text() const { return text_.c_str(); }
  uint8_t HintOpacity() const { return opacity_; }

 private:
  // Release the form (the only reference) after forgetting it as current.
  void Destroy();

  std::string text_;
  uint8_t opacity_ = 255;
};

// Look class "Hint": the background (nine-part bitmap or fill) and the
// caption centred and wrapped inside the border, all at the hint form's
// opacity.
class HintLook : public Look {
 public:
  using Look::Look;
  HintLook(const HintLook& other) = default;
  void Paint(Window& window) override;
};

}  // namespace quillet

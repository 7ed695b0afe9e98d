/*
 * Posts key events to the desktop when an on-screen key changes state, and a character when it
 * clicks. Both paths stay silent while the key mirrors a hardware key or its default event is
 * blocked, which keeps a reflected key press from being sent again.
 */
#include "toolkit/widgets/KeyButton.h"

#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/windows/Desktop.h"
#include "toolkit/windows/Event.h"
#include "toolkit/windows/InputEvent.h"

namespace quillet {

namespace {
constexpr char kKeyButtonClass[] = "KeyButton";
}  // namespace

KeyButton::KeyButton(Frame* parent, int width, const char* normal, const char* shifted,
                     int32_t key_code, bool no_character)
    : Button(parent, 0, 0, width, 0, ButtonType::kRepeat),
      normal_(normal),
      shifted_(shifted),
      key_code_(key_code),
      no_character_(no_character) {
  SetClassName(kKeyButtonClass);
  align_ = alLeft;
  caption_ = normal;
}

KeyButton::KeyButton(Frame* parent, const DescriptionNode& node) : Button(parent, node) {
  SetType(ButtonType::kRepeat);
  align_ = alLeft;
}

void KeyButton::SetPlacement(const DescriptionNode& node) {
  SetBounds(position_, Size(node.ShortValue(0), size_.height));
  // Just the pointers are kept, so the caption strings must outlive the key.
  normal_ = node.Value(1);
  shifted_ = node.Value(2);
  key_code_ = static_cast<int32_t>(node.HexValue(3, 0));
  no_character_ = node.BoolValue(4, false);
  caption_ = normal_;
}

bool KeyButton::DefaultBlocked() {
  Event* event = FindEvent(nullptr);
  return event && event->IsBlocked();
}

void KeyButton::StateChanged() {
  Button::StateChanged();
  // Read before mirrored_ is cleared below, so the release of a mirrored key is silent too.
  const bool silent = mirrored_ || DefaultBlocked();
  // However it went down, a key that is up again is the stylus's once more.
  if (!IsPressed()) mirrored_ = false;
  if (silent) return;
  if (Desktop* desktop = Desktop::Current())
    desktop->PostEvent(IsPressed() ? InputEvent::KeyDown(key_code_) : InputEvent::KeyUp(key_code_));
}

void KeyButton::Click() {
  if (mirrored_ || DefaultBlocked()) return;
  if (key_code_ != 0 && IsPressed() && !no_character_) {
    const bool has_shifted = shifted_ && *shifted_;
    // A key with a shifted caption sends the first byte of the caption it shows: with "1" and "!",
    // '!' while shifted, else '1'. Other keys send the low byte of their code, so 0x0D gives 13
    // whatever the caption says.
    const int32_t character =
        has_shifted ? static_cast<uint8_t>(caption_ ? caption_[0] : 0) : (key_code_ & 0xFF);
    if (Desktop* desktop = Desktop::Current()) desktop->PostEvent(InputEvent::KeyChar(character));
  }
  Button::Click();
}

void KeyButton::ShowNormalCaption() {
  SetCaption(normal_);
}

void KeyButton::ShowShiftedCaption() {
  if (shifted_ && *shifted_) SetCaption(shifted_);
}

}  // namespace quillet

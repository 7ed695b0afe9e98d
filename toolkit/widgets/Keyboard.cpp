/*
 * Ties a frame of on-screen keys to its form's key events in both directions. Load builds the keys
 * from a layout node, and Finish then finds the special keys, connects the keys' default events to
 * OnPress and registers the keyboard as a key handler. Stylus clicks arrive in OnPress, which
 * handles the shifts and remembers the key; hardware keys, and the echoes of the events the
 * buttons post, arrive in KeyDown and KeyUp. last_stylus_key_ tells an echo from a real key press,
 * and the key handlers return false throughout, so they never claim a key.
 */
#include "toolkit/widgets/Keyboard.h"

#include <cstring>

#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/DescriptionRegistry.h"
#include "toolkit/widgets/ControlSupport.h"
#include "toolkit/widgets/KeyButton.h"
#include "toolkit/windows/Event.h"
#include "toolkit/windows/Form.h"
#include "toolkit/windows/WindowBuilding.h"

namespace quillet {

namespace {
constexpr char kKeyboardClass[] = "Keyboard";
constexpr char kKeyButtonClass[] = "KeyButton";
}  // namespace

Keyboard::Keyboard(Frame* parent, const DescriptionNode& node) : Frame(parent, node) {}

Keyboard::Keyboard(Frame* parent, int x, int y, int width, int height)
    : Frame(parent, x, y, width, height) {
  SetClassName(kKeyboardClass);
}

Keyboard::~Keyboard() {
  // A form that is being destroyed has cleared its windows' form references.
  if (form_ && form_ == handler_form_) form_->RemoveKeyHandler(this);
}

void Keyboard::SetPlacement(const DescriptionNode& node) {
  align_ = alNone;
  SetBounds(Point(node.ShortValue(0), node.ShortValue(1)), size_);
}

void Keyboard::Load(const DescriptionNode& node) {
  ApplyNode(&node);
  DescriptionRegistry* registry = DescriptionRegistry::Current();
  // A third value names the layout; without it the node's own name is looked up. The test below
  // keeps a node that finds itself from being applied as its own layout.
  const char* layout_name = node.Value(2, node.Name());
  const DescriptionNode* layout = registry ? registry->FindNode(layout_name) : nullptr;
  if (layout && layout != &node) {
    SetBounds(position_, Size(layout->ShortValue(0), layout->ShortValue(1)));
    ApplyEntries(*this, *layout);
  }
  Compact();
  Finish();
  Realign();
}

void Keyboard::Loaded() {
  Frame::Loaded();
  Finish();
}

KeyButton* Keyboard::Special(const char* name) {
  return dynamic_cast<KeyButton*>(FindWindow(name, nullptr));
}

// Runs from both Load and Loaded, so it must bear repetition: the key list is rebuilt from scratch
// and handler_form_ lets the handler be added just once. A special key the layout lacks stays
// null, which is why its users test for it.
void Keyboard::Finish() {
  back_ = Special("Back");
  tab_ = Special("Tab");
  caps_ = Special("Caps");
  return_ = Special("Return");
  lshift_ = Special("LShift");
  rshift_ = Special("RShift");
  ctrl_ = Special("Ctrl");
  intl_ = Special("Intl");
  // Key buttons are built as repeating ones; these have to stay down after a tap, so they are
  // switched to toggles once found.
  for (KeyButton* toggle : {caps_, lshift_, rshift_, ctrl_, intl_})
    if (toggle) toggle->SetType(ButtonType::kToggle);
  PtrArray<Window> all;
  CollectWindows(all, nullptr, true);
  keys_.Clear();
  Service* on_press = FindService(kOnPressService);
  for (uint16_t i = 0; i < all.Count(); ++i) {
    auto* key = dynamic_cast<KeyButton*>(all[i]);
    if (!key || keys_.Contains(key)) continue;
    keys_.Add(key);
    key->ConnectDefault(on_press);
  }
  if (form_ && !handler_form_) {
    handler_form_ = form_;
    form_->AddKeyHandler(this);
  }
}

Service* Keyboard::CreateService(const char* name) {
  if (name && std::strcmp(name, kOnPressService) == 0)
    return AddService(
        new controls::ControlService<Keyboard>(kOnPressService, this, &Keyboard::OnPress));
  return Frame::CreateService(name);
}

KeyButton* Keyboard::FindKey(int32_t code) const {
  for (uint16_t i = 0; i < keys_.Count(); ++i) {
    auto* key = static_cast<KeyButton*>(keys_[i]);
    if (key->KeyCode() == code) return key;
  }
  return nullptr;
}

bool Keyboard::Shifted() const {
  const bool caps = caps_ && caps_->IsPressed();
  const bool shift = lshift_ && lshift_->IsPressed();
  // Caps and shift cancel each other: with both down the normal captions show, with one down the
  // shifted ones.
  return caps != shift;
}

void Keyboard::RefreshCaptions() {
  const bool shifted = Shifted();
  for (uint16_t i = 0; i < keys_.Count(); ++i) {
    auto* key = static_cast<KeyButton*>(keys_[i]);
    if (shifted)
      key->ShowShiftedCaption();
    else
      key->ShowNormalCaption();
  }
}

void Keyboard::OnPress(void* argument) {
  // Only the keyboard's own keys count; the argument is compared before it is used.
  KeyButton* key = nullptr;
  for (uint16_t i = 0; i < keys_.Count() && !key; ++i)
    if (static_cast<void*>(keys_[i]) == argument) key = static_cast<KeyButton*>(keys_[i]);
  if (!key) return;
  // The press has also posted a key-down event; KeyDown recognises it by this pointer and does not
  // press the button again.
  last_stylus_key_ = key;
  // Shifted() and the release at the end look at the left shift alone, so with two shift keys each
  // one brings the other to its own state.
  if (key == lshift_ && rshift_) {
    if (lshift_->IsPressed())
      rshift_->Press();
    else
      rshift_->Release();
    RefreshCaptions();
  } else if (key == rshift_ && lshift_) {
    if (rshift_->IsPressed())
      lshift_->Press();
    else
      lshift_->Release();
    RefreshCaptions();
  } else if (key == caps_) {
    RefreshCaptions();
  } else if (lshift_ && lshift_->IsPressed()) {
    // A shift holds for one key only.
    lshift_->Release();
  }
}

bool Keyboard::KeyDown(int32_t key) {
  if (key == kShiftKey || key == kControlKey) {
    KeyButton* button = key == kShiftKey ? lshift_ : ctrl_;
    if (!button) return false;
    if (button == last_stylus_key_)
      last_stylus_key_ = nullptr;  // the echo of the button's own event
    else
      button->Press();
  } else if (key == kCapsLockKey) {
    if (!caps_) return false;
    if (caps_ == last_stylus_key_) {
      last_stylus_key_ = nullptr;
    } else {
      Event* event = caps_->FindEvent(nullptr);
      // Blocking the default event silences the toggle: StateChanged then posts no second key
      // event and Click does nothing. OnPress is therefore not reached, and the captions have to
      // be refreshed here.
      if (event) event->Block();
      caps_->Toggle();
      if (event) event->Unblock();
      RefreshCaptions();
    }
  } else if (KeyButton* button = FindKey(key)) {
    // For a letter tapped by stylus this is its own event coming back: the mark is used up and the
    // button left alone, so the next key-down of that code counts as a hardware key.
    if (button == last_stylus_key_) {
      last_stylus_key_ = nullptr;
    } else if (!button->IsPressed()) {
      // A key already down (the echo of a key whose click moved the last
      // stylus key on, such as a letter releasing the shift) stays as it is.
      button->SetMirrored(true);
      // The mirrored flag has to be set before Press, because StateChanged reads it during the
      // call to decide whether to post.
      button->Press();
    }
  }
  return false;
}

bool Keyboard::KeyUp(int32_t key) {
  // Caps Lock is a toggle: its key going up leaves the Caps key as it is.
  if (key == kCapsLockKey) return false;
  if (key == kShiftKey || key == kControlKey) {
    if (KeyButton* button = key == kShiftKey ? lshift_ : ctrl_) button->Release();
  } else if (KeyButton* button = FindKey(key)) {
    // The key may not be mirrored when this runs, so its default event is blocked around Release
    // to stop StateChanged from posting another key-up. A key without a default event relies on
    // the mirrored flag, which is therefore cleared last.
    Event* event = button->FindEvent(nullptr);
    if (event) event->Block();
    button->Release();
    if (event) event->Unblock();
    button->SetMirrored(false);
  }
  return false;
}

}  // namespace quillet

/*
 * Turns a stylus press that no child captures into a drag of the whole form, and looks up the
 * child named "Keyboard" after either way of loading.
 */
#include "toolkit/widgets/KeyboardForm.h"

#include "toolkit/widgets/Keyboard.h"

namespace quillet {

KeyboardForm::KeyboardForm(const DescriptionNode& node) : Form(FormKind::kTool, node) {}

KeyboardForm::KeyboardForm(int x, int y, int width, int height)
    : Form(FormKind::kTool, x, y, width, height) {
  SetClassName("KeyboardForm");
}

void KeyboardForm::FindKeyboard() {
  keyboard_ = dynamic_cast<Keyboard*>(FindWindow("Keyboard", nullptr));
}

void KeyboardForm::Load(const DescriptionNode& node) {
  Form::Load(node);
  FindKeyboard();
}

void KeyboardForm::Loaded() {
  Form::Loaded();
  FindKeyboard();
}

bool KeyboardForm::StylusDown(const InputEvent& event) {
  if (Form::StylusDown(event) && CapturedChild()) return true;
  if (!enabled_) return false;
  dragging_ = true;
  // The grip offset keeps the form from jumping: pressed at (110, 60) with the form at (100, 50)
  // it is (10, 10), so a move to (130, 80) puts the form at screen (120, 70), before
  // available_.origin is taken off.
  grab_ = event.Position() - ScreenPosition();
  return true;
}

bool KeyboardForm::StylusMove(const InputEvent& event) {
  if (!dragging_) return Form::StylusMove(event);
  SetBounds(event.Position() - grab_ - available_.origin, size_);
  return true;
}

bool KeyboardForm::StylusUp(const InputEvent& event) {
  dragging_ = false;
  return Form::StylusUp(event);
}

void KeyboardForm::ShowAt(int x, int y) {
  SetBounds(Point(x, y) - available_.origin, size_);
  Open();
}

}  // namespace quillet

/*
 * Turns a stylus down or a hold into a hint form beside the window. Both handlers go through
 * ShowHint to HintForm::ShowFor, which remembers this window as owner until the hint goes.
 */
#include "toolkit/windows/HintWindow.h"

#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/windows/HintForm.h"

namespace quillet {

HintWindow::HintWindow(Frame* parent, Align align) : Window(parent, align) {}

HintWindow::HintWindow(Frame* parent, int x, int y, int width, int height)
    : Window(parent, x, y, width, height) {}

HintWindow::HintWindow(Frame* parent, const DescriptionNode& node) : Window(parent, node) {
  // Read after the base constructor, since the member defaults are applied only then and would
  // overwrite earlier values.
  if (const DescriptionNode* hint = node.FindProperty("Hint")) hint_text_ = hint->Value(0);
  if (const DescriptionNode* hold = node.FindProperty("HoldHint")) hold_only_ = hold->BoolValue(0);
}

HintWindow::~HintWindow() {
  // The owner test spares a hint that belongs to another window.
  if (HintForm::CurrentOwner() == this) HintForm::DestroyCurrent();
}

bool HintWindow::SetProperty(const DescriptionNode& node) {
  if (node.NameIs("Hint") || node.NameIs("HoldHint")) return true;
  return Window::SetProperty(node);
}

bool HintWindow::StylusDown(const InputEvent&) {
  if (!hint_text_ || hold_only_) return false;
  ShowHint();
  return true;
}

bool HintWindow::Hold(const Point&) {
  if (hint_text_ && hold_only_) ShowHint();
  return false;
}

void HintWindow::ShowHint() {
  if (hint_text_) HintForm::ShowFor(*this, hint_text_);
}

}  // namespace quillet

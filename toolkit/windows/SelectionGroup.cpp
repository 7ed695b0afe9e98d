/*
 * Moves the selection from one window to another, storing the new member before Select(true) and
 * Changed() run.
 */
#include "toolkit/windows/SelectionGroup.h"

#include "toolkit/windows/Window.h"

namespace quillet {

void SelectionGroup::Changed() {}

void SelectionGroup::SelectMember(Window* window) {
  if (window == member_) return;
  if (member_) member_->Select(false);
  member_ = window;
  if (window) window->Select(true);
  Changed();
}

}  // namespace quillet

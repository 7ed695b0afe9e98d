// A set of windows of which at most one is the current member.
#pragma once

#include "toolkit/runtime/HeapObject.h"

namespace quillet {

class Window;

// Each form owns one, its focus group; widgets may create others. Members
// join through Window::SetSelectionGroup; the group does not own them.
class SelectionGroup : public HeapObject {
 public:
  SelectionGroup() = default;
  virtual ~SelectionGroup() = default;
  SelectionGroup(const SelectionGroup&) = delete;
  SelectionGroup& operator=(const SelectionGroup&) = delete;

  // Called after the member changed; nothing by default.
  virtual void Changed();

  // Nothing when window is already the member. Otherwise the old member is
  // deselected, window becomes the member and is selected (when not null),
  // then Changed().
  void SelectMember(Window* window);
  // Forgets the member without deselecting it or calling Changed() (the
  // member is going away).
  void Forget(const Window* window) {
    if (member_ == window) member_ = nullptr;
  }
  Window* Member() const { return member_; }

 private:
  Window* member_ = nullptr;
};

}  // namespace quillet

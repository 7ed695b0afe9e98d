// Small helpers the controls share.
#pragma once

#include <cstdint>
#include <cstring>

#include "toolkit/graphics/Point.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/windows/Form.h"
#include "toolkit/windows/InputEvent.h"
#include "toolkit/windows/Service.h"
#include "toolkit/windows/Window.h"

namespace quillet {

class Font;
class GraphicsResource;
class Picture;

// A stylus point (logical screen coordinates) in window's own coordinates.
inline Point LocalPoint(const Window& window, const Point& screen) {
  Point origin = window.FormPosition();
  if (const Form* form = window.GetForm()) origin += form->ScreenPosition();
  return screen - origin;
}
inline Point LocalPoint(const Window& window, const InputEvent& event) {
  return LocalPoint(window, event.Position());
}

// Index of the value text `index` of node in words (exact text), or -1.
template <size_t N>
int WordIndex(const DescriptionNode& node, uint8_t index, const char* const (&words)[N]) {
  const char* text = node.Value(index);
  if (!text) return -1;
  for (size_t i = 0; i < N; ++i)
    if (std::strcmp(words[i], text) == 0) return static_cast<int>(i);
  return -1;
}

// Boolean property values: no value is true, else exactly "true".
inline bool PropertyFlag(const DescriptionNode& node) {
  return node.BoolValue(0, true);
}

// The resource as a font or picture, or null.
Font* AsFont(GraphicsResource* resource);
Picture* AsPicture(GraphicsResource* resource);

// Calls a member operation of a control (the argument is not used).
template <class T>
class MemberService : public Service {
 public:
  using Operation = void (T::*)();
  // name is borrowed (a literal of the control).
  MemberService(const char* name, T* target, Operation operation)
      : Service(name), target_(target), operation_(operation) {}
  bool RefersTo(const void* object) const override {
    return object == this || object == static_cast<const void*>(target_);
  }
  void Invoke() override { (target_->*operation_)(); }

 private:
  T* target_;
  Operation operation_;
};

}  // namespace quillet

// A tool form that holds the on-screen keyboard and can be dragged.
#pragma once

#include "toolkit/graphics/Point.h"
#include "toolkit/windows/Form.h"

namespace quillet {

class Keyboard;

// Of the tool kind: it never becomes the active form, so the key events of
// its buttons reach the focused window of the active form. A stylus down
// that no child takes drags the form.
class KeyboardForm : public Form {
 public:
  explicit KeyboardForm(const DescriptionNode& node);
  KeyboardForm(int x, int y, int width, int height);

  // The base loading, then the child named "Keyboard" is looked up.
  void Load(const DescriptionNode& node) override;
  void Loaded() override;
  bool StylusDown(const InputEvent& event) override;
  bool StylusMove(const InputEvent& event) override;
  bool StylusUp(const InputEvent& event) override;

  // Moves to (x, y) (screen pixels), then opens.
  void ShowAt(int x, int y);

  Keyboard* GetKeyboard() const { return keyboard_; }
  bool Dragging() const { return dragging_; }

 private:
  void FindKeyboard();
  bool dragging_ = false;
  Point grab_;
  Keyboard* keyboard_ = nullptr;
};

}  // namespace quillet

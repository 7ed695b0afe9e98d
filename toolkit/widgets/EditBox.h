// A single-line text field with a blinking caret.
#pragma once

#include <cstdint>

#include "toolkit/runtime/String.h"
#include "toolkit/windows/Look.h"
#include "toolkit/windows/Window.h"

namespace quillet {

class Font;

// One line of text with a caret, horizontal scrolling, an optional maximum
// length, an optional set of allowed characters and a read-only mode; no
// selection. Joins its form's focus group; a tap gives it the focus and
// places the caret. Fires "Change" after every change of the text and its
// default event when Enter goes up (unless read-only).
class EditBox : public Window {
 public:
  static constexpr uint32_t kBlinkMs = 200;
  static constexpr int32_t kBackspace = 8;
  static constexpr int32_t kEnter = 13;
  static constexpr int32_t kDelete = 46;
  static constexpr const char* kChangeEvent = "Change";

  EditBox(Frame* parent, int x, int y, int width, int height);
  // Placement of a window; "ReadOnly", "MaxLength", "Text", "Filter".
  EditBox(Frame* parent, const DescriptionNode& node);
  ~EditBox() override;

  bool SetProperty(const DescriptionNode& node) override;
  Event* CreateEvent(const char* name) override;
  void SelectedChanged(bool selected) override;
  void OnTimer() override;
  bool KeyDown(int32_t key) override;
  bool KeyUp(int32_t key) override;
  bool KeyChar(int32_t key) override;
  // Takes the focus through the group, then places the caret at the point.
  bool StylusDown(const InputEvent& event) override;
  // Dragging moves the caret.
  bool StylusMove(const InputEvent& event) override;

  void SetReadOnly(bool read_only) { read_only_ = read_only; }
  // Allowed characters (copied); empty or null allows every character.
  void SetFilter(const char* filter);
  // Copies text; nothing when equal. Caret at the end, "Change".
  void SetText(const char* text);
  // Empties the text; nothing when already empty. Caret 0, "Change".
  void Clear();
  // Clamped to the text length; nothing when equal.
  void SetCaret(int index);
  // 0 = unlimited.
  void SetMaxLength(int max_length) { max_length_ = max_length; }

  bool IsReadOnly() const { return read_only_; }
  const char* Filter() const { return filter_.Text() ? filter_.Text() : ""; }
  const char* Text() const { return text_.Text() ? text_.Text() : ""; }
  uint16_t Length() const { return text_.Length(); }
  int MaxLength() const { return max_length_; }
  uint16_t Caret() const { return caret_; }
  uint16_t FirstVisible() const { return first_visible_; }
  bool CaretShown() const { return caret_shown_; }

  // Caret index for x (the widget's coordinates), as a tap there places it.
  int CaretFromX(int x);
  // Width in pixels of the characters [from, to) in the look's font.
  int TextWidth(uint16_t from, uint16_t to) const;
  // Width of the text area: the widget's width less the Border margins.
  int AvailableWidth() const;

 private:
  void Initialise();
  void MakeCaretVisible();
  void Changed();
  bool ShowsFocus() const;

  bool read_only_ = false;
  String filter_;
  String text_;
  int max_length_ = 0;
  uint16_t first_visible_ = 0;
  uint16_t caret_ = 0;
  bool caret_shown_ = false;
};

// Look class "EditBox": Bevel = frame thickness (or the nine-part margins of
// the Bitmap), Border = inset of the text area, ForeColor = frame and caret,
// BackColor = background, TextColor and Font = text.
class EditBoxLook : public Look {
 public:
  explicit EditBoxLook(const LookState& defaults) : Look(defaults) {}
  EditBoxLook(const EditBoxLook& other) = default;
  void Paint(Window& window) override;
};

}  // namespace quillet

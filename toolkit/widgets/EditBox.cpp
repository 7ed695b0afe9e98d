/*
 * Edits one line of text at a caret and paints it scrolled so that the caret stays in view. Keys,
 * stylus and setters change the text or the caret, then run MakeCaretVisible, which scrolls and
 * restarts the blink, and Invalidate. EditBoxLook::Paint draws from the first visible character
 * on, reading that state through the box's getters. Between calls first_visible_ <= caret_ <= text
 * length holds, and Paint subtracts and indexes on the strength of it.
 */
#include "toolkit/widgets/EditBox.h"

#include <algorithm>
#include <cstring>

#include "toolkit/graphics/FileBitmap.h"
#include "toolkit/graphics/Font.h"
#include "toolkit/graphics/Surface.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/widgets/ControlSupport.h"
#include "toolkit/windows/Form.h"
#include "toolkit/windows/Frame.h"
#include "toolkit/windows/Timer.h"

namespace quillet {

namespace {
constexpr char kEditBoxClass[] = "EditBox";
}  // namespace

EditBox::EditBox(Frame* parent, int x, int y, int width, int height)
    : Window(parent, x, y, width, height) {
  SetClassName(kEditBoxClass);
  Initialise();
}

EditBox::EditBox(Frame* parent, const DescriptionNode& node) : Window(parent, node) {
  if (const DescriptionNode* p = node.FindProperty("ReadOnly")) read_only_ = PropertyFlag(*p);
  if (const DescriptionNode* p = node.FindProperty("MaxLength")) max_length_ = p->IntValue(0);
  // The initial text is stored directly rather than through SetText, so no "Change" fires while
  // the box is being built.
  if (const DescriptionNode* p = node.FindProperty("Text")) {
    text_ = p->Value(0, "");
    caret_ = text_.Length();
  }
  Initialise();
}

void EditBox::Initialise() {
  if (form_) SetSelectionGroup(&form_->FocusGroup());
  StartTimer(kBlinkMs);
}

EditBox::~EditBox() = default;

bool EditBox::SetProperty(const DescriptionNode& node) {
  if (node.NameIs("ReadOnly")) {
    read_only_ = PropertyFlag(node);
  } else if (node.NameIs("Filter")) {
    SetFilter(node.Value(0));
  } else if (node.NameIs("MaxLength") || node.NameIs("Text")) {
    // Read by the constructor.
  } else {
    return Window::SetProperty(node);
  }
  return true;
}

Event* EditBox::CreateEvent(const char* name) {
  if (name && std::strcmp(name, kChangeEvent) == 0) return AddEvent(new Event(kChangeEvent));
  return Window::CreateEvent(name);
}

void EditBox::SetFilter(const char* filter) {
  filter_ = filter ? filter : "";
}

bool EditBox::ShowsFocus() const {
  return IsShowing(true) && form_ && form_->IsActive() && form_->FocusGroup().Member() == this;
}

void EditBox::Changed() {
  FireEvent(kChangeEvent);
}

void EditBox::SetText(const char* text) {
  if (!text) text = "";
  // The second test makes setting empty text on an empty box a no-op, whatever Equals makes of a
  // String whose Text() is null.
  if (text_.Equals(text) || (text_.IsEmpty() && !*text)) return;
  text_ = text;
  caret_ = text_.Length();
  MakeCaretVisible();
  Invalidate();
  Changed();
}

void EditBox::Clear() {
  if (text_.IsEmpty()) return;
  text_ = "";
  caret_ = 0;
  MakeCaretVisible();
  Invalidate();
  Changed();
}

void EditBox::SetCaret(int index) {
  // Clamping is done in int, before the cast to uint16_t: -1 becomes 0 instead of wrapping to
  // 65535.
  index = std::clamp(index, 0, static_cast<int>(text_.Length()));
  if (index == caret_) return;
  caret_ = static_cast<uint16_t>(index);
  MakeCaretVisible();
  Invalidate();
}

int EditBox::TextWidth(uint16_t from, uint16_t to) const {
  Font* font = controls::LookFont(*this);
  if (!font || to <= from || !text_.Text()) return 0;
  return controls::PlainWidth(*font, text_.Text() + from, to - from);
}

int EditBox::AvailableWidth() const {
  return size_.width - (look_ ? look_->Border().HorizontalTotal() : 0);
}

// Shows the caret at once if the box has the focus and restarts the timer, so a moving caret does
// not blink off straight away. Then scrolls by whole characters: back to the caret if it lies
// before the view, else forward until the text before it is narrower than the area. With 8-pixel
// characters, 50 pixels available and the caret at 10, first_visible_ goes from 0 to 4, since 6
// characters take 48.
void EditBox::MakeCaretVisible() {
  caret_shown_ = ShowsFocus();
  if (timer_) timer_->Restart();
  if (caret_ < first_visible_) first_visible_ = caret_;
  const int available = AvailableWidth();
  while (first_visible_ < caret_ && TextWidth(first_visible_, caret_) >= available)
    ++first_visible_;
}

void EditBox::SelectedChanged(bool selected) {
  if (selected) {
    MakeCaretVisible();
  } else {
    caret_shown_ = false;
  }
  Window::SelectedChanged(selected);
}

void EditBox::OnTimer() {
  if (!IsShowing(true)) return;
  const bool focused = form_ && form_->IsActive() && form_->FocusGroup().Member() == this;
  // A box that lost the focus with its caret on still gets one toggle, which hides it; after that
  // the ticks change nothing.
  if (!focused && !caret_shown_) return;
  caret_shown_ = !caret_shown_;
  Invalidate();
}

bool EditBox::KeyDown(int32_t key) {
  switch (key) {
    case kKeyLeft:
      if (caret_ == 0) return false;
      --caret_;
      break;
    case kKeyRight:
      if (caret_ >= text_.Length()) return false;
      ++caret_;
      break;
    case kDelete:
      if (read_only_ || caret_ >= text_.Length()) return false;
      text_.DeleteRange(caret_, 1);
      Changed();
      break;
    default:
      return false;
  }
  MakeCaretVisible();
  Invalidate();
  return true;
}

bool EditBox::KeyUp(int32_t key) {
  if (key == kEnter && !read_only_) FireEvent(nullptr);
  return false;
}

bool EditBox::KeyChar(int32_t key) {
  if (key == kBackspace) {
    if (read_only_ || caret_ == 0) return false;
    // The caret steps back first, so its new index is the character to delete: in "abc" with the
    // caret at 2, 'b' goes and the caret stays at 1.
    --caret_;
    text_.DeleteRange(caret_, 1);
  } else if (key == kEnter) {
    return false;
  } else {
    const char c = static_cast<char>(key & 0xFF);
    // Zero must be refused before the filter test, because strchr would find the filter's
    // terminator and accept it.
    if (read_only_ || c == 0) return false;
    if (max_length_ > 0 && text_.Length() >= max_length_) return false;
    if (!filter_.IsEmpty() && !std::strchr(filter_.Text(), c)) return false;
    if (!text_.InsertAt(caret_, c)) return false;
    ++caret_;
  }
  MakeCaretVisible();
  Invalidate();
  Changed();
  return true;
}

// Outside the text area the result is one step from the present caret, so dragging past an edge
// scrolls by one character per move event. Inside, the left half of a character gives the index
// before it. With a left border of 4, tracking 1 and 8-pixel characters, x = 12 gives offset 8:
// not below the first limit of 5, but below the next of 14, so the caret lands after the first
// visible character.
int EditBox::CaretFromX(int x) {
  const Margins border = look_ ? look_->Border() : Margins();
  if (x < border.Left()) return caret_ > 0 ? caret_ - 1 : 0;
  if (x > size_.width - border.Right()) return std::min<int>(caret_ + 1, text_.Length());
  Font* font = controls::LookFont(*this);
  if (!font) return text_.Length();
  int run = 0;
  const int offset = x - border.Left();
  for (uint16_t i = first_visible_; i < text_.Length(); ++i) {
    const int advance = font->CharWidth(static_cast<uint8_t>(text_.Text()[i]));
    if (offset < run + font->Tracking() + advance / 2) return i;
    run += font->Tracking() + advance;
  }
  return text_.Length();
}

bool EditBox::StylusDown(const InputEvent& event) {
  Window::StylusDown(event);
  SetCaret(CaretFromX(LocalPoint(*this, event.Position()).x));
  return true;
}

bool EditBox::StylusMove(const InputEvent& event) {
  SetCaret(CaretFromX(LocalPoint(*this, event.Position()).x));
  return true;
}

// --- Look --------------------------------------------------------------------------

void EditBoxLook::Paint(Window& window) {
  Surface* surface = Surface::Current();
  auto* box = dynamic_cast<EditBox*>(&window);
  if (!surface || !box) return;
  const Rect whole(window.WindowSize());
  if (auto* bitmap = dynamic_cast<FileBitmap*>(CurrentState().Bitmap())) {
    bitmap->DrawNinePart(whole, Bevel());
  } else {
    surface->FillRect(whole);
    surface->FrameBorder(whole, Bevel());
  }
  // Text and caret stay inside the text area (absolute coordinates).
  const Rect saved_clip = surface->Clip();
  Rect inner = whole;
  inner.Deflate(Border());
  Rect clip = inner + surface->Origin();
  // An empty intersection returns before SetClip, so there is no clip to restore.
  if (!clip.Intersect(saved_clip)) return;
  surface->SetClip(clip);
  Font* font = AsFont(CurrentState().GetFont());
  if (font) {
    const int y = inner.Top() + (inner.Height() - font->LineHeight()) / 2;
    const char* text = box->Text();
    controls::DrawPlain(*font, inner.Left(), y, text + box->FirstVisible(),
                        std::strlen(text) - box->FirstVisible());
  }
  if (box->CaretShown())
    surface->VLine(Border().Left() + box->TextWidth(box->FirstVisible(), box->Caret()),
                   Border().Top(), window.Height() - Border().VerticalTotal());
  surface->SetClip(saved_clip);
}

}  // namespace quillet

/*
 * Holds child windows and spaces, divides the frame's area among them, and passes painting,
 * lookups and stylus input down the tree. A layout pass walks the sorted layout list and lets each
 * item take its share of client_rect_; what remains is the client area. Placing an item can ask
 * for layout again or remove items, so the running pass keeps its position in layout_cursor_,
 * which Layout() and the remove methods adjust. A stylus down picks the child that receives the
 * later stylus calls.
 */
#include "toolkit/windows/Frame.h"

#include <cstring>
#include <string>

#include "toolkit/windows/Event.h"
#include "toolkit/windows/Form.h"
#include "toolkit/windows/Look.h"
#include "toolkit/windows/WindowNames.h"

namespace quillet {

namespace {

// Docking items first, then alClient, then alNone and alCenter; creation
// order inside each group. Ids are unique, so the order is total.
int CompareLayoutItems(const LayoutItem* a, const LayoutItem* b) {
  const int ga = a->LayoutGroup(), gb = b->LayoutGroup();
  if (ga != gb) return ga - gb;
  if (a->Id() == b->Id()) return 0;
  return a->Id() < b->Id() ? -1 : 1;
}

}  // namespace

Frame::Frame(Frame* parent, Align align) : Window(parent, align) {}

Frame::Frame(Frame* parent, int width, int height, Align align)
    : Window(parent, width, height, align) {}

Frame::Frame(Frame* parent, int x, int y, int width, int height)
    : Window(parent, x, y, width, height) {}

Frame::Frame(Frame* parent, const DescriptionNode& node) : Window(parent, node) {}

Frame::~Frame() {
  for (uint16_t i = 0; i < children_.Count(); ++i) {
    Window* child = children_[i];
    // Cut before the arrays are cleared, so a child being deleted has no way back into this
    // half-destroyed frame.
    child->parent_ = nullptr;
    if (!form_) child->form_ = nullptr;
  }
  for (uint16_t i = 0; i < spaces_.Count(); ++i) spaces_[i]->owner_ = nullptr;
  captured_child_ = nullptr;
  // Refers to the same objects as the two arrays below, so it is emptied while they still exist.
  layout_list_.Clear();
  spaces_.Clear();
  children_.Clear();
}

// --- Layout ---------------------------------------------------------------------

void Frame::Place(Rect& available) {
  // Comes first because the layout starts from the size that this sets.
  Window::Place(available);
  Layout(nullptr);
}

void Frame::Layout(LayoutItem* from) {
  // Load() holds the layout while it builds the children and makes up for the skipped requests
  // afterwards.
  if (layout_hold_ > 0) {
    layout_waiting_ = true;
    return;
  }
  // Items are added one at a time and each addition lays out again, so the
  // list is nearly always in order already: a linear check saves the sort.
  for (uint16_t i = 1; i < layout_list_.Count(); ++i) {
    if (CompareLayoutItems(layout_list_[static_cast<uint16_t>(i - 1)], layout_list_[i]) > 0) {
      layout_list_.Sort(&CompareLayoutItems);
      break;
    }
  }
  // The item that asks is usually the one added last: look from the end.
  int32_t index = 0;
  if (from) {
    // With 4 items and from at index 2, the search stops at 3 and steps back to 2. An item that is
    // not in the list ends at 0, which turns the request into a full pass.
    index = layout_list_.Count();
    while (index > 0 && layout_list_[static_cast<uint16_t>(index - 1)] != from) --index;
    if (index == 0) from = nullptr;
    else --index;
  }
  Rect start;
  if (from) {
    // The items before from keep their places, so the pass can resume with the rectangle that from
    // was offered last time.
    start = from->Available();
  } else {
    start = Rect(size_);
    start.Deflate(border_);
  }
  if (layout_cursor_ != -1) {
    // A pass is running: restart it at from when from lies before the
    // cursor; otherwise the running pass reaches from anyway.
    if (index < layout_cursor_) {
      client_rect_ = start;
      layout_cursor_ = index;
    }
    return;
  }
  const Rect old_client = client_rect_;
  client_rect_ = start;
  layout_cursor_ = index;
  while (layout_cursor_ < layout_list_.Count()) {
    // The cursor advances before Place(), so a removal during the call can correct it.
    LayoutItem* item = layout_list_[static_cast<uint16_t>(layout_cursor_++)];
    item->Place(client_rect_);
  }
  layout_cursor_ = -1;
  // An unchanged client area fires no event and needs no shrinking.
  if (client_rect_ == old_client) return;
  if (loaded_) {
    DestructionWatch watch(this);
    ClientChanged();
    if (!watch.Destroyed()) FireEvent(kEventClientChange);
    if (watch.Destroyed()) return;
  }
  // Such a frame gives up the space its items left over. With alNone, a 200 x 100 frame with 50 x
  // 30 remaining becomes 150 x 70; a docked frame shrinks only across its docking edge.
  if (!no_client_) return;
  Size shrunk = size_;
  switch (align_) {
    case alNone:
      shrunk -= client_rect_.size;
      break;
    case alTop:
    case alBottom:
      shrunk.height = static_cast<int16_t>(shrunk.height - client_rect_.Height());
      break;
    case alLeft:
    case alRight:
      shrunk.width = static_cast<int16_t>(shrunk.width - client_rect_.Width());
      break;
    default:
      return;
  }
  // Children larger than the frame leave a negative client area; a size stays at 0.
  if (shrunk.width < 0) shrunk.width = 0;
  if (shrunk.height < 0) shrunk.height = 0;
  // SetBounds() can lead back into Layout(); the flag stops that inner pass from shrinking the
  // frame again.
  if (shrinking_) return;
  shrinking_ = true;
  DestructionWatch watch(this);
  SetBounds(position_, shrunk);
  if (!watch.Destroyed()) shrinking_ = false;
}

void Frame::SetScroll(const Point& offset) {
  if (offset == scroll_offset_) return;
  scroll_offset_ = offset;
  Layout(nullptr);
  Invalidate();
  // Fired last, since a handler may destroy the frame.
  FireEvent(kEventScroll);
}

void Frame::SetBorder(const Margins& border) {
  border_ = border;
  Layout(nullptr);
}

void Frame::AddChild(Window* window) {
  if (!window) return;
  // children_ keeps creation order for painting and hit testing, while layout_list_ is sorted by
  // Layout(); a window has to be in both.
  children_.Add(window);
  layout_list_.Add(window);
}

void Frame::RemoveChild(Window* window) {
  children_.Detach(window);
  const int32_t index = layout_list_.IndexOf(window);
  if (index >= 0) {
    layout_list_.RemoveAt(static_cast<uint16_t>(index));
    // Keeps a running pass on the same next item: with the cursor at 3, removing item 1 moves the
    // rest down and the cursor to 2. Removing item 3 leaves the cursor on its successor.
    if (layout_cursor_ > index) --layout_cursor_;
  }
  if (captured_child_ == window) captured_child_ = nullptr;
}

void Frame::ClientChanged() {}

void Frame::AddSpace(Space* space) {
  if (!space) return;
  spaces_.Add(space);
  layout_list_.Add(space);
}

void Frame::RemoveSpace(Space* space) {
  spaces_.Detach(space);
  const int32_t index = layout_list_.IndexOf(space);
  if (index >= 0) {
    layout_list_.RemoveAt(static_cast<uint16_t>(index));
    if (layout_cursor_ > index) --layout_cursor_;
  }
}

// --- Window operations ------------------------------------------------------------

bool Frame::IsTransparent() {
  return !look_ || look_->IsTransparent();
}

Window* Frame::FindWindow(const char* name, const char* class_name) {
  // Direct children are tried before any deeper window, so a near match wins over one inside an
  // earlier child.
  for (uint16_t i = 0; i < children_.Count(); ++i) {
    Window* child = children_[i];
    if (SameText(child->Name(), name) && (!class_name || SameText(child->ClassName(), class_name)))
      return child;
  }
  for (uint16_t i = 0; i < children_.Count(); ++i)
    if (Window* found = children_[i]->FindWindow(name, class_name)) return found;
  return nullptr;
}

Window* Frame::FindObject(const char* path) {
  if (!path) return nullptr;
  const char* dot = std::strchr(path, '.');
  if (!dot) {
    if (std::strcmp(path, kPathFrame) == 0 || std::strcmp(path, kPathForm) == 0 ||
        std::strcmp(path, kPathSelf) == 0)
      return Window::FindObject(path);
    for (uint16_t i = 0; i < children_.Count(); ++i)
      if (SameText(children_[i]->Name(), path)) return children_[i];
    return nullptr;
  }
  const size_t head = static_cast<size_t>(dot - path);
  if (HeadIs(path, head, kPathFrame) || HeadIs(path, head, kPathForm))
    return Window::FindObject(path);
  // For "panel.ok" the head is 5 characters long, and the child named "panel" resolves "ok". The
  // first child that matches decides; a later one of the same name is not tried.
  for (uint16_t i = 0; i < children_.Count(); ++i) {
    const char* name = children_[i]->Name();
    if (name && HeadIs(path, head, name)) return children_[i]->FindObject(dot + 1);
  }
  return nullptr;
}

void Frame::CollectWindows(PtrArray<Window>& list, const char* class_name, bool deep) {
  for (uint16_t i = 0; i < children_.Count(); ++i) {
    Window* child = children_[i];
    // Adds a window before its descendants and searches below it even when its own class does not
    // match.
    if (!class_name || SameText(child->ClassName(), class_name)) list.Add(child);
    if (deep) child->CollectWindows(list, class_name, deep);
  }
}

bool Frame::Contains(const Window* window) {
  if (window == this) return true;
  for (uint16_t i = 0; i < children_.Count(); ++i)
    if (children_[i]->Contains(window)) return true;
  return false;
}

void Frame::Paint(const Rect& rect) {
  if (!visible_ || rect.IsEmpty() || !form_) return;
  // Held in a local, so BeginUpdate() and EndUpdate() reach the same form even if drawing changes
  // form_.
  Form* form = form_;
  form->BeginUpdate();
  form->PaintWindow(this, rect);
  for (uint16_t i = 0; i < children_.Count(); ++i) {
    Window* child = children_[i];
    // With the frame at (10,10) and the child at (30,15), a rect at (25,10) becomes (5,5) for the
    // child. Later children paint over earlier ones.
    child->Paint(rect + (form_position_ - child->form_position_));
  }
  Rect presented = rect + form_position_;
  ClipRect(presented, visible_rect_);
  form->EndUpdate(presented, false);
}

void Frame::Load(const DescriptionNode& node) {
  // A counter rather than a flag, so nested loads keep the hold until the outermost one is done.
  ++layout_hold_;
  ApplyNode(&node);
  --layout_hold_;
  children_.Compact();
  if (layout_waiting_) {
    layout_waiting_ = false;
    // A parent that is loading too places this frame, and so lays it out,
    // when its own description is done.
    if (parent_ && parent_->layout_hold_ > 0)
      parent_->layout_waiting_ = true;
    else
      Layout(nullptr);
  }
  Realign();
}

void Frame::Loaded() {
  ApplyNode(nullptr);
  children_.Compact();
  Realign();
}

void Frame::Compact() {
  Window::Compact();
  children_.Compact();
  spaces_.Compact();
  layout_list_.Compact();
}

Event* Frame::CreateEvent(const char* name) {
  // An event keeps the name pointer it is given, so it gets the string KnownName() returns and not
  // the caller's, which may not live as long.
  if (const char* known = KnownName(name, kFrameEvents)) return AddEvent(new Event(known));
  return Window::CreateEvent(name);
}

void Frame::StyleChanged() {
  Window::StyleChanged();
  for (uint16_t i = 0; i < children_.Count(); ++i) children_[i]->StyleChanged();
}

void Frame::LookChanged() {
  // Replaces a border set through SetBorder(); without a look the last border stays.
  if (look_) border_ = look_->Border();
  Layout(nullptr);
}

// --- Stylus routing -----------------------------------------------------------------

bool Frame::StylusDown(const InputEvent& event) {
  Window::StylusDown(event);
  const Point point = event.Position();
  // Backwards, so the child painted last, and thus on top, is hit first.
  for (int i = children_.Count() - 1; i >= 0; --i) {
    Window* child = children_[static_cast<uint16_t>(i)];
    if (!child->visible_ || !child->GetScreenRect().ContainsPoint(point)) continue;
    // A disabled child still blocks the children beneath it: the search ends and nothing is
    // captured.
    if (!child->enabled_) break;
    // Set before the call, so RemoveChild() can clear it if the child goes away while handling the
    // event.
    captured_child_ = child;
    return child->StylusDown(event);
  }
  captured_child_ = nullptr;
  return false;
}

bool Frame::StylusUp(const InputEvent& event) {
  // The capture outlives the stylus up, so a tap that follows reaches the same child. The next
  // stylus down, a cancel or the child's removal changes it.
  return captured_child_ ? captured_child_->StylusUp(event) : false;
}

bool Frame::StylusMove(const InputEvent& event) {
  return captured_child_ ? captured_child_->StylusMove(event) : false;
}

bool Frame::Tap(const Point& point) {
  return captured_child_ ? captured_child_->Tap(point) : false;
}

bool Frame::DoubleTap(const InputEvent& event) {
  return captured_child_ ? captured_child_->DoubleTap(event) : false;
}

bool Frame::Hold(const Point& point) {
  return captured_child_ ? captured_child_->Hold(point) : false;
}

bool Frame::DragStart(const InputEvent& event) {
  return captured_child_ ? captured_child_->DragStart(event) : false;
}

void Frame::StylusCancel() {
  if (Window* child = captured_child_) child->StylusCancel();
  captured_child_ = nullptr;
}

}  // namespace quillet

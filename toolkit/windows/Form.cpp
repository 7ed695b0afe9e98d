/*
 * Keeps a top-level window's pixels in a back buffer and brings them to the screen. Invalidated
 * areas wait as paint records; the flushes hand them to Paint(), which reaches PaintWindow() to
 * draw into the buffer, and Present() copies the result through the visible region. That region
 * goes stale when the form moves, resizes, shows or hides, so Realign() has the desktop recompute
 * it. Opening and closing set the flags first and fire their events afterwards; a handler may
 * destroy the form, so a DestructionWatch is tested before members are touched again.
 */
#include "toolkit/windows/Form.h"

#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/graphics/MemorySurface.h"
#include "toolkit/graphics/ScreenSurface.h"
#include "toolkit/windows/Desktop.h"
#include "toolkit/windows/Look.h"
#include "toolkit/windows/Service.h"
#include "toolkit/windows/WindowNames.h"

namespace quillet {

Form::Form(FormKind kind, Align align) : Frame(nullptr, align) {
  InitialiseForm(kind);
}

Form::Form(FormKind kind, int width, int height, Align align)
    : Frame(nullptr, width, height, align) {
  InitialiseForm(kind);
}

Form::Form(FormKind kind, int x, int y, int width, int height)
    : Frame(nullptr, x, y, width, height) {
  InitialiseForm(kind);
}

Form::Form(FormKind kind, const DescriptionNode& node) : Frame(nullptr, node) {
  InitialiseForm(kind);
}

// Runs after Frame's constructor has set the geometry. AddForm() comes last, so the form has its
// buffer and available rectangle when the desktop lists it.
void Form::InitialiseForm(FormKind kind) {
  kind_ = kind;
  form_ = this;
  visible_ = false;
  // PaintWindow(), Present() and the flushes use back_buffer_ without a null test, so a form made
  // without a registry needs a surface too.
  if (GraphicsRegistry* registry = GraphicsRegistry::Current()) {
    back_buffer_ = registry->CreateSurface();
  } else {
    back_buffer_ = new MemorySurface();
  }
  if (Desktop* desktop = Desktop::Current()) {
    available_ = desktop->DesktopRect();
    desktop->AddForm(this);
  }
}

Form::~Form() {
  // Virtual calls made in a destructor stop at this class, so CanClose() is Form's own and returns
  // true: a derived class can no longer refuse.
  if (open_) RequestClose();
  if (Desktop* desktop = Desktop::Current()) {
    // Destroyed by a handler of its own closing, the form may still be the
    // active one and still hold screen area: both go to the forms below.
    if (desktop->ActiveForm() == this) {
      visible_ = false;
      desktop->Activate(nullptr);
    }
    desktop->RemoveForm(this);
    desktop->Calls().RemoveReferringTo(this);
    // Area is still held here when Close() was cut short by this destruction. The form has left
    // the list, so recomputing leaves that area to the others.
    if (visible_region_.Count() > 0) {
      desktop->AddUpdateRegion(visible_region_);
      desktop->ComputeVisibleRegions();
    }
  }
  paint_list_.Clear();
  key_handlers_.Clear();
  delete back_buffer_;
  back_buffer_ = nullptr;
  // Frame's destructor deletes the children after Form's own members are gone; with form_ cleared
  // they cannot reach those members.
  ClearFormReferences(*this);
}

void Form::ClearFormReferences(Frame& frame) {
  for (uint16_t i = 0; i < frame.Children().Count(); ++i) {
    Window* child = frame.Children()[i];
    child->form_ = nullptr;
    // The focus group dies with the form, before the children.
    if (child->group_ == &focus_group_) child->group_ = nullptr;
    if (Frame* sub = dynamic_cast<Frame*>(child)) ClearFormReferences(*sub);
  }
}

// --- Geometry -------------------------------------------------------------------

void Form::Place(Rect& available) {
  // Window's version, because Frame::Place() would lay out the children before the two lines below
  // have set the form's rectangle and origin. A form is the origin of its own coordinates.
  Window::Place(available);
  visible_rect_ = Rect(size_);
  form_position_.Set(0, 0);
  Layout(nullptr);
}

void Form::Realign() {
  Desktop* desktop = Desktop::Current();
  if (!IsDocking() || !desktop) {
    // Place() may cut its share out of the rectangle it is given; the copy keeps available_ whole
    // for the next call.
    Rect copy = available_;
    Place(copy);
  } else {
    desktop->PlaceForms(this);
  }
  if (desktop) desktop->ComputeVisibleRegions();
}

void Form::SetBounds(const Point& position, const Size& size) {
  if (position == position_ && size == size_) return;
  if (!visible_) {
    position_ = position;
    size_ = size;
    Realign();
    return;
  }
  const Rect old_screen = ScreenRect();
  // Taken before Realign(), which recomputes visible_region_. When an unobstructed 100 x 50 form
  // moves from x = 0 to x = 30, subtracting the new region leaves the strip from 0 to 30, where
  // whatever lies below must appear.
  Region uncovered(visible_region_);
  const Size old_size = size_;
  position_ = position;
  size_ = size;
  Realign();
  uncovered.Subtract(visible_region_);
  // An opaque form that only moved still has the right pixels in its buffer. A transparent one has
  // the forms below copied into its buffer, so it must be painted again.
  if (IsTransparent() || size_ != old_size) Invalidate();
  InvalidateFormsAbove(old_screen);
  if (Desktop* desktop = Desktop::Current())
    desktop->AddUpdateRegion(Region::Union(visible_region_, uncovered));
}

bool Form::IsTransparent() {
  return Window::IsTransparent();
}

void Form::Resized() {
  // Close() released the pixels of a closed form, and Open() sizes the buffer again.
  if (!open_) return;
  back_buffer_->Resize(size_);
  Invalidate();
}

// --- Opening and closing ------------------------------------------------------------

void Form::Show() {
  Open();
}

void Form::Hide() {
  Close();
}

void Form::Open() {
  Desktop* desktop = Desktop::Current();
  if (open_) {
    if (desktop) desktop->Activate(this);
    return;
  }
  // Set before handlers run, so an Open() from a show handler only activates the form.
  open_ = true;
  back_buffer_->Resize(size_);
  if (desktop) desktop->Activate(this);
  BeginUpdate();
  visible_ = true;
  DestructionWatch watch(this);
  FireEvent(kEventShow);
  if (watch.Destroyed()) return;
  // Needs visible_ to be true already, or ComputeVisibleRegion() would leave the form without
  // area.
  Realign();
  Shown();
  Invalidate();
  // The bracket only kept the showing from presenting piecemeal; the next
  // update presents the whole form.
  --update_lock_count_;
  if (!modal_ || !desktop) return;
  // The extra reference keeps the form alive if a handler calls Release() inside the nested loop.
  // The Release() at the end may therefore be the one that deletes the form, and no member may be
  // used after it.
  Retain();
  desktop->PushModal(this);
  desktop->Run();
  while (visible_ && !desktop->Quit() && desktop->HasEventSource()) desktop->ProcessEvents();
  desktop->PopModal(this);
  Release();
}

void Form::Close() {
  if (!open_) return;
  Desktop* desktop = Desktop::Current();
  // Both flags drop before the hide event, so a Close() from its handler, or from the destructor,
  // does nothing more.
  open_ = false;
  visible_ = false;
  DestructionWatch watch(this);
  FireEvent(kEventHide);
  if (watch.Destroyed()) return;  // the destructor gave its area back
  Hidden();
  // Must precede Realign(): with visible_ false this hands the area still in visible_region_ to
  // the desktop, and recomputing empties that region.
  Invalidate();
  Realign();
  paint_list_.Clear();
  if (desktop) {
    desktop->ForgetStylusForm(this);
    desktop->ComputeVisibleRegions();
    if (active_) desktop->Activate(nullptr);
  }
  back_buffer_->Release();
}

void Form::RequestClose() {
  if (open_ && CanClose()) Close();
}

void Form::Retain() {
  ++reference_count_;
}

// The count starts at 1, so a Release() without a Retain() deletes the form. As a uint8_t it can
// hold at most 255 references.
void Form::Release() {
  if (--reference_count_ == 0) delete this;
}

void Form::SetStyle(LookSet* set) {
  look_set_ = set;
  StyleChanged();
  Invalidate();
}

void Form::AddKeyHandler(Window* window) {
  if (window && !key_handlers_.Contains(window)) key_handlers_.Add(window);
}

void Form::RemoveKeyHandler(Window* window) {
  key_handlers_.Detach(window);
}

bool Form::CanClose() {
  return true;
}

void Form::ActiveChanged() {}

bool Form::OutsideTap(const InputEvent&) {
  // A hide handler may destroy the popup during RequestClose(), so this branch returns a constant
  // and reads no member afterwards.
  if (kind_ == FormKind::kPopup) {
    RequestClose();
    return false;
  }
  return modal_;
}

Service* Form::CreateService(const char* name) {
  if (SameText(name, kServiceOpen))
    return AddService(new FormService(kServiceOpen, this, &Form::Open));
  // Bound to RequestClose() rather than Close(), so CanClose() can refuse a close that comes
  // through the service.
  if (SameText(name, kServiceClose))
    return AddService(new FormService(kServiceClose, this, &Form::RequestClose));
  return Frame::CreateService(name);
}

// --- Input ------------------------------------------------------------------------

bool Form::OfferKey(bool (Window::*handler)(int32_t), int32_t key) {
  // Handlers may destroy windows, this form included.
  DestructionWatch watch(this);
  if (Window* focus = focus_group_.Member()) {
    const bool handled = (focus->*handler)(key);
    if (handled || watch.Destroyed()) return handled;
  }
  // Handlers may change key_handlers_ while they run, so the loop walks a copy and checks each
  // entry against the live list.
  const PtrArray<Window> handlers(key_handlers_);
  for (uint16_t i = 0; i < handlers.Count(); ++i) {
    Window* window = handlers[i];
    // A handler destroyed by an earlier one has left the list.
    if (!key_handlers_.Contains(window) || !window->IsShowing(true)) continue;
    const bool handled = (window->*handler)(key);
    if (handled || watch.Destroyed()) return handled;
  }
  return false;
}

bool Form::KeyDown(int32_t key) {
  // Calling through the member pointer is still a virtual call, so the window's own override runs.
  return OfferKey(&Window::KeyDown, key);
}

bool Form::KeyUp(int32_t key) {
  return OfferKey(&Window::KeyUp, key);
}

bool Form::KeyChar(int32_t key) {
  if (key == Desktop::kTabChar) {
    FocusNext();
    return true;
  }
  return OfferKey(&Window::KeyChar, key);
}

void Form::FocusNext() {
  PtrArray<Window> all;
  CollectWindows(all, nullptr, true);
  const int count = all.Count();
  if (count == 0) return;
  // With 4 windows and the focus on index 3, start is 4 and the first one tried is 4 % 4 = 0; the
  // current member comes last. Without a member, -1 makes the search start at 0.
  const int32_t current = focus_group_.Member() ? all.IndexOf(focus_group_.Member()) : -1;
  const int start = current + 1;
  for (int i = 0; i < count; ++i) {
    Window* w = all[static_cast<uint16_t>((start + i) % count)];
    if (w->Group() == &focus_group_ && w->IsShowing(true) && w->IsEnabledFlag()) {
      focus_group_.SelectMember(w);
      return;
    }
  }
}

bool Form::StylusDown(const InputEvent& event) {
  if (!enabled_) return false;
  DestructionWatch watch(this);
  if (Desktop* desktop = Desktop::Current()) desktop->Activate(this);
  if (watch.Destroyed()) return false;
  return Frame::StylusDown(event);
}

void Form::RemoveChild(Window* window) {
  Frame::RemoveChild(window);
  focus_group_.Forget(window);
  key_handlers_.Detach(window);
  // A record left behind would make a flush call Paint() on a window that has left the form. The
  // index stands still after a removal, since the next record moves into the gap.
  for (uint16_t i = 0; i < paint_list_.Count();) {
    if (paint_list_[i]->window == window) {
      delete paint_list_.RemoveAt(i);
    } else {
      ++i;
    }
  }
}

// --- Painting ---------------------------------------------------------------------

namespace {

// True when a pending record of `owner` over `area` (owner's coordinates)
// already covers `rect` of window w.
bool Covers(Window* owner, const Rect& area, Window* w, const Rect& rect) {
  if (!owner->Contains(w)) return false;
  // Shifts rect from w's coordinates to owner's: with owner at (10,10) and w at (30,20), a rect at
  // (0,0) is compared at (20,10).
  return area.ContainsRect(rect + (w->FormPosition() - owner->FormPosition()));
}

}  // namespace

void Form::AddPaintRecord(Window* w, const Rect& rect) {
  if (!visible_ || !w) return;
  // Painting a frame paints its children too, so a pending record of an ancestor can make this one
  // needless.
  for (uint16_t i = 0; i < paint_list_.Count(); ++i) {
    const PaintRecord* record = paint_list_[i];
    if (Covers(record->window, record->rect, w, rect)) return;
  }
  for (uint16_t i = 0; i < paint_list_.Count();) {
    const PaintRecord* record = paint_list_[i];
    if (Covers(w, rect, record->window, record->rect)) {
      delete paint_list_.RemoveAt(i);
    } else {
      ++i;
    }
  }
  PaintRecord* record = new PaintRecord(w, rect);
  if (record && !paint_list_.Add(record)) delete record;
  Rect area = rect + w->FormPosition();
  ClipRect(area, w->VisibleRect());
  if (!area.IsEmpty()) InvalidateFormsAbove(area + ScreenPosition());
}

void Form::InvalidateFormsAbove(const Rect& screen_rect) {
  Desktop* desktop = Desktop::Current();
  if (!desktop) return;
  const PtrArray<Form>& forms = desktop->Forms();
  const int32_t index = forms.IndexOf(this);
  if (index < 0) return;
  // Later entries lie higher. Passing areas only upwards means that a chain of transparent forms
  // ends at the top one.
  for (uint16_t i = static_cast<uint16_t>(index + 1); i < forms.Count(); ++i) {
    Form* above = forms[i];
    if (above->visible_ && above->IsTransparent())
      above->InvalidateRect(screen_rect - above->ScreenPosition());
  }
}

void Form::Invalidate() {
  if (visible_rect_.IsEmpty()) return;
  if (visible_) {
    InvalidateRect(Rect(size_));
    return;
  }
  InvalidateFormsAbove(ScreenRect());
  if (Desktop* desktop = Desktop::Current()) desktop->AddUpdateRegion(visible_region_);
}

void Form::PaintWindow(Window* w, const Rect& rect) {
  if (!visible_ || !w) return;
  // From window to form coordinates, then cut to what the ancestors let show. An empty result
  // means that nothing of w needs drawing.
  Rect clip = rect + w->FormPosition();
  ClipRect(clip, w->VisibleRect());
  if (clip.IsEmpty()) return;
  back_buffer_->Lock();
  back_buffer_->MakeCurrent();
  back_buffer_->SetClip(clip);
  // The clip is in form coordinates, while Draw() works from the window's own (0,0).
  back_buffer_->SetOrigin(w->FormPosition());
  w->Draw();
  // Draw() may leave a filter or an opacity set; the next window must not inherit them.
  back_buffer_->SetFilter(nullptr);
  back_buffer_->SetOpacity(255);
  if (visible_ && update_lock_count_ == 0) Present(clip);
  back_buffer_->Unlock();
}

void Form::BeginUpdate() {
  ++update_lock_count_;
}

void Form::EndUpdate(const Rect& rect, bool force) {
  // Brackets nest, so a frame and its children reach the screen once, when the outermost bracket
  // closes.
  if (update_lock_count_ > 0) --update_lock_count_;
  if (update_lock_count_ == 0 || force) Present(rect);
}

void Form::Present(const Rect& rect) {
  ScreenSurface* screen = ScreenSurface::Screen();
  if (!visible_ || !screen || screen->IsSuspended()) return;
  const Point at = ScreenPosition();
  screen->SetFilter(nullptr);
  screen->Lock();
  screen->ResetClip();
  back_buffer_->Lock();
  for (uint16_t i = 0; i < visible_region_.Count(); ++i) {
    // For a form at screen (100,50), a visible part at (120,50) is read from the buffer at (20,0)
    // and written back to (120,50).
    Rect part = *visible_region_.Item(i) - at;
    if (!part.Intersect(rect)) continue;
    back_buffer_->Present(part, at + part.origin);
  }
  back_buffer_->Unlock();
  screen->Unlock();
}

void Form::FlushWindow(Window* w) {
  back_buffer_->Lock();
  for (uint16_t i = 0; i < paint_list_.Count();) {
    PaintRecord* record = paint_list_[i];
    if (!record->window->Contains(w)) {
      ++i;
      continue;
    }
    // Off the list before painting: AddPaintRecord() could otherwise delete the record in use, or
    // drop a new request as already covered by it.
    paint_list_.RemoveAt(i);
    record->window->Paint(record->rect);
    delete record;
  }
  back_buffer_->Unlock();
}

void Form::FlushAll() {
  back_buffer_->Lock();
  // Only the records pending now: records that painting adds stay for the
  // next flush, so a window that invalidates itself while drawing cannot
  // keep this loop running.
  uint16_t budget = paint_list_.Count();
  // With 3 records pending, one added by the first paint waits for the next flush. The empty test
  // is needed because painting can also remove records that a larger one covers.
  while (budget-- > 0 && !paint_list_.IsEmpty()) {
    PaintRecord* record = paint_list_.RemoveAt(0);
    record->window->Paint(record->rect);
    delete record;
  }
  back_buffer_->Unlock();
}

void Form::ComputeVisibleRegion(Region& uncovered) {
  if (!visible_) {
    visible_region_.Clear();
    return;
  }
  const Rect screen_rect = ScreenRect();
  visible_region_.Assign(uncovered);
  visible_region_.IntersectWith(screen_rect);
  // Forms must be visited from the top down, each leaving less for those below. Transparent forms
  // take their area as well, which is why they copy what lies beneath them.
  uncovered.Subtract(screen_rect);
}

void Form::Draw() {
  if (IsTransparent()) CopyFormsBelow();
  Window::Draw();
}

void Form::CopyFormsBelow() {
  Desktop* desktop = Desktop::Current();
  Surface* current = Surface::Current();
  if (!desktop || !current) return;
  const Rect clip = current->Clip();
  const Point at = ScreenPosition();
  const PtrArray<Form>& forms = desktop->Forms();
  const int32_t index = forms.IndexOf(this);
  // Bottom to top, so higher forms overwrite lower ones. The source is shifted between forms: at
  // (50,40) over a form at (20,10), a clip at (0,0) reads from (30,30). An index of -1 copies
  // nothing.
  for (int32_t i = 0; i < index; ++i) {
    Form* below = forms[static_cast<uint16_t>(i)];
    if (!below->visible_ || !below->back_buffer_) continue;
    below->back_buffer_->Lock();
    current->CopyFrom(*below->back_buffer_, clip + at - below->ScreenPosition(), clip.origin);
    below->back_buffer_->Unlock();
  }
}

}  // namespace quillet

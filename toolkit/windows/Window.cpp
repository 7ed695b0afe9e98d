/*
 * Places a rectangle inside its parent, tracks which part of it shows, and ties it to a look,
 * events and services. A change of bounds or visibility runs Realign, which reaches Place directly
 * or goes through the parent's layout. Place derives the form position and the clipped visible
 * rect; invalidation then records areas on the form, or passes them to the parent when the window
 * is see-through. Lookup by name creates known events and services on demand, whereas firing uses
 * existing events only. Handlers may destroy the window, so code that continues after firing keeps
 * a DestructionWatch on the stack.
 */
#include "toolkit/windows/Window.h"

#include <cstring>
#include <string>

#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/windows/Desktop.h"
#include "toolkit/windows/Event.h"
#include "toolkit/windows/Form.h"
#include "toolkit/windows/Frame.h"
#include "toolkit/windows/Look.h"
#include "toolkit/windows/SelectionGroup.h"
#include "toolkit/windows/Service.h"
#include "toolkit/windows/Timer.h"
#include "toolkit/windows/WindowNames.h"

namespace quillet {

namespace {

void WindowTimerExpired(void* owner, Timer&) {
  static_cast<Window*>(owner)->OnTimer();
}

}  // namespace

Window::Window(Frame* parent, Align align) : LayoutItem(align) {
  Initialise(parent);
}

Window::Window(Frame* parent, int width, int height, Align align) : LayoutItem(align) {
  // Set before Initialise, which copies size_ to placed_size_: a first Place that keeps this size
  // then fires no "Resize".
  size_.Set(width, height);
  Initialise(parent);
}

Window::Window(Frame* parent, int x, int y, int width, int height) : LayoutItem(alNone) {
  position_.Set(x, y);
  size_.Set(width, height);
  Initialise(parent);
}

Window::Window(Frame* parent, const DescriptionNode& node) : LayoutItem(alNone) {
  name_ = node.Name();
  const DescriptionNode* class_property = node.FindProperty("Class");
  // Without a "Class" property the node's type serves as the class name, which UpdateLook later
  // uses to pick the look.
  class_name_ = class_property ? class_property->Value(0) : node.Type();
  Initialise(parent);
}

void Window::Initialise(Frame* parent) {
  parent_ = parent;
  placed_size_ = size_;
  if (parent_) {
    form_ = parent_->form_;
    available_ = parent_->client_rect_;
    parent_->AddChild(this);
  }
}

Window::~Window() {
  // Flags the watches of all callers still on the stack. A flagged watch no longer writes to
  // watches_ when it goes out of scope, so it never touches the freed window.
  for (DestructionWatch* watch = watches_; watch; watch = watch->previous_)
    watch->destroyed_ = true;
  watches_ = nullptr;
  // Not visible but still placed: a service of "Hide" destroys the window in
  // the middle of hiding it; its area and its place go back to the parent.
  const bool hiding = !visible_ && !visible_rect_.IsEmpty();
  // Runs while events and services still exist, so "Hide" can fire. Subclass parts are already
  // gone: the virtual calls inside reach Window's own versions.
  if (visible_ && parent_) Hide();
  if (parent_) {
    if (hiding) parent_->InvalidateRect(visible_rect_ - parent_->form_position_);
    parent_->RemoveChild(this);
    // After RemoveChild, so that the new layout shares out the space without this window.
    if (hiding && IsDocking()) parent_->Layout(nullptr);
  }
  if (form_ && form_ != this) form_->RemoveChild(this);
  if (group_) group_->Forget(this);
  if (Desktop* desktop = Desktop::Current()) desktop->Calls().RemoveReferringTo(this);
  // The timer holds this window as its owner pointer, so it has to be stopped before the window's
  // memory goes.
  StopTimer();
  delete own_look_;
  own_look_ = nullptr;
  look_ = nullptr;
  // Services first: each one leaves the events it is connected to.
  services_.Clear();
  events_.Clear();
  default_event_ = nullptr;
}

// --- Layout ---------------------------------------------------------------------

void Window::SetAlign(Align align) {
  if (align == align_) return;
  align_ = align;
  if (parent_) parent_->Layout(nullptr);
}

void Window::Place(Rect& available) {
  const Rect offered = available;
  // Recorded before the visibility test, so a hidden window still knows its area. Returning there
  // leaves available untouched: hidden windows take no space from the siblings placed next.
  available_ = offered;
  if (!visible_) {
    visible_rect_.Reset();
    return;
  }
  // Docked edges cut their strip off available. From 200x100 at (0,0), an alTop window of height
  // 20 leaves 200x80 at (0,20); an alClient window placed next gets position (0,0) and size
  // 200x80. position_ is therefore relative to the offered rect's origin, not to the parent.
  switch (align_) {
    case alClient:
      position_.Set(0, 0);
      size_ = available.size;
      break;
    case alCenter:
      position_.Set((available.Width() - size_.width) / 2, (available.Height() - size_.height) / 2);
      break;
    case alTop:
      position_.Set(0, 0);
      size_.width = available.size.width;
      available.origin.y = static_cast<int16_t>(available.origin.y + size_.height);
      available.size.height = static_cast<int16_t>(available.size.height - size_.height);
      break;
    case alBottom:
      position_.Set(0, available.Height() - size_.height);
      size_.width = available.size.width;
      available.size.height = static_cast<int16_t>(available.size.height - size_.height);
      break;
    case alLeft:
      position_.Set(0, 0);
      size_.height = available.size.height;
      available.origin.x = static_cast<int16_t>(available.origin.x + size_.width);
      available.size.width = static_cast<int16_t>(available.size.width - size_.width);
      break;
    case alRight:
      position_.Set(available.Width() - size_.width, 0);
      size_.height = available.size.height;
      available.size.width = static_cast<int16_t>(available.size.width - size_.width);
      break;
    case alNone:
      break;
  }
  // Uses offered, because available may have been moved by the switch above.
  form_position_ = position_ + offered.origin;
  visible_rect_ = Rect(form_position_, size_);
  visible_rect_.size.ClampToZero();
  if (parent_) {
    // Free and centred windows can be larger than the offered area, so they are cut to it here,
    // while both rects are still in the parent's coordinates. The second clip works in form
    // coordinates and needs the parent's visible rect to be current: parents are placed before
    // their children.
    if (align_ == alNone || align_ == alCenter) ClipRect(visible_rect_, offered);
    const Point shift = parent_->form_position_ - parent_->scroll_offset_;
    visible_rect_.Offset(shift);
    form_position_ += shift;
    ClipRect(visible_rect_, parent_->visible_rect_);
  }
  if (size_ != placed_size_) {
    // Updated before firing, so a handler that causes another Place with the same size does not
    // report it again.
    placed_size_ = size_;
    DestructionWatch watch(this);
    FireEvent(kEventResize);
    if (!watch.Destroyed()) Resized();
  }
}

void Window::Realign() {
  if (!IsDocking()) {
    // Place may shrink the rect it is given; the copy keeps available_ whole.
    Rect copy = available_;
    Place(copy);
  } else if (parent_) {
    parent_->Layout(this);
  }
}

Size Window::GetSize() {
  return size_;
}

void Window::SetBounds(const Point& position, const Size& size) {
  if (size.width < 0 || size.height < 0) SetBounds(position, Size(0, 0));
  if (position == position_ && size == size_) return;
  // Realign overwrites visible_rect_, so the old area is saved and invalidated first. Subtracting
  // the parent's form position turns form coordinates into the parent's window coordinates.
  const Rect old_visible = visible_rect_;
  position_ = position;
  size_ = size;
  if (visible_ && parent_) parent_->InvalidateRect(old_visible - parent_->form_position_);
  Realign();
  if (!IsDocking() || !parent_) {
    Invalidate();
  } else {
    // A docked window's new size can move its siblings, so the whole parent is repainted.
    parent_->Invalidate();
  }
}

bool Window::IsTransparent() {
  return look_ && look_->IsTransparent();
}

// --- Lookup ---------------------------------------------------------------------

Window* Window::FindWindow(const char*, const char*) {
  return nullptr;
}

Window* Window::FindObject(const char* path) {
  if (!path) return nullptr;
  const char* dot = std::strchr(path, '.');
  if (!dot) {
    if (std::strcmp(path, kPathFrame) == 0) return parent_;
    if (std::strcmp(path, kPathForm) == 0) return form_;
    if (std::strcmp(path, kPathSelf) == 0) return this;
    return nullptr;
  }
  const size_t head = static_cast<size_t>(dot - path);
  const char* rest = dot + 1;
  // Each step consumes one name and hands the rest on: "Frame.Form" asks the parent to resolve
  // "Form". A missing parent or form ends the lookup with null.
  if (HeadIs(path, head, kPathFrame)) return parent_ ? parent_->FindObject(rest) : nullptr;
  if (HeadIs(path, head, kPathForm)) return form_ ? form_->FindObject(rest) : nullptr;
  if (HeadIs(path, head, kPathCore)) {
    Desktop* desktop = Desktop::Current();
    return desktop ? desktop->FindNamed(rest) : nullptr;
  }
  return nullptr;
}

void Window::CollectWindows(PtrArray<Window>&, const char*, bool) {}

bool Window::Contains(const Window* window) {
  return window == this;
}

// --- Showing --------------------------------------------------------------------

void Window::Show() {
  if (visible_) return;
  // Set before firing, so handlers already see the window as visible, and before Realign, because
  // Place gives hidden windows an empty rect.
  visible_ = true;
  DestructionWatch watch(this);
  FireEvent(kEventShow);
  if (watch.Destroyed()) return;  // a service of "Show" destroyed the window
  Realign();
  Shown();
  if (visible_rect_.IsEmpty()) return;
  if (!IsDocking() || !parent_) {
    Invalidate();
  } else {
    parent_->InvalidateRect(available_);
  }
}

void Window::Hide() {
  if (!visible_) return;
  // visible_rect_ keeps the old area until Realign. The destructor recognises a window destroyed
  // during "Hide" by this pair: not visible, yet with a non-empty rect.
  visible_ = false;
  DestructionWatch watch(this);
  FireEvent(kEventHide);
  if (watch.Destroyed()) return;  // its destructor repainted the area
  Hidden();
  if (visible_rect_.IsEmpty()) return;
  if (!IsDocking() || !parent_) {
    // Hidden now, so this invalidates the old area in the parent.
    Invalidate();
    Realign();
  } else {
    // The layout runs first here, since siblings may grow into the freed space; then the area that
    // was offered to this window is repainted.
    Realign();
    parent_->InvalidateRect(available_);
  }
}

// --- Painting -------------------------------------------------------------------

void Window::Paint(const Rect& rect) {
  if (!visible_ || rect.IsEmpty() || !form_) return;
  form_->PaintWindow(this, rect);
}

void Window::PaintAll() {
  Paint(Rect(size_));
}

void Window::InvalidateRect(const Rect& rect) {
  if (visible_rect_.IsEmpty() || !visible_ || rect.IsEmpty()) return;
  if (parent_ && (IsTransparent() || (form_ && form_->IsTransparent()))) {
    // What shows through belongs to the parent: it repaints the area.
    parent_->InvalidateRect(rect + position_ + available_.origin - parent_->scroll_offset_);
    return;
  }
  Rect own = rect;
  if (!own.Intersect(Rect(size_))) return;
  if (form_) form_->AddPaintRecord(this, own);
}

void Window::Invalidate() {
  if (visible_rect_.IsEmpty()) return;
  if (visible_) {
    InvalidateRect(Rect(size_));
  } else if (parent_) {
    parent_->InvalidateRect(visible_rect_ - parent_->form_position_);
  }
}

void Window::RefreshRect(const Rect& rect) {
  InvalidateRect(rect);
  Update();
}

void Window::Refresh() {
  RefreshRect(Rect(size_));
}

void Window::Update() {
  if (form_) form_->FlushWindow(this);
}

// --- Building -------------------------------------------------------------------

void Window::Load(const DescriptionNode& node) {
  ApplyNode(&node);
  Realign();
}

void Window::Loaded() {
  ApplyNode(nullptr);
  Realign();
}

void Window::ApplyNode(const DescriptionNode* node) {
  // Set before the properties are read, so a SetClassName call made by one of them fetches the
  // matching look. Placement comes before properties and children, which can therefore build on
  // the geometry.
  loaded_ = true;
  UpdateLook();
  if (!node) return;
  SetPlacement(*node);
  for (uint16_t i = 0; i < node->PropertyCount(); ++i) SetProperty(*node->Property(i));
  for (uint16_t i = 0; i < node->ChildCount(); ++i) AddChildNode(*node->Child(i));
}

void Window::Compact() {
  events_.Compact();
  services_.Compact();
}

Event* Window::CreateEvent(const char* name) {
  const char* known = KnownName(name, kWindowEvents);
  return known ? AddEvent(new Event(known)) : nullptr;
}

Service* Window::CreateService(const char* name) {
  if (!name) return nullptr;
  WindowService::Operation operation = nullptr;
  const char* known = nullptr;
  if (std::strcmp(name, kServiceShow) == 0) {
    known = kServiceShow;
    // Pointers to virtual members dispatch at the call, so the service runs a subclass's override.
    // The service is named with the constant, so the caller's text may be temporary.
    operation = &Window::Show;
  } else if (std::strcmp(name, kServiceHide) == 0) {
    known = kServiceHide;
    operation = &Window::Hide;
  } else if (std::strcmp(name, kServiceInvalidate) == 0) {
    known = kServiceInvalidate;
    operation = &Window::Invalidate;
  } else if (std::strcmp(name, kServiceRefresh) == 0) {
    known = kServiceRefresh;
    operation = &Window::Refresh;
  }
  return known ? AddService(new WindowService(known, this, operation)) : nullptr;
}

void Window::Draw() {
  if (!look_) return;
  // PrepareState goes first, giving the look this window's state before it paints.
  look_->PrepareState(*this);
  look_->Paint(*this);
}

void Window::CaptionChanged() {
  // An override that does not call this default has to invalidate the window itself for the new
  // caption to show.
  Invalidate();
}
void Window::EnabledChanged(bool) {
  Invalidate();
}
void Window::SelectedChanged(bool) {
  Invalidate();
}
void Window::StyleChanged() {
  UpdateLook();
}
void Window::LookChanged() {}
void Window::Shown() {}
void Window::Hidden() {}
void Window::Resized() {}
void Window::OnTimer() {}
bool Window::KeyDown(int32_t) {
  return false;
}
bool Window::KeyUp(int32_t) {
  return false;
}
bool Window::KeyChar(int32_t) {
  return false;
}

bool Window::StylusDown(const InputEvent&) {
  // Only a press that selects a new group member counts as handled; a disabled or already selected
  // one returns false.
  if (group_ && enabled_ && !selected_) {
    SelectInGroup();
    return true;
  }
  return false;
}

bool Window::StylusUp(const InputEvent&) {
  return false;
}
bool Window::StylusMove(const InputEvent&) {
  return false;
}
bool Window::Tap(const Point&) {
  return false;
}
bool Window::DoubleTap(const InputEvent&) {
  return false;
}
bool Window::Hold(const Point&) {
  return false;
}
bool Window::DragStart(const InputEvent&) {
  return false;
}
void Window::StylusCancel() {}

// --- State ----------------------------------------------------------------------

void Window::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  EnabledChanged(enabled);
}

void Window::Select(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  SelectedChanged(selected);
  // Fired last: a handler may destroy the window, and nothing here touches it afterwards.
  FireEvent(kEventSelect);
}

void Window::SelectInGroup() {
  if (!group_) {
    Select(true);
  } else if (!selected_) {
    group_->SelectMember(this);
  }
}

void Window::SetCaption(const char* text) {
  // The pointer test also covers two nulls. Equal text in another buffer keeps the old pointer, so
  // the earlier buffer must stay alive. Text edited in place counts as unchanged and triggers no
  // repaint.
  if (text == caption_ || (text && caption_ && std::strcmp(text, caption_) == 0)) return;
  caption_ = text;
  CaptionChanged();
}

void Window::SetClassName(const char* text) {
  class_name_ = text;
  if (loaded_) UpdateLook();
}

void Window::UpdateLook() {
  if (!form_ || !form_->GetLookSet()) return;
  if (own_look_) {
    if (look_ == own_look_) return;
    look_ = own_look_;
  } else {
    // Realign and LookChanged follow even when the same look is found again; an own look that is
    // already current skips both.
    look_ = form_->GetLookSet()->Find(class_name_);
  }
  Realign();
  LookChanged();
}

void Window::SetOwnLook(Look* look) {
  Look* old = own_look_;
  // Both pointers move to the new look before the old one is deleted, so LookChanged sees a live
  // look or null. After null, look_ stays null until UpdateLook fetches one from the form's set.
  own_look_ = look;
  look_ = look;
  delete old;
  LookChanged();
}

bool Window::IsShowing(bool deep) const {
  if (!visible_) return false;
  return !deep || !parent_ || parent_->IsShowing(true);
}

bool Window::IsEnabled(bool deep) const {
  if (!enabled_) return false;
  return !deep || !parent_ || parent_->IsEnabled(true);
}

Rect Window::GetScreenRect() const {
  return form_ ? visible_rect_ + form_->ScreenPosition() : visible_rect_;
}

void Window::StartTimer(uint32_t ms) {
  if (timer_) {
    // Restarts the countdown with the new period but leaves the running and paused flags alone, so
    // a timer stopped through GetTimer stays stopped.
    timer_->SetPeriod(ms);
  } else {
    timer_ = new Timer(ms, true, &WindowTimerExpired, this);
  }
}

void Window::StopTimer() {
  Timer* timer = timer_;
  // Cleared first, so the window keeps no pointer to a released timer. Stopping from inside
  // OnTimer works because Advance holds its own reference until its loop is done.
  timer_ = nullptr;
  if (timer) timer->Destroy();
}

// --- Events and services --------------------------------------------------------

Event* Window::FindEvent(const char* name) {
  if (!name) {
    // The cached pointer is not owned; events_ owns the event. Until this lookup or one by the
    // default name has run, FireEvent with a null name finds nothing and returns false.
    if (!default_event_) default_event_ = FindEvent(kEventDefault);
    return default_event_;
  }
  for (uint16_t i = 0; i < events_.Count(); ++i)
    if (std::strcmp(events_[i]->Name(), name) == 0) return events_[i];
  Event* created = CreateEvent(name);
  if (created && std::strcmp(name, kEventDefault) == 0) default_event_ = created;
  return created;
}

Service* Window::FindService(const char* path) {
  if (!path) return nullptr;
  // Splits at the last dot: "Frame.Self.Hide" resolves "Frame.Self" as an object and asks it for
  // "Hide".
  if (const char* dot = std::strrchr(path, '.')) {
    const std::string head(path, static_cast<size_t>(dot - path));
    Window* target = FindObject(head.c_str());
    return target ? target->FindService(dot + 1) : nullptr;
  }
  for (uint16_t i = 0; i < services_.Count(); ++i)
    if (std::strcmp(services_[i]->Name(), path) == 0) return services_[i];
  return CreateService(path);
}

Service* Window::AddService(Service* service) {
  if (!service) return nullptr;
  // Ownership passes in either case: if the list cannot take the service it is deleted, so callers
  // go on with the returned pointer, not their own.
  if (!services_.Add(service)) {
    delete service;
    return nullptr;
  }
  return service;
}

Event* Window::AddEvent(Event* event) {
  if (!event) return nullptr;
  if (!events_.Add(event)) {
    delete event;
    return nullptr;
  }
  return event;
}

bool Window::Connect(const char* event_name, Service* service) {
  // The lookup comes before the null test, so a known event is created even when service is null
  // and the call returns false.
  Event* event = FindEvent(event_name);
  if (!event || !service) return false;
  event->Connect(service);
  return true;
}

bool Window::ConnectDefault(Service* service) {
  return Connect(nullptr, service);
}

bool Window::ConnectDefault(const char* service_path) {
  // A path that resolves to no service gives null, which Connect turns into false.
  return ConnectDefault(FindService(service_path));
}

bool Window::FireEvent(const char* name, void* argument) {
  Event* event = nullptr;
  if (!name) {
    event = default_event_;
  } else {
    for (uint16_t i = 0; i < events_.Count() && !event; ++i)
      if (std::strcmp(events_[i]->Name(), name) == 0) event = events_[i];
  }
  // No member is used after Fire, so a handler may destroy the window; the result comes from the
  // event alone.
  return event ? event->Fire(argument) : false;
}

bool Window::FireEvent(const char* name) {
  return FireEvent(name, this);
}

}  // namespace quillet

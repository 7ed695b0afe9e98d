/*
 * Runs the event loop and keeps what the forms share: their order, the active form, the stylus
 * sequence, timers, factories and registries. Events pass from the source through a queue to
 * Dispatch, which picks a key, stylus, tick or repaint handler. The list of forms runs from back
 * to front, so input searches it from the end and presenting starts at the beginning. Changes of
 * order or screen size renew places and visible regions, and dirty areas gather in update_region_
 * until Update, run at each tick, presents them. Handlers can remove forms, so pointers are
 * cleared in RemoveForm and tested again after calls.
 */
#include "toolkit/windows/Desktop.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "toolkit/graphics/ResourceCache.h"
#include "toolkit/graphics/ScreenSurface.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/DescriptionRegistry.h"
#include "toolkit/windows/ClassFactory.h"
#include "toolkit/windows/Dialog.h"
#include "toolkit/windows/LookRegistry.h"
#include "toolkit/windows/EventSource.h"
#include "toolkit/windows/Form.h"
#include "toolkit/windows/Frame.h"
#include "toolkit/windows/Service.h"
#include "toolkit/windows/TextService.h"
#include "toolkit/windows/Timer.h"
#include "toolkit/windows/WindowNames.h"

namespace quillet {

namespace {

// Desktops nest: a new one becomes current and, if it is still current when it ends, puts back the
// one before it.
Desktop* current_desktop = nullptr;

constexpr char kFrameWord[] = "Frame";
constexpr char kDialogWord[] = "Dialog";

// Kind, then docking forms by id, alClient forms by id, the others by their
// current place (z index).
int CompareForms(const Form* a, const Form* b) {
  if (a->Kind() != b->Kind()) return static_cast<int>(a->Kind()) - static_cast<int>(b->Kind());
  const int ga = a->LayoutGroup(), gb = b->LayoutGroup();
  if (ga != gb) return ga - gb;
  // Keeps the order made by earlier activations, as SortForms numbers the forms by place just
  // before sorting.
  if (ga == 2) return a->ZIndex() - b->ZIndex();
  if (a->Id() == b->Id()) return 0;
  return a->Id() < b->Id() ? -1 : 1;
}

}  // namespace

Desktop::Desktop(EventSource* source) : source_(source), previous_(current_desktop) {
  current_desktop = this;
  ScreenSurface::SetListener(this);
  descriptions_ = new DescriptionRegistry();
  looks_ = new LookRegistry();
  text_services_ = new TextServiceRegistry();
  resource_cache_ = new ResourceCache();
  shutdown_service_ = new class ShutdownService(this);
  tap_timer_ = new Timer(kTapMs, true, &Desktop::TapExpired, this);
  hold_timer_ = new Timer(kHoldMs, true, &Desktop::HoldExpired, this);
  // Set to the whole default screen first, so that ScreenSizeChanged takes it as covering
  // everything and lets it follow the real size.
  desktop_rect_ = Rect(0, 0, screen_width_, screen_height_);
  ScreenSizeChanged();
  RegisterWindowClass(new WindowFactory<Frame>(kFrameWord));
  RegisterFormClass(new FormFactory<Dialog>(kDialogWord));
}

Desktop::~Desktop() {
  // Destroy is used instead of delete because timers are reference counted; Tick may hold one
  // while its callback runs.
  if (tap_timer_) tap_timer_->Destroy();
  if (hold_timer_) hold_timer_->Destroy();
  tap_timer_ = hold_timer_ = nullptr;
  delete shutdown_service_;
  shutdown_service_ = nullptr;
  delete text_services_;
  delete resource_cache_;
  delete looks_;
  delete descriptions_;
  looks_ = nullptr;
  text_services_ = nullptr;
  resource_cache_ = nullptr;
  descriptions_ = nullptr;
  // A desktop created later may have become the listener and then stays it.
  if (ScreenSurface::Listener() == this) ScreenSurface::SetListener(nullptr);
  if (current_desktop == this) current_desktop = previous_;
  forms_.Clear();
  modal_stack_.Clear();
  timers_.Clear();
  window_factories_.Clear();
  form_factories_.Clear();
  event_queue_.clear();
}

Desktop* Desktop::Current() {
  return current_desktop;
}

// --- Event loop -------------------------------------------------------------------

void Desktop::Run() {
  ++loop_depth_;
  // Hiding the topmost modal form ends the loop, so a Run started for that form returns to its
  // caller. With an empty modal stack the test is false.
  const auto modal_closed = [this] {
    const uint16_t n = modal_stack_.Count();
    return n > 0 && !modal_stack_[static_cast<uint16_t>(n - 1)]->IsVisible();
  };
  while (!quit_ && !modal_closed()) {
    // Without a source nothing can arrive once the queue is empty.
    if (!source_ && event_queue_.empty()) break;
    if (ProcessEvents()) break;
  }
  --loop_depth_;
}

bool Desktop::ProcessEvents() {
  // The source is asked only when the queue is empty, so posted events are handled first.
  if (event_queue_.empty() && source_) event_queue_.push_back(source_->WaitEvent());
  while (!event_queue_.empty()) {
    // Copied and removed before Dispatch, because a handler may post events or run a nested loop
    // on the same queue.
    const InputEvent event = event_queue_.front();
    event_queue_.pop_front();
    Dispatch(event);
  }
  // Reported only after the queue is drained: events queued behind a quit event are still
  // dispatched.
  return quit_;
}

void Desktop::PostEvent(const InputEvent& event) {
  event_queue_.push_back(event);
}

void Desktop::Dispatch(const InputEvent& event) {
  switch (event.kind) {
    case InputEventKind::kKeyDown:
      KeyDown(event.code);
      break;
    case InputEventKind::kKeyUp:
      KeyUp(event.code);
      break;
    case InputEventKind::kKeyChar:
      KeyChar(event.code);
      break;
    case InputEventKind::kStylusDown:
      StylusDown(event);
      break;
    case InputEventKind::kStylusUp:
      StylusUp(event);
      break;
    case InputEventKind::kStylusMove:
      StylusMove(event);
      break;
    case InputEventKind::kTick:
      Tick(event.elapsed, event.nominal);
      break;
    case InputEventKind::kRepaint:
      AddUpdateRect(event.Area());
      break;
    case InputEventKind::kQuit:
      if (shutdown_service_) shutdown_service_->Invoke();
      break;
  }
}

void Desktop::ShutDown() {
  quit_ = true;
  if (shutdown_hook_) shutdown_hook_(shutdown_context_);
}

// --- Forms ------------------------------------------------------------------------

void Desktop::AddForm(Form* form) {
  if (!form || forms_.Contains(form)) return;
  forms_.Add(form);
  SortForms();
}

void Desktop::RemoveForm(Form* form) {
  forms_.Detach(form);
  modal_stack_.Detach(form);
  // Input handling goes on after a handler has destroyed its form, so these pointers must not keep
  // naming it.
  if (key_target_ == form) key_target_ = nullptr;
  if (stylus_form_ == form) stylus_form_ = nullptr;
  // No successor is chosen here; Activate(nullptr) does that.
  if (active_form_ == form) active_form_ = nullptr;
}

void Desktop::SortForms() {
  // The numbers must be fresh before the sort. CompareForms orders group 2 by them, and stale ones
  // would undo the last MoveForm.
  for (uint16_t i = 0; i < forms_.Count(); ++i) forms_[i]->SetZIndex(i);
  forms_.Sort(&CompareForms);
}

void Desktop::MoveForm(Form* form, int to) {
  const int32_t from = forms_.IndexOf(form);
  if (from < 0 || from == to) return;
  // The target index counts after this removal: moving A to 2 in A B C gives B C A.
  forms_.RemoveAt(static_cast<uint16_t>(from));
  forms_.InsertAt(static_cast<uint16_t>(to), form);
}

int Desktop::LastBelowPopups() const {
  int i = forms_.Count() - 1;
  while (i >= 0 && forms_[static_cast<uint16_t>(i)]->Kind() == FormKind::kPopup) --i;
  // -1 when the list is empty or holds popups only.
  return i;
}

void Desktop::Activate(Form* f) {
  if (f == active_form_) return;
  // Drops the stylus sequence of the form that is active now, so later moves and the pen's lift do
  // not reach it.
  if (active_form_ && active_form_ == stylus_form_) stylus_form_ = nullptr;
  // Null asks for a successor: the frontmost visible form that is neither popup nor tool. If that
  // form is already active, the inner call returns at once. If there is none, the active form is
  // just deactivated.
  if (!f) {
    for (int i = forms_.Count() - 1; i >= 0; --i) {
      Form* candidate = forms_[static_cast<uint16_t>(i)];
      if (candidate->IsVisible() && candidate->Kind() != FormKind::kPopup &&
          candidate->Kind() != FormKind::kTool) {
        Activate(candidate);
        return;
      }
    }
    if (Form* previous = active_form_) {
      // Cleared before the calls, so code run by ActiveChanged no longer finds the old form
      // active.
      active_form_ = nullptr;
      previous->SetActive(false);
      previous->ActiveChanged();
    }
    return;
  }
  if (!f->IsOpen()) return;
  // A popup comes to the front without becoming the active form; keys reach it because KeyDown
  // asks popups first.
  if (f->Kind() == FormKind::kPopup) {
    if (forms_.IndexOf(f) != forms_.Count() - 1) {
      // Copied before the move: the new region minus this one is the part that has just come into
      // view and needs presenting.
      Region before(f->VisibleRegion());
      MoveForm(f, forms_.Count() - 1);
      ScreenSizeChanged();
      AddUpdateRegion(Region::Difference(f->VisibleRegion(), before));
      order_changed_ = true;
    }
    return;
  }
  if (f->Kind() != FormKind::kTool) {
    f->SetActive(true);
    f->ActiveChanged();
  }
  if (f->Kind() != FormKind::kMain) {
    // The form moves to the place just behind the popups. With M A B and popup P, activating A has
    // target 2 and gives M B A P.
    const int target = LastBelowPopups();
    const int32_t index = forms_.IndexOf(f);
    if (index >= 0 && index != target) {
      // Passing only closed forms uncovers nothing, so the regions are then left as they are.
      bool passed_open = false;
      for (int i = index + 1; i <= target; ++i)
        passed_open = passed_open || forms_[static_cast<uint16_t>(i)]->IsOpen();
      MoveForm(f, target);
      if (passed_open) {
        Region before(f->VisibleRegion());
        ScreenSizeChanged();
        AddUpdateRegion(Region::Difference(f->VisibleRegion(), before));
      }
      // Tells the search in StylusDown that its index no longer matches the list.
      order_changed_ = true;
    }
  }
  // A tool form comes forward but leaves the active form as it is.
  if (f->Kind() == FormKind::kTool) return;
  // During these calls the new form already has its active flag, while active_form_ still names
  // the old one.
  if (Form* previous = active_form_) {
    previous->SetActive(false);
    previous->ActiveChanged();
  }
  active_form_ = f;
}

void Desktop::PlaceForms(Form* from) {
  SortForms();
  int32_t index = from ? forms_.IndexOf(from) : 0;
  // A form that is not in the list counts as none given, so placing starts over with the whole
  // screen. Otherwise forms behind from keep their places.
  if (index < 0) {
    from = nullptr;
    index = 0;
  }
  Rect place = from ? from->Available() : Rect(0, 0, screen_width_, screen_height_);
  for (uint16_t i = static_cast<uint16_t>(index); i < forms_.Count(); ++i) forms_[i]->Place(place);
}

void Desktop::ComputeVisibleRegions() {
  // Goes from the frontmost form to the back, since what a form can show depends on those in front
  // of it.
  uncovered_.Clear();
  uncovered_.Add(Rect(0, 0, screen_width_, screen_height_));
  for (int i = forms_.Count() - 1; i >= 0; --i)
    forms_[static_cast<uint16_t>(i)]->ComputeVisibleRegion(uncovered_);
}

void Desktop::ScreenSizeChanged() {
  if (ScreenSurface* screen = ScreenSurface::Screen()) {
    // Must be tested before the size changes. A rectangle covering the old 240 by 320 screen
    // becomes 320 by 240 with it, while one set to a part of the screen stays.
    const bool whole = desktop_rect_ == Rect(0, 0, screen_width_, screen_height_);
    screen_width_ = static_cast<int16_t>(screen->Width());
    screen_height_ = static_cast<int16_t>(screen->Height());
    if (whole) desktop_rect_ = Rect(0, 0, screen_width_, screen_height_);
  }
  PlaceForms(nullptr);
  ComputeVisibleRegions();
}

void Desktop::ScreenSizeChanged(const Size&) {
  ScreenSizeChanged();
}

void Desktop::ScreenOrientationChanged() {
  InvalidateScreen();
  Update();
}

void Desktop::PushModal(Form* form) {
  if (form) modal_stack_.Add(form);
}

void Desktop::PopModal(Form* form) {
  // The form may lie anywhere in the stack, not just on top.
  const int32_t index = modal_stack_.IndexOf(form);
  if (index >= 0) modal_stack_.RemoveAt(static_cast<uint16_t>(index));
}

void Desktop::ForgetStylusForm(Form* form) {
  if (stylus_form_ == form) stylus_form_ = nullptr;
}

// --- Screen update ------------------------------------------------------------------

void Desktop::InvalidateScreen() {
  AddUpdateRect(Rect(0, 0, screen_width_, screen_height_));
}

void Desktop::AddUpdateRect(const Rect& rect) {
  if (!rect.IsEmpty()) update_region_.Add(rect);
}

void Desktop::AddUpdateRegion(const Region& region) {
  update_region_.Add(region);
}

void Desktop::Update() {
  // Locking the screen shows the frame buffer again when it is unlocked; an
  // idle tick with nothing to paint must not cost a frame.
  bool pending = update_region_.Count() != 0;
  for (uint16_t i = 0; i < forms_.Count() && !pending; ++i)
    pending = forms_[i]->IsVisible() && !forms_[i]->PendingPaints().IsEmpty();
  if (!pending) return;
  ScreenSurface* screen = ScreenSurface::Screen();
  if (screen) screen->Lock();
  // Pending paints are flushed before anything is presented, so the areas shown below have their
  // new content.
  for (uint16_t i = 0; i < forms_.Count(); ++i)
    if (forms_[i]->IsVisible()) forms_[i]->FlushAll();
  update_region_.SortByArea();
  const Rect whole(0, 0, screen_width_, screen_height_);
  // When the rectangles add up to more than the screen, presenting the whole once costs less than
  // presenting them one by one.
  if (update_region_.TotalArea() > whole.Area()) {
    update_region_.Clear();
    update_region_.Add(whole);
  }
  // With no screen, or a suspended one, the region is kept for a later Update.
  if (screen && !screen->IsSuspended()) {
    while (update_region_.Count() > 0) {
      const Rect rect = *update_region_.Item(0);
      for (uint16_t i = 0; i < forms_.Count(); ++i) {
        Form* form = forms_[i];
        // Present takes form coordinates: a rectangle at x 50 begins at 30 in a form at x 20.
        if (form->IsVisible()) form->Present(rect - form->ScreenPosition());
      }
      update_region_.RemoveAt(0);
    }
  }
  if (screen) screen->Unlock();
}

// --- Input ------------------------------------------------------------------------

bool Desktop::KeyDown(int32_t key) {
  // Open popups are asked from the front. The first form of another kind ends the search, and a
  // key that no popup takes goes to the active form.
  for (int i = forms_.Count() - 1; i >= 0; --i) {
    Form* form = forms_[static_cast<uint16_t>(i)];
    if (!form) continue;  // a handler removed forms from the list
    if (form->Kind() != FormKind::kPopup) break;
    if (!form->IsOpen()) continue;
    // Set before the call, so that RemoveForm can clear it if the handler destroys the form.
    key_target_ = form;
    if (form->KeyDown(key)) return true;
  }
  key_target_ = active_form_;
  return active_form_ ? active_form_->KeyDown(key) : false;
}

bool Desktop::KeyUp(int32_t key) {
  // The release goes to the form that was last offered a key, even if another has become active
  // since.
  return key_target_ ? key_target_->KeyUp(key) : false;
}

bool Desktop::KeyChar(int32_t key) {
  for (int i = forms_.Count() - 1; i >= 0; --i) {
    Form* form = forms_[static_cast<uint16_t>(i)];
    if (!form) continue;  // a handler removed forms from the list
    if (form->Kind() != FormKind::kPopup) break;
    if (!form->IsOpen()) continue;
    // Characters move the key target too, just as key presses do.
    key_target_ = form;
    if (form->KeyChar(key)) return true;
  }
  key_target_ = active_form_;
  return active_form_ ? active_form_->KeyChar(key) : false;
}

bool Desktop::StylusDown(const InputEvent& event) {
  pen_down_ = true;
  order_changed_ = false;
  const Point point = event.Position();
  Form* target = nullptr;
  // Each restart needs an outside tap that changed the order; a bounded
  // number of them keeps a form that always reorders from looping for ever.
  int restarts = forms_.Count() + 1;
  for (int i = forms_.Count() - 1; i >= 0; --i) {
    // OutsideTap may have removed forms; this counts down until the index is inside the list
    // again.
    if (i >= forms_.Count()) continue;
    Form* form = forms_[static_cast<uint16_t>(i)];
    if (!form->IsVisible()) continue;
    if (form->ScreenRect().ContainsPoint(point)) {
      target = form;
      break;
    }
    // Each visible form passed on the way to the one under the point learns of the tap, and may
    // take it for itself.
    if (form->OutsideTap(event)) return true;
    if (order_changed_ && restarts-- > 0) {
      order_changed_ = false;
      // The loop's decrement makes this the frontmost form, so the new order is searched from its
      // start.
      i = forms_.Count();
    }
  }
  if (!target || !target->IsEnabledFlag()) {
    EndStylusSequence();
    return false;
  }
  // A second press on the same form, near the first and while the tap timer runs, is a double tap.
  // Stopping both timers keeps the first press from also ending as a tap or hold.
  if (target == stylus_form_ && tap_timer_->IsRunning() &&
      point.SquaredDistance(down_point_) < kDragDistance2) {
    tap_timer_->Stop();
    hold_timer_->Stop();
    target->StylusDown(event);
    // The form may have gone in its own handler.
    return forms_.Contains(target) ? target->DoubleTap(event) : false;
  }
  if (target != stylus_form_) EndStylusSequence();
  stylus_form_ = target;
  down_point_ = point;
  tap_timer_->Start();
  hold_timer_->Start();
  return target->StylusDown(event);
}

bool Desktop::StylusUp(const InputEvent& event) {
  pen_down_ = false;
  if (!stylus_form_) return false;
  const bool result = stylus_form_->StylusUp(event);
  // While the tap timer runs the sequence stays open, so a second press can still make a double
  // tap. TapExpired ends it later if the pen is up.
  if (!tap_timer_->IsRunning()) EndStylusSequence();
  return result;
}

bool Desktop::StylusMove(const InputEvent& event) {
  // Beyond this distance the press is a drag, so neither tap nor hold may follow. DragStart is
  // called at each move out there, not just the first.
  if (event.Position().SquaredDistance(down_point_) > kDragDistance2) {
    tap_timer_->Stop();
    hold_timer_->Stop();
    if (stylus_form_) stylus_form_->DragStart(event);
  }
  // Tested again because DragStart may have led to the form's removal.
  return stylus_form_ ? stylus_form_->StylusMove(event) : false;
}

void Desktop::EndStylusSequence() {
  Form* form = stylus_form_;
  if (!form) return;
  form->StylusCancel();
  // StylusCancel may already have cleared or replaced the form; a replacement must stay.
  if (stylus_form_ == form) stylus_form_ = nullptr;
}

void Desktop::TapExpired(void* owner, Timer& timer) {
  Desktop* desktop = static_cast<Desktop*>(owner);
  if (desktop->stylus_form_) desktop->stylus_form_->Tap(desktop->down_point_);
  timer.Stop();
  // With the pen still down the sequence goes on, so moves and a hold still reach the form.
  if (!desktop->pen_down_) desktop->EndStylusSequence();
}

void Desktop::HoldExpired(void* owner, Timer& timer) {
  Desktop* desktop = static_cast<Desktop*>(owner);
  // Stopped before the call, so a handler that runs a nested loop does not get a second Hold from
  // it.
  timer.Stop();
  if (desktop->stylus_form_) desktop->stylus_form_->Hold(desktop->down_point_);
}

void Desktop::Tick(uint32_t elapsed, uint32_t nominal) {
  Update();
  if (text_services_) text_services_->Tick();
  if (resource_cache_) resource_cache_->Tick();
  // Callbacks may add, remove or destroy timers, so the loop walks a copy. A reference is taken on
  // each timer before the first callback and held until its own turn is over. Timers added
  // meanwhile wait for the next tick.
  const PtrArray<Timer> timers(timers_);
  for (uint16_t i = 0; i < timers.Count(); ++i) timers[i]->Retain();
  for (uint16_t i = 0; i < timers.Count(); ++i) {
    timers[i]->Advance(elapsed, nominal);
    timers[i]->Release();
  }
}

void Desktop::AddTimer(Timer* timer) {
  if (timer && !timers_.Contains(timer)) timers_.Add(timer);
}

void Desktop::RemoveTimer(Timer* timer) {
  timers_.Detach(timer);
}

// --- Factories and lookup -------------------------------------------------------------

ClassFactory* Desktop::RegisterWindowClass(ClassFactory* factory) {
  if (!factory) return nullptr;
  // The factory is taken over even on failure; after a null result the caller must not use its
  // pointer.
  if (!window_factories_.Add(factory)) {
    delete factory;
    return nullptr;
  }
  return factory;
}

ClassFactory* Desktop::RegisterFormClass(ClassFactory* factory) {
  if (!factory) return nullptr;
  if (!form_factories_.Add(factory)) {
    delete factory;
    return nullptr;
  }
  return factory;
}

ClassFactory* Desktop::FindWindowFactory(const char* type_word) const {
  for (uint16_t i = 0; i < window_factories_.Count(); ++i)
    if (SameText(window_factories_[i]->TypeWord(), type_word)) return window_factories_[i];
  return nullptr;
}

ClassFactory* Desktop::FindFormFactory(const char* type_word) const {
  for (uint16_t i = 0; i < form_factories_.Count(); ++i)
    if (SameText(form_factories_[i]->TypeWord(), type_word)) return form_factories_[i];
  return nullptr;
}

Window* Desktop::CreateWindow(Frame* parent, const DescriptionNode& node) {
  // A node without a type word, or with one that is not registered, gives null.
  ClassFactory* factory = node.Type() ? FindWindowFactory(node.Type()) : nullptr;
  return factory ? factory->CreateWindow(parent, node) : nullptr;
}

Form* Desktop::CreateForm(const DescriptionNode& node) {
  ClassFactory* factory = node.Type() ? FindFormFactory(node.Type()) : nullptr;
  return factory ? factory->CreateForm(node) : nullptr;
}

Form* Desktop::FindForm(const char* name, const char* class_name) const {
  for (uint16_t i = 0; i < forms_.Count(); ++i) {
    Form* form = forms_[i];
    if (SameText(form->Name(), name) && (!class_name || SameText(form->ClassName(), class_name)))
      return form;
  }
  return nullptr;
}

Window* Desktop::FindNamed(const char* path) const {
  if (!path) return nullptr;
  // For "main.list.item" the form is "main", and "list.item" is looked up inside it. A path
  // without a dot names the form itself.
  const char* dot = std::strchr(path, '.');
  if (!dot) return FindForm(path, nullptr);
  const std::string head(path, static_cast<size_t>(dot - path));
  Form* form = FindForm(head.c_str(), nullptr);
  return form ? form->FindObject(dot + 1) : nullptr;
}

}  // namespace quillet

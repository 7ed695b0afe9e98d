// The window manager: forms in stacking order, the screen's update region,
// input dispatch, timers and the event loop.
#pragma once

#include <cstdint>
#include <deque>

#include "toolkit/graphics/Point.h"
#include "toolkit/graphics/Rect.h"
#include "toolkit/graphics/Region.h"
#include "toolkit/graphics/ScreenListener.h"
#include "toolkit/runtime/HeapObject.h"
#include "toolkit/runtime/PtrArray.h"
#include "toolkit/windows/ClassFactory.h"
#include "toolkit/windows/DeferredCallQueue.h"
#include "toolkit/windows/Form.h"
#include "toolkit/windows/InputEvent.h"
#include "toolkit/windows/Timer.h"

namespace quillet {

class DescriptionNode;
class DescriptionRegistry;
class EventSource;
class Frame;
class LookRegistry;
class ResourceCache;
class Service;
class TextServiceRegistry;
class Window;

// Exactly one per process (Current()), created by the toolkit's application
// object. It does not own the forms (they are reference counted and destroyed
// by their owners) but every form registers with it while it lives. Input
// comes from an EventSource (the host), output goes to the screen surface.
// Single-threaded; handlers may open modal forms, which nest Run().
class Desktop : public HeapObject, public ScreenListener {
 public:
  static constexpr uint32_t kTapMs = 250;
  static constexpr uint32_t kHoldMs = 800;
  // Squared distance (pixels^2) beyond which a stylus move is a drag.
  static constexpr uint32_t kDragDistance2 = 25;
  // Character code of Tab, which moves the focus.
  static constexpr int32_t kTabChar = 9;

  // Becomes Current() and the screen's listener; creates the description
  // registry, the console text-service registry and the resource cache, the
  // "ShutDown" service, the tap and hold timers; takes the screen size and
  // registers the built-in factories. source (borrowed, may be null) feeds
  // ProcessEvents when the event queue is empty.
  explicit Desktop(EventSource* source = nullptr);
  // Releases the timers, deletes the shutdown service and the registries,
  // stops being Current() and the screen's listener, empties the lists.
  ~Desktop() override;
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // The desktop, or null while none exists.
  static Desktop* Current();

  // --- Event loop ----------------------------------------------------------------
  // Processes events until the quit flag is set or the innermost modal form is hidden.
  void Run();
  // When the queue is empty, waits for one event from the source; then
  // dispatches every queued event. Returns the quit flag.
  bool ProcessEvents();
  // Appends an event to the queue.
  void PostEvent(const InputEvent& event);
  // Dispatches one event at once.
  void Dispatch(const InputEvent& event);
  // "ShutDown": sets the quit flag and calls the shutdown hook.
  void ShutDown();
  // Called by ShutDown after the quit flag is set (the application's hook).
  void SetShutdownHook(void (*hook)(void* context), void* context) {
    shutdown_hook_ = hook;
    shutdown_context_ = context;
  }
  void SetEventSource(EventSource* source) { source_ = source; }
  // False while there is no source: nothing can arrive once the queue is empty.
  bool HasEventSource() const { return source_ != nullptr; }

  // --- Forms ------------------------------------------------------------------------
  // Appends and sorts (every form constructor).
  void AddForm(Form* form);
  // Forgets form everywhere (form destructor).
  void RemoveForm(Form* form);
  // Makes f the active form (null: the topmost suitable one) and raises it.
  void Activate(Form* f);
  // Places the forms from `from` (null: all) in stacking order.
  void PlaceForms(Form* from);
  // Visible regions of all forms, top down.
  void ComputeVisibleRegions();
  // Takes the screen's size, places the forms and recomputes the regions.
  void ScreenSizeChanged();
  // Sorts the forms: by kind, docking forms first (by id), then alClient
  // (by id), then the others in their current order.
  void SortForms();
  // Modal loop bookkeeping for Form::Open.
  void PushModal(Form* form);
  void PopModal(Form* form);
  // Forgets the stylus sequence of form (closing forms).
  void ForgetStylusForm(Form* form);
  void SetDesktopRect(const Rect& rect) { desktop_rect_ = rect; }

  // --- Screen update -------------------------------------------------------------
  void InvalidateScreen();
  void AddUpdateRect(const Rect& rect);
  void AddUpdateRegion(const Region& region);
  // Flushes every shown form, then copies the update region from the back
  // buffers to the screen.
  void Update();

  // --- Input ------------------------------------------------------------------------
  bool KeyDown(int32_t key);
  bool KeyUp(int32_t key);
  bool KeyChar(int32_t key);
  bool StylusDown(const InputEvent& event);
  bool StylusUp(const InputEvent& event);
  bool StylusMove(const InputEvent& event);
  // Update, console lines, resource ageing, then every timer.
  void Tick(uint32_t elapsed, uint32_t nominal);

  // --- Factories and lookup --------------------------------------------------------
  // Takes ownership; null when factory is null or memory failed.
  ClassFactory* RegisterWindowClass(ClassFactory* factory);
  ClassFactory* RegisterFormClass(ClassFactory* factory);
  // The window built by the factory of node's type word, or null when there is none.
  Window* CreateWindow(Frame* parent, const DescriptionNode& node);
  Form* CreateForm(const DescriptionNode& node);
  ClassFactory* FindWindowFactory(const char* type_word) const;
  ClassFactory* FindFormFactory(const char* type_word) const;
  // First form with that name (and class name, when not null).
  Form* FindForm(const char* name, const char* class_name) const;
  // "Form" or "Form.path...": the form, then its FindObject(rest).
  Window* FindNamed(const char* path) const;

  // --- ScreenListener -------------------------------------------------------------
  void ScreenSizeChanged(const Size& size) override;
  void ScreenOrientationChanged() override;

  // --- State ------------------------------------------------------------------------
  DeferredCallQueue& Calls() { return calls_; }
  DescriptionRegistry* Descriptions() const { return descriptions_; }
  // The look registry (owned), created after the description registry.
  LookRegistry* Looks() const { return looks_; }
  TextServiceRegistry* TextServices() const { return text_services_; }
  ResourceCache* Resources() const { return resource_cache_; }
  Service* GetShutdownService() const { return shutdown_service_; }
  int ScreenWidth() const { return screen_width_; }
  int ScreenHeight() const { return screen_height_; }
  const Rect& DesktopRect() const { return desktop_rect_; }
  const PtrArray<Form>& Forms() const { return forms_; }
  const PtrArray<Form>& ModalStack() const { return modal_stack_; }
  Form* ActiveForm() const { return active_form_; }
  Form* KeyTarget() const { return key_target_; }
  Form* StylusForm() const { return stylus_form_; }
  const Region& UpdateRegion() const { return update_region_; }
  const PtrArray<Timer>& Timers() const { return timers_; }
  int LoopDepth() const { return loop_depth_; }
  bool PenDown() const { return pen_down_; }
  bool Quit() const { return quit_; }
  bool OrderChanged() const { return order_changed_; }
  const Point& DownPoint() const { return down_point_; }
  Timer* TapTimer() const { return tap_timer_; }
  Timer* HoldTimer() const { return hold_timer_; }

 private:
  friend class Timer;
  void AddTimer(Timer* timer);
  void RemoveTimer(Timer* timer);
  // The stylus form's StylusCancel, then forget it.
  void EndStylusSequence();
  static void TapExpired(void* owner, Timer& timer);
  static void HoldExpired(void* owner, Timer& timer);
  // Moves form to index `to` in the forms list.
  void MoveForm(Form* form, int to);
  // Index of the last form below the popups.
  int LastBelowPopups() const;
  int16_t screen_width_ = 240;
  int16_t screen_height_ = 320;
  Rect desktop_rect_;
  PtrArray<Form> forms_{false};
  PtrArray<Form> modal_stack_{false};
  Form* active_form_ = nullptr;
  Form* key_target_ = nullptr;
  Form* stylus_form_ = nullptr;
  Region uncovered_;
  Region update_region_;
  PtrArray<ClassFactory> window_factories_{true};
  PtrArray<ClassFactory> form_factories_{true};
  std::deque<InputEvent> event_queue_;
  DeferredCallQueue calls_;
  PtrArray<Timer> timers_{false};
  int loop_depth_ = 0;
  bool pen_down_ = false;
  bool quit_ = false;
  bool order_changed_ = false;
  Point down_point_;
  Timer* tap_timer_ = nullptr;
  Timer* hold_timer_ = nullptr;
  Service* shutdown_service_ = nullptr;  // owned

  EventSource* source_ = nullptr;
  DescriptionRegistry* descriptions_ = nullptr;   // owned
  LookRegistry* looks_ = nullptr;                 // owned
  TextServiceRegistry* text_services_ = nullptr;  // owned
  ResourceCache* resource_cache_ = nullptr;       // owned
  void (*shutdown_hook_)(void*) = nullptr;
  void* shutdown_context_ = nullptr;
  Desktop* previous_ = nullptr;
};

}  // namespace quillet

// A rectangle on a form with a look, a caption, named events and services.
#pragma once

#include <cstdint>

#include "toolkit/graphics/Point.h"
#include "toolkit/graphics/Rect.h"
#include "toolkit/graphics/Size.h"
#include "toolkit/runtime/PtrArray.h"
#include "toolkit/windows/Event.h"
#include "toolkit/windows/InputEvent.h"
#include "toolkit/windows/LayoutItem.h"
#include "toolkit/windows/Service.h"

namespace quillet {

class DescriptionNode;
class Form;
class Frame;
class Look;
class SelectionGroup;
class Timer;

// The base of every visible element. Three coordinate systems meet here:
// window coordinates ((0,0) = the window's top-left), form coordinates (the
// form's back buffer; FormPosition and VisibleRect are in them) and logical
// screen coordinates (stylus points, GetScreenRect).
//
// Children belong to their parent frame, forms to the desktop. Text
// references (name, class name, caption) are borrowed: the description data
// or the caller must outlive the window. A window is complete after its
// constructor and Load or Loaded.
class Window : public LayoutItem {
 public:
  // Lets code that calls out of a window (handlers may destroy it) learn
  // afterwards whether the window still exists. Watches nest; each lives on
  // the stack of the caller.
  //
  //   Window::DestructionWatch watch(this);
  //   member->KeyDown(key);
  //   if (watch.Destroyed()) return true;  // do not touch this any more
  class DestructionWatch {
   public:
    explicit DestructionWatch(Window* window) : window_(window), previous_(window->watches_) {
      window->watches_ = this;
    }
    ~DestructionWatch() {
      if (!destroyed_) window_->watches_ = previous_;
    }
    DestructionWatch(const DestructionWatch&) = delete;
    DestructionWatch& operator=(const DestructionWatch&) = delete;
    bool Destroyed() const { return destroyed_; }

   private:
    friend class Window;
    Window* window_;
    DestructionWatch* previous_;
    bool destroyed_ = false;
  };

  // Every constructor takes the parent first (null only for forms): it is
  // appended to parent's children and takes parent's form and client rect.
  Window(Frame* parent, Align align);
  Window(Frame* parent, int width, int height, Align align);
  // alNone at (x, y) relative to the parent's client area.
  Window(Frame* parent, int x, int y, int width, int height);
  // alNone until the placement is read; name and class name from the node
  // (borrowed: the node's texts must outlive the window).
  Window(Frame* parent, const DescriptionNode& node);
  // Hides the window, leaves its parent and form, drops the deferred calls
  // that refer to it, destroys its timer, own look, events and services.
  ~Window() override;

  // --- Virtual operations, in slot order ------------------------------------
  void SetAlign(Align align) override;   // 1
  void Place(Rect& available) override;  // 2
  void Realign() override;               // 3
  virtual Size GetSize();                // 4
  // Moves and resizes; position relative to the origin of Available().
  virtual void SetBounds(const Point& position, const Size& size);  // 5
  // A look exists and is transparent.
  virtual bool IsTransparent();  // 6
  // First descendant with that name (and class name, when not null); null here.
  virtual Window* FindWindow(const char* name, const char* class_name);  // 7
  // Path lookup: "Frame", "Form", "Self", "Core.<path>", child names
  // (frames); null when it cannot be resolved.
  virtual Window* FindObject(const char* path);  // 8
  // Appends descendants of class_name (all when null) to list; nothing here.
  virtual void CollectWindows(PtrArray<Window>& list, const char* class_name,
                              bool deep);  // 9
  // True for the window itself (frames: also for descendants).
  virtual bool Contains(const Window* window);  // 10
  virtual void Show();                          // 11
  virtual void Hide();                          // 12
  // Paints the part of the window inside rect (window coordinates) into the
  // form's back buffer.
  virtual void Paint(const Rect& rect);  // 13
  virtual void PaintAll();               // 14
  // Records rect (window coordinates) for repainting.
  virtual void InvalidateRect(const Rect& rect);  // 15
  virtual void Invalidate();                      // 16
  virtual void RefreshRect(const Rect& rect);     // 17
  virtual void Refresh();                         // 18
  // Paints now every pending record of the form whose window contains this one.
  virtual void Update();  // 19
  // Builds the window from a description node.
  virtual void Load(const DescriptionNode& node);  // 20
  // Finishes a window built in code.
  virtual void Loaded();  // 21
  // Reads the node's own values as geometry.
  virtual void SetPlacement(const DescriptionNode& node);  // 22
  // Shrinks the owned lists to their counts.
  virtual void Compact();  // 23
  // Makes the named event the class knows (appended to the events); null
  // for names it does not know.
  virtual Event* CreateEvent(const char* name);  // 24
  // Makes the named service the class knows (appended to the services);
  // null for names it does not know.
  virtual Service* CreateService(const char* name);  // 25
  // One child entry of a description.
  virtual void AddChildNode(const DescriptionNode& node);  // 26
  // One property entry; true when the keyword was known.
  virtual bool SetProperty(const DescriptionNode& node);  // 27
  // Draws the window's own content on the current surface, whose origin and
  // clip are already set to the window. Default: the look's PrepareState
  // and Paint; nothing without a look.
  virtual void Draw();                          // 28
  virtual void CaptionChanged();                // 29
  virtual void EnabledChanged(bool enabled);    // 30
  virtual void SelectedChanged(bool selected);  // 31
  // The form's look set changed: fetch the look again.
  virtual void StyleChanged();  // 32
  // A look was assigned.
  virtual void LookChanged();  // 33
  virtual void Shown();        // 34
  virtual void Hidden();       // 35
  // A layout step changed the size.
  virtual void Resized();  // 36
  // The window's own timer expired.
  virtual void OnTimer();  // 37
  // Keys: true when handled.
  virtual bool KeyDown(int32_t key);  // 38
  virtual bool KeyUp(int32_t key);    // 39
  virtual bool KeyChar(int32_t key);  // 40
  // Stylus input; points are logical screen coordinates.
  virtual bool StylusDown(const InputEvent& event);  // 41
  virtual bool StylusUp(const InputEvent& event);    // 42
  virtual bool StylusMove(const InputEvent& event);  // 43
  virtual bool Tap(const Point& point);              // 44
  virtual bool DoubleTap(const InputEvent& event);   // 45
  virtual bool Hold(const Point& point);             // 46
  virtual bool DragStart(const InputEvent& event);   // 47
  // End of a stylus sequence for this window.
  virtual void StylusCancel();  // 48

  // --- State ------------------------------------------------------------------
  void SetEnabled(bool enabled);
  // Sets the selected flag; fires "Select" when it changed.
  void Select(bool selected);
  // Selects the window in its group (or alone without a group).
  void SelectInGroup();
  // text is borrowed; the caller keeps it alive.
  void SetCaption(const char* text);
  // text is borrowed; fetches the look again once loaded.
  void SetClassName(const char* text);
  // Takes the own look, or the form's look set's look for the class name.
  void UpdateLook();
  // Makes look (owned by the window, may be null) the own and current look,
  // destroying an earlier own look; then LookChanged().
  void SetOwnLook(Look* look);
  void SetName(const char* name) { name_ = name; }
  void SetSelectionGroup(SelectionGroup* group) { group_ = group; }

  // Visible (and, when deep, every ancestor too).
  bool IsShowing(bool deep) const;
  // Enabled (and, when deep, every ancestor too).
  bool IsEnabled(bool deep) const;
  // The visible rect moved by the form's screen position (logical screen pixels).
  Rect GetScreenRect() const;

  // Starts (or re-periods) the window's own timer: OnTimer every ms milliseconds.
  void StartTimer(uint32_t ms);
  // Destroys the window's own timer.
  void StopTimer();
  Timer* GetTimer() const { return timer_; }

  // --- Named events and services --------------------------------------------
  // Null name: the default event (created on first use). Else the first event
  // with that name, or CreateEvent(name).
  Event* FindEvent(const char* name);
  // Null path gives null. "a.b.c" resolves "a.b" with FindObject and looks up
  // "c" there; a plain name is the first own service with that name, or
  // CreateService(name).
  Service* FindService(const char* path);
  // Appends a service made by application or widget code (owned by the window
  // from now on); null when service is null or memory failed.
  Service* AddService(Service* service);
  // Appends an event made by a subclass's CreateEvent (owned by the window).
  Event* AddEvent(Event* event);
  // FindEvent(event_name), then connect service; false when either is null.
  bool Connect(const char* event_name, Service* service);
  bool ConnectDefault(Service* service);
  bool ConnectDefault(const char* service_path);
  // Fires an existing event (none is created); null name = the default event.
  // False when there is no such event, else the event's Fire(argument).
  bool FireEvent(const char* name, void* argument);
  // FireEvent with the window itself as argument.
  bool FireEvent(const char* name);
  const PtrArray<Event>& Events() const { return events_; }
  const PtrArray<Service>& Services() const { return services_; }

  // --- Fields -------------------------------------------------------------------
  bool IsLoaded() const { return loaded_; }
  const char* Name() const { return name_; }
  const char* ClassName() const { return class_name_; }
  const char* Caption() const { return caption_; }
  const Point& Position() const { return position_; }
  const Size& WindowSize() const { return size_; }
  int Width() const { return size_.width; }
  int Height() const { return size_.height; }
  // Form coordinates: the part that can show, clipped by all ancestors; empty when hidden.
  const Rect& VisibleRect() const { return visible_rect_; }
  // Form coordinates of the window's (0,0).
  const Point& FormPosition() const { return form_position_; }
  bool IsVisible() const { return visible_; }
  bool IsEnabledFlag() const { return enabled_; }
  bool IsSelected() const { return selected_; }
  SelectionGroup* Group() const { return group_; }
  Frame* Parent() const { return parent_; }
  Form* GetForm() const { return form_; }
  Look* GetLook() const { return look_; }
  Look* OwnLook() const { return own_look_; }

 protected:
  // Shared by the constructors: joins parent (its form, client rect, children).
  void Initialise(Frame* parent);
  // Load and Loaded without the final Realign: loaded flag, look, and for a
  // node its placement, properties and children.
  void ApplyNode(const DescriptionNode* node);

  bool loaded_ = false;
  const char* name_ = nullptr;
  const char* class_name_ = nullptr;
  const char* caption_ = nullptr;
  Point position_;
  Size size_;
  // The size "Resize" last reported (or the constructor's): a layout step or
  // SetBounds that ends with another size reports the change once.
  Size placed_size_;
  Rect visible_rect_;
  Point form_position_;
  bool visible_ = true;
  bool enabled_ = true;
  SelectionGroup* group_ = nullptr;
  bool selected_ = false;
  Frame* parent_ = nullptr;
  Form* form_ = nullptr;
  Look* look_ = nullptr;
  Look* own_look_ = nullptr;  // owned
  PtrArray<Event> events_{true};
  PtrArray<Service> services_{true};
  Event* default_event_ = nullptr;
  Timer* timer_ = nullptr;  // owned

 private:
  friend class Frame;
  friend class Form;
  DestructionWatch* watches_ = nullptr;  // innermost first
};

}  // namespace quillet

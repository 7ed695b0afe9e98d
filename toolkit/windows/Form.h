// A top-level frame with its own back buffer, listed by the desktop.
#pragma once

#include <cstdint>

#include "toolkit/graphics/Region.h"
#include "toolkit/runtime/PtrArray.h"
#include "toolkit/windows/Frame.h"
#include "toolkit/windows/SelectionGroup.h"

namespace quillet {

class LookSet;
class OffscreenSurface;

// How the desktop stacks and activates a form (fixed at construction).
enum class FormKind : int32_t {
  kMain = 0,    // application forms: lowest layer, never raised
  kDialog = 1,  // raised on activation
  kTool = 2,    // raised on activation, never active (hints, keyboards)
  kPopup = 3,   // above the rest, never active, closes on an outside tap
};

// An area of a window waiting to be painted: rect in the window's coordinates.
struct PaintRecord : public HeapObject {
  PaintRecord(Window* w, const Rect& r) : window(w), rect(r) {}
  Window* window;
  Rect rect;
};

// A form has no parent and is its own form. It is opened and closed rather
// than shown and hidden; its windows paint into its back buffer, which is
// presented to the screen through the form's visible region (the part of its
// screen rectangle that no form above covers). Forms start hidden, register
// with the desktop when constructed and leave it when destroyed.
class Form : public Frame {
 public:
  // Largest side, in pixels, that a description may give a form.
  static constexpr int kMaxDescribedSide = 2048;

  Form(FormKind kind, Align align);
  Form(FormKind kind, int width, int height, Align align);
  Form(FormKind kind, int x, int y, int width, int height);
  Form(FormKind kind, const DescriptionNode& node);
  // Closes the form when open, leaves the desktop, destroys the back buffer,
  // then the frame destruction (children destroyed).
  ~Form() override;

  // --- Window and frame operations with form behaviour -------------------------
  void Place(Rect& available) override;
  // Places again and recomputes the desktop's visible regions.
  void Realign() override;
  // Moves on the screen: repaints exactly the screen areas that changed.
  void SetBounds(const Point& position, const Size& size) override;
  // As Window: a form without a look is opaque.
  bool IsTransparent() override;
  // Open() and Close().
  void Show() override;
  void Hide() override;
  // Shown: the whole form; hidden: the forms above and the screen below.
  void Invalidate() override;
  Service* CreateService(const char* name) override;
  // The frame's loading, then a size over kMaxDescribedSide (or over the
  // desktop, when that is larger) on either side is cut to it and reported:
  // the back buffer holds the whole form.
  void Load(const DescriptionNode& node) override;
  // Adds "Modal" and "Style" to the frame's keywords.
  bool SetProperty(const DescriptionNode& node) override;
  // Copies the forms below first when transparent, then draws its look.
  void Draw() override;
  // When open, resizes the back buffer and repaints.
  void Resized() override;
  // Focus member first, then the key handlers that are showing.
  bool KeyDown(int32_t key) override;
  bool KeyUp(int32_t key) override;
  // Tab moves the focus; other characters as KeyDown.
  bool KeyChar(int32_t key) override;
  // False when disabled; else the desktop activates the form, then the frame routing.
  bool StylusDown(const InputEvent& event) override;
  // The frame removal; also forgets w as focus member and drops its paint records.
  void RemoveChild(Window* window) override;

  // --- Virtual operations added by forms, in slot order ---------------------------
  // True by default.
  virtual bool CanClose();  // 52
  // The desktop set or cleared the active flag; nothing by default.
  virtual void ActiveChanged();  // 53
  // A stylus down landed outside this shown form: popups close and pass the
  // tap on (false); other kinds swallow it when modal (true).
  virtual bool OutsideTap(const InputEvent& event);  // 54

  // --- Opening and closing -----------------------------------------------------------
  // Opens (shows and activates) the form; a modal form runs a nested event
  // loop and returns only after it closed or the quit flag was set. An open
  // form is only activated again.
  void Open();
  // Hides the form, releases its pixels and activates the next form.
  void Close();
  // Close() when open and CanClose() agrees.
  void RequestClose();
  void Retain();
  // Destroys the form when the count drops to 0.
  void Release();
  // The look set (not owned) the form and its windows take looks from.
  void SetStyle(LookSet* set);
  void AddKeyHandler(Window* window);
  void RemoveKeyHandler(Window* window);
  // Moves the focus to the next focusable window (cyclic, creation order).
  void FocusNext();
  void SetModal(bool modal) { modal_ = modal; }
  // Set by the desktop's activation only.
  void SetActive(bool active) { active_ = active; }

  // --- Painting ---------------------------------------------------------------------
  // Records rect (w's coordinates) unless a pending record covers it; drops
  // the records it covers. The transparent forms above get the area too.
  void AddPaintRecord(Window* w, const Rect& rect);
  // Draws w clipped to rect (w's coordinates) into the back buffer and
  // presents it unless an update bracket is open.
  void PaintWindow(Window* w, const Rect& rect);
  void BeginUpdate();
  // Closes a bracket; presents rect (form coordinates) when the count
  // reaches 0 or force is set.
  void EndUpdate(const Rect& rect, bool force);
  // Copies rect (form coordinates) of the back buffer to the screen through
  // the visible region.
  void Present(const Rect& rect);
  // Paints the pending records whose window contains w.
  void FlushWindow(Window* w);
  // Paints every pending record.
  void FlushAll();
  // Visible region := uncovered ∩ screen rect; uncovered loses the screen rect.
  void ComputeVisibleRegion(Region& uncovered);

  // --- Fields -------------------------------------------------------------------------
  SelectionGroup& FocusGroup() { return focus_group_; }
  FormKind Kind() const { return kind_; }
  bool IsOpen() const { return open_; }
  bool IsActive() const { return active_; }
  bool IsModal() const { return modal_; }
  uint8_t ReferenceCount() const { return reference_count_; }
  LookSet* GetLookSet() const { return look_set_; }
  const PtrArray<Window>& KeyHandlers() const { return key_handlers_; }
  int32_t UpdateLockCount() const { return update_lock_count_; }
  OffscreenSurface* BackBuffer() const { return back_buffer_; }
  // Screen coordinates.
  const Region& VisibleRegion() const { return visible_region_; }
  const PtrArray<PaintRecord>& PendingPaints() const { return paint_list_; }
  int32_t ZIndex() const { return z_index_; }
  void SetZIndex(int32_t z) { z_index_ = z; }
  // Logical screen position of the form's (0,0).
  Point ScreenPosition() const { return position_ + available_.origin; }
  // (ScreenPosition(), size), logical screen pixels.
  Rect ScreenRect() const { return Rect(ScreenPosition(), size_); }

 protected:
  // Shared by the constructors: own form, hidden, back buffer, desktop registration.
  void InitialiseForm(FormKind kind);
  // Gives the area (screen coordinates) to the showing transparent forms above.
  void InvalidateFormsAbove(const Rect& screen_rect);
  // Offers key to the focus member, then to the showing key handlers, with
  // handler (KeyDown, KeyUp or KeyChar); true when one handled it.
  bool OfferKey(bool (Window::*handler)(int32_t), int32_t key);
  // Copies what the showing forms below show under the current clip.
  void CopyFormsBelow();
  // Clears the form and focus-group references of every descendant of frame.
  void ClearFormReferences(Frame& frame);

 private:
  SelectionGroup focus_group_;
  FormKind kind_ = FormKind::kMain;
  bool open_ = false;
  bool active_ = false;
  bool modal_ = false;
  uint8_t reference_count_ = 1;
  LookSet* look_set_ = nullptr;
  PtrArray<Window> key_handlers_{false};
  int32_t update_lock_count_ = 0;
  OffscreenSurface* back_buffer_ = nullptr;  // owned
  Region visible_region_;
  PtrArray<PaintRecord> paint_list_{true};
  int32_t z_index_ = 0;
};

}  // namespace quillet

// A window with children, a border, a client rectangle and a scroll offset.
#pragma once

#include <cstdint>

#include "toolkit/graphics/Margins.h"
#include "toolkit/runtime/PtrArray.h"
#include "toolkit/windows/Window.h"

namespace quillet {

// Lays its children and spaces out by alignment (docking items first, then
// alClient, then alNone and alCenter; creation order inside each group),
// paints them over its own content in creation order and routes the stylus
// to the topmost child under the point. Owns its children and spaces.
class Frame : public Window {
 public:
  Frame(Frame* parent, Align align);
  Frame(Frame* parent, int width, int height, Align align);
  Frame(Frame* parent, int x, int y, int width, int height);
  Frame(Frame* parent, const DescriptionNode& node);
  // Detaches the children and spaces, then destroys them (last first).
  ~Frame() override;

  // --- Window operations with frame behaviour ----------------------------------
  // Window::Place, then Layout(null).
  void Place(Rect& available) override;
  // No look, or the look is transparent.
  bool IsTransparent() override;
  Window* FindWindow(const char* name, const char* class_name) override;
  Window* FindObject(const char* path) override;
  void CollectWindows(PtrArray<Window>& list, const char* class_name, bool deep) override;
  bool Contains(const Window* window) override;
  // Own content and every child inside one update bracket.
  void Paint(const Rect& rect) override;
  void Load(const DescriptionNode& node) override;
  // Adds "NoClient" and "Border" to the window's keywords.
  bool SetProperty(const DescriptionNode& node) override;
  // "Include", "Space" entries and child windows made by the desktop's factories.
  void AddChildNode(const DescriptionNode& node) override;
  void Loaded() override;
  void Compact() override;
  Event* CreateEvent(const char* name) override;
  void StyleChanged() override;
  void LookChanged() override;
  bool StylusDown(const InputEvent& event) override;
  bool StylusUp(const InputEvent& event) override;
  bool StylusMove(const InputEvent& event) override;
  bool Tap(const Point& point) override;
  bool DoubleTap(const InputEvent& event) override;
  bool Hold(const Point& point) override;
  bool DragStart(const InputEvent& event) override;
  void StylusCancel() override;

  // --- Virtual operations added by frames, in slot order --------------------------
  // Appends window to the children and the layout list (taking ownership).
  virtual void AddChild(Window* window);  // 49
  // Removes window from both lists (without destroying it); forgets it when captured.
  virtual void RemoveChild(Window* window);  // 50
  // Hook after a layout pass changed the client rect.
  virtual void ClientChanged();  // 51

  // Subtracted from the children's positions; lays out and repaints when it changed.
  void SetScroll(const Point& offset);
  // Inner margins of the client area; lays out again.
  void SetBorder(const Margins& border);
  // Lays out from item (a child or space of this frame), or from scratch for
  // null. Re-entrant: called during a running pass it restarts that pass at
  // item when item lies before the pass's cursor.
  void Layout(LayoutItem* from);
  // "NoClient": after layout the frame shrinks to what its items used.
  void SetNoClient(bool no_client) { no_client_ = no_client; }

  // Appends a space (owned from now on) to the spaces and the layout list.
  void AddSpace(Space* space);
  // Takes a space out of both lists without destroying it.
  void RemoveSpace(Space* space);

  bool NoClient() const { return no_client_; }
  const PtrArray<Window>& Children() const { return children_; }
  const PtrArray<Space>& Spaces() const { return spaces_; }
  const PtrArray<LayoutItem>& LayoutList() const { return layout_list_; }
  const Margins& Border() const { return border_; }
  // What remains of the size minus the border after the layout items took their part.
  const Rect& ClientRect() const { return client_rect_; }
  const Point& ScrollOffset() const { return scroll_offset_; }
  Window* CapturedChild() const { return captured_child_; }

 protected:
  friend class Window;
  bool no_client_ = false;
  PtrArray<Window> children_{true};
  PtrArray<Space> spaces_{true};
  PtrArray<LayoutItem> layout_list_{false};
  int32_t layout_cursor_ = -1;
  // While the frame loads its description, every child added would lay out
  // all the items after it again; passes asked for meanwhile wait for one
  // pass at the end.
  int16_t layout_hold_ = 0;
  bool layout_waiting_ = false;
  // Set while the frame shrinks to what it holds: the shrink lays out the parent, which
  // places this frame again, and two frames without client area could otherwise hand
  // the shrink back and forth for ever.
  bool shrinking_ = false;
  Margins border_;
  Rect client_rect_;
  Point scroll_offset_;
  Window* captured_child_ = nullptr;
};

}  // namespace quillet

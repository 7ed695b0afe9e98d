// Small helpers shared by the interactive controls (edit box, keyboard,
// lists, menus, page control, console).
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/graphics/Point.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/widgets/WidgetSupport.h"
#include "toolkit/windows/Form.h"
#include "toolkit/windows/InputEvent.h"
#include "toolkit/windows/Look.h"
#include "toolkit/windows/Service.h"
#include "toolkit/windows/Window.h"

namespace quillet {

class Font;
class GraphicsResource;
class Picture;

namespace controls {

// True when the stylus point (logical screen pixels) lies inside the window.
bool PointInside(const Window& window, const Point& screen);

// The font of the window's look (its own state, not the current one), or null.
Font* LookFont(const Window& window);

// An icon image named "Family.Image" or "Set.Family.Image" (a qualified
// plain bitmap of that name is found too); null when text is null, has no
// dot or nothing matches.
Picture* FindIcon(const char* text);

// Width of n characters of text laid out as typed (blanks count), with the
// font's tracking between characters; what PlainLineWidth gives for them.
int PlainWidth(Font& font, const char* text, size_t n);
// Draws n characters of text that way with the first at (x, y) of the
// current surface; returns the x after the last one.
int DrawPlain(Font& font, int x, int y, const char* text, size_t n);

// Draws picture centred in rect (surface coordinates of the current surface).
void DrawCentred(Picture& picture, const Rect& rect);

// Calls a member operation of a control; the argument is passed on.
template <class T>
class ControlService : public Service {
 public:
  using Operation = void (T::*)(void* argument);
  // name is borrowed (a literal of the control).
  ControlService(const char* name, T* target, Operation operation)
      : Service(name), target_(target), operation_(operation) {}
  bool RefersTo(const void* object) const override {
    return object == this || object == static_cast<const void*>(target_);
  }
  void Invoke(void* argument) override { (target_->*operation_)(argument); }

 private:
  T* target_;
  Operation operation_;
};

}  // namespace controls

// Look class of frames that draw only their bitmap, in nine parts with the
// Bevel margins ("ListBox", "DropDownList", "MenuBar", "PopupMenu"); without
// a bitmap an opaque look fills the frame, so that what its children leave
// uncovered never shows stale pixels.
// look's bitmap in nine parts over window, or the fill colour when the look
// is opaque; what BitmapOnlyLook and its relatives paint.
void PaintBitmapOrFill(const Look& look, Window& window);

class BitmapOnlyLook : public Look {
 public:
  explicit BitmapOnlyLook(const LookState& defaults) : Look(defaults) {}
  BitmapOnlyLook(const BitmapOnlyLook& other) = default;
  void Paint(Window& window) override;
};

}  // namespace quillet

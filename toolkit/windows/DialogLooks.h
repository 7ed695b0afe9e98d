// The looks of dialogs and of their title bars.
#pragma once

#include <memory>

#include "toolkit/graphics/Color.h"
#include "toolkit/graphics/Point.h"
#include "toolkit/windows/Look.h"

namespace quillet {

// Look class "Dialog": the plain look with a blue back colour by default and
// the class name its title bar takes.
class DialogLook : public Look {
 public:
  // Back colour (79,136,214) whatever defaults says; title class "TitleBar".
  explicit DialogLook(const LookState& defaults);
  DialogLook(const DialogLook& other) = default;

  // Adds "TitleClass" (a class name).
  bool SetProperty(const DescriptionNode& entry) override;
  // The bitmap in nine parts with the bevel margins, else the whole window
  // filled with the fill colour (no frame).
  void Paint(Window& window) override;

  // Text of the description (not copied).
  const char* TitleClass() const { return title_class_; }

 private:
  const char* title_class_ = "TitleBar";
};

// Look class "TitleBar": draws only the caption of its window, in the state
// for an active or an inactive form, optionally over a one-pixel shadow. It
// starts transparent, so that the dialog's background shows around the text
// and every repaint starts from it.
class TitleBarLook : public Look {
 public:
  explicit TitleBarLook(const LookState& defaults);
  TitleBarLook(const TitleBarLook& other);

  // Adds "Align", "Height", "Offset", "Shadow", "ShadowColor", "Active",
  // "Inactive".
  bool SetProperty(const DescriptionNode& entry) override;
  // The caption in the client rect moved by the offset, with the look's font
  // and alignment, in the text colour of the state for the form's activity.
  void Paint(Window& window) override;

  TextAlign Align() const { return align_; }
  int Height() const { return height_; }
  const Point& Offset() const { return offset_; }
  bool Shadow() const { return shadow_; }
  const Color& ShadowColor() const { return shadow_color_; }
  // Owned by the look; null when the entry gave none.
  const LookState* ActiveState() const { return active_.get(); }
  const LookState* InactiveState() const { return inactive_.get(); }

 private:
  TextAlign align_ = taCenter;
  int height_ = 20;
  Point offset_;
  bool shadow_ = false;
  Color shadow_color_;
  std::unique_ptr<LookState> active_;
  std::unique_ptr<LookState> inactive_;
};

}  // namespace quillet

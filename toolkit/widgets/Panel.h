// Passive containers and separators: Panel (painted by its look) and Bevel.
#pragma once

#include <cstdint>

#include "toolkit/windows/Frame.h"
#include "toolkit/windows/Look.h"
#include "toolkit/windows/Window.h"

namespace quillet {

// A frame whose only job is to be painted by its look. The tag is an opaque
// value for program code (0 from descriptions).
class Panel : public Frame {
 public:
  Panel(Frame* parent, Align align, int32_t tag);
  Panel(Frame* parent, int width, int height, Align align, int32_t tag);
  Panel(Frame* parent, int x, int y, int width, int height, int32_t tag);
  Panel(Frame* parent, const DescriptionNode& node);
  ~Panel() override;

  int32_t Tag() const { return tag_; }

 private:
  int32_t tag_ = 0;
};

// Look class "Panel": opaque unless its entry says otherwise; a nine-part
// bitmap with the bevel margins, else a fill. No border.
class PanelLook : public Look {
 public:
  explicit PanelLook(const LookState& defaults);
  PanelLook(const PanelLook& other) = default;
  void Paint(Window& window) override;
};

// An etched two-pixel line along the side its docking alignment names:
// black and white at opacity 20, white on top (or left) when raised.
// Other alignments draw nothing.
class Bevel : public Window {
 public:
  Bevel(Frame* parent, Align align, bool raised);
  // Placement: alignment [style]; style "bsRaised" makes it raised.
  Bevel(Frame* parent, const DescriptionNode& node);

  void SetPlacement(const DescriptionNode& node) override;
  void Draw() override;

  bool Raised() const { return raised_ != 0; }

 private:
  // alTop/alBottom force height 2, alLeft/alRight width 2.
  void ApplySizeRule();

  int32_t raised_ = 0;
};

}  // namespace quillet

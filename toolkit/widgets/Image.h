// One bitmap, optionally framed, drawn through a filter or gray when disabled.
#pragma once

#include "toolkit/windows/HintWindow.h"

namespace quillet {

class Filter;
class Picture;

// Sizes itself to its bitmap plus the frame in the dimensions its placement
// left at 0. A tap shows the hint (unless it waits for a hold) and fires the
// default event.
class Image : public HintWindow {
 public:
  // Size from the bitmap (borrowed, may be null).
  Image(Frame* parent, int x, int y, Picture* bitmap);
  Image(Frame* parent, int x, int y, int width, int height, Picture* bitmap);
  // Placement "name", "x y name" or "x y width height name"; the name is
  // found with the registry's FindBitmap (family.image finds icon images).
  Image(Frame* parent, const DescriptionNode& node);
  ~Image() override;

  // The preferred size: bitmap plus twice the frame width ((0, 0) without bitmap).
  Size GetSize() override;
  void SetPlacement(const DescriptionNode& node) override;
  // Adds "FrameWidth".
  bool SetProperty(const DescriptionNode& node) override;
  void Draw() override;
  // Shows the hint when it shows at the stylus down, then fires the default
  // event; handled when the hint showed or the event reached a service.
  bool StylusDown(const InputEvent& event) override;

  // bitmap borrowed; AutoSize, Invalidate.
  void SetImage(Picture* bitmap);
  Picture* GetImage() const { return bitmap_; }
  // filter borrowed (must outlive its use); Invalidate.
  void SetImageFilter(Filter* filter);
  Filter* ImageFilter() const { return filter_; }
  void SetFrameWidth(int width) { frame_width_ = static_cast<int16_t>(width); }
  int FrameWidth() const { return frame_width_; }
  // Takes the preferred size in the automatic dimensions.
  void AutoSize();

 private:
  Filter* filter_ = nullptr;
  Picture* bitmap_ = nullptr;
  int16_t frame_width_ = 0;
  bool auto_width_ = false;
  bool auto_height_ = false;
};

}  // namespace quillet

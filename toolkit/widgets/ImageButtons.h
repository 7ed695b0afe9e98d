// Buttons drawn only from pictures: slices of one bitmap, or the named
// images of an icon family.
#pragma once

#include "toolkit/widgets/Button.h"

namespace quillet {

class FileBitmap;
class IconFamily;

// Slices of its bitmap stacked vertically: normal, pressed, then the
// disabled slice and the mask slice when it has them. The button is as wide
// as the bitmap and one slice high.
class BitmapButton : public Button {
 public:
  // bitmap borrowed from the registry (may be null: 0 x 0).
  BitmapButton(Frame* parent, int x, int y, FileBitmap* bitmap, bool has_disabled, bool has_mask);
  // Placement "x y bitmap-name [has-disabled-slice] [has-mask]".
  BitmapButton(Frame* parent, const DescriptionNode& node);

  // True when the bitmap has alpha.
  bool IsTransparent() override;
  void SetPlacement(const DescriptionNode& node) override;
  void Draw() override;
  // Inside, and not on a black pixel of the mask slice.
  bool HitTest(const Point& point) override;

  FileBitmap* Bitmap() const { return bitmap_; }
  bool HasDisabledSlice() const { return has_disabled_; }
  bool HasMask() const { return has_mask_; }

 private:
  void SizeFromBitmap();

  FileBitmap* bitmap_ = nullptr;
  bool has_mask_ = false;
  bool has_disabled_ = false;
};

// Draws the family's image "Disabled", "Pressed" or "Normal" for its state;
// an image "Mask" limits where it can be pressed. Sized to the family's cells.
class IconButton : public Button {
 public:
  IconButton(Frame* parent, int x, int y, IconFamily* family);
  // Placement "x y icon-family-name".
  IconButton(Frame* parent, const DescriptionNode& node);

  // True when the family's strip has alpha.
  bool IsTransparent() override;
  void SetPlacement(const DescriptionNode& node) override;
  void Draw() override;
  bool HitTest(const Point& point) override;

  IconFamily* Family() const { return family_; }

 private:
  IconFamily* family_ = nullptr;
};

}  // namespace quillet

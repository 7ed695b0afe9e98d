/*
 * Draws buttons from pictures alone and can limit presses to the parts a mask picture allows. One
 * class cuts equal slices from a tall bitmap, so its size, drawing and hit test depend on the same
 * slice order and flags. The other asks an icon family for an image by name each time it draws or
 * tests a point. Both borrow their graphics, and placement looks them up in the registry and
 * reports a missing one.
 */
#include "toolkit/widgets/ImageButtons.h"

#include "toolkit/graphics/FileBitmap.h"
#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/graphics/IconFamily.h"
#include "toolkit/graphics/IconImage.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/widgets/WidgetSupport.h"
#include "toolkit/windows/SkinReport.h"

namespace quillet {

BitmapButton::BitmapButton(Frame* parent, int x, int y, FileBitmap* bitmap, bool has_disabled,
                           bool has_mask)
    : Button(parent, x, y, 0, 0, ButtonType::kNormal),
      bitmap_(bitmap),
      has_mask_(has_mask),
      has_disabled_(has_disabled) {
  SetClassName("BitmapButton");
  SizeFromBitmap();
}

BitmapButton::BitmapButton(Frame* parent, const DescriptionNode& node) : Button(parent, node) {}

void BitmapButton::SizeFromBitmap() {
  if (!bitmap_) return;
  // Normal and pressed are always counted: a 96-pixel-high bitmap with both optional slices gives
  // 96 / 4 = 24 pixels per slice, without them 48.
  const int slices = 2 + (has_disabled_ ? 1 : 0) + (has_mask_ ? 1 : 0);
  SetBounds(position_, Size(bitmap_->Width(), bitmap_->Height() / slices));
}

bool BitmapButton::IsTransparent() {
  return bitmap_ && bitmap_->HasAlpha();
}

void BitmapButton::SetPlacement(const DescriptionNode& node) {
  SetBounds(Point(node.ShortValue(0), node.ShortValue(1)), size_);
  const char* name = node.Value(2);
  GraphicsRegistry* graphics = GraphicsRegistry::Current();
  bitmap_ = graphics && name ? dynamic_cast<FileBitmap*>(graphics->FindPlainBitmap(name)) : nullptr;
  if (!bitmap_) ReportSkinProblem(node, "bitmap \"%s\" not found", name ? name : "");
  has_disabled_ = node.BoolValue(3);
  has_mask_ = node.BoolValue(4);
  // The slice count depends on both flags, so the size is set only after they are read.
  SizeFromBitmap();
}

void BitmapButton::Draw() {
  if (!bitmap_) return;
  const int height = size_.height;
  int top = 0;
  // Pressed is tested before disabled, and a disabled button without its own slice shows the
  // normal one.
  if (IsPressed())
    top = height;
  else if (!enabled_ && has_disabled_)
    top = 2 * height;
  bitmap_->DrawRect(Rect(0, top, size_.width, height), Point(0, 0));
}

bool BitmapButton::HitTest(const Point& point) {
  if (!Rect(size_).ContainsPoint(point)) return false;
  if (!has_mask_ || !bitmap_) return true;
  // The mask is the last slice, at index 2 or 3. With 24-pixel slices and a disabled slice, y = 10
  // is looked up at 3 * 24 + 10 = 82; the bounds test above keeps the lookup inside that slice.
  return MaskAllows(*bitmap_, point.x, point.y + (2 + (has_disabled_ ? 1 : 0)) * size_.height);
}

IconButton::IconButton(Frame* parent, int x, int y, IconFamily* family)
    : Button(parent, x, y, family ? family->CellSize().width : 0,
             family ? family->CellSize().height : 0, ButtonType::kNormal),
      family_(family) {
  SetClassName("IconButton");
}

IconButton::IconButton(Frame* parent, const DescriptionNode& node) : Button(parent, node) {}

bool IconButton::IsTransparent() {
  return family_ && family_->Strip() && family_->Strip()->HasAlpha();
}

void IconButton::SetPlacement(const DescriptionNode& node) {
  const char* name = node.Value(2);
  GraphicsRegistry* graphics = GraphicsRegistry::Current();
  family_ = graphics && name ? dynamic_cast<IconFamily*>(graphics->FindIconFamily(name)) : nullptr;
  if (!family_) ReportSkinProblem(node, "icon family \"%s\" not found", name ? name : "");
  SetBounds(Point(node.ShortValue(0), node.ShortValue(1)), family_ ? family_->CellSize() : size_);
}

void IconButton::Draw() {
  if (!family_) return;
  // Disabled wins over pressed here. If the family lacks the image for the state nothing is drawn;
  // there is no fallback to "Normal".
  const char* name = !enabled_ ? "Disabled" : IsPressed() ? "Pressed" : "Normal";
  if (IconImage* image = family_->FindImage(name)) image->Draw(0, 0);
}

bool IconButton::HitTest(const Point& point) {
  if (!Rect(size_).ContainsPoint(point)) return false;
  IconImage* mask = family_ ? family_->FindImage("Mask") : nullptr;
  return !mask || MaskAllows(*mask, point.x, point.y);
}

}  // namespace quillet

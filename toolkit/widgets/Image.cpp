/*
 * Shows one borrowed picture centred in its window, with an optional frame. Construction and
 * placement note which dimensions came out as 0; AutoSize fills just those from the picture and
 * frame, and runs again when SetImage or the "FrameWidth" property changes them. Draw sends frame
 * and picture through the surface's current filter and clears that filter before it returns.
 */
#include "toolkit/widgets/Image.h"

#include "toolkit/graphics/CompositeFilter.h"
#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/graphics/Picture.h"
#include "toolkit/graphics/Surface.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/widgets/WidgetSupport.h"
#include "toolkit/windows/Look.h"
#include "toolkit/windows/SkinReport.h"

namespace quillet {

namespace {
constexpr char kImageClass[] = "Image";

Size SizeOf(Picture* bitmap) {
  return bitmap ? bitmap->GetSize() : Size();
}
}  // namespace

Image::Image(Frame* parent, int x, int y, Picture* bitmap)
    : HintWindow(parent, x, y, SizeOf(bitmap).width, SizeOf(bitmap).height), bitmap_(bitmap) {
  SetClassName(kImageClass);
  // An image built with a 32 x 16 picture keeps that size when SetImage changes the picture; one
  // built with null starts at 0 x 0 and follows the next picture.
  auto_width_ = size_.width == 0;
  auto_height_ = size_.height == 0;
}

Image::Image(Frame* parent, int x, int y, int width, int height, Picture* bitmap)
    : HintWindow(parent, x, y, width, height), bitmap_(bitmap) {
  SetClassName(kImageClass);
  auto_width_ = width == 0;
  auto_height_ = height == 0;
}

Image::Image(Frame* parent, const DescriptionNode& node) : HintWindow(parent, node) {}

Image::~Image() = default;

Size Image::GetSize() {
  if (!bitmap_) return Size();
  return Size(bitmap_->Width() + 2 * frame_width_, bitmap_->Height() + 2 * frame_width_);
}

void Image::SetPlacement(const DescriptionNode& node) {
  const uint8_t count = node.ValueCount();
  uint8_t name_index = 0;
  if (count >= 4) {
    SetBounds(Point(node.ShortValue(0), node.ShortValue(1)),
              Size(node.ShortValue(2), node.ShortValue(3)));
    name_index = 4;
  } else if (count >= 2) {
    SetBounds(Point(node.ShortValue(0), node.ShortValue(1)), size_);
    name_index = 2;
  }
  const char* name = node.Value(name_index);
  GraphicsRegistry* graphics = GraphicsRegistry::Current();
  bitmap_ = graphics && name ? AsPicture(graphics->FindBitmap(name)) : nullptr;
  if (name && !bitmap_) ReportSkinProblem(node, "bitmap \"%s\" not found", name);
  // The flags are read from size_ before AutoSize fills in the zeros: "10 20 0 40 name" gives an
  // automatic width and a fixed height of 40.
  auto_width_ = size_.width == 0;
  auto_height_ = size_.height == 0;
  AutoSize();
}

bool Image::SetProperty(const DescriptionNode& node) {
  if (!node.NameIs("FrameWidth")) return HintWindow::SetProperty(node);
  frame_width_ = node.ShortValue(0);
  AutoSize();
  return true;
}

void Image::AutoSize() {
  if (!auto_width_ && !auto_height_) return;
  const Size preferred = GetSize();
  SetBounds(position_, Size(auto_width_ ? preferred.width : size_.width,
                            auto_height_ ? preferred.height : size_.height));
}

void Image::SetImage(Picture* bitmap) {
  bitmap_ = bitmap;
  AutoSize();
  Invalidate();
}

void Image::SetImageFilter(Filter* filter) {
  filter_ = filter;
  Invalidate();
}

void Image::Draw() {
  Surface* surface = Surface::Current();
  if (!surface) return;
  if (look_) look_->PrepareState(*this);
  if (filter_) surface->SetFilter(filter_);
  if (!enabled_) {
    Filter* gray = GraphicsRegistry::PredefinedGrayFilter();
    CompositeFilter* composite = GraphicsRegistry::PredefinedCompositeFilter();
    // Setting gray alone would replace a filter already on the surface, so the two are joined in
    // the composite, whose pair is set anew for each such draw.
    if (surface->GetFilter() && composite) {
      composite->SetFilters(surface->GetFilter(), gray);
      surface->SetFilter(composite);
    } else {
      surface->SetFilter(gray);
    }
  }
  const Rect whole(size_);
  if (frame_width_ > 0) surface->FrameBorder(whole, Margins(frame_width_));
  // A picture larger than the window stays centred through a negative offset: 32 pixels in a width
  // of 20 start at -6.
  if (bitmap_)
    bitmap_->Draw((size_.width - bitmap_->Width()) / 2, (size_.height - bitmap_->Height()) / 2);
  surface->SetFilter(nullptr);
}

bool Image::StylusDown(const InputEvent& event) {
  // The hint (when it shows at the stylus down) comes first; the default
  // event fires either way.
  const bool hinted = HintWindow::StylusDown(event);
  const bool fired = FireEvent(nullptr);
  // Both results are taken before the ||, so a shown hint cannot short-circuit the event.
  return hinted || fired;
}

}  // namespace quillet

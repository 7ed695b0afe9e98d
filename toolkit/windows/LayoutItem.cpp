/*
 * Implements the items of a docking layout, where each Place call receives the rectangle left over
 * by the items before it. A Space cuts its thickness off that rectangle and asks its frame for a
 * new layout when its alignment or thickness changes.
 */
#include "toolkit/windows/LayoutItem.h"

#include "toolkit/windows/Frame.h"

namespace quillet {

namespace {
uint32_t next_layout_id = 0;
}  // namespace

LayoutItem::LayoutItem(Align align) : id_(++next_layout_id), align_(align) {}

LayoutItem::~LayoutItem() = default;

void LayoutItem::SetAlign(Align align) {
  align_ = align;
}

void LayoutItem::Place(Rect& available) {
  available_ = available;
}

void LayoutItem::Realign() {}

Space::Space(Frame* owner, Align align, int16_t thickness)
    : LayoutItem(align), owner_(owner), thickness_(thickness) {
  if (owner_) owner_->AddSpace(this);
}

Space::~Space() {
  if (owner_) owner_->RemoveSpace(this);
}

void Space::SetAlign(Align align) {
  if (align == align_) return;
  align_ = align;
  // A new alignment can move the space to another layout group, so the pass starts from scratch.
  if (owner_) owner_->Layout(nullptr);
}

void Space::Place(Rect& available) {
  // Saved before the cut. From 100 x 80 at y 0, a thickness of 10 leaves height 70, at y 10 for
  // alTop and y 0 for alBottom.
  available_ = available;
  switch (align_) {
    case alTop:
      available.origin.y = static_cast<int16_t>(available.origin.y + thickness_);
      available.size.height = static_cast<int16_t>(available.size.height - thickness_);
      break;
    case alBottom:
      available.size.height = static_cast<int16_t>(available.size.height - thickness_);
      break;
    case alLeft:
      available.origin.x = static_cast<int16_t>(available.origin.x + thickness_);
      available.size.width = static_cast<int16_t>(available.size.width - thickness_);
      break;
    case alRight:
      available.size.width = static_cast<int16_t>(available.size.width - thickness_);
      break;
    default:
      break;
  }
}

void Space::Realign() {
  if (owner_) owner_->Layout(this);
}

void Space::SetThickness(int16_t thickness) {
  if (thickness == thickness_) return;
  thickness_ = thickness;
  Realign();
}

}  // namespace quillet

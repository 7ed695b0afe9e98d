// Anything the docking layout of a frame places: windows and spaces.
#pragma once

#include <cstdint>

#include "toolkit/graphics/Rect.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/HeapObject.h"

namespace quillet {

class Frame;

// A layout item takes its part of the rectangle its parent offers (Place) and
// remembers that rectangle. Ids come from one process-wide counter and order
// layout ties (creation order).
class LayoutItem : public HeapObject {
 public:
  // Takes the next id.
  explicit LayoutItem(Align align);
  virtual ~LayoutItem();
  LayoutItem(const LayoutItem&) = delete;
  LayoutItem& operator=(const LayoutItem&) = delete;

  // Stores align. Windows and spaces also make their frame lay out all its
  // items again when it changed.
  virtual void SetAlign(Align align);
  // One layout step inside available (parent's client coordinates). Docking
  // alignments take their part off available for the items after them.
  // Base: remembers available.
  virtual void Place(Rect& available);
  // After the item's own geometry changed: place it again, or ask the parent
  // to lay out again from this item. Base: nothing.
  virtual void Realign();

  uint32_t Id() const { return id_; }
  Align Alignment() const { return align_; }
  // The rectangle offered at the last layout step (parent's client coordinates).
  const Rect& Available() const { return available_; }
  // True for alTop, alBottom, alLeft and alRight.
  bool IsDocking() const { return IsDockingAlign(align_); }
  static bool IsDockingAlign(Align align) {
    return align == alTop || align == alBottom || align == alLeft || align == alRight;
  }
  // Where layouts and the form stacking put the item: 0 docking, 1 alClient,
  // 2 alNone and alCenter.
  int LayoutGroup() const { return IsDocking() ? 0 : align_ == alClient ? 1 : 2; }

 protected:
  uint32_t id_;
  Align align_;
  Rect available_;
};

// A gap in a frame's docking layout: takes `thickness` pixels from the side
// named by its alignment. Owned by its frame (created with the frame as
// owner, destroyed with it).
class Space : public LayoutItem {
 public:
  // Appends itself to owner's spaces and layout list (owner may be null).
  Space(Frame* owner, Align align, int16_t thickness);
  // Leaves the owner's lists.
  ~Space() override;

  void SetAlign(Align align) override;
  void Place(Rect& available) override;
  // Asks the owner to lay out again from this space.
  void Realign() override;

  Frame* Owner() const { return owner_; }
  int16_t Thickness() const { return thickness_; }
  // Stores the thickness and realigns when it changed.
  void SetThickness(int16_t thickness);

 private:
  friend class Frame;
  Frame* owner_;
  int16_t thickness_;
};

}  // namespace quillet

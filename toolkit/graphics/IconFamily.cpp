/*
 * Cuts one strip bitmap into named icon cells as a description entry directs. CreateFromEntry
 * loads the strip, derives a default cell size from the entry's values and the strip's size, then
 * walks the children with a running (x, y) position. The images hold plain pointers to the strip,
 * so the family has to outlive them.
 */
#include "toolkit/graphics/IconFamily.h"

#include <cstring>

#include "toolkit/graphics/FileBitmap.h"
#include "toolkit/runtime/DescriptionNode.h"

namespace quillet {

IconFamily::IconFamily(const char* name, FileBitmap* strip)
    : GraphicsResource(name), strip_(strip), images_(true) {}

IconFamily::~IconFamily() {
  // Images point at the strip, so they go first.
  images_.Clear();
  delete strip_;
}

IconFamily* IconFamily::CreateFromEntry(const DescriptionNode& entry, VfsFolder* folder) {
  if (!entry.TypeIs("IconFamily")) return nullptr;
  FileBitmap* strip = FileBitmap::CreateFromEntry(*entry.PropertyOrEmpty("Bitmap"), folder);
  IconFamily* family = new IconFamily(entry.Name(), strip);
  // Only a constructed family takes over the strip, so a failed allocation has to free it here.
  if (!family) {
    delete strip;
    return nullptr;
  }
  const int stripWidth = strip ? strip->Width() : 0;
  const int stripHeight = strip ? strip->Height() : 0;

  Layout layout = kHorizontal;
  int extent = 0;
  const char* first = entry.Value(0, nullptr);
  const bool named =
      first && (std::strcmp(first, "ipHorizontal") == 0 || std::strcmp(first, "ipVertical") == 0 ||
                std::strcmp(first, "ipMatrix") == 0);
  if (named) {
    if (std::strcmp(first, "ipVertical") == 0) layout = kVertical;
    if (std::strcmp(first, "ipMatrix") == 0) layout = kMatrix;
  }
  // A lone value that is no layout word is the extent itself; with two or more values the extent
  // is the second.
  if (entry.ValueCount() == 1 && !named) {
    extent = entry.IntValue(0, 0);
  } else if (entry.ValueCount() >= 2) {
    extent = entry.IntValue(1, 0);
  }

  Size cell;
  // Without a positive extent the cells are square: a 64 x 16 horizontal strip gives 16 x 16
  // cells, while an extent of 20 gives 20 x 16.
  switch (layout) {
    case kHorizontal:
      cell.Set(extent > 0 ? extent : stripHeight, stripHeight);
      break;
    case kVertical:
      cell.Set(stripWidth, extent > 0 ? extent : stripWidth);
      break;
    case kMatrix:
      cell.Set(entry.IntValue(1, 0), entry.IntValue(2, 0));
      break;
  }
  family->cellSize_ = cell;

  int x = 0, y = 0;
  for (uint16_t i = 0; i < entry.ChildCount(); ++i) {
    const DescriptionNode& child = *entry.Child(i);
    Size size = cell;
    // One value overrides the size along the layout's axis only, and a matrix ignores it; two
    // values replace both sides.
    if (child.ValueCount() == 1) {
      if (layout == kHorizontal) size.width = static_cast<int16_t>(child.IntValue(0, 0));
      if (layout == kVertical) size.height = static_cast<int16_t>(child.IntValue(0, 0));
    } else if (child.ValueCount() == 2) {
      size.Set(child.IntValue(0, 0), child.IntValue(1, 0));
    }
    if (!child.NameIs("Null")) {
      IconImage* image = new IconImage(child.Name(), strip, Point(x, y), size);
      // The list owns an image only after Add succeeds; a refused one is deleted and the walk goes
      // on.
      if (image && !family->images_.Add(image)) delete image;
    }
    switch (layout) {
      case kHorizontal:
        x += size.width;
        break;
      case kVertical:
        y += size.height;
        break;
      case kMatrix:
        x += size.width;
        // The step down is the height of the cell that reached the right edge. With 32 x 32 cells
        // in a strip 64 wide, the third cell lands at (0, 32).
        if (x >= stripWidth) {
          x = 0;
          y += size.height;
        }
        break;
    }
  }
  family->images_.Compact();
  return family;
}

IconImage* IconFamily::FindImage(const char* name) const {
  if (!name) return nullptr;
  for (uint16_t i = 0; i < images_.Count(); ++i) {
    IconImage* image = images_.Item(i);
    if (image->Name() && std::strcmp(image->Name(), name) == 0) return image;
  }
  return nullptr;
}

}  // namespace quillet

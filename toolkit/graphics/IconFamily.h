// A strip bitmap cut into named icon cells ("IconFamily").
#pragma once

#include "toolkit/graphics/GraphicsResource.h"
#include "toolkit/graphics/IconImage.h"
#include "toolkit/graphics/Size.h"
#include "toolkit/runtime/PtrArray.h"

namespace quillet {

class DescriptionNode;
class FileBitmap;
class VfsFolder;

// Owns its strip bitmap and its IconImages. Cells are laid out horizontally
// ("ipHorizontal", the default), vertically ("ipVertical") or row by row
// ("ipMatrix"); children named "Null" take a cell without making an image.
class IconFamily : public GraphicsResource {
 public:
  // Layouts of the cells.
  enum Layout : uint8_t { kHorizontal = 0, kVertical = 1, kMatrix = 2 };

  // name: entry name text (not copied); strip: owned, may be null.
  IconFamily(const char* name, FileBitmap* strip);
  virtual ~IconFamily();
  IconFamily(const IconFamily&) = delete;
  IconFamily& operator=(const IconFamily&) = delete;

  // Builds the family a "GraphicsSet" child entry of type "IconFamily"
  // describes, the strip from its "Bitmap" property (found in folder). Null for
  // other types or when memory fails; the caller owns the result. Cells that
  // fall outside the strip draw only the part inside it.
  static IconFamily* CreateFromEntry(const DescriptionNode& entry, VfsFolder* folder);

  // The first image named name, or null; owned by the family.
  IconImage* FindImage(const char* name) const;

  FileBitmap* Strip() const { return strip_; }
  const Size& CellSize() const { return cellSize_; }
  uint16_t ImageCount() const { return images_.Count(); }
  IconImage* Image(uint16_t index) const { return images_.Item(index); }

 private:
  FileBitmap* strip_;
  Size cellSize_;
  PtrArray<IconImage> images_;
};

}  // namespace quillet

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/TextZone.h"

namespace quillet {

// Bounds of a page's text that the engine copies: zone nesting has seven levels in any layer
// the library writes, and a page holds far fewer zones and bytes than these.
inline constexpr int kMaxZoneDepth = 16;
inline constexpr size_t kMaxTextZones = size_t{1} << 18;
inline constexpr size_t kMaxPageText = size_t{16} << 20;

// A rectangle of inclusive pixels of a picture, origin at the top-left corner.
struct PictureBox {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
};

// Where the page-pixel rectangle of `zone` (unscaled, as Document::ExtractText gives it:
// bottom-left origin, maxima exclusive) falls in a picture of a rendering at subsample `s`
// with block alignment (`alignX`, `alignY`), whose bottom-left pixel is block (`originX`,
// `originY`) of the subsampled page and which is `height` rows high: every block that holds a
// pixel of the rectangle. Not clipped to the picture.
PictureBox ZoneInPicture(const TextZone& zone, int32_t s, int32_t alignX, int32_t alignY,
                         int32_t originX, int32_t originY, int32_t height);

// One page coordinate mapped into a rendering subsampled by `s` (< 1 counts as 1), with
// `align` page pixels before the first block and the rendering cropped at `crop`:
// (v + align) / s - crop, integer division. TextTree::Scale and search hits use it.
inline int32_t ScaleToRendering(int32_t v, int32_t s, int32_t align, int32_t crop) {
  return (v + align) / (s < 1 ? 1 : s) - crop;
}

// A page's hidden text: the zones (stored in pre-order) and the page text their offsets
// point into. Built by Document::ExtractText; owned by the PageImage that holds it.
class TextTree {
 public:
  // Builds the tree from zones given in pre-order with their depth (0 = top level) and the
  // page text. A zone deeper than its predecessor by more than one is attached to the
  // predecessor. Returns false (tree empty) when the memory is not there.
  struct Entry {
    int depth = 0;
    TextZone zone;  // links are ignored
  };
  bool Build(const std::vector<Entry>& entries, std::string text);

  // The first top-level zone (further top-level zones are its siblings); null when empty.
  TextZone* Root() { return zones_.empty() ? nullptr : &zones_.front(); }
  const TextZone* Root() const { return zones_.empty() ? nullptr : &zones_.front(); }
  // All zones in pre-order.
  const std::vector<TextZone>& Zones() const { return zones_; }
  std::vector<TextZone>& Zones() { return zones_; }
  // UTF-8 page text: every leaf's text followed by its kind's separator, every zone with
  // children closed by its own separator.
  const std::string& Text() const { return text_; }
  // Number of zones of `kind`.
  size_t Count(int32_t kind) const;

  // Maps every rectangle to a rendering: x -> (x + alignX) / s - cropX, likewise for y
  // (integer division). s < 1 counts as 1.
  void Scale(int32_t s, int32_t alignX, int32_t alignY, int32_t cropX, int32_t cropY);

 private:
  std::vector<TextZone> zones_;
  std::string text_;
};

}  // namespace quillet

#pragma once

#include <cstdint>
#include <memory>

#include "engine/ByteBuffer.h"
#include "engine/ReflowData.h"
#include "engine/TextTree.h"

namespace quillet {

// Where the ink buffer's bytes come from.
enum class InkSource {
  None,        // no ink buffer (the page could not be decoded or the memory was not there)
  Mask,        // black-pixel counts of the bilevel foreground, contrast-stretched
  Background,  // darkness (255 - luma) of the background: a page without a mask
  Blank,       // zeros: a page with neither mask nor background
};

// One rendered page: its ink buffer, optional colour buffer and text tree, at one display
// resolution. Made by RenderMask / RenderColour (engine/Render.h) through Document::GetPage
// and owned by the Document's PageCache. All sizes are pixels, all resolutions dots per inch.
class PageImage {
 public:
  PageImage() = default;
  virtual ~PageImage() = default;
  PageImage(const PageImage&) = delete;
  PageImage& operator=(const PageImage&) = delete;

  // A page image that carries reflow fields (what the viewer passes as its spare).
  static std::unique_ptr<PageImage> WithReflow();

  int32_t page = -1;  // 0-based page number

  // Ink: width x height bytes, row stride = width, row 0 = bottom row; 0 no ink .. 255 full.
  // Empty when the page could not be rendered (or it has been stripped by the cache).
  ByteBuffer ink;
  InkSource inkSource = InkSource::None;  // what the last rendering of the ink showed
  int32_t width = 0;   // ink-buffer size after trimming; the page's own size when not rendered
  int32_t height = 0;  //
  std::unique_ptr<TextTree> text;  // scaled to ink-buffer pixels; null without a text layer

  int32_t displayResolution = 0;  // effective display resolution
  int32_t pageResolution = 0;     // the page's own resolution ("MaxDPI")
  int32_t cropX = 0;              // left of the ink buffer in the untrimmed subsampled page
  int32_t cropY = 0;              // bottom of the ink buffer in the untrimmed subsampled page

  // Colour: colourWidth x colourHeight pixels of blue, green, red; row 0 = bottom; untrimmed.
  int32_t colourWidth = 0;
  int32_t colourHeight = 0;
  // Block of the untrimmed subsampled page (the ink buffer's grid, before the crop) in the
  // colour buffer's column 0 / row 0: 1 where a turned page's partial edge block falls at
  // the start of an axis and the colour buffer leaves it out, else 0.
  int32_t colourX = 0;
  int32_t colourY = 0;
  ByteBuffer colour;
  // Colour was asked for and the page has no background: it is shown from its ink in colour
  // mode too, and not asked again.
  bool noBackground = false;

  // Rendering geometry kept so that a stripped entry can be brought back exactly.
  int32_t subsample = 1;  // each ink byte covers subsample x subsample page pixels
  int32_t alignX = 0;     // page pixels before column 0 in the first block column (turned pages)
  int32_t alignY = 0;     // page pixels below row 0 in the first block row (turned pages)

  // Reflow fields (items, analysis, markers); null on a plain page.
  std::unique_ptr<ReflowData> reflow;

  // Frees the ink and colour buffers; sizes, resolutions and crop origin stay.
  void StripBuffers();
  // Frees the text tree.
  void StripText();
};

}  // namespace quillet

#pragma once

#include <cstdint>

#include "engine/ByteBuffer.h"
#include "engine/PageImage.h"

namespace quillet {

class Document;
class LibraryDocument;

// While an arena is set, the buffers that RenderMask and RenderColour hand back (ink, counts,
// colour) are carved from it where they fit, else they come from the C allocator. Null (the
// default) clears it. For one process rendering on one thread: the decoding worker.
void SetRenderArena(BufferArena* arena);

// Subsampling factor for a page of `pageResolution` dots per inch shown at `requested`
// dots per inch: pageResolution / requested, at least 1 (requested < 1 counts as 1).
int32_t SubsampleFor(int32_t pageResolution, int32_t requested);

// One rendering of a page: which buffers are wanted at which resolution.
struct RenderRequest {
  int32_t page = 0;        // 0-based
  int32_t resolution = 0;  // requested dots per inch (the effective one when !mask)
  bool mask = false;       // the ink buffer (RenderMask)
  bool colour = false;     // the colour buffer (RenderColour); the ink is rendered for it
  bool counts = false;     // the mask counts before the contrast stretch
};

// What a RenderRequest gave.
struct RenderResult {
  bool maskOk = false;        // the ink buffer was rendered
  bool colourOk = false;      // the colour buffer was rendered
  bool noBackground = false;  // colour was asked for and the decoded page has no background
  bool incomplete = false;    // the page decoded but a part asked for could not be rendered
  int32_t resolution = 0;     // the effective resolution (the request's when nothing was rendered)
};

// Renders the ink buffer of `page` (0-based) into `image`: each byte counts the black page
// pixels of one subsample x subsample block (saturated at 255), trimmed to the ink plus one
// pixel on each side, then contrast-stretched. A page without a mask renders the darkness of
// its background, or zeros (white paper) when it has no background either; see InkSource.
// `resolution` (dots per inch) is replaced by the effective resolution as soon as the page's
// own is known. Returns false with no ink buffer (width and height the page's own size, or
// 0 when it could not be decoded) when the page cannot be decoded or the memory is not there.
bool RenderMask(Document& document, int32_t page, int32_t& resolution, PageImage& image);
// The same, also handing back in `counts` the ink buffer's black-pixel counts before the
// contrast stretch (same size; left empty when the memory is not there or the ink does not
// come from a mask).
bool RenderMask(Document& document, int32_t page, int32_t& resolution, PageImage& image,
                ByteBuffer& counts);

// Renders the colour buffer of `page` at `resolution` (the effective one) into `image`: the
// page's background at the target size, with the foreground colours blended in where the
// mask has ink. Returns false, with no colour buffer, when the page has no background,
// cannot be decoded, or the memory is not there.
bool RenderColour(Document& document, int32_t page, int32_t resolution, PageImage& image);
// The same with the counts RenderMask handed back for this image (null or empty: the mask's
// coverage is rendered again).
bool RenderColour(Document& document, int32_t page, int32_t resolution, PageImage& image,
                  const ByteBuffer* counts);

// The same renderings made by the library in this process (what the decoding worker runs).
// `keepCounts`: hand back the counts as above, else `counts` stays empty.
bool RenderMask(LibraryDocument& document, int32_t page, int32_t& resolution, PageImage& image,
                ByteBuffer& counts, bool keepCounts);
bool RenderColour(LibraryDocument& document, int32_t page, int32_t resolution, PageImage& image,
                  const ByteBuffer* counts);
// True when the page decodes and has a background (a one-pixel rendering: cheap).
bool HasBackground(LibraryDocument& document, int32_t page);

}  // namespace quillet

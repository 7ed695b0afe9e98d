#pragma once

#include <cstdint>

#include "engine/PageImage.h"

namespace quillet {

class Document;

// Subsampling factor for a page of `pageResolution` dots per inch shown at `requested`
// dots per inch: pageResolution / requested, at least 1 (requested < 1 counts as 1).
int32_t SubsampleFor(int32_t pageResolution, int32_t requested);

// Renders the ink buffer of `page` (0-based) into `image`: each byte counts the black page
// pixels of one subsample x subsample block (saturated at 255), trimmed to the ink plus one
// pixel on each side, then contrast-stretched. `resolution` (dots per inch) is replaced by
// the effective resolution as soon as the page's own is known. Returns false with no ink
// buffer (width and height the page's own size) when the page has no mask, cannot be
// decoded, or the memory is not there.
bool RenderMask(Document& document, int32_t page, int32_t& resolution, PageImage& image);
// The same, also handing back in `counts` the ink buffer's black-pixel counts before the
// contrast stretch (same size; left empty when the memory is not there), which spares
// RenderColour a second rendering of the mask.
bool RenderMask(Document& document, int32_t page, int32_t& resolution, PageImage& image,
                ByteBuffer& counts);

// Renders the colour buffer of `page` at `resolution` (the effective one) into `image`: the
// page's background at the target size, with the foreground colours blended in where the
// ink buffer has ink. Returns false, with no colour buffer, when the page has no background,
// cannot be decoded, or the memory is not there.
bool RenderColour(Document& document, int32_t page, int32_t resolution, PageImage& image);
// The same with the counts RenderMask handed back for this image (null or empty: the mask's
// coverage is rendered again).
bool RenderColour(Document& document, int32_t page, int32_t resolution, PageImage& image,
                  const ByteBuffer* counts);

}  // namespace quillet

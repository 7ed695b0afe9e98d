/*
 * Allocates page images with reflow data and frees the heavy parts of existing ones.
 */
#include "engine/PageImage.h"

#include <new>

namespace quillet {

std::unique_ptr<PageImage> PageImage::WithReflow() {
  std::unique_ptr<PageImage> image(new (std::nothrow) PageImage);
  // If only this allocation fails, the image is still returned, with reflow null.
  if (image) image->reflow.reset(new (std::nothrow) ReflowData);
  return image;
}

void PageImage::StripBuffers() {
  ink.Reset();
  colour.Reset();
}

void PageImage::StripText() {
  text.reset();
}

}  // namespace quillet

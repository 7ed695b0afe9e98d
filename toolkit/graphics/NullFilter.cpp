/*
 * Gives painting, combining and pixel filtering empty bodies, leaving the target untouched.
 */
#include "toolkit/graphics/NullFilter.h"

namespace quillet {

void NullFilter::PaintColor(Pixel565*, const Color&) {}
void NullFilter::CombinePixel(Pixel565*, Pixel565) {}
void NullFilter::FilterPixel(Pixel565*) {}

}  // namespace quillet

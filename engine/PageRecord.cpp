/*
 * Owns one decoded page handle, and every replacement, move or reset goes through Set so the old
 * handle is released.
 */
#include "engine/PageRecord.h"

#include <libdjvu/ddjvuapi.h>

#include <utility>

namespace quillet {

PageRecord::PageRecord(PageRecord&& other) noexcept
    : image_(std::exchange(other.image_, nullptr)) {}

PageRecord& PageRecord::operator=(PageRecord&& other) noexcept {
  if (this != &other) Set(std::exchange(other.image_, nullptr));
  return *this;
}

void PageRecord::Set(ddjvu_page_s* image) {
  // Setting the handle already held must not release it.
  if (image_ != nullptr && image_ != image) ddjvu_page_release(image_);
  image_ = image;
}

void PageRecord::Reset() {
  Set(nullptr);
}

}  // namespace quillet

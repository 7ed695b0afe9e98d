#pragma once

struct ddjvu_page_s;

namespace quillet {

// The library's decoded page for one page number: null until first asked for, then kept
// until the document is closed. Move-only owner of the library handle.
class PageRecord {
 public:
  PageRecord() = default;
  ~PageRecord() { Reset(); }
  PageRecord(PageRecord&& other) noexcept;
  PageRecord& operator=(PageRecord&& other) noexcept;
  PageRecord(const PageRecord&) = delete;
  PageRecord& operator=(const PageRecord&) = delete;

  // The decoded page, not owned by the caller; null until set.
  ddjvu_page_s* image() const { return image_; }
  // Takes ownership of a decoded page, releasing the previous one.
  void Set(ddjvu_page_s* image);
  // Releases the page.
  void Reset();

 private:
  ddjvu_page_s* image_ = nullptr;
};

}  // namespace quillet

// The render cache: trim tiers, lookups, and the fetch with its spare.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Document.h"
#include "engine/PageCache.h"
#include "engine/PageImage.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/DjvuFixture.h"
#include "tests/support/TempDir.h"

namespace quillet {
namespace {

using fixture::PageSpec;
using fixture::ZoneKind;
using fixture::ZoneSpec;
using test::FileUrl;

std::unique_ptr<PageImage> Complete(int32_t page, int32_t resolution) {
  auto image = PageImage::WithReflow();
  image->page = page;
  image->displayResolution = resolution;
  image->width = image->height = 4;
  EXPECT_TRUE(image->ink.Allocate(16, true));
  EXPECT_TRUE(image->colour.Allocate(48, true));
  image->text = std::make_unique<TextTree>();
  image->reflow->upMarker = 3;
  return image;
}

// What each position keeps, newest first: "I" ink and colour and text, "T" text only,
// "-" geometry only.
std::string Tiers(const PageCache& cache) {
  std::string tiers;
  for (int32_t i = 0; i < cache.Count(); ++i) {
    const PageImage* image = cache.At(i);
    if (!image->ink.empty() && !image->colour.empty() && image->text) {
      tiers += 'I';
    } else if (image->ink.empty() && image->colour.empty()) {
      tiers += image->text ? 'T' : '-';
    } else {
      tiers += '?';
    }
  }
  return tiers;
}

TEST(PageCacheTrim, TiersByLimit) {
  struct Case {
    int32_t limit;
    int inserts;
    std::string tiers;
  };
  const Case cases[] = {
      {1, 3, "IIT"},
      {1, 4, "IIT"},  // the oldest of four is deleted
      {2, 6, "IIITT-"},
      {10, 35, std::string(11, 'I') + std::string(10, 'T') + std::string(9, '-')},
      {0, 12, std::string(12, 'I')},  // no limit: nothing is stripped or deleted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("limit " + std::to_string(c.limit) + ", " + std::to_string(c.inserts));
    PageCache cache;
    cache.SetLimit(c.limit);
    for (int i = 0; i < c.inserts; ++i) cache.Insert(Complete(i, 100));
    EXPECT_EQ(Tiers(cache), c.tiers);
    EXPECT_EQ(cache.At(0)->page, c.inserts - 1);
    // Geometry, key and reflow data survive stripping.
    const PageImage* oldest = cache.At(cache.Count() - 1);
    EXPECT_EQ(oldest->width, 4);
    EXPECT_EQ(oldest->displayResolution, 100);
    EXPECT_EQ(oldest->reflow->upMarker, 3);
  }
}

TEST(PageCacheTrim, LookupMovesToHeadByPageAndResolution) {
  PageCache cache;
  cache.SetLimit(1);
  cache.Insert(Complete(7, 100));
  cache.Insert(Complete(8, 100));
  cache.Insert(Complete(9, 150));
  EXPECT_EQ(cache.Lookup(7, 150), nullptr);
  EXPECT_EQ(cache.Find(7, 100), cache.At(2));
  PageImage* hit = cache.Lookup(7, 100);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(cache.At(0), hit);
  EXPECT_EQ(cache.Current(), hit);
  cache.Clear();
  EXPECT_EQ(cache.Count(), 0);
  EXPECT_EQ(cache.Current(), nullptr);
}

// A page image that records its own deletion.
class Watched : public PageImage {
 public:
  explicit Watched(bool* deleted) : deleted_(deleted) {}
  ~Watched() override { *deleted_ = true; }

 private:
  bool* deleted_;
};

class CacheFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    PageSpec page;
    page.text = ZoneSpec::make(ZoneKind::Page, {},
                               {ZoneSpec::leaf(ZoneKind::Word, {100, 100, 300, 160}, "word")});
    page.ink = fixture::wordRects(*page.text);
    page.background = fixture::Background{{200, 200, 100}, {200, 200, 100}};
    ASSERT_TRUE(fixture::writeBundled(dir_.file("book.djvu"), {page, page, page, page}));
    ASSERT_TRUE(doc_.Open(FileUrl(dir_.file("book.djvu"))));
  }
  fixture::TempDir dir_;
  Document doc_;
};

TEST_F(CacheFetch, SecondFetchHitsAndDeletesTheSpare) {
  int32_t dpi = 100;
  PageImage* first = doc_.GetPage(2, false, dpi, PageImage::WithReflow());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->page, 2);
  EXPECT_NE(first->reflow, nullptr) << "the spare was used";
  bool deleted = false;
  PageImage* second = doc_.GetPage(2, false, dpi, std::make_unique<Watched>(&deleted));
  EXPECT_EQ(second, first);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(doc_.Cache().Count(), 1);
  // Colour asked for later is added to the cached entry.
  EXPECT_TRUE(first->colour.empty());
  EXPECT_EQ(doc_.GetPage(2, true, dpi, nullptr), first);
  EXPECT_FALSE(first->colour.empty());
}

TEST_F(CacheFetch, ResolutionChangeMissesAndKeepsTheOldEntry) {
  int32_t dpi = 100;
  PageImage* at100 = doc_.GetPage(0, false, dpi, nullptr);
  dpi = 150;
  PageImage* at150 = doc_.GetPage(0, false, dpi, nullptr);
  ASSERT_NE(at150, nullptr);
  EXPECT_NE(at150, at100);
  EXPECT_EQ(at150->displayResolution, 150);
  EXPECT_EQ(doc_.Cache().Count(), 2);
  // A request above the page's own renders at 300 and reports it; asking 300 then hits.
  dpi = 1000;
  PageImage* full = doc_.GetPage(0, false, dpi, nullptr);
  EXPECT_EQ(dpi, 300);
  EXPECT_EQ(doc_.GetPage(0, false, dpi, nullptr), full);
}

// With L = 1 going back to a page that lost its buffers renders it again, with the same
// pixels and its text, under its old key.
TEST_F(CacheFetch, StrippedEntryComesBack) {
  doc_.SetCacheLimit(1);
  int32_t dpi = 100;
  PageImage* page0 = doc_.GetPage(0, true, dpi, nullptr);
  ASSERT_NE(page0, nullptr);
  const std::vector<uint8_t> ink(page0->ink.data(), page0->ink.data() + page0->ink.size());
  const int32_t cropX = page0->cropX, cropY = page0->cropY;
  ASSERT_NE(page0->text, nullptr);
  const TextZone word = *page0->text->Root()->firstChild;
  for (int32_t p = 1; p <= 2; ++p) ASSERT_NE(doc_.GetPage(p, true, dpi, nullptr), nullptr);
  ASSERT_EQ(doc_.Cache().Count(), 3);
  EXPECT_EQ(doc_.Cache().At(2), page0);
  EXPECT_TRUE(page0->ink.empty());
  EXPECT_TRUE(page0->colour.empty());
  EXPECT_NE(page0->text, nullptr);

  // A fourth page deletes the oldest entry: at most 3L entries.
  ASSERT_NE(doc_.GetPage(3, true, dpi, nullptr), nullptr);
  EXPECT_EQ(doc_.Cache().Count(), 3);
  EXPECT_EQ(doc_.Cache().Find(0, 100), nullptr);

  // Page 1 is now the stripped one; fetch it back.
  PageImage* page1 = doc_.Cache().Find(1, 100);
  ASSERT_NE(page1, nullptr);
  ASSERT_TRUE(page1->ink.empty());
  page1->StripText();  // as at position 2L+1 and beyond
  EXPECT_EQ(doc_.GetPage(1, true, dpi, nullptr), page1);
  EXPECT_EQ(doc_.Cache().At(0), page1);
  EXPECT_EQ(std::vector<uint8_t>(page1->ink.data(), page1->ink.data() + page1->ink.size()), ink);
  EXPECT_EQ(page1->cropX, cropX);
  EXPECT_EQ(page1->cropY, cropY);
  EXPECT_FALSE(page1->colour.empty());
  ASSERT_NE(page1->text, nullptr);
  const TextZone& again = *page1->text->Root()->firstChild;
  EXPECT_EQ(again.xMin, word.xMin);
  EXPECT_EQ(again.yMin, word.yMin);
  EXPECT_EQ(again.xMax, word.xMax);
  EXPECT_EQ(again.yMax, word.yMax);
  EXPECT_EQ(dpi, 100);
}

}  // namespace
}  // namespace quillet

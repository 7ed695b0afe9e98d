// Reflow of rendered pages: DjVu fixtures with known words, pictures and specks, corpus pages
// with text layers, and the `quillet-render reflow` export.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/Document.h"
#include "engine/PageImage.h"
#include "engine/ReflowAnalysis.h"
#include "engine/ReflowLayout.h"
#include "tests/support/Command.h"
#include "tests/support/DjvuFixture.h"

namespace quillet {
namespace {

using fixture::PageRect;
using fixture::PageSpec;
using fixture::ZoneKind;
using fixture::ZoneSpec;

constexpr int32_t kViewWidth = 240;
constexpr int32_t kViewHeight = 320;

// A fetched, analysed page of an open document.
PageImage* FetchAnalysed(Document& doc, int32_t page, int32_t dpi) {
  int32_t resolution = dpi;
  PageImage* image = doc.GetPage(page, false, resolution, PageImage::WithReflow());
  if (image != nullptr) AnalysePage(*image);
  return image;
}

// The rows and columns of an item's ink, in screen orientation (row 0 = the item's top row).
struct InkShape {
  std::vector<std::pair<int32_t, int32_t>> pixels;  // (row, column)
};

InkShape ShapeOf(const PageImage& page, const ReflowItem& item) {
  InkShape shape;
  for (int32_t k = 0; k <= item.y1 - item.y0; ++k)
    for (int32_t l = 0; l <= item.x1 - item.x0; ++l)
      if (page.ink.data()[static_cast<size_t>(item.y1 - k) * page.width + item.x0 + l] != 0)
        shape.pixels.push_back({k, l});
  return shape;
}

// First row of the trailing run of uniform rows (end-of-page fill, or white below the view).
int32_t ContentEnd(const uint8_t* screen, int32_t width, int32_t height) {
  int32_t end = height;
  while (end > 0) {
    const uint8_t* row = screen + static_cast<size_t>(end - 1) * width;
    bool uniform = true;
    for (int32_t x = 1; x < width && uniform; ++x) uniform = row[x] == row[0];
    if (!uniform) break;
    --end;
  }
  return end;
}

// True when some placement puts every ink pixel of `shape` on a dark pixel of the screen's
// content (other ink may lie around it).
bool ShapeShows(const InkShape& shape, const uint8_t* screen, int32_t width, int32_t rows) {
  if (shape.pixels.empty()) return true;
  const auto [k0, l0] = shape.pixels.front();
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < width; ++c) {
      if (screen[static_cast<size_t>(r) * width + c] == 255) continue;
      const int32_t top = r - k0;
      const int32_t left = c - l0;
      bool all = true;
      for (const auto& [k, l] : shape.pixels) {
        const int32_t y = top + k, x = left + l;
        if (y < 0 || y >= rows || x < 0 || x >= width ||
            screen[static_cast<size_t>(y) * width + x] == 255) {
          all = false;
          break;
        }
      }
      if (all) return true;
    }
  }
  return false;
}

// Pages forward from the first item: the screens' ranges chain over all items, and every
// placed item's ink shows on its screen. Returns the first item of every screen.
std::vector<int32_t> PageForward(PageImage& page, int32_t viewWidth, int32_t viewHeight) {
  std::vector<int32_t> starts;
  ReflowData& reflow = *page.reflow;
  reflow.upMarker = reflow.downMarker = -1;
  int32_t expected = 0;
  for (int screen = 0; screen < 10000; ++screen) {
    int32_t usedWidth = 0, usedHeight = 0;
    auto pixels = LayoutReflow(page, viewWidth, viewHeight, kReflowGapLimit, kReflowLineSpacing,
                               usedWidth, usedHeight);
    EXPECT_TRUE(pixels);
    if (!pixels) return starts;
    EXPECT_EQ(reflow.upMarker, expected);
    EXPECT_TRUE(reflow.downMarker > reflow.upMarker || reflow.ItemCount() == 0)
        << "screen " << screen << " at item " << reflow.upMarker << " placed nothing";
    starts.push_back(reflow.upMarker);
    const int32_t rows = ContentEnd(pixels.get(), page.width, page.height);
    for (int32_t i = reflow.upMarker; i < reflow.downMarker; ++i) {
      EXPECT_TRUE(ShapeShows(ShapeOf(page, reflow.items[i]), pixels.get(), page.width, rows))
          << "item " << i << " is not on screen " << screen;
    }
    if (reflow.downMarker >= reflow.ItemCount() || reflow.downMarker <= reflow.upMarker)
      return starts;
    expected = reflow.downMarker;
    reflow.upMarker = reflow.downMarker;
  }
  ADD_FAILURE() << "paging did not end";
  return starts;
}

void CheckFitPrevious(PageImage& page, const std::vector<int32_t>& starts, int32_t viewWidth,
                      int32_t viewHeight) {
  ReflowData& reflow = *page.reflow;
  for (int32_t start : starts) {
    reflow.upMarker = start;
    FitPreviousScreen(page, viewWidth, viewHeight, kReflowGapLimit, kReflowLineSpacing);
    int32_t w = 0, h = 0;
    auto pixels =
        LayoutReflow(page, viewWidth, viewHeight, kReflowGapLimit, kReflowLineSpacing, w, h);
    ASSERT_TRUE(pixels);
    EXPECT_LE(reflow.upMarker, start);
    if (start > 0) {
      EXPECT_LT(reflow.upMarker, start) << "back from the screen at " << start;
    }
  }
}

// Ink with a texture, so that a word's pixels identify it on a screen.
void Texture(fixture::Bitmap& bitmap, PageRect r, std::mt19937& rng) {
  for (int y = r.ymin; y < r.ymax; ++y)
    for (int x = r.xmin; x < r.xmax; ++x) bitmap.set(x, y, rng() % 2 == 0);
}

ZoneSpec Word(PageRect r, const char* text) {
  return ZoneSpec::leaf(ZoneKind::Word, r, text);
}

// 600 x 400 at 100 dpi (rendered at 100 dpi: one ink pixel per page pixel). Three lines,
// a framed picture above them with a mark inside the frame, a picture between two words of
// the second line, and two specks (one and two pixels) between the second and third lines.
PageSpec KnownPage() {
  PageSpec page;
  page.width = 600;
  page.height = 400;
  page.dpi = 100;
  page.text = ZoneSpec::make(
      ZoneKind::Page, {},
      {ZoneSpec::make(ZoneKind::Line, {},
                      {Word({50, 300, 150, 330}, "alpha"), Word({170, 300, 260, 330}, "beta"),
                       Word({280, 300, 560, 330}, "gamma")}),
       ZoneSpec::make(ZoneKind::Line, {},
                      {Word({50, 250, 140, 280}, "delta"), Word({220, 250, 300, 280}, "eps")}),
       ZoneSpec::make(ZoneKind::Line, {},
                      {Word({50, 100, 200, 130}, "zeta"), Word({220, 100, 300, 130}, "eta")})});
  fixture::Bitmap bitmap(page.width, page.height);
  std::mt19937 rng(7);
  for (const PageRect& r : fixture::wordRects(*page.text)) Texture(bitmap, r, rng);
  bitmap.fill({100, 350, 200, 352});  // frame of the top picture
  bitmap.fill({100, 388, 200, 390});
  bitmap.fill({100, 350, 102, 390});
  bitmap.fill({198, 350, 200, 390});
  bitmap.fill({140, 365, 150, 375});  // a mark inside the frame
  bitmap.fill({160, 252, 200, 278});  // between "delta" and "eps"
  bitmap.set(400, 200, true);         // one-pixel speck
  bitmap.set(450, 200, true);         // two-pixel speck
  bitmap.set(451, 200, true);
  page.bitmap = bitmap;
  return page;
}

std::string Kinds(const ReflowData& reflow) {
  std::string s;
  for (const ReflowItem& item : reflow.items) {
    s += item.kind == kReflowWord ? 'W' : 'P';
    if (item.lineBreak) s += '|';
  }
  return s;
}

class ReflowPage : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.valid()); }
  std::filesystem::path Write(const std::string& name, const PageSpec& page) {
    const std::filesystem::path path = dir_.file(name);
    const fixture::Status s = fixture::writePage(path, page);
    EXPECT_TRUE(s) << s.message;
    return path;
  }
  fixture::TempDir dir_;
};

TEST_F(ReflowPage, KnownWordsPicturesAndSpecksComeInReadingOrder) {
  Document doc;
  ASSERT_TRUE(doc.Open("file://" + Write("known.djvu", KnownPage()).string()));
  PageImage* page = FetchAnalysed(doc, 0, 100);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->text);
  ASSERT_NE(page->reflow->analysis, nullptr);
  // Picture above the first line first; the picture beside the second line after the word to
  // its left; the two-pixel speck before the third line; the one-pixel speck and the mark
  // inside the frame gone. Short lines end with a break, the full first line does not.
  EXPECT_EQ(Kinds(*page->reflow), "PWWWWPW|PWW|");
  ASSERT_EQ(page->reflow->ItemCount(), 10);
  const ReflowItem& speck = page->reflow->items[7];
  EXPECT_EQ(speck.x1 - speck.x0, 1);
  EXPECT_EQ(speck.y1 - speck.y0, 0);
  const ReflowItem& frame = page->reflow->items[0];
  EXPECT_EQ(frame.x1 - frame.x0, 99);
  EXPECT_EQ(frame.y1 - frame.y0, 39);
  EXPECT_EQ(page->reflow->bufferSize, page->width * page->height);

  // A short view, so that the page takes several screens.
  const std::vector<int32_t> starts = PageForward(*page, kViewWidth, 100);
  EXPECT_GT(starts.size(), 2u);
  CheckFitPrevious(*page, starts, kViewWidth, 100);
}

TEST_F(ReflowPage, WordsThatCoverAllInkGiveOnlyWords) {
  PageSpec spec = KnownPage();
  spec.bitmap.reset();
  spec.ink = fixture::wordRects(*spec.text);
  Document doc;
  ASSERT_TRUE(doc.Open("file://" + Write("words.djvu", spec).string()));
  PageImage* page = FetchAnalysed(doc, 0, 100);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Kinds(*page->reflow), "WWWWW|WW|");
  EXPECT_EQ(page->reflow->analysis->ComponentCount(), 0);
}

TEST_F(ReflowPage, PagesWithoutTextHaveNoItemsAndNoAnalysis) {
  PageSpec spec = KnownPage();
  spec.text.reset();
  Document doc;
  ASSERT_TRUE(doc.Open("file://" + Write("plain.djvu", spec).string()));
  PageImage* page = FetchAnalysed(doc, 0, 100);
  ASSERT_NE(page, nullptr);
  ASSERT_FALSE(page->ink.empty());
  EXPECT_EQ(page->reflow->analysis, nullptr);
  EXPECT_EQ(page->reflow->ItemCount(), 0);
  int32_t w = 0, h = 0;
  EXPECT_EQ(LayoutReflow(*page, kViewWidth, kViewHeight, kReflowGapLimit, kReflowLineSpacing, w, h),
            nullptr);
}

TEST_F(ReflowPage, AnalysisRunsOnceAndSurvivesAStrippedBuffer) {
  Document doc;
  ASSERT_TRUE(doc.Open("file://" + Write("known.djvu", KnownPage()).string()));
  PageImage* page = FetchAnalysed(doc, 0, 100);
  ASSERT_NE(page, nullptr);
  const LayoutAnalysis* first = page->reflow->analysis.get();
  page->reflow->upMarker = 4;
  page->StripBuffers();
  EXPECT_TRUE(AnalysePage(*page));
  EXPECT_EQ(page->reflow->analysis.get(), first);
  EXPECT_EQ(page->reflow->ItemCount(), 10);
  EXPECT_EQ(page->reflow->upMarker, 4);
  int32_t w = 0, h = 0;
  EXPECT_EQ(LayoutReflow(*page, kViewWidth, kViewHeight, kReflowGapLimit, kReflowLineSpacing, w, h),
            nullptr)
      << "no ink, no screen";
}

// Corpus pages with text layers, at the viewer's default resolution and a finer one.
TEST(ReflowCorpus, EveryItemIsShownOnceAndPagingBackStartsEarlier) {
  const char* corpus = std::getenv("QUILLET_CORPUS");
  if (corpus == nullptr) GTEST_SKIP() << "QUILLET_CORPUS is not set";
  struct Case {
    const char* file;
    int32_t pages;
    int32_t dpi;
  };
  for (const Case& c :
       {Case{"DjVu3Spec_5-10.djvu", 6, 100}, Case{"DjVu3Spec_5-10.djvu", 2, 150},
        Case{"ccitt_2.djvu", 1, 100}, Case{"czech_1-3.djvu", 3, 100}, Case{"carte.djvu", 1, 50}}) {
    const std::filesystem::path path = std::filesystem::path(corpus) / c.file;
    if (!std::filesystem::exists(path)) continue;
    Document doc;
    ASSERT_TRUE(doc.Open("file://" + path.string())) << path;
    for (int32_t p = 0; p < c.pages && p < doc.PageCount(); ++p) {
      SCOPED_TRACE(testing::Message() << c.file << " page " << p + 1 << " at " << c.dpi);
      PageImage* page = FetchAnalysed(doc, p, c.dpi);
      ASSERT_NE(page, nullptr);
      if (!page->text || page->ink.empty()) continue;
      ASSERT_GT(page->reflow->ItemCount(), 0);
      const std::vector<int32_t> starts = PageForward(*page, kViewWidth, kViewHeight);
      CheckFitPrevious(*page, starts, kViewWidth, kViewHeight);
      doc.Cache().Clear();
    }
  }
}

TEST_F(ReflowPage, ExportWritesEveryScreenOfEveryPage) {
  const char* bin = std::getenv("QUILLET_BIN");
  if (bin == nullptr) GTEST_SKIP() << "QUILLET_BIN is not set";
  const std::string tool = (std::filesystem::path(bin) / "quillet-render").string();
  PageSpec plain = KnownPage();
  plain.text.reset();
  const std::filesystem::path book = dir_.file("book.djvu");
  ASSERT_TRUE(fixture::writeBundled(book, {KnownPage(), plain, KnownPage()}));
  const std::filesystem::path out = dir_.file("screens");

  const std::vector<std::string> argv = {tool,  "reflow",   book.string(), "-p", "1-3",       "-d",
                                         "100", "--screen", "240x320",     "-o", out.string(),
                                         "--style", "plain"};
  const fixture::CommandResult r = fixture::runCommand(argv);
  // The page without a text layer gives nothing to reflow, which fails the run; the other
  // pages are written all the same.
  EXPECT_EQ(r.exitCode, 1) << r.describe(argv);
  EXPECT_NE(r.err.find("page 2 gives nothing to reflow"), std::string::npos) << r.err;

  // The same layout through the engine gives the screen count of each page.
  Document doc;
  ASSERT_TRUE(doc.Open("file://" + book.string()));
  PageImage* page = FetchAnalysed(doc, 0, 100);
  ASSERT_NE(page, nullptr);
  const size_t perPage = PageForward(*page, kViewWidth, kViewHeight).size();
  const std::string expected = "page 1 items 10 pictures 3 screens " + std::to_string(perPage) +
                               "\npage 2 items 0 pictures 0 screens 0 (no text layer)\n" +
                               "page 3 items 10 pictures 3 screens " + std::to_string(perPage) +
                               "\n";
  EXPECT_EQ(r.out, expected);
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(out)) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 2 * perPage);
  char last[32];
  std::snprintf(last, sizeof last, "screen-%04zu.png", 2 * perPage);
  EXPECT_TRUE(std::filesystem::exists(out / last));
}

TEST_F(ReflowPage, ExportRefusesBadArguments) {
  const char* bin = std::getenv("QUILLET_BIN");
  if (bin == nullptr) GTEST_SKIP() << "QUILLET_BIN is not set";
  const std::string tool = (std::filesystem::path(bin) / "quillet-render").string();
  const std::string file = Write("known.djvu", KnownPage()).string();
  const std::string out = dir_.file("out").string();
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  const std::vector<Case> cases = {
      {{file, "-p", "1", "-o", out}, 2},                           // no screen
      {{file, "-p", "2-1", "--screen", "240x320", "-o", out}, 2},  // backwards range
      {{file, "-p", "0", "--screen", "240x320", "-o", out}, 2},    // pages count from 1
      {{file, "-p", "1", "--screen", "240", "-o", out}, 2},        // no height
      {{file, "-p", "1", "--screen", "0x320", "-o", out}, 2},      //
      {{file, "-p", "1", "--screen", "240x320"}, 2},               // no folder
      {{file, "-p", "1-2", "--screen", "240x320", "-o", out}, 1},  // past the last page
      {{dir_.file("none.djvu").string(), "-p", "1", "--screen", "240x320", "-o", out}, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {tool, "reflow"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const fixture::CommandResult r = fixture::runCommand(argv);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.describe(argv);
    EXPECT_FALSE(r.err.empty());
  }
}

}  // namespace
}  // namespace quillet

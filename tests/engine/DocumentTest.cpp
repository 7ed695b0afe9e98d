// Opening documents, decoded pages and the text layer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Document.h"
#include "engine/LibraryDocument.h"
#include "engine/PageImage.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/DjvuFixture.h"
#include "tests/support/TempDir.h"

namespace quillet {
namespace {

using fixture::PageRect;
using fixture::PageSpec;
using fixture::ZoneKind;
using fixture::ZoneSpec;
using test::FileUrl;

// The size comes from the string, so zero bytes inside it reach the file. The stream is a
// temporary that closes at the end of the statement, so the bytes are on disk before a test opens
// the file.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Whatever is wrong with the file, Open says false, nothing stays open and nothing is
// printed.
TEST(DocumentOpen, RefusesBadFiles) {
  fixture::TempDir dir;
  PageSpec page;
  page.ink = {{10, 10, 100, 100}};
  ASSERT_TRUE(fixture::writePage(dir.file("good.djvu"), page));
  WriteBytes(dir.file("empty.djvu"), "");
  WriteBytes(dir.file("text.djvu"), "hello, this is not a DjVu file at all\n");
  // Eight bytes: the DjVu magic and the FORM tag, with the chunk length that must follow them cut
  // off.
  WriteBytes(dir.file("magic-only.djvu"), "AT&TFORM");
  // The length 24 is given because the literal holds zero bytes: without it the string would end
  // after FORM and repeat the case above. The header claims 0x20 = 32 bytes but 12 follow. The
  // literal is split after \x20 because the D of DJVU is a hex digit and would be read as part of
  // the escape.
  WriteBytes(dir.file("magic-garbage.djvu"), std::string("AT&TFORM\0\0\0\x20"
                                                         "DJVUxxxxxxxx",
                                                         24));
  ASSERT_TRUE(fixture::writeTruncatedCopy(dir.file("good.djvu"), dir.file("cut12.djvu"), 12));
  std::filesystem::create_directory(dir.file("folder.djvu"));
  // A blocking open of a FIFO for reading waits until somebody opens it for writing, and nobody
  // does here. Open has to refuse it without waiting, or the test hangs.
  ASSERT_EQ(mkfifo(dir.file("fifo.djvu").c_str(), 0600), 0);

  // The last three entries are about the URL and not the contents: good.djvu is a valid document,
  // so its bare path can be refused just for lacking the scheme. After it come another scheme and
  // a file URL with an empty path.
  const std::vector<std::string> urls = {
      FileUrl(dir.file("missing.djvu")),       FileUrl(dir.file("empty.djvu")),
      FileUrl(dir.file("text.djvu")),          FileUrl(dir.file("magic-only.djvu")),
      FileUrl(dir.file("magic-garbage.djvu")), FileUrl(dir.file("cut12.djvu")),
      FileUrl(dir.file("folder.djvu")),        FileUrl(dir.file("fifo.djvu")),
      dir.file("good.djvu").string(),  // not a file URL
      "http://example.invalid/good.djvu",      "file://",
  };
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    // Capture starts before the Document exists, so its construction is covered too. GoogleTest
    // allows one capture per stream at a time, so each round must end both; the checks in between
    // are EXPECTs, which do not leave the loop early.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    Document doc;
    EXPECT_FALSE(doc.Open(url));
    EXPECT_EQ(doc.PageCount(), 0);
    int32_t dpi = 100;
    EXPECT_EQ(doc.GetPage(0, false, dpi, nullptr), nullptr);
    PageInfo info;
    EXPECT_FALSE(doc.GetPageInfo(0, info));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  // The counterpart of the refusals: the same good.djvu opens once it is named by a file URL. The
  // second Open on the open document must fail even though the URL is good.
  Document doc;
  EXPECT_TRUE(doc.Open(FileUrl(dir.file("good.djvu"))));
  EXPECT_EQ(doc.PageCount(), 1);
  EXPECT_FALSE(doc.Open(FileUrl(dir.file("good.djvu")))) << "a document is opened once";
}

// Names are passed to the library as the bytes they are.
TEST(DocumentOpen, NonAsciiNames) {
  fixture::TempDir dir;
  PageSpec page;
  page.ink = {{10, 10, 100, 100}};
  // FileUrl adds the scheme and escapes nothing, so the third name must be taken literally.
  // Decoding %20 would look for "a b #1.djvu", and treating # as the start of a fragment would cut
  // the name to "a%20b ".
  for (const char* name : {"страница.djvu", "écrit à la main.djvu", "a%20b #1.djvu"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fixture::writePage(dir.file(name), page));
    Document doc;
    ASSERT_TRUE(doc.Open(FileUrl(dir.file(name))));
    int32_t dpi = 100;
    PageImage* image = doc.GetPage(0, false, dpi, nullptr);
    ASSERT_NE(image, nullptr);
    // Ink in the buffer shows that the page data was read under this name, not just that Open
    // accepted it.
    EXPECT_FALSE(image->ink.empty());
  }
}

// Truncated documents either fail to open or open with pages that fail alone; nothing
// crashes or prints.
TEST(DocumentOpen, TruncatedBundles) {
  fixture::TempDir dir;
  PageSpec page;
  page.ink = {{10, 10, 300, 300}, {400, 500, 500, 700}};
  page.text =
      ZoneSpec::make(ZoneKind::Page, {}, {ZoneSpec::leaf(ZoneKind::Word, {10, 10, 300, 300}, "x")});
  ASSERT_TRUE(fixture::writeBundled(dir.file("book.djvu"), {page, page, page}));
  const auto size = std::filesystem::file_size(dir.file("book.djvu"));
  // The cuts run from inside the leading headers, through the middle of the bundle, to a file that
  // lacks just its last byte.
  for (size_t cut : {size_t{16}, size_t{40}, size / 3, size / 2, size - 40, size - 1}) {
    SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(size));
    const auto path = dir.file("cut" + std::to_string(cut) + ".djvu");
    ASSERT_TRUE(fixture::writeTruncatedCopy(dir.file("book.djvu"), path, cut));
    testing::internal::CaptureStderr();
    Document doc;
    // Both results of Open are accepted. If it succeeds, each page it counts must still yield an
    // image object, even when the data of that page is gone.
    if (doc.Open(FileUrl(path))) {
      for (int32_t p = 0; p < doc.PageCount(); ++p) {
        int32_t dpi = 100;
        PageImage* image = doc.GetPage(p, true, dpi, nullptr);
        ASSERT_NE(image, nullptr);
        // A resolution of 0 marks a page that could not be decoded; such an image must not carry
        // ink, for example from a page rendered before it.
        if (image->pageResolution == 0) {
          EXPECT_TRUE(image->ink.empty());
        }
      }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

// Page counts are checked on a single page and on a bundle of three, then the bundle is asked for
// pages it does not have and finally closed. A refused request must leave the caller's arguments
// as they were.
TEST(DocumentPages, CountsDecodesOnceAndRefusesOutside) {
  fixture::TempDir dir;
  PageSpec page;
  page.ink = {{10, 10, 100, 100}};
  ASSERT_TRUE(fixture::writePage(dir.file("one.djvu"), page));
  ASSERT_TRUE(fixture::writeBundled(dir.file("three.djvu"), {page, page, page}));

  Document one;
  ASSERT_TRUE(one.Open(FileUrl(dir.file("one.djvu"))));
  EXPECT_EQ(one.PageCount(), 1);

  Document three;
  ASSERT_TRUE(three.Open(FileUrl(dir.file("three.djvu"))));
  EXPECT_EQ(three.PageCount(), 3);
  // LibraryDocument is used directly, and opened by plain path instead of URL, because its decoded
  // page pointers can be compared.
  LibraryDocument library;
  ASSERT_TRUE(library.Open(dir.file("three.djvu").string()));
  ddjvu_page_s* first = library.GetPageImage(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(library.GetPageImage(1), first) << "a page is decoded once and kept";
  // Valid pages are 0 to 2: -1 lies just below them, 3 is the first past the end and 1000 is far
  // out.
  for (int32_t outside : {-1, 3, 1000}) {
    EXPECT_EQ(library.GetPageImage(outside), nullptr);
    EXPECT_EQ(three.ExtractText(outside), nullptr);
    PageInfo info;
    EXPECT_FALSE(three.GetPageInfo(outside, info));
    int32_t dpi = 77;
    auto spare = std::make_unique<PageImage>();
    // std::move is just a cast, so `spare` is emptied only if GetPage really takes it over. On a
    // refusal it must not, which the check after the call relies on.
    EXPECT_EQ(three.GetPage(outside, false, dpi, std::move(spare)), nullptr);
    EXPECT_NE(spare, nullptr) << "the spare stays with the caller";
    // The requested resolution is untouched as well, so a caller can use the same variable for its
    // next request.
    EXPECT_EQ(dpi, 77);
  }
  // A closed document behaves like one never opened: no pages, no worker (id 0), and a null image
  // even for page 0, which existed before.
  three.Close();
  EXPECT_EQ(three.PageCount(), 0);
  EXPECT_EQ(three.WorkerId(), 0);
  int32_t dpi = 100;
  EXPECT_EQ(three.GetPage(0, false, dpi, nullptr), nullptr);
}

// An indirect document whose component file is missing: that page renders without buffers,
// the others work.
TEST(DocumentPages, MissingComponentFailsAlone) {
  fixture::TempDir dir;
  PageSpec page;
  page.ink = {{10, 10, 100, 100}};
  ASSERT_TRUE(fixture::writeBundled(dir.file("book.djvu"), {page, page, page}));
  ASSERT_TRUE(fixture::makeIndirect(dir.file("book.djvu"), dir.file("ind")));
  // The index names the pages; remove the component of the second one.
  std::vector<std::filesystem::path> components;
  // What is left besides the index are the page components, one file for each page.
  for (const auto& e : std::filesystem::directory_iterator(dir.file("ind"))) {
    if (e.path().filename() != "index.djvu") components.push_back(e.path());
  }
  // This guards the access to components[1] below and shows that the split gave one component per
  // page.
  ASSERT_EQ(components.size(), 3u);
  // Directory iteration has no defined order; sorting by name makes the removed file the same one
  // on each run.
  std::sort(components.begin(), components.end());
  std::filesystem::remove(components[1]);

  testing::internal::CaptureStderr();
  Document doc;
  ASSERT_TRUE(doc.Open(FileUrl(dir.file("ind") / "index.djvu")));
  ASSERT_EQ(doc.PageCount(), 3);
  // Failures are counted over all three pages, so both a second failing page and a missing
  // component that goes unnoticed break the test.
  int failed = 0;
  for (int32_t p = 0; p < 3; ++p) {
    int32_t dpi = 100;
    PageImage* image = doc.GetPage(p, true, dpi, nullptr);
    ASSERT_NE(image, nullptr);
    // The image object is still returned for the failed page; empty buffers and a null text tree
    // are how the failure shows.
    if (image->ink.empty()) {
      ++failed;
      EXPECT_TRUE(image->colour.empty());
      EXPECT_EQ(image->text, nullptr);
    }
  }
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Some components of this 85-page document are absent. The bounds ask for at least one page with
// ink and at least one without, so the test does not depend on which files are missing.
TEST(DocumentPages, CorpusIndirectWithMissingFiles) {
  auto path = test::CorpusFile("czech_indirect/index.djvu");
  if (!path) GTEST_SKIP() << "QUILLET_CORPUS not set";
  testing::internal::CaptureStderr();
  Document doc;
  ASSERT_TRUE(doc.Open(FileUrl(*path)));
  EXPECT_EQ(doc.PageCount(), 85);
  int rendered = 0;
  for (int32_t p = 0; p < doc.PageCount(); ++p) {
    int32_t dpi = 50;
    PageImage* image = doc.GetPage(p, false, dpi, nullptr);
    ASSERT_NE(image, nullptr);
    rendered += image->ink.empty() ? 0 : 1;
  }
  EXPECT_GE(rendered, 1);
  EXPECT_LT(rendered, 85);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// page > column > region > paragraph > line > word, two paragraphs of two lines each.
ZoneSpec NestedText() {
  // Two words side by side, x 60 to 200 and 240 to 400, each 40 high from `y` upwards. The line
  // gets no rectangle of its own, and neither do the zones around it.
  auto line = [](int y, const char* a, const char* b) {
    return ZoneSpec::make(ZoneKind::Line, {},
                          {ZoneSpec::leaf(ZoneKind::Word, {60, y, 200, y + 40}, a),
                           ZoneSpec::leaf(ZoneKind::Word, {240, y, 400, y + 40}, b)});
  };
  // y grows upwards, so the second line at y - 60 is below the first. For y = 700 the lines span
  // 700 to 740 and 640 to 680, 20 pixels apart.
  auto para = [&](int y, const char* a, const char* b, const char* c, const char* d) {
    return ZoneSpec::make(ZoneKind::Paragraph, {}, {line(y, a, b), line(y - 60, c, d)});
  };
  return ZoneSpec::make(
      ZoneKind::Page, {},
      {ZoneSpec::make(ZoneKind::Column, {},
                      {ZoneSpec::make(ZoneKind::Region, {},
                                      {para(700, "one", "two", "three", "four"),
                                       para(500, "five", "six", "seven", "eight")})})});
}

// The tree is checked twice: as extracted, in page pixels, and as delivered with a rendered page,
// in ink-buffer pixels. A page without a text layer follows.
TEST(DocumentText, NestedTreeInPreOrder) {
  fixture::TempDir dir;
  PageSpec page;
  page.text = NestedText();
  // Ink is drawn exactly where the words are, so the rendered page has content for its text to lie
  // on.
  page.ink = fixture::wordRects(*page.text);
  ASSERT_TRUE(fixture::writePage(dir.file("text.djvu"), page));
  PageSpec bare;
  bare.ink = {{10, 10, 50, 50}};
  ASSERT_TRUE(fixture::writePage(dir.file("bare.djvu"), bare));

  Document doc;
  ASSERT_TRUE(doc.Open(FileUrl(dir.file("text.djvu"))));
  std::unique_ptr<TextTree> tree = doc.ExtractText(0);
  ASSERT_NE(tree, nullptr);
  const TextZone* root = tree->Root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->kind, kZonePage);
  EXPECT_EQ(root->parent, nullptr);
  // Depth: page, column, region, paragraph, line, word.
  int depth = 0;
  // Going down by first child must meet each zone kind once, which relies on the kinds being
  // consecutive values: kZonePage + 5 is the word level. The loop ends at the word, which has no
  // child, with depth 6.
  for (const TextZone* z = root; z != nullptr; z = z->firstChild) {
    EXPECT_EQ(z->kind, kZonePage + depth);
    ++depth;
  }
  EXPECT_EQ(depth, 6);

  std::vector<std::string> words;
  const TextZone* previous = nullptr;
  // Next() gives a zone before its children and the children before the following sibling, so
  // words come out in reading order across lines and paragraphs.
  for (const TextZone* z = root; z != nullptr; previous = z, z = z->Next()) {
    if (z->kind != kZoneWord) continue;
    // The range is checked before it is used, since substr throws when the start lies past the end
    // of the text.
    ASSERT_GE(z->textStart, 0);
    ASSERT_LE(z->textStart + z->textLength, static_cast<int32_t>(tree->Text().size()));
    // The range of a word may take in the separator after it, so trailing spaces and control
    // characters are dropped before comparing. The cast to unsigned char keeps bytes of 0x80 and
    // above from counting as negative and being trimmed too.
    std::string text = tree->Text().substr(z->textStart, z->textLength);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
    words.push_back(text);
  }
  (void)previous;
  EXPECT_EQ(words, (std::vector<std::string>{"one", "two", "three", "four", "five", "six", "seven",
                                             "eight"}));
  // Rectangles in page pixels, origin at the bottom left.
  const TextZone* first = root;
  while (first->kind != kZoneWord) first = first->firstChild;
  EXPECT_EQ(first->xMin, 60);
  EXPECT_EQ(first->yMin, 700);
  EXPECT_EQ(first->xMax, 200);
  EXPECT_EQ(first->yMax, 740);
  // The first word has one sibling and no more: a line's words must not be linked on to those of
  // the next line.
  EXPECT_EQ(first->nextSibling->nextSibling, nullptr);
  EXPECT_EQ(first->parent->kind, kZoneLine);

  // After rendering at s = 3 the rectangles are in ink-buffer pixels.
  int32_t dpi = 100;
  PageImage* image = doc.GetPage(0, false, dpi, nullptr);
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->text, nullptr);
  const TextZone* scaled = image->text->Root();
  while (scaled->kind != kZoneWord) scaled = scaled->firstChild;
  // Integer division, then the shift to the cropped buffer: 60 / 3 = 20, 700 / 3 = 233, 200 / 3 =
  // 66 and 740 / 3 = 246, each less the crop offset of its axis.
  EXPECT_EQ(scaled->xMin, 60 / 3 - image->cropX);
  EXPECT_EQ(scaled->yMin, 700 / 3 - image->cropY);
  EXPECT_EQ(scaled->xMax, 200 / 3 - image->cropX);
  EXPECT_EQ(scaled->yMax, 740 / 3 - image->cropY);
  EXPECT_EQ(image->text->Count(kZoneWord), 8u);

  Document bareDoc;
  ASSERT_TRUE(bareDoc.Open(FileUrl(dir.file("bare.djvu"))));
  // No text layer means a null tree, not an empty one, both here and in the rendered image below.
  EXPECT_EQ(bareDoc.ExtractText(0), nullptr);
  dpi = 100;
  PageImage* bareImage = bareDoc.GetPage(0, false, dpi, nullptr);
  ASSERT_NE(bareImage, nullptr);
  EXPECT_EQ(bareImage->text, nullptr);
}

// On a turned page the words are turned with the page: each scaled word rectangle lies on
// the ink under that word.
TEST(DocumentText, TurnedPagesTurnTheirWords) {
  fixture::TempDir dir;
  for (int rotation : {0, 90, 180, 270}) {
    SCOPED_TRACE("rotation " + std::to_string(rotation));
    // The page is not square and the two words differ in size and distance from the edges, so
    // swapped axes or a turn the wrong way puts a rectangle on blank paper.
    PageSpec page;
    page.width = 500;
    page.height = 300;
    page.rotation = rotation;
    page.text =
        ZoneSpec::make(ZoneKind::Page, {},
                       {ZoneSpec::make(ZoneKind::Line, {},
                                       {ZoneSpec::leaf(ZoneKind::Word, {30, 200, 120, 260}, "a"),
                                        ZoneSpec::leaf(ZoneKind::Word, {300, 40, 460, 70}, "b")})});
    page.ink = fixture::wordRects(*page.text);
    const auto path = dir.file("turned" + std::to_string(rotation) + ".djvu");
    ASSERT_TRUE(fixture::writePage(path, page));
    Document doc;
    ASSERT_TRUE(doc.Open(FileUrl(path)));
    int32_t dpi = 150;
    PageImage* image = doc.GetPage(0, false, dpi, nullptr);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->text, nullptr);
    int words = 0;
    for (const TextZone* z = image->text->Root(); z != nullptr; z = z->Next()) {
      if (z->kind != kZoneWord) continue;
      ++words;
      // Turning can exchange the edges of a rectangle: a half turn sends the left edge to the
      // right. Minimum and maximum must be put back in order, or the loops below would check
      // nothing.
      ASSERT_LT(z->xMin, z->xMax);
      ASSERT_LT(z->yMin, z->yMax);
      // Every pixel strictly inside the rectangle is ink; the ring just outside is not.
      for (int y = z->yMin + 1; y < z->yMax - 1; ++y) {
        for (int x = z->xMin + 1; x < z->xMax - 1; ++x) {
          ASSERT_GE(x, 0);
          ASSERT_LT(x, image->width);
          // The zone's y indexes the row directly, so ink rows and text rectangles must count from
          // the same edge.
          ASSERT_NE(image->ink.data()[static_cast<size_t>(y) * image->width + x], 0)
              << "word " << z->xMin << "," << z->yMin << "-" << z->xMax << "," << z->yMax << " at "
              << x << "," << y;
        }
      }
      // Without this probe a fully black buffer would pass. It sits two pixels right of xMax at
      // half height, clear of rounding, and is skipped where the buffer ends before it.
      const int outsideX = z->xMax + 2, midY = (z->yMin + z->yMax) / 2;
      if (outsideX < image->width) {
        EXPECT_EQ(image->ink.data()[static_cast<size_t>(midY) * image->width + outsideX], 0);
      }
    }
    // Both words must have been visited; a tree without words would otherwise pass with no check
    // made.
    EXPECT_EQ(words, 2);
  }
}

}  // namespace
}  // namespace quillet

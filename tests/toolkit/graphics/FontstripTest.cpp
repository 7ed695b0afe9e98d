// fontstrip output read back by the font loader, against FreeType's advances.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "tests/toolkit/graphics/PictureFixtures.h"
#include "toolkit/graphics/Font.h"
#include "toolkit/runtime/BlockStore.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
const char kFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

testing::Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return testing::Bytes(std::istreambuf_iterator<char>(in), {});
}

class FontstripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("QUILLET_BIN");
    if (!bin || !fs::exists(fs::path(bin) / "fontstrip")) GTEST_SKIP() << "fontstrip not built";
    if (!fs::exists(kFont)) GTEST_SKIP() << "DejaVu Sans not installed";
    tool = (fs::path(bin) / "fontstrip").string();
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("fontstrip-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    // TearDown runs even when SetUp skipped the test; dir is then still empty and nothing was
    // created.
    if (!dir.empty()) fs::remove_all(dir);
  }
  int Run(const std::string& args) {
    // The shell splits args into words, so one string can carry several arguments. Error output is
    // dropped because some cases fail on purpose.
    const std::string command = tool + " " + args + " 2>/dev/null";
    const int status = std::system(command.c_str());
    // -1 marks a run that ended without an exit code, for example by a signal, and cannot equal a
    // real status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string tool;
  fs::path dir;
};

// Advance widths and line height the way FreeType reports them at size pixels.
struct Metrics {
  int widths[256] = {};
  int height = 0;
};
Metrics FreeTypeMetrics(int size) {
  Metrics m;
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  // On failure the widths stay 0, and the glyph count check in the test then fails.
  if (FT_Init_FreeType(&lib) != 0) return m;
  if (FT_New_Face(lib, kFont, 0, &face) == 0 && FT_Set_Pixel_Sizes(face, 0, size) == 0) {
    // FreeType gives these in 1/64 pixel, with the descender negative below the baseline. Each
    // part is rounded up on its own: 605 and -150 give 10 + 3 = 13.
    m.height = static_cast<int>(((face->size->metrics.ascender + 63) >> 6) +
                                ((-face->size->metrics.descender + 63) >> 6));
    for (int code = 0; code < 256; ++code) {
      const FT_UInt index = FT_Get_Char_Index(face, code);
      // Index 0 means the font lacks the character; its width stays 0 instead of taking that of
      // the replacement glyph. Advances round to the nearest pixel, so 480/64 = 7.5 becomes 8.
      if (index && FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0)
        m.widths[code] = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    }
  }
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return m;
}

TEST_F(FontstripTest, StripsLoadWithFreeTypeWidths) {
  BlockStore store;
  for (int size : {10, 12, 14}) {
    for (bool crown : {false, true}) {
      SCOPED_TRACE(std::to_string(size) + (crown ? " crown" : " smooth"));
      const fs::path out = dir / "strip.png";
      // Every round writes the same file, so a failed run must stop the test here, or the strip of
      // the round before could be measured against the wrong size.
      ASSERT_EQ(Run(std::string(kFont) + " " + std::to_string(size) + " " + out.string() +
                    (crown ? " --crown" : "")),
                0);
      testing::SkinFolder skin;
      skin.Add("strip.png", ReadFile(out));
      testing::Description description(std::string("F: ") + (crown ? "CrownFont" : "SmoothFont") +
                                       " { Bitmap: PortableNG (strip.png); }");
      std::unique_ptr<Font> font(Font::CreateFromEntry(description.First(), skin.Folder()));
      ASSERT_NE(font, nullptr);
      const Metrics expected = FreeTypeMetrics(size);
      EXPECT_EQ(font->LineHeight(), expected.height);
      int glyphs = 0;
      for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(font->CharWidth(static_cast<uint8_t>(code)), expected.widths[code]) << code;
        // Counted so that widths that are all zero on both sides cannot pass as a match.
        glyphs += expected.widths[code] > 0;
      }
      // Printable Latin-1 is covered; control codes have no glyph.
      EXPECT_GT(glyphs, 180);
      EXPECT_EQ(font->CharWidth('\n'), 0);
      // The description sets no Tracking, so the text must be exactly as wide as its advances
      // added up.
      int hello = 0;
      for (char c : std::string("Hello")) hello += expected.widths[static_cast<uint8_t>(c)];
      EXPECT_EQ(font->TextWidth("Hello"), hello);
    }
  }
}

TEST_F(FontstripTest, OutputIsDeterministic) {
  const fs::path a = dir / "a.png", b = dir / "b.png";
  ASSERT_EQ(Run(std::string(kFont) + " 12 " + a.string()), 0);
  ASSERT_EQ(Run(std::string(kFont) + " 12 " + b.string()), 0);
  const auto bytesA = ReadFile(a);
  // Files that cannot be opened read as empty and would compare equal, so content is checked
  // first.
  EXPECT_FALSE(bytesA.empty());
  EXPECT_EQ(bytesA, ReadFile(b));
}

TEST_F(FontstripTest, BadArgumentsFailWithoutOutput) {
  const fs::path out = dir / "x.png";
  // Status 2 stands for a malformed command line, and 1 for a well-formed one whose font cannot be
  // read or whose output cannot be written. "12px" shows that a size with trailing characters is
  // refused, not read as 12.
  struct Case {
    std::string args;
    int status;
  } cases[] = {
      {"", 2},
      {std::string(kFont) + " 0 " + out.string(), 2},
      {std::string(kFont) + " 12px " + out.string(), 2},
      {std::string(kFont) + " 12 " + out.string() + " extra", 2},
      {(dir / "missing.ttf").string() + " 12 " + out.string(), 1},
      {std::string(kFont) + " 12 " + (dir / "no" / "such" / "dir.png").string(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(Run(c.args), c.status);
    EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace
}  // namespace quillet

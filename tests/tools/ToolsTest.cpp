// The command-line tools as a careless user or an attacker would run them: outputs planted
// with links and device nodes, unusable inputs, trees past an archive's limits, --help.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/Command.h"
#include "tests/support/DjvuFixture.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "tests/tools/Planted.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using fixture::CommandResult;

const char kFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class Tools : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("QUILLET_BIN");
    if (bin == nullptr) GTEST_SKIP() << "QUILLET_BIN not set";
    bin_ = bin;
    for (const char* tool : {"quillet-render", "wadpack", "fontstrip"}) {
      ASSERT_TRUE(fs::exists(bin_ / tool)) << tool;
    }
  }
  // A tool under a time limit: a tool that waits for ever fails the test (exit 124).
  CommandResult Run(const std::string& tool, std::vector<std::string> args) const {
    args.insert(args.begin(), {"timeout", "120", (bin_ / tool).string()});
    return fixture::runCommand(args);
  }
  // A one-page book with two words of ink and text.
  fs::path Book() {
    const fs::path path = dir_.file("book.djvu");
    if (fs::exists(path)) return path;
    using fixture::ZoneKind;
    using fixture::ZoneSpec;
    fixture::PageSpec page;
    page.text = ZoneSpec::make(ZoneKind::Page, {},
                               {ZoneSpec::leaf(ZoneKind::Word, {90, 120, 330, 200}, "hello"),
                                ZoneSpec::leaf(ZoneKind::Word, {360, 120, 500, 200}, "there")});
    page.ink = fixture::wordRects(*page.text);
    EXPECT_TRUE(fixture::writePage(path, page));
    return path;
  }

  fs::path bin_;
  fixture::TempDir dir_;
};

// One way of running a tool so that it writes `out`, a file in the folder `folder`.
struct Writer {
  std::string name;
  std::string tool;
  std::function<std::vector<std::string>(const fs::path& folder)> args;
  std::string out;  // the file name written in the folder
};

std::vector<Writer> Writers(const fs::path& book, const fs::path& source, const fs::path& wad) {
  std::vector<Writer> writers = {
      {"page png", "quillet-render",
       [=](const fs::path& f) {
         return std::vector<std::string>{"page", book.string(), "-p",
                                         "1",    "-o",          (f / "page.png").string()};
       },
       "page.png"},
      {"page pgm", "quillet-render",
       [=](const fs::path& f) {
         return std::vector<std::string>{"page", book.string(), "-p",
                                         "1",    "-o",          (f / "page.pgm").string()};
       },
       "page.pgm"},
      {"reflow", "quillet-render",
       [=](const fs::path& f) {
         return std::vector<std::string>{"reflow",   book.string(), "-p", "1",
                                         "--screen", "240x320",     "-o", f.string()};
       },
       "screen-0001.png"},
      {"wadpack pack", "wadpack",
       [=](const fs::path& f) {
         return std::vector<std::string>{"pack", source.string(), (f / "skin.wad").string()};
       },
       "skin.wad"},
      {"wadpack extract", "wadpack",
       [=](const fs::path& f) {
         return std::vector<std::string>{"extract", wad.string(), f.string()};
       },
       "f"},
  };
  if (fs::exists(kFont)) {
    writers.push_back({"fontstrip", "fontstrip",
                       [](const fs::path& f) {
                         return std::vector<std::string>{kFont, "12", (f / "strip.png").string()};
                       },
                       "strip.png"});
  }
  return writers;
}

// An output that is a link, a FIFO, a folder or a device is refused with a message naming it
// and stays as it was; an existing regular file is replaced; no temporary file is left.
TEST_F(Tools, OutputsAreWrittenBesideAndRenamedIntoPlace) {
  const fs::path source = dir_.file("source");
  fs::create_directories(source);
  fixture::writeFile(source / "f", "packed");
  const fs::path wad = dir_.file("one.wad");
  ASSERT_TRUE(Run("wadpack", {"pack", source.string(), wad.string()}).ok());
  const std::vector<Writer> writers = Writers(Book(), source, wad);
  if (!fs::exists(kFont)) std::printf("DejaVu Sans missing: fontstrip not checked\n");

  bool deviceSkipped = false;
  int round = 0;
  for (const Writer& w : writers) {
    for (test::PlantedKind kind : test::AllPlantedKinds()) {
      SCOPED_TRACE(w.name + ", " + test::KindName(kind));
      fixture::TempDir scratch;
      const fs::path folder = scratch.file("out" + std::to_string(++round));
      fs::create_directories(folder);
      auto planted = test::Plant(kind, scratch, folder / w.out);
      if (!planted) {
        deviceSkipped = true;
        continue;
      }
      const auto args = w.args(folder);
      CommandResult r = Run(w.tool, args);
      EXPECT_EQ(r.exitCode, 1) << r.describe(args);
      EXPECT_NE(r.err.find((folder / w.out).string()), std::string::npos) << r.err;
      EXPECT_TRUE(planted->Intact());
      EXPECT_EQ(test::Entries(folder), planted->entries);
    }
    SCOPED_TRACE(w.name + ", regular file");
    fixture::TempDir scratch;
    const fs::path folder = scratch.file("out");
    fs::create_directories(folder);
    fixture::writeFile(folder / w.out, "old");
    const auto args = w.args(folder);
    CommandResult r = Run(w.tool, args);
    EXPECT_TRUE(r.ok()) << r.describe(args);
    const std::string now = fixture::readFile(folder / w.out);
    EXPECT_NE(now, "old");
    EXPECT_FALSE(now.empty());
    if (w.name != "reflow") {
      EXPECT_EQ(test::Entries(folder), std::set<std::string>{w.out});
    }
  }
  if (deviceSkipped) std::printf("no device nodes can be made here: that case not checked\n");
}

TEST_F(Tools, HelpExitsZeroWithTheUsageOnStandardOutput) {
  for (const char* tool : {"quillet-render", "wadpack", "fontstrip"}) {
    for (const char* flag : {"--help", "-h"}) {
      SCOPED_TRACE(std::string(tool) + " " + flag);
      CommandResult r = Run(tool, {flag});
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(r.out.rfind("usage: ", 0), 0u) << r.out;
      EXPECT_TRUE(r.err.empty()) << r.err;
    }
  }
}

// A TrueType font laid out again with its glyph table last, so that a prefix of it keeps
// every other table and FreeType opens it.
std::optional<std::string> FontWithGlyphsLast(const std::string& font, size_t* glyphStart) {
  auto be = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<uint8_t>(font[at + i]);
    return v;
  };
  auto put32 = [](std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  if (font.size() < 12) return std::nullopt;
  const size_t tables = be(4, 2);
  std::string out = font.substr(0, 12 + tables * 16);
  size_t glyf = tables;
  for (size_t pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < tables; ++i) {
      const size_t entry = 12 + i * 16;
      const bool isGlyf = font.compare(entry, 4, "glyf") == 0;
      if (isGlyf != (pass == 1)) continue;
      if (isGlyf) glyf = i;
      while (out.size() % 4) out += '\0';
      put32(out, entry + 8, static_cast<uint32_t>(out.size()));
      if (isGlyf) *glyphStart = out.size();
      out += font.substr(be(entry + 8, 4), be(entry + 12, 4));
    }
  }
  if (glyf == tables) return std::nullopt;
  return out;
}

// Fonts that cannot give a strip fail with a message and write nothing; a FIFO given as the
// font does not keep the tool waiting.
TEST_F(Tools, FontstripRefusesUnusableFonts) {
  if (!fs::exists(kFont)) GTEST_SKIP() << "DejaVu Sans not installed";
  size_t glyphStart = 0;
  auto relaid = FontWithGlyphsLast(fixture::readFile(kFont), &glyphStart);
  ASSERT_TRUE(relaid);
  fixture::writeFile(dir_.file("relaid.ttf"), *relaid);
  fixture::writeFile(dir_.file("cut.ttf"), relaid->substr(0, glyphStart + 4000));
  fixture::writeFile(dir_.file("empty.ttf"), "");
  fixture::writeFile(dir_.file("text.ttf"), "not a font\n");
  ASSERT_EQ(::mkfifo(dir_.file("fifo.ttf").c_str(), 0600), 0);
  fs::create_directory(dir_.file("folder.ttf"));
  fs::create_symlink("/dev/zero", dir_.file("zero.ttf"));

  const fs::path out = dir_.file("strip.png");
  // The font laid out again is still a good font: what fails below is the cut.
  ASSERT_TRUE(Run("fontstrip", {dir_.file("relaid.ttf").string(), "12", out.string()}).ok());
  fs::remove(out);
  for (const char* name :
       {"cut.ttf", "empty.ttf", "text.ttf", "fifo.ttf", "folder.ttf", "zero.ttf", "missing.ttf"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string> args = {dir_.file(name).string(), "12", out.string()};
    CommandResult r = Run("fontstrip", args);
    EXPECT_EQ(r.exitCode, 1) << r.describe(args);
    EXPECT_NE(r.err.find(name), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out));
  }
}

// Trees an archive cannot hold are refused before anything is written, naming the first path
// past the limit (in name order); the largest trees it can hold pack in full.
TEST_F(Tools, WadpackRefusesTreesPastTheArchiveLimits) {
  // 65,535 files in one folder pack; one more is refused.
  const fs::path wide = dir_.file("wide");
  fs::create_directories(wide);
  for (int i = 0; i < 65535; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%05d", i);
    std::ofstream(wide / name);
  }
  const fs::path wad = dir_.file("out.wad");
  CommandResult r = Run("wadpack", {"pack", wide.string(), wad.string()});
  ASSERT_TRUE(r.ok()) << r.err;
  r = Run("wadpack", {"list", wad.string()});
  ASSERT_TRUE(r.ok()) << r.err;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1 + 65535);
  std::ofstream(wide / "e-one-too-many");  // sorts before "f00000": f65534 is then the first past
  fs::remove(wad);
  r = Run("wadpack", {"pack", wide.string(), wad.string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("65535 files"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find((wide / "f65534").string()), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(wad));
  EXPECT_EQ(test::Entries(dir_.path()).count("out.wad"), 0u);

  // 64 folder levels pack; a 65th is refused.
  const fs::path deep = dir_.file("deep");
  fs::path level = deep;
  for (int i = 1; i <= 64; ++i) level /= "d";
  fs::create_directories(level);
  fixture::writeFile(level / "bottom", "x");
  r = Run("wadpack", {"pack", deep.string(), wad.string()});
  ASSERT_TRUE(r.ok()) << r.err;
  r = Run("wadpack", {"list", wad.string()});
  EXPECT_NE(r.out.find(std::string(128, ' ') + "bottom 1\n"), std::string::npos) << r.out;
  fs::remove(wad);
  fs::create_directory(level / "e");
  r = Run("wadpack", {"pack", deep.string(), wad.string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("64 levels"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find((level / "e").string()), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(wad));
}

TEST_F(Tools, WadpackExtractMakesTheFoldersAboveItsTarget) {
  const fs::path source = dir_.file("source");
  fs::create_directories(source / "sub");
  fixture::writeFile(source / "sub" / "f", "data");
  const fs::path wad = dir_.file("one.wad");
  ASSERT_TRUE(Run("wadpack", {"pack", source.string(), wad.string()}).ok());
  const fs::path target = dir_.file("a") / "b" / "c";
  CommandResult r = Run("wadpack", {"extract", wad.string(), target.string()});
  ASSERT_TRUE(r.ok()) << r.err;
  EXPECT_EQ(fixture::readFile(target / "sub" / "f"), "data");
  // A file where a folder above the target should be is reported, not replaced.
  fixture::writeFile(dir_.file("file"), "keep");
  r = Run("wadpack", {"extract", wad.string(), (dir_.file("file") / "t").string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find(dir_.file("file").string()), std::string::npos) << r.err;
  EXPECT_EQ(fixture::readFile(dir_.file("file")), "keep");
}

}  // namespace
}  // namespace quillet

// The fuzz seeds, hostile archives and descriptions among them, kept as
// regression fixtures: each must mount or parse to the expected result.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/toolkit/runtime/VfsListing.h"
#include "toolkit/runtime/ArchiveVolume.h"
#include "toolkit/runtime/DescriptionFile.h"
#include "toolkit/runtime/FileStream.h"
#include "toolkit/runtime/HostVolume.h"
#include "toolkit/runtime/VfsFile.h"
#include "toolkit/runtime/VfsFolder.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using testing::Collect;

// Returns an empty path when the variable is unset; the tests take that as the signal to skip.
fs::path SeedFolder(const char* target) {
  const char* source = std::getenv("QUILLET_SOURCE");
  return source ? fs::path(source) / "fuzz" / "runtime" / "seeds" / target : fs::path();
}

// Hands the stream to the volume and does not delete it here. The open check is not fatal, so a
// volume is built even on a stream that failed to open.
std::unique_ptr<ArchiveVolume> MountFile(const fs::path& path) {
  auto* stream = new FileStream(path.c_str(), OpenRead);
  EXPECT_TRUE(stream->IsOpen()) << path;
  return std::unique_ptr<ArchiveVolume>(new ArchiveVolume(stream));
}

// Reads every file to its end; returns the number of bytes that were missing.
uint64_t ReadEverything(const VfsFolder& folder) {
  uint64_t missing = 0;
  for (uint16_t i = 0; i < folder.FileCount(); ++i) {
    std::unique_ptr<Stream> stream(folder.File(i)->Open(OpenRead));
    // A file that cannot be opened is reported as the largest value instead of a byte count.
    if (!stream) return UINT64_MAX;
    std::vector<char> data(stream->Length());
    // Adds what Length() promised but ReadBytes did not deliver: a stream of length 5 that yields
    // 3 bytes adds 2.
    missing += data.size() - stream->ReadBytes(data.data(), static_cast<uint32_t>(data.size()));
  }
  for (uint16_t i = 0; i < folder.FolderCount(); ++i) missing += ReadEverything(*folder.Folder(i));
  return missing;
}

// Damage must not make the mount fail: the header still counts as valid, the entries read before
// the damage stay usable, and IsDamaged() tells the caller that something was lost.
TEST(HostileArchives, MountWhatPrecedesTheDamage) {
  fs::path folder = SeedFolder("fuzz_archive");
  if (folder.empty()) GTEST_SKIP() << "QUILLET_SOURCE is not set";
  const std::vector<std::string> beforeDamage = {"/good.dat=5", "/d/"};
  struct Case {
    const char* file;
    bool damaged;
    std::vector<std::string> tree;  // first two levels
  };
  const Case cases[] = {
      {"hostile-name-past-end.wad", true, beforeDamage},
      {"hostile-name-unterminated.wad", true, beforeDamage},
      {"hostile-size-past-end.wad", true, beforeDamage},
      {"hostile-size-wraps.wad", true, beforeDamage},
      {"hostile-truncated-data.wad", true, beforeDamage},
      {"hostile-bad-tags.wad", false, beforeDamage},  // the root's end tag ends reading
      {"hostile-nested-5000.wad", true, {"/good.dat=5", "/d/", "/d/n/"}},
  };
  for (const Case& c : cases) {
    auto volume = MountFile(folder / c.file);
    EXPECT_TRUE(volume->HasValidHeader()) << c.file;
    EXPECT_EQ(volume->IsDamaged(), c.damaged) << c.file;
    // The priority is the same for damaged and undamaged archives.
    EXPECT_EQ(volume->Priority(), 2) << c.file;
    std::vector<std::string> tree;
    // Two levels tell the cases apart and keep the expected list short for the deeply nested
    // archive.
    Collect(*volume->Root(), tree, 2);
    EXPECT_EQ(tree, c.tree) << c.file;
    // Being listed is not enough: each file that was kept must also deliver its full length.
    EXPECT_EQ(ReadEverything(*volume->Root()), 0u) << c.file;
  }
  auto deep = MountFile(folder / "hostile-nested-5000.wad");
  int depth = 0;
  // Follows the first subfolder down to a folder without any, counting the steps below the root.
  // The chain has to stop exactly at the limit, which also bounds recursive walks such as
  // ReadEverything.
  for (VfsFolder* f = deep->Root(); f->FolderCount() > 0; f = f->Folder(0)) ++depth;
  EXPECT_EQ(depth, VfsFolder::kMaxDepth);
}

// Every seed, including inputs the fuzzer found, mounts and every mounted
// file can be read completely: the reader only keeps files whose data lies
// inside the archive.
TEST(HostileArchives, EverySeedMountsAndReadsBack) {
  fs::path folder = SeedFolder("fuzz_archive");
  if (folder.empty()) GTEST_SKIP() << "QUILLET_SOURCE is not set";
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    auto volume = MountFile(entry.path());
    EXPECT_EQ(ReadEverything(*volume->Root()), 0u) << entry.path();
    ++seen;
  }
  // Without a minimum, an empty seed folder would pass with nothing checked.
  EXPECT_GE(seen, 10);
  // The packed seed is a real skin: its descriptions load.
  auto skin = MountFile(folder / "skin.wad");
  EXPECT_FALSE(skin->IsDamaged());
  // The entry is borrowed from the tree of skin, so that volume has to stay alive while main is in
  // use.
  VfsFile* main = skin->Root()->FindFile("skin/main.dat");
  ASSERT_NE(main, nullptr);
  std::unique_ptr<DescriptionFile> description(DescriptionFile::Load(*main));
  ASSERT_TRUE(description);
  const DescriptionNode* form = description->Root().FindChild("Main", "Form");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->IntValue(2), 240);
  // The expected caption contains real tab, quote and newline characters, so this compares the
  // value as parsed.
  EXPECT_STREQ(form->FindProperty("Caption")->Value(0), "Quillet \t\"reader\t\"\t\n");
}

TEST(HostileDescriptions, EverySeedParses) {
  fs::path folder = SeedFolder("fuzz_description");
  if (folder.empty()) GTEST_SKIP() << "QUILLET_SOURCE is not set";
  // The seeds are loose files, and a host volume provides them as the VfsFile entries that
  // DescriptionFile::Load takes.
  HostVolume seeds(folder.c_str());
  // Collects pointers into the tree of seeds without owning them, so the volume is declared first
  // and outlives the array.
  PtrArray<VfsFile> files;
  seeds.Root()->FindFiles("*", files);
  EXPECT_GE(files.Count(), 6);
  for (uint16_t i = 0; i < files.Count(); ++i) {
    std::unique_ptr<DescriptionFile> file(DescriptionFile::Load(*files.Item(i)));
    EXPECT_TRUE(file) << files.Item(i)->Name();
  }
  std::unique_ptr<DescriptionFile> stray(
      DescriptionFile::Load(*seeds.Root()->FindFile("hostile-stray.dat")));
  ASSERT_TRUE(stray);
  // A non-null result would also fit a file parsed to nothing, so the test asks for at least two
  // top-level nodes, with A among them.
  ASSERT_GE(stray->Root().ChildCount(), 2);
  EXPECT_NE(stray->Root().FindChild("A"), nullptr);
}

}  // namespace
}  // namespace quillet

// The virtual file system: CorWAD archives, paths, lookups, wildcards and unions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/toolkit/runtime/RuntimeTestHelpers.h"
#include "tests/toolkit/runtime/VfsListing.h"
#include "tests/toolkit/runtime/WadBuilder.h"
#include "toolkit/runtime/ArchiveFile.h"
#include "toolkit/runtime/ArchiveVolume.h"
#include "toolkit/runtime/BlockStore.h"
#include "toolkit/runtime/DescriptionFile.h"
#include "toolkit/runtime/MemoryBlock.h"
#include "toolkit/runtime/Path.h"
#include "toolkit/runtime/Stream.h"
#include "toolkit/runtime/UnionFile.h"
#include "toolkit/runtime/UnionVolume.h"
#include "toolkit/runtime/VfsFile.h"
#include "toolkit/runtime/VfsFolder.h"

namespace quillet {
namespace {

using testing::Collect;
using testing::MemoryStream;
using testing::WadBuilder;

// The caller owns the result: tests keep it in a unique_ptr or hand it to a UnionVolume.
ArchiveVolume* Mount(const std::vector<uint8_t>& bytes) {
  return new ArchiveVolume(new MemoryStream(bytes));
}

// The root itself is not listed, so an empty volume gives an empty vector.
std::vector<std::string> Tree(const Volume& volume) {
  std::vector<std::string> out;
  Collect(*volume.Root(), out);
  return out;
}

// "<null>" tells a file that would not open from an empty one, which gives "". The text is cut to
// the bytes really read, so a short read shows up as a mismatch.
std::string ReadAll(VfsFile& file) {
  std::unique_ptr<Stream> stream(file.Open(OpenRead));
  if (!stream) return "<null>";
  std::string data(stream->Length(), '\0');
  uint32_t got = stream->ReadBytes(data.data(), stream->Length());
  data.resize(got);
  return data;
}

TEST(ArchiveVolume, HeaderOnlyArchiveMountsAsEmptyRoot) {
  std::unique_ptr<ArchiveVolume> volume(Mount(WadBuilder(7).End().bytes));
  // Magic and version with the ignored byte after each take 12 bytes; the priority takes 4 and the
  // root's end tag 1.
  ASSERT_EQ(WadBuilder(7).End().bytes.size(), 17u);
  EXPECT_TRUE(volume->HasValidHeader());
  EXPECT_FALSE(volume->IsDamaged());
  EXPECT_EQ(volume->Priority(), 7);
  EXPECT_EQ(volume->Root()->FolderCount(), 0);
  EXPECT_EQ(volume->Root()->FileCount(), 0);
}

TEST(ArchiveVolume, BadHeadersGiveAnEmptyArchive) {
  // One file and priority 3 differ from the empty root and priority 0 that a rejected header
  // leaves, so the checks below can tell the two outcomes apart.
  auto good = WadBuilder(3).File("a", "x").End().bytes;
  struct Case {
    size_t offset;
    uint8_t value;
    bool valid;
  };
  const Case cases[] = {
      {0, 'c', false},   // "corWAD"
      {5, 'd', false},   // "CorWAd"
      {6, 0x7F, true},   // the byte after the magic is ignored
      {8, 'E', false},   // "REv1"
      {10, '2', false},  // "Rev2"
      {11, 0xFF, true},  // the byte after the version is ignored
  };
  for (const Case& c : cases) {
    // Each case changes one byte of a fresh copy, so no change carries over to the next case.
    auto bytes = good;
    bytes[c.offset] = c.value;
    std::unique_ptr<ArchiveVolume> volume(Mount(bytes));
    EXPECT_EQ(volume->HasValidHeader(), c.valid) << c.offset;
    EXPECT_EQ(volume->Root()->FileCount(), c.valid ? 1 : 0) << c.offset;
    EXPECT_EQ(volume->Priority(), c.valid ? 3 : 0) << c.offset;
  }
  std::unique_ptr<ArchiveVolume> shortHeader(Mount({'C', 'o', 'r'}));
  EXPECT_FALSE(shortHeader->HasValidHeader());
  // Even without a stream there is a root folder, so callers can use Root() without checking how
  // mounting went.
  std::unique_ptr<ArchiveVolume> noStream(new ArchiveVolume(nullptr));
  EXPECT_EQ(noStream->Root()->FileCount(), 0);
}

TEST(ArchiveVolume, ReadsNestedFoldersSortedWithTheirData) {
  // Entries after Folder go into that folder until its End, so a.dat, written after the End of
  // skin, lies in the root. Names are written out of order to show the sorting. The unknown tag 9
  // has no data of its own; the reader takes the very next byte as a tag again.
  WadBuilder wad(-2);
  wad.File("z.dat", "zz")
      .Folder("skin")
      .File("main.dat", "Main;")
      .U8(9)  // unknown tags are skipped
      .Folder("pics")
      .File("b.bmp", std::string("\0\1\2", 3))
      .End()
      .File("empty", "")
      .End()
      .File("a.dat", "aaaa")
      .End();
  std::unique_ptr<ArchiveVolume> volume(Mount(wad.bytes));
  EXPECT_FALSE(volume->IsDamaged());
  EXPECT_EQ(volume->Priority(), -2);
  // Files come before folders at each level, both sorted by name, whatever their order in the
  // archive.
  EXPECT_EQ(Tree(*volume),
            (std::vector<std::string>{"/a.dat=4", "/z.dat=2", "/skin/", "/skin/empty=0",
                                      "/skin/main.dat=5", "/skin/pics/", "/skin/pics/b.bmp=3"}));
  VfsFile* main = volume->Root()->FindFile("/skin/main.dat");
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->IsReadOnly());
  EXPECT_EQ(ReadAll(*main), "Main;");
  // The explicit length 3 is needed because the content starts with a zero byte; built from the
  // bare literal, the expected string would be empty.
  EXPECT_EQ(ReadAll(*volume->Root()->FindFile("skin/pics/b.bmp")), std::string("\0\1\2", 3));
  EXPECT_EQ(ReadAll(*volume->Root()->FindFile("skin/empty")), "");
  EXPECT_EQ(main->Open(OpenWrite), nullptr);  // archives are read-only
  EXPECT_EQ(main->Open(OpenReadWrite), nullptr);
  String host;
  // For an archive, the host path is the path inside the archive.
  ASSERT_TRUE(main->HostPath(host));
  EXPECT_STREQ(host.Text(), "/skin/main.dat");
}

TEST(ArchiveVolume, EndOfDataClosesOpenLists) {
  WadBuilder wad;
  wad.Folder("a").Folder("b").File("f", "data");  // no 0 tags at all
  std::unique_ptr<ArchiveVolume> volume(Mount(wad.bytes));
  // Data that ends where a tag could start counts as a normal end of all open folders. Data that
  // ends inside an entry is damage, as the cases of HostileDirectoriesMountWhatTheyCan show.
  EXPECT_FALSE(volume->IsDamaged());
  EXPECT_EQ(Tree(*volume), (std::vector<std::string>{"/a/", "/a/b/", "/a/b/f=4"}));
}

TEST(ArchiveVolume, RootEndTagStopsReading) {
  WadBuilder wad;
  // The first End closes the root itself, so "after" is never reached although its bytes are
  // intact.
  wad.File("kept", "1").End().File("after", "2");
  std::unique_ptr<ArchiveVolume> volume(Mount(wad.bytes));
  EXPECT_EQ(Tree(*volume), (std::vector<std::string>{"/kept=1"}));
}

// Damage stops the reader; what came before it stays mounted.
TEST(ArchiveVolume, HostileDirectoriesMountWhatTheyCan) {
  // Every case starts with an intact file and an open folder d, then breaks the next entry. The
  // folder is expected in the tree too, so it has to be added before its contents are read.
  auto prefix = [] {
    WadBuilder wad;
    wad.File("good", "ok").Folder("d");
    return wad;
  };
  struct Case {
    const char* what;
    WadBuilder wad;
  };
  std::vector<Case> cases;
  cases.push_back({"name length past the end", prefix().U8(2).U16(500).Raw("abc")});
  // The stored length counts the terminator, so the last of these 3 bytes would have to be zero;
  // "c" is not.
  cases.push_back({"name without terminator", prefix().U8(2).U16(3).Raw("abc").U32(0)});
  cases.push_back({"folder name without terminator", prefix().U8(1).U16(2).Raw("xy").End()});
  cases.push_back({"size past the end", prefix().U8(2).Name("big").U32(1000).Raw("tiny")});
  // A check that adds the size to the position in 32 bits would wrap: 0x20 + 0xFFFFFFF0 gives
  // 0x10, which looks as if it were inside the data. The size has to be compared with the bytes
  // that are left.
  cases.push_back({"size near 4 GiB", prefix().U8(2).Name("big").U32(0xFFFFFFF0u).Raw("x")});
  // Only two of the four size bytes are there.
  cases.push_back({"size cut short", prefix().U8(2).Name("cut").U16(1)});
  cases.push_back({"name length cut short", prefix().U8(1).U8(5)});
  for (Case& c : cases) {
    std::unique_ptr<ArchiveVolume> volume(Mount(c.wad.bytes));
    EXPECT_TRUE(volume->IsDamaged()) << c.what;
    EXPECT_EQ(Tree(*volume), (std::vector<std::string>{"/good=2", "/d/"})) << c.what;
  }
}

TEST(ArchiveVolume, ThousandsOfNestedFoldersStopAtTheDepthLimit) {
  WadBuilder wad;
  for (int i = 0; i < 5000; ++i) wad.Folder("n");
  wad.File("deepest", "x");
  std::unique_ptr<ArchiveVolume> volume(Mount(wad.bytes));
  EXPECT_TRUE(volume->IsDamaged());
  int depth = 0;
  // Each folder has at most one sub-folder here, so following the first one counts the levels that
  // were mounted.
  for (VfsFolder* f = volume->Root(); f->FolderCount() > 0; f = f->Folder(0)) ++depth;
  EXPECT_EQ(depth, VfsFolder::kMaxDepth);
  // The file lies below the limit, so it was never mounted; the deep search goes down the whole
  // chain and must still end.
  EXPECT_EQ(volume->Root()->FindFile("deepest", true), nullptr);
}

TEST(VfsFolder, PathsAndHostPaths) {
  WadBuilder wad;
  wad.Folder("a").Folder("b").File("f.dat", "").End().End();
  std::unique_ptr<ArchiveVolume> volume(Mount(wad.bytes));
  VfsFolder* b = volume->Root()->FindFolder("a/b");
  ASSERT_NE(b, nullptr);
  String text;
  // The root's path is "/" while other folders have no slash at the end; code that joins names to
  // a path has to treat the root apart, as Collect does. Each call replaces the earlier content of
  // text.
  ASSERT_TRUE(volume->Root()->Path(text));
  EXPECT_STREQ(text.Text(), "/");
  ASSERT_TRUE(b->Parent()->Path(text));
  EXPECT_STREQ(text.Text(), "/a");
  ASSERT_TRUE(b->Path(text));
  EXPECT_STREQ(text.Text(), "/a/b");
  ASSERT_TRUE(b->HostPath(text));
  EXPECT_STREQ(text.Text(), "/a/b");
  ASSERT_TRUE(volume->Root()->HostPath(text));
  // Unlike Path, the host path of the root is empty, because an archive has no host base to put in
  // front.
  EXPECT_STREQ(text.Text(), "");
  EXPECT_EQ(b->Depth(), 2);
}

// A volume with a host base and a backslash separator, to see MakeHostPath's rules.
class BackslashVolume : public Volume {
 public:
  explicit BackslashVolume(const char* base) {
    hostBase_ = base;
    separator_ = '\\';
  }
};

TEST(Volume, MakeHostPath) {
  struct Case {
    const char* base;
    const char* folder;
    const char* name;
    const char* expected;
  };
  // Base, folder and name are joined with one separator between them, and the slashes inside the
  // base and folder are converted too. The root folder adds nothing of its own, a null name gives
  // the folder's path, and a slash at the folder's end is dropped: "/a/" becomes "\a".
  const Case cases[] = {
      {"/Storage/App", "/a/b", "f.dat", "\\Storage\\App\\a\\b\\f.dat"},
      {"/Storage/App", "/", nullptr, "\\Storage\\App"},
      {"/Storage/App", "/a", nullptr, "\\Storage\\App\\a"},
      {"/Storage/App", "/", "x", "\\Storage\\App\\x"},
      {"", "/", "x", "\\x"},
      {"", "/a/", nullptr, "\\a"},
  };
  for (const Case& c : cases) {
    BackslashVolume volume(c.base);
    String out;
    ASSERT_TRUE(volume.MakeHostPath(out, c.folder, c.name));
    EXPECT_STREQ(out.Text(), c.expected) << c.base << " " << c.folder;
  }
  BackslashVolume volume("/base");
  // The earlier text shows that a failed call empties the output, so a caller that misses the
  // false result cannot go on with a stale path.
  String out("previous");
  std::string longName(70000, 'n');
  EXPECT_FALSE(volume.MakeHostPath(out, "/", longName.c_str()));
  EXPECT_FALSE(out.HasBuffer());
}

TEST(VfsFolder, FindWithAndWithoutLeadingSlashAndDeep) {
  WadBuilder wad;
  wad.Folder("skin").File("main.dat", "1").Folder("sub").File("x", "").End().End();
  wad.Folder("other").File("main.dat", "2").Folder("sub").End().End();
  std::unique_ptr<ArchiveVolume> volume(Mount(wad.bytes));
  VfsFolder* root = volume->Root();
  VfsFile* main = root->FindFile("/skin/main.dat");
  ASSERT_NE(main, nullptr);
  // Comparing pointers shows that both spellings lead to the same file object; repeated slashes
  // count as one.
  EXPECT_EQ(root->FindFile("skin/main.dat"), main);
  EXPECT_EQ(root->FindFile("//skin//main.dat"), main);
  EXPECT_EQ(root->FindFile("Skin/main.dat"), nullptr);  // case-sensitive
  // Without the deep flag a path is looked up from the starting folder only.
  EXPECT_EQ(root->FindFile("main.dat"), nullptr);
  // Deep: sub-folders in sorted order ("other" before "skin").
  EXPECT_EQ(ReadAll(*root->FindFile("main.dat", true)), "2");
  // A deep search tries the whole relative path from each folder. "other" comes first and has a
  // "sub", but no x in it, so the search must go on to "skin" and not give up at the first partial
  // match.
  EXPECT_EQ(root->FindFile("sub/x", true), root->FindFile("skin/sub/x"));
  EXPECT_NE(root->FindFile("sub/x", true), nullptr);
  EXPECT_EQ(root->FindFolder("skin/sub"), root->FindFolder("/skin/sub"));
  EXPECT_EQ(root->FindFolder("sub"), nullptr);
  EXPECT_EQ(root->FindFolder("sub", true), root->FindFolder("other/sub"));
  EXPECT_EQ(root->FindFolder("skin/main.dat"), nullptr);  // a file is not a folder
  EXPECT_EQ(root->FindFile(nullptr), nullptr);
}

TEST(Path, WildcardMatching) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // A '*' runs up to the first character equal to the one after it in the pattern: in "m*n.dat" it
  // takes "ai" of "main.dat". At the pattern's end it takes the rest, but needs at least one
  // character, so "*" does not match an empty name. A '?' stands for exactly one character.
  const Case cases[] = {
      {"*.dat", "main.dat", true},
      {"*.dat", "a.b.dat", false},  // '*' stops at the first '.', no backtracking
      {"*.dat", "MAIN.DAT", false},
      {"*.dat", "main.da", false},
      {"*.dat", "main.datx", false},
      {"*", "anything", true},
      {"*", "", false},
      {"a?c", "abc", true},
      {"a?c", "abcd", false},
      {"a?c", "ac", false},
      {"abc*", "abcdef", true},
      {"abc*", "abc", false},  // the name ends while the pattern goes on
      {"m*n.dat", "main.dat", true},
      {"*.wad", "skin.wad", true},
      {"", "", true},
      {"", "a", false},
      {"abc", "ab", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Path::Match(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
  EXPECT_FALSE(Path::Match(nullptr, "a"));
}

TEST(VfsFolder, FindFilesAppendsFilesBeforeSubFolders) {
  WadBuilder wad;
  wad.File("b.dat", "").File("a.dat", "").File("c.bmp", "");
  wad.Folder("y")
      .File("y.dat", "")
      .End()
      .Folder("x")
      .File("x.dat", "")
      .Folder("z")
      .File("z.dat", "");
  std::unique_ptr<ArchiveVolume> volume(Mount(wad.bytes));
  // The list starts out owning its items. FindFiles has to switch that off, because the files it
  // adds belong to the volume and would otherwise be deleted twice.
  PtrArray<VfsFile> list(true);
  auto* marker = new VfsFile(nullptr, "marker");
  list.Add(marker);
  ASSERT_TRUE(volume->Root()->FindFiles("*.dat", list, true));
  EXPECT_FALSE(list.Owns());
  std::vector<std::string> names;
  for (uint16_t i = 0; i < list.Count(); ++i) names.push_back(list.Item(i)->Name());
  // The search appends, so marker stays first. All of x, with z inside it, comes before y, since
  // folders are visited in sorted order and depth first.
  EXPECT_EQ(names,
            (std::vector<std::string>{"marker", "a.dat", "b.dat", "x.dat", "z.dat", "y.dat"}));
  list.Clear();
  ASSERT_TRUE(volume->Root()->FindFiles("*.dat", list, false));
  EXPECT_EQ(list.Count(), 2);
  // The list no longer owns its items, so Clear left marker alive and it has to be deleted by
  // hand.
  delete marker;
}

// Two archives with priorities 5 and 1 that share /skin/main.dat.
std::unique_ptr<UnionVolume> TwoArchives() {
  WadBuilder high(5);
  high.Folder("skin").File("main.dat", "high").End().File("only-high", "h");
  WadBuilder low(1);
  // skin is still open when low-only is added, so the file "deep" ends up as /skin/low-only/deep.
  low.Folder("skin").File("main.dat", "low").File("extra.dat", "e").Folder("low-only");
  low.File("deep", "d");
  auto u = std::make_unique<UnionVolume>();
  // Added low first: priority, not order, decides.
  EXPECT_TRUE(u->AddVolume(Mount(low.bytes)));
  EXPECT_TRUE(u->AddVolume(Mount(high.bytes)));
  return u;
}

TEST(UnionVolume, HigherPriorityWinsAndFoldersCombine) {
  auto u = TwoArchives();
  // Files of a union report size -1 here, so the listing compares names and structure only;
  // ReadAll checks which member's content is behind a name. The two skin folders appear as one,
  // with a single main.dat.
  EXPECT_EQ(Tree(*u), (std::vector<std::string>{"/only-high=-1", "/skin/", "/skin/extra.dat=-1",
                                                "/skin/main.dat=-1", "/skin/low-only/",
                                                "/skin/low-only/deep=-1"}));
  VfsFile* main = u->Root()->FindFile("skin/main.dat");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(ReadAll(*main), "high");
  EXPECT_EQ(ReadAll(*u->Root()->FindFile("skin/low-only/deep")), "d");
  EXPECT_TRUE(main->IsReadOnly());  // the member file's flag
  // Files in a union's tree are UnionFile objects, which makes this cast valid. Target is the
  // member's own file, so its folder leads back to the archive that won.
  auto* merged = static_cast<UnionFile*>(main);
  EXPECT_EQ(merged->Target()->Folder()->GetVolume()->Priority(), 5);
}

TEST(UnionVolume, EqualPrioritiesKeepTheOrderOfAddition) {
  UnionVolume u;
  // On a tie the volume added first wins, so the order of the AddVolume calls matters here.
  u.AddVolume(Mount(WadBuilder(2).File("f", "first").bytes));
  u.AddVolume(Mount(WadBuilder(2).File("f", "second").bytes));
  EXPECT_EQ(ReadAll(*u.Root()->FindFile("f")), "first");
}

TEST(UnionVolume, RebuildsWhenMembersChange) {
  auto u = TwoArchives();
  VfsFolder* root = u->Root();
  Volume* high = nullptr;
  for (uint16_t i = 0; i < u->VolumeCount(); ++i)
    if (u->GetVolume(i)->Priority() == 5) high = u->GetVolume(i);
  // Removing a member also deletes it, so high must not be used after this line.
  ASSERT_TRUE(u->RemoveVolume(high));
  EXPECT_EQ(u->Root(), root);  // the root object survives rebuilds
  // The file that the removed archive had hidden comes into view again.
  EXPECT_EQ(ReadAll(*u->Root()->FindFile("skin/main.dat")), "low");
  EXPECT_EQ(u->Root()->FindFile("only-high"), nullptr);
  UnionVolume stranger;
  // stranger lives on the stack, so deleting it here would be an error.
  EXPECT_FALSE(u->RemoveVolume(&stranger));  // not a member: not deleted
  u->RemoveAll();
  EXPECT_EQ(u->VolumeCount(), 0);
  EXPECT_EQ(Tree(*u), std::vector<std::string>{});
}

TEST(UnionVolume, SuspendedUpdatesRebuildOnceAtTheEnd) {
  UnionVolume u;
  u.BeginUpdate();
  // Suspensions nest: two BeginUpdate calls need two EndUpdate calls, and the tree stays as it was
  // until the second one.
  u.BeginUpdate();
  u.AddVolume(Mount(WadBuilder(1).File("a", "1").bytes));
  u.AddVolume(Mount(WadBuilder(2).File("b", "2").bytes));
  EXPECT_EQ(u.Root()->FileCount(), 0);
  u.EndUpdate();
  EXPECT_EQ(u.Root()->FileCount(), 0);
  u.EndUpdate();
  EXPECT_EQ(Tree(u), (std::vector<std::string>{"/a=-1", "/b=-1"}));

  // A member removed while suspended must not leave entries pointing at it.
  u.BeginUpdate();
  ASSERT_TRUE(u.RemoveVolume(u.GetVolume(0)));
  // The root is emptied at the removal, although the rebuild waits for EndUpdate; in between, even
  // the entries of the remaining member are gone.
  EXPECT_EQ(u.Root()->FileCount(), 0);
  u.EndUpdate();
  EXPECT_EQ(Tree(u), (std::vector<std::string>{"/b=-1"}));
  // If the count fell below zero, the next BeginUpdate would only bring it back to zero and would
  // not suspend anything.
  u.EndUpdate();  // unbalanced: ignored
  EXPECT_EQ(u.Root()->FileCount(), 1);
}

TEST(UnionVolume, MergesLargeFoldersAndRepeatedNames) {
  // Two members sharing half of 20000 names, stored in opposite orders.
  WadBuilder high(2), low(1);
  // high holds f0 to f19999 and low f10000 to f29999, so f10000 to f19999 exist in both and must
  // come from high.
  for (int i = 0; i < 20000; ++i) high.File("f" + std::to_string(i), "h");
  for (int i = 29999; i >= 10000; --i) low.File("f" + std::to_string(i), "l");
  // Repeated names inside one member: one file entry, and both folders' contents.
  low.File("dup", "1").File("dup", "2");
  low.Folder("x").File("a", "").End().Folder("x").File("b", "").End();
  UnionVolume u;
  u.AddVolume(Mount(low.bytes));
  u.AddVolume(Mount(high.bytes));
  VfsFolder* root = u.Root();
  // The names f0 to f29999 make 30000 files, and "dup" counts once.
  EXPECT_EQ(root->FileCount(), 30001);
  EXPECT_EQ(ReadAll(*root->FindFile("f0")), "h");
  EXPECT_EQ(ReadAll(*root->FindFile("f19999")), "h");
  EXPECT_EQ(ReadAll(*root->FindFile("f20000")), "l");
  EXPECT_EQ(ReadAll(*root->FindFile("f29999")), "l");
  // Strictly rising names prove both the sorting and that no name is left twice. The order is that
  // of strings, so "f10" comes before "f2".
  for (uint16_t i = 1; i < root->FileCount(); ++i)
    ASSERT_LT(std::string(root->File(i - 1)->Name()), root->File(i)->Name());
  ASSERT_EQ(root->FolderCount(), 1);
  EXPECT_EQ(Tree(u).back(), "/x/b=-1");
  EXPECT_NE(root->FindFile("x/a"), nullptr);
}

TEST(DescriptionFile, LoadsFromAnArchiveIntoABlockOfTheStore) {
  // Load is not given the store, yet its block turns up here, so the store has to exist before the
  // call. Being declared first, it also outlives the file.
  BlockStore store;
  std::string text = "Main:Form(\"Hello\\nWorld\", 2) { .Caption(Hi); Button; }\n";
  WadBuilder wad;
  wad.Folder("skin").File("main.dat", text).File("b.dat", "B;").End().File("z.dat", "Z;");
  std::unique_ptr<ArchiveVolume> volume(Mount(wad.bytes));
  std::unique_ptr<DescriptionFile> file(
      DescriptionFile::Load(*volume->Root()->FindFile("skin/main.dat")));
  ASSERT_TRUE(file);
  ASSERT_EQ(store.Count(), 1);
  MemoryBlock* block = file->Block();
  EXPECT_EQ(store.Block(0), block);
  // The block is one byte longer than the text.
  EXPECT_EQ(block->Size(), text.size() + 1);
  const DescriptionNode& main = *file->Root().Child(0);
  EXPECT_STREQ(main.Type(), "Form");
  // The file holds a backslash and an n, which become a tab and a line end. Two characters replace
  // two, so the text keeps its length.
  EXPECT_STREQ(main.Value(0), "Hello\t\nWorld");
  EXPECT_STREQ(main.Property(0)->Value(0), "Hi");
  EXPECT_STREQ(main.Child(0)->Name(), "Button");
  // The texts were moved into the block with the tree.
  auto inBlock = [&](const char* p) {
    // The range is half open: a pointer just past the last byte does not count as inside.
    auto* b = reinterpret_cast<const char*>(block->Data());
    return p >= b && p < b + block->Size();
  };
  EXPECT_TRUE(inBlock(main.Name()));
  EXPECT_TRUE(inBlock(main.Value(1)));
  EXPECT_TRUE(inBlock(main.Property(0)->Name()));
  EXPECT_TRUE(inBlock(main.Child(0)->Type()));
  // Name and type are pieces of the same text. "Main" and the colon take five characters, so the
  // type starts five after the name.
  EXPECT_EQ(main.Type(), main.Name() + 5);

  // Loading order: "*.dat" depth first, a folder's files before its folders.
  PtrArray<VfsFile> dats;
  volume->Root()->FindFiles("*.dat", dats, true);
  std::vector<std::string> order;
  for (uint16_t i = 0; i < dats.Count(); ++i) order.push_back(dats.Item(i)->Name());
  // z.dat comes first although its name sorts last, because it lies in the root; the files of skin
  // follow in sorted order.
  EXPECT_EQ(order, (std::vector<std::string>{"z.dat", "b.dat", "main.dat"}));
}

TEST(DescriptionFile, LoadFailsCleanlyWhenTheFileCannotBeOpened) {
  // A file without a folder has no volume to open it from, so Load has to report the failure by
  // returning null.
  VfsFile orphan(nullptr, "nowhere.dat");
  EXPECT_EQ(DescriptionFile::Load(orphan), nullptr);
}

}  // namespace
}  // namespace quillet

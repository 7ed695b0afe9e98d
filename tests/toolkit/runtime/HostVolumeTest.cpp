// Host folders and file streams over a scratch directory.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/runtime/FileStream.h"
#include "toolkit/runtime/HostVolume.h"
#include "toolkit/runtime/VfsFile.h"
#include "toolkit/runtime/VfsFolder.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

// Each test runs in a scratch directory of its own, so leftovers from one test cannot change the
// listing another one expects.
class HostVolumeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the six trailing X characters in place, so it needs a writable string, and
    // afterwards pattern holds the real directory name.
    std::string pattern = (fs::temp_directory_path() / "quillet-host-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  // remove_all deletes symbolic links without following them, so the links back up the tree made
  // by one test do no harm here.
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const std::string& relative, const std::string& data) {
    // An ofstream does not create missing directories, so the parents come first. The temporary
    // stream is closed at the end of the next statement, so the data can be read as soon as Write
    // returns.
    fs::create_directories((dir_ / relative).parent_path());
    std::ofstream(dir_ / relative, std::ios::binary) << data;
  }
  std::string Read(const std::string& relative) {
    std::ifstream in(dir_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_;
};

// Lists one level only: folders first, marked with a trailing slash, then files, each group in the
// order the folder keeps them.
std::vector<std::string> Names(const VfsFolder& folder) {
  std::vector<std::string> names;
  for (uint16_t i = 0; i < folder.FolderCount(); ++i)
    names.push_back(std::string(folder.Folder(i)->Name()) + "/");
  for (uint16_t i = 0; i < folder.FileCount(); ++i) names.push_back(folder.File(i)->Name());
  return names;
}

TEST_F(HostVolumeTest, EnumeratesTheWholeTreeSorted) {
  // Folders and files are created in the reverse of the expected order, so a listing in creation
  // order would not pass.
  fs::create_directories(dir_ / "y");
  fs::create_directories(dir_ / "x");
  Write("y/file.dat", "yy");
  Write("b.wad", "");
  Write("a.wad", "");
  Write(".hidden", "");
  HostVolume volume((dir_.string() + "/").c_str());
  EXPECT_EQ(volume.HostBase().Text(), dir_.string());  // trailing '/' removed
  EXPECT_EQ(Names(*volume.Root()),
            (std::vector<std::string>{"x/", "y/", ".hidden", "a.wad", "b.wad"}));
  VfsFile* file = volume.Root()->FindFile("/y/file.dat");
  ASSERT_NE(file, nullptr);
  // Two bytes are on disk, yet the entry reports -1. Code that needs the length of a host file has
  // to open it and ask the stream.
  EXPECT_EQ(file->Size(), -1);
  EXPECT_FALSE(file->IsReadOnly());
  String host;
  ASSERT_TRUE(file->HostPath(host));
  EXPECT_EQ(host.Text(), (dir_ / "y" / "file.dat").string());
  std::unique_ptr<Stream> stream(file->Open(OpenRead));
  ASSERT_TRUE(stream);
  // Zeroed and larger than the file, so the two bytes read are followed by a terminator for the
  // string comparison.
  char data[4] = {};
  EXPECT_EQ(stream->ReadBytes(data, 4), 2u);
  EXPECT_STREQ(data, "yy");
}

TEST_F(HostVolumeTest, MakeHostPathUsesSlashes) {
  HostVolume volume("/opt/app");
  String out;
  ASSERT_TRUE(volume.MakeHostPath(out, "/a/b", "f.dat"));
  EXPECT_STREQ(out.Text(), "/opt/app/a/b/f.dat");
  // The root folder with a null name adds nothing to the base, not even a trailing slash.
  ASSERT_TRUE(volume.MakeHostPath(out, "/", nullptr));
  EXPECT_STREQ(out.Text(), "/opt/app");
  EXPECT_EQ(volume.Root()->FolderCount(), 0);  // a missing directory gives an empty root
}

TEST_F(HostVolumeTest, SymbolicLinksBackUpTheTreeDoNotLoop) {
  Write("a/b/leaf.dat", "x");
  // Both links in b lead to a directory that contains b, so following either would come back to b
  // without end. They are left out of the listing altogether, not shown as files.
  fs::create_directory_symlink(dir_, dir_ / "a" / "b" / "to-top");
  fs::create_directory_symlink(dir_ / "a", dir_ / "a" / "b" / "to-a");
  fs::create_directory_symlink(dir_ / "a" / "b", dir_ / "shortcut");  // not a loop
  fs::create_symlink(dir_ / "missing", dir_ / "dangling");
  HostVolume volume(dir_.c_str());
  VfsFolder* b = volume.Root()->FindFolder("a/b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Names(*b), (std::vector<std::string>{"leaf.dat"}));
  // A link to a directory elsewhere is followed.
  EXPECT_NE(volume.Root()->FindFile("shortcut/leaf.dat"), nullptr);
  EXPECT_NE(volume.Root()->FindFile("dangling"), nullptr);  // not a directory: a file
}

TEST_F(HostVolumeTest, FileStreamModes) {
  std::string path = (dir_ / "f.bin").string();
  HostVolume volume(dir_.c_str());
  // Mode 0 on a missing file fails.
  EXPECT_EQ(volume.OpenStream(path.c_str(), OpenRead), nullptr);
  {
    // Opened directly, a failed stream still exists as an object: it reports itself closed, keeps
    // the errno value and reads nothing, where OpenStream returns null.
    FileStream missing(path.c_str(), OpenRead);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.LastError(), ENOENT);
    EXPECT_EQ(missing.ReadBytes(nullptr, 0), 0u);
  }
  // Mode 2 creates.
  {
    std::unique_ptr<Stream> s(volume.OpenStream(path.c_str(), OpenReadWrite));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->WriteBytes("hello world", 11), 11u);
    EXPECT_EQ(s->Length(), 11u);
    // 11 - 5 = 6, the index where "world" starts.
    EXPECT_TRUE(s->Seek(-5, SeekFromEnd));
    EXPECT_EQ(s->Tell(), 6u);
    char five[6] = {};
    EXPECT_EQ(s->ReadBytes(five, 5), 5u);
    EXPECT_STREQ(five, "world");
    EXPECT_TRUE(s->AtEnd());
    EXPECT_TRUE(s->Seek(2, SeekFromStart));
    EXPECT_TRUE(s->Seek(3, SeekFromCurrent));
    EXPECT_EQ(s->Tell(), 5u);
    // 5 - 100 would be negative, so the seek is refused and the position stays at 5.
    EXPECT_FALSE(s->Seek(-100, SeekFromCurrent));
    EXPECT_EQ(s->Tell(), 5u);
    EXPECT_TRUE(s->Seek(1, 7));  // unknown origin: from the start
    EXPECT_EQ(s->Tell(), 1u);
  }
  // The stream was destroyed at the end of the block above, before the file is opened again for
  // checking.
  EXPECT_EQ(Read("f.bin"), "hello world");
  // Mode 2 on an existing file keeps it.
  {
    FileStream s(path.c_str(), OpenReadWrite);
    ASSERT_TRUE(s.IsOpen());
    // Writing starts at position 0, so this replaces the 'h' and leaves the other ten bytes.
    EXPECT_EQ(s.WriteBytes("J", 1), 1u);
  }
  EXPECT_EQ(Read("f.bin"), "Jello world");
  // Mode 1 truncates.
  {
    FileStream s(path.c_str(), OpenWrite);
    ASSERT_TRUE(s.IsOpen());
    EXPECT_EQ(s.Length(), 0u);
    EXPECT_EQ(s.WriteBytes("new", 3), 3u);
    char c;
    EXPECT_EQ(s.ReadBytes(&c, 1), 0u);  // write-only
  }
  EXPECT_EQ(Read("f.bin"), "new");
  // Mode 0 reads but does not write.
  {
    FileStream s(path.c_str(), OpenRead);
    ASSERT_TRUE(s.IsOpen());
    EXPECT_EQ(s.LastError(), 0);
    EXPECT_EQ(s.WriteBytes("x", 1), 0u);
  }
  EXPECT_EQ(Read("f.bin"), "new");
  // 3 is none of the modes 0 to 2, so the open fails although the file exists.
  FileStream other(path.c_str(), 3);
  EXPECT_FALSE(other.IsOpen());
}

TEST_F(HostVolumeTest, OnlyRegularFilesOpen) {
  // A blocking open of a pipe for reading waits for a writer, and none ever comes here, so a
  // mistake would show as a hang and not as a failed expectation.
  ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  fs::create_directories(dir_ / "sub");
  HostVolume volume(dir_.c_str());
  VfsFile* pipe = volume.Root()->FindFile("pipe");
  ASSERT_NE(pipe, nullptr);                  // listed like any other entry...
  EXPECT_EQ(pipe->Open(OpenRead), nullptr);  // ...but opening neither blocks nor succeeds
  FileStream directory((dir_ / "sub").c_str(), OpenRead);
  EXPECT_FALSE(directory.IsOpen());
  // open() itself accepts a directory for reading, so this error depends on a check of the file
  // type.
  EXPECT_EQ(directory.LastError(), EISDIR);
}

}  // namespace
}  // namespace quillet

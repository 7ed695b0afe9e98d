// Where settings and history live: beside a writable program folder, in the user's
// configuration folder otherwise; and how that folder is made.
#include "viewer/ConfigPlace.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/TempDir.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

// The uid of an account that is not the caller, for folders owned by somebody else.
constexpr uid_t kOtherUser = 65534;

mode_t ModeOf(const fs::path& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// A folder whose mode is put back at the end so that the temporary tree can be removed.
class Folder {
 public:
  Folder(const fs::path& path, mode_t mode) : path_(path) {
    fs::create_directories(path_);
    chmod(path_.c_str(), mode);
  }
  ~Folder() { chmod(path_.c_str(), 0700); }
  const fs::path& Path() const { return path_; }
  std::string Text() const { return path_.string(); }

 private:
  fs::path path_;
};

TEST(ConfigPlaceTest, WritabilityByTheFolderItself) {
  fixture::TempDir dir;
  ASSERT_TRUE(dir.valid());
  Folder writable(dir.file("writable"), 0755);
  Folder read_only(dir.file("read-only"), 0555);
  Folder no_search(dir.file("no-search"), 0655);
  std::ofstream(dir.file("a-file")) << "x";
  EXPECT_TRUE(FolderIsWritable(writable.Text()));
  // Also as root, which could write into it anyway: mode 0555 is how a folder says it is
  // not to be written.
  EXPECT_FALSE(FolderIsWritable(read_only.Text()));
  EXPECT_FALSE(FolderIsWritable(no_search.Text()));
  EXPECT_FALSE(FolderIsWritable(dir.file("a-file").string()));
  EXPECT_FALSE(FolderIsWritable(dir.file("missing").string()));
  EXPECT_FALSE(FolderIsWritable(""));
}

TEST(ConfigPlaceTest, AFolderOfSomebodyElseCountsByItsOtherBits) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
  fixture::TempDir dir;
  ASSERT_TRUE(dir.valid());
  Folder shared(dir.file("shared"), 0777);
  Folder private_to_other(dir.file("private"), 0755);
  ASSERT_EQ(chown(shared.Path().c_str(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(chown(private_to_other.Path().c_str(), kOtherUser, kOtherUser), 0);
  EXPECT_TRUE(FolderIsWritable(shared.Text()));
  EXPECT_FALSE(FolderIsWritable(private_to_other.Text()));
}

TEST(ConfigPlaceTest, TheFolderChosen) {
  fixture::TempDir dir;
  ASSERT_TRUE(dir.valid());
  Folder writable(dir.file("portable"), 0755);
  Folder read_only(dir.file("installed"), 0555);
  const std::string missing = dir.file("missing").string();

  struct Case {
    const char* what;
    std::string program;
    ConfigEnvironment env;
    std::string expected;
  } cases[] = {
      {"portable copy, XDG set", writable.Text(), {"/x/config", "/home/u"}, writable.Text()},
      {"portable copy, nothing set", writable.Text(), {"", ""}, writable.Text()},
      {"installed, XDG set", read_only.Text(), {"/x/config", "/home/u"}, "/x/config/quillet"},
      {"installed, XDG with a slash", read_only.Text(), {"/x/config/", ""}, "/x/config/quillet"},
      {"installed, XDG unset", read_only.Text(), {"", "/home/u"}, "/home/u/.config/quillet"},
      {"installed, XDG relative",
       read_only.Text(),
       {"config", "/home/u"},
       "/home/u/.config/quillet"},
      {"installed, home is /", read_only.Text(), {"", "/"}, "/.config/quillet"},
      {"installed, home relative", read_only.Text(), {"", "u"}, read_only.Text()},
      {"installed, nothing set", read_only.Text(), {"", ""}, read_only.Text()},
      {"missing program folder", missing, {"", "/home/u"}, "/home/u/.config/quillet"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConfigFolder(c.program, c.env), c.expected) << c.what;
  }
}

TEST(ConfigPlaceTest, WhereTheFileDialogStarts) {
  fixture::TempDir dir;
  ASSERT_TRUE(dir.valid());
  Folder writable(dir.file("portable"), 0755);
  Folder read_only(dir.file("installed"), 0555);

  struct Case {
    const char* what;
    std::string program;
    std::string home;
    std::string expected;
  } cases[] = {
      {"portable copy", writable.Text(), "/home/u", writable.Text()},
      {"installed copy", read_only.Text(), "/home/u", "/home/u"},
      {"installed copy, home unknown", read_only.Text(), "", read_only.Text()},
      {"installed copy, home relative", read_only.Text(), "u", read_only.Text()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstBrowseFolder(c.program, {"/x/config", c.home}), c.expected) << c.what;
  }
}

// Sets or unsets an environment variable for the scope and restores it after.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ConfigPlaceTest, TheProcessEnvironment) {
  {
    ScopedVariable xdg("XDG_CONFIG_HOME", "/somewhere/config");
    ScopedVariable home("HOME", "/somewhere/home");
    const ConfigEnvironment env = ProcessConfigEnvironment();
    EXPECT_EQ(env.xdg_config_home, "/somewhere/config");
    EXPECT_EQ(env.home, "/somewhere/home");
  }
  {
    ScopedVariable xdg("XDG_CONFIG_HOME", nullptr);
    ScopedVariable home("HOME", nullptr);
    const ConfigEnvironment env = ProcessConfigEnvironment();
    EXPECT_EQ(env.xdg_config_home, "");
    // Without HOME the user's home comes from the password database.
    const struct passwd* user = getpwuid(geteuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(env.home, user->pw_dir);
  }
}

TEST(ConfigPlaceTest, MakingTheFolder) {
  fixture::TempDir dir;
  ASSERT_TRUE(dir.valid());
  std::string error;

  // Missing parents are made too, each private to the user.
  const fs::path config = dir.file("home") / ".config" / "quillet";
  ASSERT_TRUE(MakeConfigFolder(config.string(), &error)) << error;
  EXPECT_TRUE(fs::is_directory(config));
  EXPECT_EQ(ModeOf(config), 0700u);
  EXPECT_EQ(ModeOf(config.parent_path()), 0700u);
  EXPECT_EQ(ModeOf(config.parent_path().parent_path()), 0700u);

  // A folder that exists keeps its mode.
  Folder existing(dir.file("existing"), 0750);
  ASSERT_TRUE(MakeConfigFolder(existing.Text(), &error)) << error;
  EXPECT_EQ(ModeOf(existing.Path()), 0750u);
  ASSERT_TRUE(MakeConfigFolder(dir.file("double//slash/").string(), &error)) << error;
  EXPECT_TRUE(fs::is_directory(dir.file("double") / "slash"));

  // A file in the way fails and says where.
  std::ofstream(dir.file("plain")) << "x";
  error.clear();
  EXPECT_FALSE(MakeConfigFolder(dir.file("plain").string(), &error));
  EXPECT_NE(error.find(dir.file("plain").string()), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(MakeConfigFolder((dir.file("plain") / "quillet").string(), &error));
  EXPECT_NE(error.find("plain/quillet"), std::string::npos) << error;
  EXPECT_FALSE(MakeConfigFolder("", &error));
}

}  // namespace
}  // namespace quillet

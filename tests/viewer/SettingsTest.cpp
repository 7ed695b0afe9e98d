// The settings value and its file: defaults, the exact text written, reading hand-edited,
// cut and damaged files, and writing through a rename.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/viewer/ViewerTestSupport.h"
#include "viewer/Settings.h"

namespace quillet {
namespace {

using fixture::TempDir;
using test::ReadFile;
using test::WriteFile;

// The file a default Settings value writes: the bindings, the numbers, the autoload flag last
// without a line end. Keys added later are written only when they differ from their default.
const char kFileWithoutStyle[] =
    "Key DownArrow PageDown\n"
    "Key UpArrow PageUp\n"
    "Key LeftArrow PrevPage\n"
    "Key RightArrow NextPage\n"
    "Key Return Reflow\n"
    "Key DownArrowS ScrollDown\n"
    "Key UpArrowS ScrollUp\n"
    "Key LeftArrowS JumpScrollL\n"
    "Key RightArrowS JumpScrollR\n"
    "Key ReturnS Reflow\n"
    "PrefferedDPI 100\n"
    "CacheSize 10\n"
    "Autoload false";

const std::string kDefaultFile = kFileWithoutStyle;

// Reads text as a settings file over a default value.
Settings ReadText(const TempDir& dir, const std::string& text,
                  FileReadResult expected = FileReadResult::kRead) {
  // Each call writes over the same file, so a test can run many cases in one folder. The checks
  // here are EXPECT because GoogleTest's fatal assertions cannot be used in a function that
  // returns a value.
  const std::filesystem::path path = dir.file("Quillet.cfg");
  EXPECT_TRUE(WriteFile(path, text));
  Settings settings;
  EXPECT_EQ(settings.ReadSettings(path.c_str()), expected) << text;
  return settings;
}

// Joins the bindings in their stored order, as "DownArrow=PageDown UpArrow=PageUp ", so comparing
// two results checks the order as well as the pairs.
std::string Bindings(const Settings& settings) {
  std::string text;
  for (const KeyBinding& binding : settings.Bindings())
    text += std::string(binding.key.Text()) + "=" + binding.command.Text() + " ";
  return text;
}

TEST(SettingsTest, DefaultsAreWrittenInTheFileFormatWithoutFinalLineEnd) {
  TempDir dir;
  const std::filesystem::path path = dir.file("Quillet.cfg");
  Settings settings;
  ASSERT_TRUE(settings.WriteSettings(path.c_str()));
  EXPECT_EQ(ReadFile(path), std::string(kDefaultFile));
  // The text is written to this second name and then renamed over the real file, so nothing may be
  // left under it after a successful write.
  EXPECT_FALSE(std::filesystem::exists(dir.file("Quillet.cfg.new")));

  settings.autoload = true;
  ASSERT_TRUE(settings.WriteSettings(path.c_str()));
  const std::string written = ReadFile(path).value_or("");
  EXPECT_TRUE(written.ends_with("\nCacheSize 10\nAutoload true")) << written;

  settings.reflow_style = ReflowStyle::kPlain;
  ASSERT_TRUE(settings.WriteSettings(path.c_str()));
  // An entry that is written only when it differs from its default goes before Autoload, which
  // stays last.
  EXPECT_TRUE(ReadFile(path).value_or("").ends_with("\nReflowStyle plain\nAutoload true"));
}

TEST(SettingsTest, OlderFilesReadAsTheBookStyleAndAreWrittenBackUnchanged) {
  TempDir dir;
  const std::filesystem::path path = dir.file("Quillet.cfg");
  struct Case {
    std::string file;
    ReflowStyle style;
    std::string rewritten;
  };
  // As the program wrote it: the bindings, then the numbers and the autoload flag.
  std::string older = kFileWithoutStyle;
  // The extra binding goes between the last default binding and the numbers, where a key bound
  // later is written. That lets the text come back unchanged.
  older.insert(older.find("PrefferedDPI"), "Key Action About\n");
  // The counts are the lengths of the replaced texts: 12 for "CacheSize 10" here and 14 for
  // "Autoload false" below.
  older.replace(older.find("CacheSize 10"), 12, "CacheSize 20");
  older.replace(older.find("Autoload false"), 14, "Autoload true");
  std::string older_plain = older;
  older_plain.insert(older_plain.find("Autoload"), "ReflowStyle plain\n");
  // Writing brings a file into the usual form. A plain style after Autoload moves in front of it,
  // and a book style, being the default, is dropped.
  const Case cases[] = {
      {older, ReflowStyle::kBook, older},
      {older + "\nReflowStyle plain", ReflowStyle::kPlain, older_plain},
      {older_plain, ReflowStyle::kPlain, older_plain},
      {older + "\nReflowStyle book", ReflowStyle::kBook, older},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Settings read = ReadText(dir, c.file);
    EXPECT_EQ(read.reflow_style, c.style);
    ASSERT_TRUE(read.WriteSettings(path.c_str()));
    EXPECT_EQ(ReadFile(path).value_or(""), c.rewritten);
  }
}

// A word that is not a known style is skipped without marking the file as damaged, and it leaves
// the style as it was. After "plain", the unknown "typeset" therefore keeps plain instead of going
// back to book.
TEST(SettingsTest, ReflowStyleAsTheFileGivesIt) {
  struct Case {
    const char* text;
    ReflowStyle style;
  };
  const Case cases[] = {
      {"ReflowStyle plain", ReflowStyle::kPlain},
      {"ReflowStyle book\n", ReflowStyle::kBook},
      {"ReflowStyle Plain", ReflowStyle::kBook},  // case-sensitive: the default stays
      {"ReflowStyle columns", ReflowStyle::kBook},
      {"ReflowStyle plain ReflowStyle book", ReflowStyle::kBook},  // the last entry wins
      {"ReflowStyle plain ReflowStyle typeset", ReflowStyle::kPlain},
      {"CacheSize 3 ReflowStyle", ReflowStyle::kBook},  // cut after the key
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadText(dir, c.text).reflow_style, c.style);
  }
  Settings settings;
  // Set away from the default first, so the reset has something to undo.
  settings.reflow_style = ReflowStyle::kPlain;
  settings.ResetToDefaults();
  EXPECT_EQ(settings.reflow_style, ReflowStyle::kBook);
}

TEST(SettingsTest, WrittenSettingsReadBackUnchanged) {
  TempDir dir;
  const std::filesystem::path path = dir.file("Quillet.cfg");
  Settings settings;
  // One existing key and one new key: Return is rebound in its place, Action goes to the end. The
  // values set below all differ from their defaults, so an entry lost on the way would show.
  settings.Bind("Return", "Open");
  settings.Bind("Action", "Fullscreen");
  settings.preferred_dpi = 150;
  settings.cache_size = 25;
  settings.autoload = true;
  settings.reflow_style = ReflowStyle::kPlain;
  ASSERT_TRUE(settings.WriteSettings(path.c_str()));

  Settings read;
  ASSERT_EQ(read.ReadSettings(path.c_str()), FileReadResult::kRead);
  EXPECT_EQ(Bindings(read), Bindings(settings));
  EXPECT_EQ(read.preferred_dpi, 150);
  EXPECT_EQ(read.cache_size, 25);
  EXPECT_TRUE(read.autoload);
  EXPECT_EQ(read.reflow_style, ReflowStyle::kPlain);
}

// Night mode and line paging: written only when on, just before the Autoload entry, and
// read back; a file that lacks them (any older file) leaves them off.
TEST(SettingsTest, NightModeAndLinePagingKeysAreWrittenOnlyWhenOn) {
  struct Case {
    bool night, lines;
    const char* extra;
  } cases[] = {
      {false, false, ""},
      {true, false, "NightMode true\n"},
      {false, true, "LinePaging true\n"},
      {true, true, "NightMode true\nLinePaging true\n"},
  };
  const std::string base(kDefaultFile);
  // Splits the default text where the optional lines belong. With both modes on, NightMode and
  // then LinePaging stand between CacheSize and Autoload.
  const size_t autoload = base.find("Autoload");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    TempDir dir;
    const std::filesystem::path path = dir.file("Quillet.cfg");
    Settings settings;
    settings.night_mode = c.night;
    settings.line_paging = c.lines;
    ASSERT_TRUE(settings.WriteSettings(path.c_str()));
    EXPECT_EQ(ReadFile(path), base.substr(0, autoload) + c.extra + base.substr(autoload));
    Settings read;
    ASSERT_EQ(read.ReadSettings(path.c_str()), FileReadResult::kRead);
    EXPECT_EQ(read.night_mode, c.night);
    EXPECT_EQ(read.line_paging, c.lines);
  }
  TempDir dir;
  const Settings old = ReadText(dir, kDefaultFile);
  EXPECT_FALSE(old.night_mode);
  EXPECT_FALSE(old.line_paging);
  const Settings off = ReadText(dir, "NightMode false\nLinePaging yes\nCacheSize 12");
  EXPECT_FALSE(off.night_mode);
  EXPECT_FALSE(off.line_paging);  // only "true" turns it on
  EXPECT_EQ(off.cache_size, 12);
  // Entries are separated by any white space and may come in any order, so two on one line, in the
  // reverse of the written order, read the same.
  const Settings on = ReadText(dir, "LinePaging true NightMode true");
  EXPECT_TRUE(on.night_mode);
  EXPECT_TRUE(on.line_paging);
}

// Reading changes only what the file names, starting from the values already in the Settings
// object. It does not clear the bindings first.
TEST(SettingsTest, FileWithOnlyCacheSizeKeepsEverythingElse) {
  TempDir dir;
  const Settings defaults;
  const Settings read = ReadText(dir, "CacheSize 20");
  EXPECT_EQ(read.cache_size, 20);
  EXPECT_EQ(read.preferred_dpi, 100);
  EXPECT_FALSE(read.autoload);
  EXPECT_EQ(Bindings(read), Bindings(defaults));
  EXPECT_EQ(read.Bindings().size(), 10u);
}

TEST(SettingsTest, KeyEntryReplacesTheBindingInPlace) {
  TempDir dir;
  const Settings read = ReadText(dir, "Key Return Open\nKey Action About\n");
  // Ten defaults and one new key. Return is replaced at index 4, and Action, which had no binding,
  // is added at index 10.
  ASSERT_EQ(read.Bindings().size(), 11u);
  EXPECT_STREQ(read.Bindings()[4].key.Text(), "Return");
  EXPECT_STREQ(read.Bindings()[4].command.Text(), "Open");
  EXPECT_STREQ(read.Bindings()[10].key.Text(), "Action");
  EXPECT_STREQ(read.BoundCommand("Action"), "About");
  // Keys are compared as whole words: rebinding Return leaves ReturnS alone.
  EXPECT_STREQ(read.BoundCommand("ReturnS"), "Reflow");
  EXPECT_EQ(read.BoundCommand("Nothing"), nullptr);
}

TEST(SettingsTest, ValuesAsTheFileGivesThem) {
  struct Case {
    const char* text;
    int32_t dpi;
    int32_t cache;
    bool autoload;
  };
  // Each of these files counts as read, not damaged, even where an entry is skipped. A resolution
  // of 0 or less is ignored and 100 stays, while the cache size is taken as it stands, even -3.
  const Case cases[] = {
      {"Autoload true", 100, 10, true},
      {"Autoload TRUE", 100, 10, false},  // case-sensitive
      {"Autoload True\n", 100, 10, false},
      {"Autoload yes", 100, 10, false},
      {"Autoload true Autoload false", 100, 10, false},  // the last entry wins
      {"PrefferedDPI 0", 100, 10, false},                // rendering divides by it
      {"PrefferedDPI -30", 100, 10, false},
      {"PrefferedDPI 1000\nCacheSize 0", 1000, 0, false},  // no range check on reading
      {"PreferredDPI 150", 100, 10, false},                // only the file's own spelling
      {"  \t PrefferedDPI\n\n 72 \r\n CacheSize\t-3\r\n", 72, -3, false},
      {"Version 2 Theme dark CacheSize 12", 100, 12, false},  // unknown words skipped
      {"CacheSize 12 PrefferedDPI", 100, 12, false},          // cut after a key
      {"Key Return", 100, 10, false},                         // cut inside a binding
      {"", 100, 10, false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Settings read = ReadText(dir, c.text);
    EXPECT_EQ(read.preferred_dpi, c.dpi);
    EXPECT_EQ(read.cache_size, c.cache);
    EXPECT_EQ(read.autoload, c.autoload);
    // Holds for the file cut after "Key Return" too: a binding without its command must not change
    // the old one.
    EXPECT_STREQ(read.BoundCommand("Return"), "Reflow");
  }
}

// The limit of 50 includes the ten defaults, so 40 new keys fit, Extra0 to Extra39, and the last
// has index 49. Extra40 and later ones are dropped, yet the file still counts as read.
TEST(SettingsTest, AtMostFiftyBindings) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "Key Extra" + std::to_string(i) + " Open\n";
  text += "Key Return About\n";  // an existing key can still be rebound
  TempDir dir;
  const Settings read = ReadText(dir, text);
  ASSERT_EQ(read.Bindings().size(), 50u);
  EXPECT_STREQ(read.Bindings()[49].key.Text(), "Extra39");
  EXPECT_EQ(read.BoundCommand("Extra40"), nullptr);
  EXPECT_STREQ(read.BoundCommand("Return"), "About");
}

// A key or command keeps its first 31 characters; a longer one is cut, not refused. The
// 5000-character words around the entries check that an overlong unknown word is skipped without
// upsetting what comes before or after it.
TEST(SettingsTest, LongWordsAreCut) {
  const std::string longKey(40, 'k');
  const std::string longCommand(45, 'c');
  const std::string huge(5000, 'x');
  TempDir dir;
  const Settings read =
      ReadText(dir, huge + " Key " + longKey + " " + longCommand + "\nCacheSize 7 " + huge);
  ASSERT_EQ(read.Bindings().size(), 11u);
  EXPECT_EQ(std::string(read.Bindings()[10].key.Text()), longKey.substr(0, 31));
  EXPECT_EQ(std::string(read.Bindings()[10].command.Text()), longCommand.substr(0, 31));
  EXPECT_EQ(read.cache_size, 7);
}

TEST(SettingsTest, MissingFileChangesNothing) {
  TempDir dir;
  Settings settings;
  // Neither the default nor a value from a file, so a reset to defaults would be noticed.
  settings.cache_size = 33;
  EXPECT_EQ(settings.ReadSettings(dir.file("none.cfg").c_str()), FileReadResult::kMissing);
  EXPECT_EQ(settings.cache_size, 33);
}

TEST(SettingsTest, DamagedFileIsKeptAsideAndChangesNothing) {
  // In order: a word where a number belongs, a number too large for 32 bits, a control character
  // inside a word, and zero bytes after a valid entry.
  const char* damaged[] = {
      "CacheSize 20\nPrefferedDPI lots\n",
      "CacheSize 99999999999\n",
      "Key Return Open\nCache\x01Size 3\n",
      "PrefferedDPI 150\n\0\0\0\0",
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    // A new folder for each case, so a file set aside by an earlier case cannot pass for this
    // one's.
    TempDir dir;
    const std::filesystem::path path = dir.file("Quillet.cfg");
    // The last text holds zero bytes, where a length count would stop. Its size is given by hand:
    // 17 characters up to and including the line end, plus 4 zeros, makes 21.
    const std::string bytes(text, text == damaged[3] ? 21 : std::char_traits<char>::length(text));
    ASSERT_TRUE(WriteFile(path, bytes));
    Settings settings;
    // Differs from the default 10 and from the 20 in the first file. Entries read before the
    // damage must not take effect, so 5 has to survive, and so must the old Return binding in the
    // third case.
    settings.cache_size = 5;
    testing::internal::CaptureStderr();
    EXPECT_EQ(settings.ReadSettings(path.c_str()), FileReadResult::kDamaged);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(settings.cache_size, 5);
    EXPECT_EQ(settings.preferred_dpi, 100);
    EXPECT_STREQ(settings.BoundCommand("Return"), "Reflow");
    EXPECT_FALSE(std::filesystem::exists(path));
    // The damaged file is moved, not deleted: its bytes are all still there under the new name.
    EXPECT_EQ(ReadFile(dir.file("Quillet.cfg.bad")), bytes);
    // One line naming the file, the place and where it went.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_NE(message.find(path.string() + ":"), std::string::npos) << message;
    EXPECT_NE(message.find("Quillet.cfg.bad"), std::string::npos) << message;
  }
}

TEST(SettingsTest, DamagedFileReportsItsLine) {
  TempDir dir;
  const std::filesystem::path path = dir.file("Quillet.cfg");
  ASSERT_TRUE(WriteFile(path, "Key Return Open\n\nCacheSize\n  ten\n"));
  Settings settings;
  testing::internal::CaptureStderr();
  settings.ReadSettings(path.c_str());
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("Quillet.cfg:4:"), std::string::npos) << message;
}

TEST(SettingsTest, WriteFailureLeavesTheOldFile) {
  TempDir dir;
  const std::filesystem::path path = dir.file("Quillet.cfg");
  ASSERT_TRUE(WriteFile(path, "CacheSize 20"));
  // The new file cannot be made: a folder sits where it would go.
  std::filesystem::create_directory(dir.file("Quillet.cfg.new"));
  Settings settings;
  // The write fails before the rename, so the old file is never opened for writing and keeps its
  // text.
  EXPECT_FALSE(settings.WriteSettings(path.c_str()));
  EXPECT_EQ(ReadFile(path), std::string("CacheSize 20"));
  // A folder that does not exist is not created; the write just fails.
  EXPECT_FALSE(settings.WriteSettings(dir.file("missing/Quillet.cfg").c_str()));
}

}  // namespace
}  // namespace quillet

// The settings dialog built from the default skin: its number fields typed on the number
// pad with their range checks, the key lists, the services and the file it saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/PageCache.h"
#include "host/ScreenshotPng.h"
#include "tests/support/DjvuFixture.h"
#include "tests/support/Golden.h"
#include "tests/support/TempDir.h"
#include "tests/viewer/DialogFixture.h"
#include "tests/viewer/ViewerTestSupport.h"
#include "toolkit/widgets/CheckBox.h"
#include "toolkit/widgets/ComboBox.h"
#include "toolkit/widgets/KeyButton.h"
#include "toolkit/widgets/Keyboard.h"
#include "viewer/History.h"
#include "viewer/Reader.h"
#include "viewer/SettingsDialog.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using fixture::TempDir;
using test::ReadFile;
using test::WriteFile;

// Calls TakeFieldNumber with the bounds 10 and 500. Both ends are inclusive, so "10" and "500" are
// taken while "9" and "501" are not. The whole text has to be decimal digits: a sign, a leading
// blank or a trailing letter refuses it, and "050" gives 50 rather than an octal 40.
TEST(TakeFieldNumberTest, AcceptsDecimalNumbersInRange) {
  const struct {
    const char* text;
    bool taken;
    int32_t value;
  } cases[] = {
      {"10", true, 10},
      {"500", true, 500},
      {"250", true, 250},
      {"050", true, 50},
      {"9", false, 0},
      {"501", false, 0},
      {"600", false, 0},
      {"0", false, 0},
      {"", false, 0},
      {"12a", false, 0},
      {"-20", false, 0},
      {" 20", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const auto& c : cases) {
    // Starts at -1, a value no case yields, so the last check shows that a refused text leaves the
    // output untouched.
    int32_t value = -1;
    EXPECT_EQ(TakeFieldNumber(c.text, 10, 500, &value), c.taken) << c.text;
    EXPECT_EQ(value, c.taken ? c.value : -1) << c.text;
  }
}

// The commands of the default skin, in the command table's order.
const std::vector<std::string> kCommands = {
    "Open",        "PageBack",    "PrevPage",    "NextPage",    "Settings",   "PageUp",
    "PageDown",    "Reflow",      "ScrollUp",    "ScrollDown",  "ScrollLeft", "ScrollRight",
    "JumpScrollU", "JumpScrollD", "JumpScrollL", "JumpScrollR", "Fullscreen", "Landscape",
};

// Opens a SettingsDialog on the default values before each test body, with its settings path in a
// temporary folder where no file exists yet. Tests reach the dialog through taps and keys, or
// invoke its services by name.
class SettingsDialogTest : public test::DialogTest {
 protected:
  void SetUp() override {
    Start();
    // A skip raised inside Start leaves only Start, so it has to be checked again here before the
    // dialog is created.
    if (IsSkipped()) return;
    dialog_ = Create<SettingsDialog>("SettingsDialog");
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests use
    // dialog_ and these child windows without checking them again.
    ASSERT_NE(dialog_, nullptr);
    ASSERT_NE(dialog_->DpiField(), nullptr);
    ASSERT_NE(dialog_->CacheField(), nullptr);
    ASSERT_NE(dialog_->NumberPad(), nullptr);
    ASSERT_NE(dialog_->AutoloadBox(), nullptr);
    // The key lists offer these 18 names. Choose can select nothing else, and a file's binding to
    // another command leaves its list without a choice.
    dialog_->SetCommandNames(kCommands);
    ASSERT_TRUE(dir_.valid());
    path_ = dir_.file("Quillet.cfg");
    dialog_->SetSettingsPath(path_.c_str());
    dialog_->Open();
    desktop_->Update();
  }

  // Taps the centre of the window's screen rectangle. The assertion leaves only this helper on a
  // null window: the failure is recorded, but the calling test goes on.
  void TapWindow(Window* window) {
    ASSERT_NE(window, nullptr);
    const Rect r = window->GetScreenRect();
    Tap(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
  }
  // Taps the field, then the number pad's keys for digits, then its OK key.
  void TypeOnPad(EditBox* field, const std::string& digits) {
    // The tap gives the field the focus, and that brings up the pad whose keys are tapped next.
    TapWindow(field);
    ASSERT_TRUE(dialog_->NumberPadShown());
    // Start from an empty field, as someone correcting it would.
    while (field->Length() > 0) {
      // The caret goes behind the last character before each tap on Back, so the key has something
      // to delete wherever the first tap put the caret. A field showing "100" takes three rounds.
      field->SetCaret(field->Length());
      TapWindow(dialog_->NumberPad()->Back());
    }
    for (char digit : digits) {
      // The pad names its digit keys "K0" to "K9", so '6' looks up "K6". TapWindow reports a key
      // that is not found.
      const std::string key = std::string("K") + digit;
      TapWindow(dialog_->NumberPad()->FindWindow(key.c_str(), nullptr));
    }
    // The pad's OK key ends the entry: the number is checked against its range, and the pad goes
    // away whether the number was taken or refused.
    TapWindow(dialog_->NumberPad()->Return());
  }
  // Selects the entry of the key's list whose caption equals command. This changes only the list;
  // the stored binding follows on Accept, and Cancel drops the choice.
  void Choose(const char* key, const char* command) {
    ComboBox* list = dialog_->KeyList(key);
    ASSERT_NE(list, nullptr) << key;
    const PtrArray<DropDownItem>& items = list->List()->Items();
    for (uint16_t i = 0; i < items.Count(); ++i)
      if (std::string(items[i]->Caption()) == command) return list->SetSelection(items[i]);
    // Reached only when no caption matched, because the loop returns on the first match.
    FAIL() << command;
  }
  // Invokes the service directly instead of tapping its button, so these tests do not depend on
  // the button's place. Drain runs here too, which lets callers check the result right after the
  // call.
  void Press(const char* service) {
    Service* s = dialog_->FindService(service);
    ASSERT_NE(s, nullptr) << service;
    s->Invoke(nullptr);
    Drain();
  }

  TempDir dir_;
  fs::path path_;
  SettingsDialog* dialog_ = nullptr;
};

TEST_F(SettingsDialogTest, LoadsWithDefaultsShownAndThePadHidden) {
  EXPECT_FALSE(dialog_->NumberPadShown());
  EXPECT_STREQ(dialog_->DpiField()->Text(), "100");
  EXPECT_STREQ(dialog_->CacheField()->Text(), "10");
  const struct {
    const char* key;
    const char* command;
  } defaults[] = {
      {"DownArrow", "PageDown"},  {"UpArrow", "PageUp"},         {"LeftArrow", "PrevPage"},
      {"RightArrow", "NextPage"}, {"Return", "Reflow"},          {"DownArrowS", "ScrollDown"},
      {"UpArrowS", "ScrollUp"},   {"LeftArrowS", "JumpScrollL"}, {"RightArrowS", "JumpScrollR"},
      {"ReturnS", "Reflow"},
  };
  // Ten keys have a list, and each list offers the full set of commands, not just the one bound to
  // its key.
  for (const auto& d : defaults) {
    ASSERT_NE(dialog_->BoundCommand(d.key), nullptr) << d.key;
    EXPECT_STREQ(dialog_->BoundCommand(d.key), d.command) << d.key;
    EXPECT_EQ(dialog_->KeyList(d.key)->List()->Items().Count(), kCommands.size()) << d.key;
  }
  // A key that has no binding gives null, not an empty string.
  EXPECT_EQ(dialog_->BoundCommand("Escape"), nullptr);
}

// Moving from one number field to the other keeps the pad up. Enter hides it and also takes the
// focus away, leaving the focus group without a member.
TEST_F(SettingsDialogTest, NumberPadFollowsTheFieldsFocus) {
  TapWindow(dialog_->DpiField());
  EXPECT_TRUE(dialog_->NumberPadShown());
  TapWindow(dialog_->CacheField());
  EXPECT_TRUE(dialog_->NumberPadShown());
  Key(SettingsDialog::kEnterKey);
  EXPECT_FALSE(dialog_->NumberPadShown());
  EXPECT_EQ(dialog_->FocusGroup().Member(), nullptr);
}

// A refused number brings back the last stored value, not the default: 600 goes back to 100, but
// once 250 has been stored, 5 goes back to 250.
TEST_F(SettingsDialogTest, ResolutionOutOfRangeIsRefused) {
  TypeOnPad(dialog_->DpiField(), "600");
  EXPECT_FALSE(dialog_->NumberPadShown());
  EXPECT_STREQ(dialog_->DpiField()->Text(), "100");
  EXPECT_EQ(dialog_->Values().preferred_dpi, 100);
  TypeOnPad(dialog_->DpiField(), "250");
  EXPECT_EQ(dialog_->Values().preferred_dpi, 250);
  TypeOnPad(dialog_->DpiField(), "5");
  EXPECT_STREQ(dialog_->DpiField()->Text(), "250");
  EXPECT_EQ(dialog_->Values().preferred_dpi, 250);
}

TEST_F(SettingsDialogTest, EscapePutsTheStoredValuesBack) {
  TapWindow(dialog_->CacheField());
  // Puts the caret behind "10" wherever the tap left it, so the typed digits are appended and give
  // "1042".
  dialog_->CacheField()->SetCaret(2);
  Char('4');
  Char('2');
  EXPECT_STREQ(dialog_->CacheField()->Text(), "1042");
  Key(SettingsDialog::kEscapeKey);
  EXPECT_FALSE(dialog_->NumberPadShown());
  EXPECT_STREQ(dialog_->CacheField()->Text(), "10");
  EXPECT_EQ(dialog_->Values().cache_size, 10);
}

// With the pad up the number is still being typed, so Accept and Save leave the dialog open and no
// file is written. Cancel is held back in the same way.
TEST_F(SettingsDialogTest, AcceptAndSaveDoNothingWhileThePadIsShown) {
  TapWindow(dialog_->CacheField());
  ASSERT_TRUE(dialog_->NumberPadShown());
  Press("Accept");
  EXPECT_TRUE(dialog_->IsOpen());
  Press("Save");
  EXPECT_TRUE(dialog_->IsOpen());
  EXPECT_FALSE(fs::exists(path_));
  Press("Cancel");
  EXPECT_TRUE(dialog_->IsOpen());
}

// SetText goes around the pad, so here Accept itself has to check the ranges. The refused 600
// holds up nothing else: the cache size and the key list are still taken, and the dialog closes.
TEST_F(SettingsDialogTest, AcceptTakesTheKeyListsAndFields) {
  Choose("Return", "Open");
  dialog_->DpiField()->SetText("600");  // out of range: the stored value goes back
  dialog_->CacheField()->SetText("30");
  Press("Accept");
  EXPECT_FALSE(dialog_->IsOpen());
  EXPECT_STREQ(dialog_->BoundCommand("Return"), "Open");
  EXPECT_EQ(dialog_->Values().cache_size, 30);
  EXPECT_EQ(dialog_->Values().preferred_dpi, 100);
  EXPECT_STREQ(dialog_->DpiField()->Text(), "100");
  // The binding kept its place among the others.
  const std::vector<KeyBinding>& bindings = dialog_->Values().Bindings();
  // The size is asserted first because the checks below index into the list. Return is the fifth
  // default binding, index 4, and rebinding must not move it to the end.
  ASSERT_EQ(bindings.size(), 10u);
  EXPECT_STREQ(bindings[4].key.Text(), "Return");
  EXPECT_STREQ(bindings[4].command.Text(), "Open");
  EXPECT_FALSE(fs::exists(path_));  // only Save writes
}

TEST_F(SettingsDialogTest, CancelPutsTheStoredBindingsBack) {
  Choose("UpArrow", "Landscape");
  Press("Cancel");
  EXPECT_FALSE(dialog_->IsOpen());
  EXPECT_STREQ(dialog_->BoundCommand("UpArrow"), "PageUp");
}

// Default replaces the stored values at once, not just what the dialog shows. Cancel therefore
// returns to the defaults, not to the Open, 30 and 200 accepted before.
TEST_F(SettingsDialogTest, DefaultThenCancelKeepsTheDefaults) {
  Choose("Return", "Open");
  dialog_->CacheField()->SetText("30");
  dialog_->DpiField()->SetText("200");
  Press("Accept");
  // Neither reopening the dialog nor Default nor Cancel touches this box, so the tick is still
  // there at the end.
  dialog_->AutoloadBox()->SetChecked(true);
  dialog_->Open();

  Press("Default");
  EXPECT_STREQ(dialog_->BoundCommand("Return"), "Reflow");
  EXPECT_STREQ(dialog_->CacheField()->Text(), "10");
  EXPECT_STREQ(dialog_->DpiField()->Text(), "100");
  Press("Cancel");
  EXPECT_STREQ(dialog_->BoundCommand("Return"), "Reflow");
  EXPECT_EQ(dialog_->Values().cache_size, 10);
  EXPECT_EQ(dialog_->Values().preferred_dpi, 100);
  EXPECT_TRUE(dialog_->Autoload());
}

TEST_F(SettingsDialogTest, SaveWritesTheFileAndGivesTheReaderItsCache) {
  // A book of 30 small pages.
  std::vector<fixture::PageSpec> pages(30);
  for (fixture::PageSpec& page : pages) {
    page.width = 200;
    page.height = 200;
    page.dpi = 100;
    // Every page gets some ink, so an empty ink list in the cache count below means that the
    // page's pixels are not held.
    page.ink.push_back({20, 20, 180, 60});
  }
  const fs::path book = dir_.file("thirty.djvu");
  const fixture::Status made = fixture::writeBundled(book, pages);
  ASSERT_TRUE(made) << made.message;
  test::RecordingView view;
  HistoryList history;
  Reader reader(view, dialog_->Values(), history, nullptr);
  view.Attach(&reader);
  ASSERT_TRUE(reader.Open(book.c_str(), "thirty.djvu"));
  // The dialog needs the reader before Save, since Save also hands the new cache size to it.
  dialog_->SetReader(&reader);

  TypeOnPad(dialog_->CacheField(), "25");
  dialog_->AutoloadBox()->SetChecked(true);
  Press("Save");
  EXPECT_FALSE(dialog_->IsOpen());
  const std::optional<std::string> text = ReadFile(path_);
  ASSERT_TRUE(text.has_value());
  // The line ends on both sides make this match a whole line, so 250 or another key ending in the
  // same word would not pass.
  EXPECT_NE(text->find("\nCacheSize 25\n"), std::string::npos) << *text;
  EXPECT_TRUE(text->ends_with("Autoload true")) << *text;

  EXPECT_EQ(reader.CacheSize(), 25);
  // Page numbers start at 0, so 29 steps from the first page reach the last of the 30.
  for (int i = 0; i < 29; ++i) reader.NextPage();
  EXPECT_EQ(reader.CurrentPage(), 29);
  // With the old limit of 10 only the newest 11 pages kept their pixels.
  const PageCache& cache = reader.GetDocument()->Cache();
  EXPECT_EQ(cache.Limit(), 25);
  int complete = 0;
  for (int32_t i = 0; i < cache.Count(); ++i) complete += cache.At(i)->ink.empty() ? 0 : 1;
  // At least 25 complete pages shows that the new limit is in force, as the old one would leave
  // 11. Fewer than 30 shows that pages are still dropped.
  EXPECT_GE(complete, 25);
  EXPECT_LT(complete, 30);
}

TEST_F(SettingsDialogTest, ReadingAFileShowsItsBindingsAndKeepsUnknownKeys) {
  ASSERT_TRUE(WriteFile(path_,
                        "Key Return Open\nKey Jog Reflow\nKey UpArrow Nothing\nCacheSize 20\n"
                        "Autoload true"));
  // Entries replace values one by one: Return changes, while DownArrow, which the file does not
  // name, keeps its default.
  EXPECT_EQ(dialog_->ReadSettings(path_.c_str()), FileReadResult::kRead);
  EXPECT_STREQ(dialog_->BoundCommand("Return"), "Open");
  EXPECT_STREQ(dialog_->BoundCommand("DownArrow"), "PageDown");
  // A command no list offers binds nothing, and the binding is kept for the file.
  EXPECT_EQ(dialog_->BoundCommand("UpArrow"), nullptr);
  EXPECT_STREQ(dialog_->CacheField()->Text(), "20");
  EXPECT_TRUE(dialog_->Autoload());

  // A key without a list stays bound and is written back.
  Press("Accept");
  // Accept stores the values without writing them, so the file is written explicitly. UpArrow's
  // list has no selection at this point, and Accept must leave the binding to "Nothing" as it was.
  ASSERT_TRUE(dialog_->WriteSettings(path_.c_str()));
  const std::optional<std::string> text = ReadFile(path_);
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find("Key Return Open\n"), std::string::npos) << *text;
  EXPECT_NE(text->find("Key Jog Reflow\n"), std::string::npos) << *text;
  EXPECT_NE(text->find("Key UpArrow Nothing\n"), std::string::npos) << *text;
  EXPECT_LT(text->find("Key Return Open\n"), text->find("Key DownArrowS "));
}

// --- The viewer program ------------------------------------------------------------------

// Where the default skin puts things on the upright screen.
constexpr int kSettingsIconX = 175, kIconY = 305;
// Screen positions in the default skin. The tests below tap blindly at these points, so a change
// of the skin's layout has to be followed here.
constexpr int kDefaultsX = 38, kCancelX = 104, kSaveX = 160, kButtonY = 300;
constexpr int kFieldX = 120, kDpiY = 216, kCacheY = 240;
// Number pad keys (the pad shows over the key lists while a field has the focus).
const std::map<char, std::pair<int, int>> kPad = {
    {'1', {128, 44}},  {'2', {168, 44}},  {'3', {208, 44}},  {'4', {128, 72}},
    {'5', {168, 72}},  {'6', {208, 72}},  {'7', {128, 100}}, {'8', {168, 100}},
    {'9', {208, 100}}, {'<', {128, 128}}, {'0', {168, 128}}, {'=', {208, 128}},
};

// Runs the real viewer program on a script. The helpers only append lines to script_; nothing
// happens until RunOk, so screenshots and the saved file can be checked only after it.
class SettingsDialogRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(QUILLET_VIEWER_BIN)) GTEST_SKIP() << "the viewer was not built";
    ASSERT_TRUE(home_.Valid());
  }
  void Add(const std::vector<std::string>& lines) {
    script_.insert(script_.end(), lines.begin(), lines.end());
  }
  void Tap(int x, int y) { Add(test::TapAt(x, y)); }
  // Taps the field, clears it with the pad's delete key and types keys ('<' delete, '='
  // the pad's OK key).
  void Type(int field_y, int old_length, const std::string& keys) {
    // The pad's delete key removes one character per tap, so old_length has to cover the text
    // shown: 3 for "100", 2 for "10". Fewer taps would leave old digits in front of the new ones.
    Tap(kFieldX + 18, field_y);  // right of the text: the caret goes to its end
    for (int i = 0; i < old_length; ++i) Tap(kPad.at('<').first, kPad.at('<').second);
    // Only the characters in kPad can be typed; at() throws for others.
    for (char key : keys) Tap(kPad.at(key).first, kPad.at(key).second);
  }
  void Shot(const std::string& name) { Add({"screenshot " + home_.File(name + ".png").string()}); }
  ::testing::AssertionResult Matches(const std::string& name) {
    std::vector<uint16_t> pixels;
    int width = 0, height = 0;
    if (!ReadScreenshotPng(home_.File(name + ".png").string(), &pixels, &width, &height))
      return ::testing::AssertionFailure() << "no screenshot " << name;
    return MatchesGolden(pixels, width, height, name);
  }
  void RunOk() {
    // The script is kept after the run. A test that runs the viewer twice has to clear it first,
    // or the first steps would be repeated.
    const fixture::CommandResult result = home_.Run(script_);
    ASSERT_TRUE(result.ok()) << result.exitCode << " " << result.err;
  }
  // A missing file reads as "(none)", so it shows up as a plain mismatch in the comparison.
  std::string Saved() { return ReadFile(home_.File("Quillet.cfg")).value_or("(none)"); }

  test::ViewerHome home_;
  std::vector<std::string> script_;
};

// The file a default Settings value writes, with one binding changed.
std::string DefaultFile(const std::string& return_command = "Reflow", int cache = 10,
                        const char* autoload = "false") {
  // The text ends without a line end, as the program writes it. The resolution is fixed at 100, so
  // a comparison with this text also checks that the resolution is the default.
  return "Key DownArrow PageDown\nKey UpArrow PageUp\nKey LeftArrow PrevPage\n"
         "Key RightArrow NextPage\nKey Return " +
         return_command +
         "\nKey DownArrowS ScrollDown\nKey UpArrowS ScrollUp\n"
         "Key LeftArrowS JumpScrollL\nKey RightArrowS JumpScrollR\nKey ReturnS Reflow\n"
         "PrefferedDPI 100\nCacheSize " +
         std::to_string(cache) + "\nAutoload " + autoload;
}

TEST_F(SettingsDialogRunTest, ReturnBoundToOpenRunsTheFileDialogAndIsSavedInPlace) {
  ASSERT_TRUE(WriteFile(home_.File("Quillet.cfg"), "Key Return Open"));
  Add(test::PressKey(13));
  Shot("return");
  // The file dialog has to be closed before the settings icon can be tapped.
  Tap(104, 300);  // the file dialog's Cancel
  Tap(kSettingsIconX, kIconY);
  Shot("dialogs-settings-return-open");
  Tap(kSaveX, kButtonY);
  RunOk();
  EXPECT_TRUE(Matches("dialogs-settings-return-open"));
  // The file held a single entry. Save writes the full set, with Open on the fifth line where
  // Reflow stands by default.
  EXPECT_EQ(Saved(), DefaultFile("Open"));
  // The action key brought up the file dialog (its title bar over the main form's).
  std::vector<uint16_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(ReadScreenshotPng(home_.File("return.png").string(), &pixels, &width, &height));
  EXPECT_TRUE(MatchesGolden(pixels, width, height, "dialogs-file-from-return"));
}

TEST_F(SettingsDialogRunTest, ResolutionOf600RefusedAndCacheOf25Saved) {
  Tap(kSettingsIconX, kIconY);
  // No '=' at the end, so the pad is still up with 600 in the field when the screenshot is taken.
  // The next tap on OK is what gets the number refused.
  Type(kDpiY, 3, "600");
  Shot("dialogs-settings-pad");
  Tap(kPad.at('=').first, kPad.at('=').second);
  Type(kCacheY, 2, "25=");
  Shot("dialogs-settings-values");
  Tap(kSaveX, kButtonY);
  RunOk();
  EXPECT_TRUE(Matches("dialogs-settings-pad"));
  EXPECT_TRUE(Matches("dialogs-settings-values"));
  // The expected text has resolution 100, which shows that the 600 never reached the file.
  EXPECT_EQ(Saved(), DefaultFile("Reflow", 25));
}

TEST_F(SettingsDialogRunTest, DefaultThenCancelLeavesTheFileAndKeepsTheDefaults) {
  const std::string file = "Key Return Open\nPrefferedDPI 150\nCacheSize 20\nAutoload true";
  ASSERT_TRUE(WriteFile(home_.File("Quillet.cfg"), file));
  Tap(kSettingsIconX, kIconY);
  Tap(kDefaultsX, kButtonY);
  Tap(kCancelX, kButtonY);
  Add({"wait 500"});
  Add(test::PressKey(13));  // the default binding toggles reflow: no file dialog
  Shot("after");
  RunOk();
  // Default and Cancel write nothing: the file still says Open, 150 and 20 although the running
  // program already uses the defaults.
  EXPECT_EQ(Saved(), file);
  // Had Cancel brought "Open" back, the action key would have shown the file dialog.
  std::vector<uint16_t> after, dialog;
  int width = 0, height = 0;
  ASSERT_TRUE(ReadScreenshotPng(home_.File("after.png").string(), &after, &width, &height));
  // The golden picture is read directly because the two have to differ here, and MatchesGolden
  // tests for the opposite.
  ASSERT_TRUE(ReadScreenshotPng(GoldenFolder() + "/dialogs-file-from-return.png", &dialog, &width,
                                &height));
  EXPECT_NE(after, dialog);

  // Saving after Default and Cancel writes the defaults; the autoload box kept its state.
  script_.clear();
  // The second run starts from the unchanged file, so its Open, 150 and 20 are loaded again.
  // Cancel closes the dialog, hence the second tap on the icon before Save.
  Tap(kSettingsIconX, kIconY);
  Tap(kDefaultsX, kButtonY);
  Tap(kCancelX, kButtonY);
  Tap(kSettingsIconX, kIconY);
  Tap(kSaveX, kButtonY);
  RunOk();
  EXPECT_EQ(Saved(), DefaultFile("Reflow", 10, "true"));
}

}  // namespace
}  // namespace quillet

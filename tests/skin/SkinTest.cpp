// The default skin as the build packs it: the archive opens, every
// description parses cleanly, and everything the descriptions name exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/skin/SkinArchive.h"
#include "toolkit/graphics/FileBitmap.h"
#include "toolkit/graphics/Font.h"
#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/graphics/IconImage.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/DescriptionRegistry.h"

namespace quillet {
namespace {

// The command classes of the viewer, in the order of its command table.
const char* const kCommands[] = {"Open",        "PageBack",    "PrevPage",    "NextPage",
                                 "Settings",    "PageUp",      "PageDown",    "Reflow",
                                 "ScrollUp",    "ScrollDown",  "ScrollLeft",  "ScrollRight",
                                 "JumpScrollU", "JumpScrollD", "JumpScrollL", "JumpScrollR",
                                 "Fullscreen",  "Landscape",   "NightMode",   "Contents",
                                 "Find"};

// Look classes the look registry has factories for.
const std::set<std::string> kLookClasses = {
    "Window",       "Frame",        "Button",    "ComboBox", "CheckBox", "Dialog",
    "DropDownItem", "DropDownList", "EditBox",   "Hint",     "Label",    "ListItem",
    "ListBox",      "MenuBarItem",  "MenuBar",   "PageTab",  "Panel",    "PopupMenuItem",
    "PopupMenu",    "ProgressBar",  "ScrollBar", "Console",  "TitleBar"};

// Type words a form description may use: the toolkit's and the viewer's
// window and form classes, and the node types that widgets read themselves.
const std::set<std::string> kWindowTypes = {
    "Bevel",          "BitmapButton", "Button",         "CheckBox",     "ComboBox", "Console",
    "EditBox",        "Frame",        "IconButton",     "Image",        "Keyboard", "KeyButton",
    "Label",          "ListBox",      "MenuBar",        "PageControl",  "Panel",    "ProgressBar",
    "ScrollBar",      "ScrollFrame",  "Dialog",         "KeyboardForm", "BackForm", "FileDialog",
    "SettingsDialog", "AboutDialog",  "FieldMenu",      "TaskBar",      "TaskIcon", "PageEdit",
    "DPIEdit",        "CacheEdit",    "PanelForKeys",   "Space",        "MenuItem", "Separator",
    "ListItem",       "Page",         "ContentsDialog", "FindDialog"};

// Layout items, and plain frames, which have no look on purpose.
const std::set<std::string> kWithoutOwnLook = {"Frame", "ScrollFrame", "Space"};

// Forms checked for their style, their classes and their captions. A form added to the skin is
// covered by those tests only once it is named here.
const char* const kForms[] = {"BackForm",  "FileDialog",     "SettingsDialog", "AboutDialog",
                              "FieldMenu", "ContentsDialog", "FindDialog"};

// One archive is loaded for the whole suite and shared by its tests, which only look things up in
// it. A test that changed a registry would change what the later ones see.
class SkinTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { skin_ = new testing::SkinArchive(QUILLET_SKIN_WAD); }
  static void TearDownTestSuite() {
    delete skin_;
    skin_ = nullptr;
  }
  static DescriptionRegistry& Descriptions() { return skin_->Descriptions(); }
  static GraphicsRegistry& Graphics() { return skin_->Graphics(); }
  static const DescriptionNode* Node(const char* name, const char* type = nullptr) {
    return Descriptions().FindNode(name, type, false);
  }

  static testing::SkinArchive* skin_;
};

testing::SkinArchive* SkinTest::skin_ = nullptr;

// Calls visit on node's children, depth first.
template <typename Visit>
void ForEachDescendant(const DescriptionNode& node, Visit visit) {
  // A node comes before its own children, and the node passed in is not visited: callers that need
  // it handle it themselves. visit is copied at each level, so what it gathers has to be held by
  // reference. A return inside it, or a failed ASSERT, ends that one call and not the walk.
  for (uint16_t i = 0; i < node.ChildCount(); ++i) {
    const DescriptionNode& child = *node.Child(i);
    visit(child);
    ForEachDescendant(child, visit);
  }
}

std::string Where(const DescriptionNode& node) {
  // Text for the failure trace, such as TitleLabel: Label. Name and type can each be null, and a
  // std::string can't be built from null.
  return std::string(node.Name() ? node.Name() : "(root)") + ": " +
         (node.Type() ? node.Type() : "(no type)");
}

// The caption a node gives its window, or null: the value the widget reads
// it from depends on the class and on how many numbers come first.
const char* CaptionOf(const DescriptionNode& node) {
  const uint8_t n = node.ValueCount();
  // A label's caption follows its numbers: with up to 2 values it is the first, with 3 or 4 the
  // third, with 5 or more the fifth.
  if (node.TypeIs("Label")) return n <= 2 ? node.Value(0) : n <= 4 ? node.Value(2) : node.Value(4);
  if (node.TypeIs("Button")) return node.Value(4);
  if (node.TypeIs("KeyButton")) return node.Value(1);
  if (node.TypeIs("MenuItem")) return node.Value(0);
  if (node.TypeIs("CheckBox")) return node.Value(2);
  if (node.TypeIs("FileDialog") || node.TypeIs("SettingsDialog")) return node.Value(4);
  // Classes not named above give null, so their nodes add nothing to a list of captions.
  return nullptr;
}

TEST_F(SkinTest, ArchiveHoldsTheDescriptionsWithoutSyntaxErrors) {
  // With a bad header the checks on the files would say nothing useful, so the test ends here.
  ASSERT_TRUE(skin_->Volume().HasValidHeader());
  EXPECT_FALSE(skin_->Volume().IsDamaged());
  const std::set<std::string> expected = {"About.dat", "Forms.dat", "Skin.dat", "Tasks.dat"};
  std::set<std::string> found;
  for (const testing::SkinArchive::LoadedFile& file : skin_->Files()) {
    SCOPED_TRACE(file.name);
    // A file that didn't load keeps a count of 0 syntax errors, so the count alone would let it
    // pass.
    EXPECT_TRUE(file.loaded);
    EXPECT_EQ(file.syntax_errors, 0u);
    found.insert(file.name);
  }
  // Compared as sets: the order in the archive doesn't matter, but a missing file and an
  // unexpected one both fail.
  EXPECT_EQ(found, expected);
}

TEST_F(SkinTest, NamedDescriptionsExistWithTheirTypes) {
  struct Case {
    const char* name;
    const char* type;
  } cases[] = {
      {"BackForm", "BackForm"},
      {"FileDialog", "FileDialog"},
      {"SettingsDialog", "SettingsDialog"},
      {"AboutDialog", "AboutDialog"},
      {"FieldMenu", "FieldMenu"},
      {"ContentsDialog", "ContentsDialog"},
      {"FindDialog", "FindDialog"},
      {"Tasks", "Tasks"},
      {"System", "Style"},
      {"Numpad", nullptr},
      {"Letters", nullptr},
      {"Fonts", "GraphicsSet"},
      {"Pictures", "GraphicsSet"},
      {"Icons", "GraphicsSet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // EXPECT goes on to the next name, so one run lists each missing description.
    EXPECT_NE(Node(c.name, c.type), nullptr);
  }
  // Every form takes its looks from the System set.
  for (const char* form : kForms) {
    SCOPED_TRACE(form);
    const DescriptionNode* node = Node(form);
    ASSERT_NE(node, nullptr);
    const DescriptionNode* style = node->FindProperty("Style");
    ASSERT_NE(style, nullptr);
    EXPECT_STREQ(style->Value(0), "System");
  }
}

TEST_F(SkinTest, TasksCreateEveryCommandClassWithItsIcon) {
  const DescriptionNode* tasks = Node("Tasks");
  ASSERT_NE(tasks, nullptr);
  const DescriptionNode* icons = tasks->FindProperty("Icons");
  ASSERT_NE(icons, nullptr);
  // The default keeps a null out of the std::string. A set named TaskIcons gives names such as
  // TaskIcons.Open below.
  const std::string set = icons->Value(0, "");
  // Entries are matched to kCommands by position. The equal count comes first: without it the
  // index could run past the end of the array.
  ASSERT_EQ(tasks->ChildCount(), std::size(kCommands));
  for (uint16_t i = 0; i < tasks->ChildCount(); ++i) {
    const DescriptionNode& entry = *tasks->Child(i);
    SCOPED_TRACE(Where(entry));
    EXPECT_TRUE(entry.NameIs(kCommands[i]));
    EXPECT_TRUE(entry.TypeIs(kCommands[i]));
    // The image named by the entry and the one the icon set gives it agree.
    const DescriptionNode* icon = entry.FindChild("Icon");
    ASSERT_NE(icon, nullptr);
    GraphicsResource* named = Graphics().FindBitmap(icon->Value(0));
    GraphicsResource* fromSet = Graphics().FindBitmap((set + "." + kCommands[i]).c_str());
    // Checked before the comparison, since two failed lookups would be equal as well. The
    // comparison is of pointers: both names must lead to one and the same resource.
    ASSERT_NE(fromSet, nullptr);
    EXPECT_EQ(named, fromSet);
    auto* image = dynamic_cast<IconImage*>(fromSet);
    ASSERT_NE(image, nullptr);
    // SkinSheet places its task icons 22 pixels apart, counting on this width.
    EXPECT_EQ(image->GetSize(), Size(22, 24));
  }
}

TEST_F(SkinTest, EveryTaskIconCellHasInkThatStaysInsideIt) {
  for (const char* command : kCommands) {
    SCOPED_TRACE(command);
    auto* image = dynamic_cast<IconImage*>(
        Graphics().FindBitmap((std::string("TaskIcons.") + command).c_str()));
    ASSERT_NE(image, nullptr);
    // The counts below are taken from the alpha channel, so an icon without one can't be judged.
    ASSERT_TRUE(image->HasAlpha());
    int ink = 0;
    int edge = 0;
    for (int y = 0; y < image->Height(); ++y) {
      for (int x = 0; x < image->Width(); ++x) {
        const uint8_t alpha = image->AlphaAt(x, y);
        // The comparison adds 0 or 1. Partly covered pixels count as ink from alpha 128 up, while
        // the border test counts any alpha above 0: a border pixel of alpha 100 is no ink but
        // still fails the icon.
        ink += alpha >= 128;
        const bool border = x == 0 || y == 0 || x == image->Width() - 1 || y == image->Height() - 1;
        edge += border && alpha != 0;
      }
    }
    // A 2-pixel stroke across the cell is about 30 pixels; an empty or
    // misplaced cell has none, a shifted strip bleeds into the edges.
    EXPECT_GE(ink, 30);
    EXPECT_EQ(edge, 0);
  }
}

TEST_F(SkinTest, LooksUseRegisteredClassesAndExistingResources) {
  const DescriptionNode* system = Node("System", "Style");
  ASSERT_NE(system, nullptr);
  ASSERT_NE(system->FindChild("Window"), nullptr);
  // Entries whose first value is the name of a bitmap. A new keyword in the looks has to be added
  // here, or its bitmap goes unchecked.
  const std::set<std::string> bitmapKeywords = {"Bitmap",    "ButtonBitmap", "DecButton",
                                                "IncButton", "Pane",         "Slider"};
  for (uint16_t i = 0; i < system->ChildCount(); ++i) {
    const DescriptionNode& look = *system->Child(i);
    SCOPED_TRACE(Where(look));
    EXPECT_TRUE(kLookClasses.count(look.Type())) << "no look class " << look.Type();
    ForEachDescendant(look, [&](const DescriptionNode& entry) {
      SCOPED_TRACE(Where(entry));
      if (bitmapKeywords.count(entry.Name())) {
        // The cast gives null both for a name that isn't found and for a bitmap of another type,
        // so one check covers both.
        auto* bitmap = dynamic_cast<FileBitmap*>(Graphics().FindPlainBitmap(entry.Value(0)));
        ASSERT_NE(bitmap, nullptr) << entry.Value(0, "(none)");
        EXPECT_GT(bitmap->Width(), 0);
        EXPECT_GT(bitmap->Height(), 0);
      } else if (entry.NameIs("Font")) {
        EXPECT_NE(Graphics().FindFont(entry.Value(0)), nullptr) << entry.Value(0, "(none)");
      }
    });
  }
}

// Faces cut into slices: the sizes the looks give must match the pictures,
// or a face shows parts of its neighbouring slice.
TEST_F(SkinTest, SlicedFacesMatchTheSizesOfTheirLooks) {
  const DescriptionNode* system = Node("System", "Style");
  ASSERT_NE(system, nullptr);
  // Null when the look has no such entry, and also when the name leads to something that is no
  // FileBitmap; callers assert on it.
  auto bitmap = [&](const DescriptionNode& look, const char* keyword) -> FileBitmap* {
    const DescriptionNode* entry = look.FindChild(keyword);
    return entry ? dynamic_cast<FileBitmap*>(Graphics().FindPlainBitmap(entry->Value(0))) : nullptr;
  };
  // -1 stands for a missing entry. For the Side of a face it means there are no caps to check; for
  // Height it makes the expected size negative, so the comparison fails.
  auto number = [](const DescriptionNode& look, const char* keyword) {
    const DescriptionNode* entry = look.FindChild(keyword);
    return entry ? entry->IntValue(0) : -1;
  };
  // Buttons and check boxes: slices of the look's Height stacked downwards.
  struct Sliced {
    const char* look;
    int slices;
  } sliced[] = {{"Button", 3}, {"Primary", 3}, {"KeyButton", 3}, {"CheckBox", 6}};
  for (const Sliced& c : sliced) {
    SCOPED_TRACE(c.look);
    const DescriptionNode* look = system->FindChild(c.look);
    ASSERT_NE(look, nullptr);
    FileBitmap* face = bitmap(*look, "Bitmap");
    ASSERT_NE(face, nullptr);
    // For instance, three slices of 24 rows need a picture 72 rows tall, and six of 16 need 96.
    EXPECT_EQ(face->Height(), c.slices * number(*look, "Height"));
    const int side = number(*look, "Side");
    if (side >= 0) {
      // At least one column has to remain between the caps for tiling: with a Side of 5 the
      // picture must be 11 or wider.
      EXPECT_GT(face->Width(), 2 * side);
    }
  }
  // The loop above has shown that Button exists. Its Default entry brings a bitmap of its own,
  // which must be 72 rows tall: three slices of 24.
  const DescriptionNode* defaultState = system->FindChild("Button")->FindChild("Default");
  ASSERT_NE(defaultState, nullptr);
  ASSERT_NE(bitmap(*defaultState, "Bitmap"), nullptr);
  EXPECT_EQ(bitmap(*defaultState, "Bitmap")->Height(), 3 * 24);

  // Scroll bars: arrow buttons of Size x Size in three slices, panes and
  // thumbs as thick as the bar, thumbs longer than their two caps.
  const DescriptionNode* bar = system->FindChild("ScrollBar");
  ASSERT_NE(bar, nullptr);
  const int size = number(*bar, "Size");
  const int side = number(*bar, "Side");
  EXPECT_EQ(size, 15);  // the main form leaves 15 pixels for each bar
  for (const char* orientation : {"Vertical", "Horizontal"}) {
    SCOPED_TRACE(orientation);
    // The loop variable is a char pointer; through a std::string the text is compared, not the
    // address.
    const bool vertical = std::string(orientation) == "Vertical";
    const DescriptionNode* set = bar->FindChild(orientation);
    ASSERT_NE(set, nullptr);
    for (const char* arrow : {"DecButton", "IncButton"}) {
      FileBitmap* b = bitmap(*set, arrow);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->GetSize(), Size(size, 3 * size));
    }
    FileBitmap* pane = bitmap(*set, "Pane");
    FileBitmap* slider = bitmap(*set, "Slider");
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(vertical ? pane->Width() : pane->Height(), size);
    EXPECT_EQ(vertical ? slider->Width() : slider->Height(), size);
    EXPECT_GT(vertical ? slider->Height() : slider->Width(), 2 * side);
  }

  // Combo boxes: the drop-down button's slices are as tall as the box's
  // client area, which it fills.
  struct Combo {
    const char* form;
    const char* name;
  } combos[] = {{"BackForm", "ScaleBox"}, {"SettingsDialog", "UpArrow"}};
  for (const Combo& c : combos) {
    SCOPED_TRACE(c.name);
    const DescriptionNode* combo = Node(c.form)->FindChild(c.name, nullptr, true);
    ASSERT_NE(combo, nullptr);
    const DescriptionNode* cls = combo->FindProperty("Class");
    // A Class property names the look to use; without one the box takes the look of its type.
    const DescriptionNode* look = system->FindChild(cls ? cls->Value(0) : "ComboBox");
    ASSERT_NE(look, nullptr);
    // A box given by four or more values has its height at index 3, a shorter one at index 1.
    const int height = combo->IntValue(combo->ValueCount() >= 4 ? 3 : 1);
    const DescriptionNode* border = look->FindChild("Border");
    ASSERT_NE(border, nullptr);
    // A border of four values takes its second and fourth from the height; otherwise the first
    // counts twice. A box of 20 with a border of 1 leaves 18 and needs a button bitmap of 54 rows.
    const int inner =
        height - (border->ValueCount() == 4 ? border->IntValue(1) + border->IntValue(3)
                                            : 2 * border->IntValue(0));
    FileBitmap* button = bitmap(*look, "ButtonBitmap");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Height(), 3 * inner);
  }
}

TEST_F(SkinTest, FormsUseKnownClassesThatHaveLooks) {
  const DescriptionNode* system = Node("System", "Style");
  ASSERT_NE(system, nullptr);
  std::vector<const DescriptionNode*> roots;
  for (const char* form : kForms) roots.push_back(Node(form));
  // The two keyboard layouts aren't in kForms and are added by hand. A lookup that fails puts in a
  // null, which the loop below catches.
  roots.push_back(Node("Numpad"));
  roots.push_back(Node("Letters"));
  for (const DescriptionNode* root : roots) {
    ASSERT_NE(root, nullptr);
    auto check = [&](const DescriptionNode& node) {
      SCOPED_TRACE(Where(node));
      // Needed before the lookups: the sets hold std::string, and one can't be made from null.
      ASSERT_TRUE(node.Type() != nullptr);
      // A keyboard layout node's type is its name.
      if (node.NameIs("Numpad") || node.NameIs("Letters")) return;
      ASSERT_TRUE(kWindowTypes.count(node.Type())) << "unknown class word";
      if (kWithoutOwnLook.count(node.Type())) return;
      // The look is found as for the combo boxes: by the Class property if there is one, else by
      // the type word.
      const DescriptionNode* cls = node.FindProperty("Class");
      const char* lookName = cls ? cls->Value(0) : node.Type();
      EXPECT_NE(system->FindChild(lookName), nullptr) << "no look " << lookName;
    };
    // The walk leaves out the node it starts from, so the root is checked apart.
    check(*root);
    ForEachDescendant(*root, check);
  }
}

TEST_F(SkinTest, PicturesNamedByFormsExist) {
  struct Case {
    const char* form;
    const char* type;
    // Index of the value that names the picture.
    uint8_t value;
  } cases[] = {
      {"AboutDialog", "Image", 2},
      {"BackForm", "TaskIcon", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    // Counts the matching nodes. Without it a form that holds none of them would pass, as nothing
    // in it would be checked.
    int seen = 0;
    ForEachDescendant(*Node(c.form), [&](const DescriptionNode& node) {
      if (!node.TypeIs(c.type)) return;
      ++seen;
      SCOPED_TRACE(Where(node));
      auto* picture = dynamic_cast<Picture*>(Graphics().FindBitmap(node.Value(c.value)));
      ASSERT_NE(picture, nullptr);
      EXPECT_GT(picture->Width(), 0);
    });
    EXPECT_GT(seen, 0);
  }
}

TEST_F(SkinTest, FormsHaveTheControlsTheViewerLooksFor) {
  struct Case {
    const char* form;
    const char* name;
    // Null where any type will do.
    const char* type;
  } cases[] = {
      {"BackForm", "TitleLabel", "Label"},
      {"BackForm", "PageLabel", "Label"},
      {"BackForm", "PageEdit", "PageEdit"},
      {"BackForm", "VScroll", "ScrollBar"},
      {"BackForm", "HScroll", "ScrollBar"},
      {"BackForm", "UpperPanel", nullptr},
      {"BackForm", "BottomPanel", nullptr},
      {"BackForm", "NumboardFrame", nullptr},
      {"BackForm", "TaskBar", "TaskBar"},
      {"BackForm", "ScaleBox", "ComboBox"},
      {"FileDialog", "ListBox", "ListBox"},
      {"FileDialog", "AcceptButton", nullptr},
      {"SettingsDialog", "DPIEdit", "DPIEdit"},
      {"SettingsDialog", "CacheEdit", "CacheEdit"},
      {"SettingsDialog", "NumboardFrame2", nullptr},
      {"SettingsDialog", "AutoLoadCheck", "CheckBox"},
      {"SettingsDialog", "DownArrow", "ComboBox"},
      {"SettingsDialog", "UpArrow", "ComboBox"},
      {"SettingsDialog", "LeftArrow", "ComboBox"},
      {"SettingsDialog", "RightArrow", "ComboBox"},
      {"SettingsDialog", "Return", "ComboBox"},
      {"SettingsDialog", "DownArrowS", "ComboBox"},
      {"SettingsDialog", "UpArrowS", "ComboBox"},
      {"SettingsDialog", "LeftArrowS", "ComboBox"},
      {"SettingsDialog", "RightArrowS", "ComboBox"},
      {"SettingsDialog", "ReturnS", "ComboBox"},
      {"FieldMenu", "LColour", "MenuItem"},
      {"FieldMenu", "LGray", "MenuItem"},
      {"FieldMenu", "Portrait", "MenuItem"},
      {"FieldMenu", "Landscape", "MenuItem"},
      {"FieldMenu", "Fullscreen", "MenuItem"},
      {"FieldMenu", "SetJumpL", "MenuItem"},
      {"FieldMenu", "ClearJumpL", "MenuItem"},
      {"FieldMenu", "SetJumpR", "MenuItem"},
      {"FieldMenu", "ClearJumpR", "MenuItem"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + "." + c.name);
    const DescriptionNode* form = Node(c.form);
    ASSERT_NE(form, nullptr);
    const DescriptionNode* control = form->FindChild(c.name, nullptr, true);
    // The first missing control ends the test; the trace names it, for instance BackForm.PageEdit.
    ASSERT_NE(control, nullptr);
    if (c.type) {
      EXPECT_TRUE(control->TypeIs(c.type)) << control->Type();
    }
  }
  // The scale box reports its selection to the task bar.
  const DescriptionNode* scale = Node("BackForm")->FindChild("ScaleBox", nullptr, true);
  ASSERT_NE(scale, nullptr);
  const DescriptionNode* connect = scale->FindProperty("Connect");
  ASSERT_NE(connect, nullptr);
  EXPECT_STREQ(connect->Value(0), "Frame.UpdateScale");
}

TEST_F(SkinTest, TaskBarIconsNameCommandsAndFitTheScreen) {
  const DescriptionNode* bar = Node("BackForm")->FindChild("TaskBar", nullptr, true);
  ASSERT_NE(bar, nullptr);
  const DescriptionNode* tasks = Node("Tasks");
  ASSERT_NE(tasks, nullptr);
  const DescriptionNode* border = bar->FindProperty("Border");
  ASSERT_NE(border, nullptr);
  // A single value is the border on both sides, which is why it is doubled below. Four separate
  // values would need another sum.
  ASSERT_EQ(border->ValueCount(), 1);
  // Adds up the row from border to border. A border of 2, eight icons of 22, two spaces of 4 and a
  // box of 46 come to 234 of the 240 allowed.
  int width = 2 * border->IntValue(0);
  int icons = 0;
  for (uint16_t i = 0; i < bar->ChildCount(); ++i) {
    const DescriptionNode& child = *bar->Child(i);
    SCOPED_TRACE(Where(child));
    if (child.TypeIs("TaskIcon")) {
      ++icons;
      // An icon's node is named after its command, so that name has to be found among the tasks.
      EXPECT_NE(tasks->FindChild(child.Name()), nullptr) << "no such command";
      auto* image = dynamic_cast<Picture*>(Graphics().FindBitmap(child.Value(2)));
      ASSERT_NE(image, nullptr);
      width += image->Width();
    } else if (child.TypeIs("Space")) {
      width += child.IntValue(0);
    } else {
      width += child.IntValue(0);  // the scale box: width, height, alignment
    }
  }
  EXPECT_GE(icons, 6);
  // 240 is the narrow side of the screen; on a turned one the bar has 320.
  EXPECT_LE(width, 240);
}

TEST_F(SkinTest, AboutNamesTheProgramAndItsVersion) {
  const DescriptionNode* about = Node("AboutDialog");
  ASSERT_NE(about, nullptr);
  std::vector<std::string> captions;
  ForEachDescendant(*about, [&](const DescriptionNode& node) {
    if (const char* caption = CaptionOf(node)) captions.push_back(caption);
  });
  const std::string version = std::string("Version ") + QUILLET_VERSION;
  // Whole captions are compared: a version with further text around it isn't accepted.
  EXPECT_NE(std::find(captions.begin(), captions.end(), "Quillet"), captions.end());
  EXPECT_NE(std::find(captions.begin(), captions.end(), version), captions.end());
}

TEST_F(SkinTest, FontsHaveTheirHeightsAndGlyphsForEveryCaption) {
  struct Case {
    const char* name;
    int height;
  } cases[] = {{"Sans10", 13}, {"Sans12", 15}, {"Sans14", 17}, {"Bold12", 15}, {"Bold16", 19}};
  std::vector<std::string> captions;
  for (const char* form : kForms) {
    const DescriptionNode* node = Node(form);
    ASSERT_NE(node, nullptr);
    // The walk starts at the children, so the caption of the form itself is taken here.
    if (const char* caption = CaptionOf(*node)) captions.push_back(caption);
    ForEachDescendant(*node, [&](const DescriptionNode& child) {
      if (const char* caption = CaptionOf(child)) captions.push_back(caption);
    });
  }
  for (const char* layout : {"Numpad", "Letters"}) {
    ForEachDescendant(*Node(layout), [&](const DescriptionNode& child) {
      if (const char* caption = CaptionOf(child)) captions.push_back(caption);
    });
  }
  // Guards the loops below: with few or no captions they would pass without testing much.
  ASSERT_GT(captions.size(), 40u);
  // Text is drawn byte by byte as Latin-1: a UTF-8 sequence would show as
  // two wrong characters.
  for (const std::string& caption : captions) {
    // Written as i + 1 < size() because size() - 1 would wrap round for an empty caption.
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
      const auto lead = static_cast<unsigned char>(caption[i]);
      const auto next = static_cast<unsigned char>(caption[i + 1]);
      // A UTF-8 lead byte followed by a continuation byte. The pair C3 A9 is caught, while a
      // Latin-1 E9 before a plain letter such as 65 passes.
      EXPECT_FALSE(lead >= 0xC2 && lead <= 0xF4 && (next & 0xC0) == 0x80)
          << "'" << caption << "' holds UTF-8";
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* font = dynamic_cast<Font*>(Graphics().FindFont(c.name));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->LineHeight(), c.height);
    for (const std::string& caption : captions) {
      // Read as unsigned, so that bytes from 128 up stay positive as character codes. Every
      // caption is tried in each font, whichever one its widget uses.
      for (unsigned char ch : caption) {
        EXPECT_GT(font->CharWidth(ch), 0) << "'" << caption << "' character " << int(ch);
      }
    }
  }
}

}  // namespace
}  // namespace quillet

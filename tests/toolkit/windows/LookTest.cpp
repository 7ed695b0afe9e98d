// Looks read from "Style" entries: defaults, property keywords, states,
// look classes, deriving, resources and what skin authors are told.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/toolkit/graphics/PictureFixtures.h"
#include "toolkit/graphics/AlphaFilter.h"
#include "toolkit/graphics/BitmapKind.h"
#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/runtime/BlockStore.h"
#include "toolkit/runtime/DescriptionFile.h"
#include "toolkit/runtime/DescriptionRegistry.h"
#include "toolkit/windows/DialogLooks.h"
#include "toolkit/windows/Look.h"
#include "toolkit/windows/LookRegistry.h"
#include "toolkit/windows/SkinReport.h"

namespace quillet {
namespace {

// A look set built through the real parser and registries from one "Style"
// entry called Test.
class LookTest : public ::testing::Test {
 protected:
  // Reports are remembered beyond a single test, and a fault already told stays silent. Clearing
  // them gives each test the same start.
  LookTest() { ForgetSkinReports(); }

  // The set of the entry Test of this text (earlier texts may hold one too).
  LookSet* Load(const std::string& style, const char* source = "test.dat") {
    DescriptionFile* file = DescriptionFile::FromText(style.c_str());
    // The name appears before the line number in reports, so it has to be set before the looks are
    // read.
    file->SetSourceName(source);
    descriptions.AddFile(file);
    // Searched in this file's own root and not through the registry, where an earlier text of the
    // same test may have left another Test.
    const DescriptionNode* entry = file->Root().FindChild("Test", "Style");
    LookSet* set = entry ? looks.CreateSet(*entry) : nullptr;
    // Gives null both when the entry is absent and when the registry refuses the set, so callers
    // check one thing.
    return looks.AddSet(set) ? set : nullptr;
  }
  // The look of class_name in the set loaded from body.
  const Look& Only(const std::string& body, const char* class_name = "Button") {
    LookSet* set = Load("Test: Style {" + body + "}");
    // The function returns a reference, so the failure path needs an object that outlives the
    // call. ADD_FAILURE marks the test as failed without ending it, and the caller goes on to read
    // this empty look.
    static Look missing{LookState()};
    if (!set || !set->Find(class_name)) {
      ADD_FAILURE() << "no look " << class_name;
      return missing;
    }
    return *set->Find(class_name);
  }

  // Members are destroyed in reverse order: the looks go first, while the bitmaps and fonts they
  // point to still exist in the graphics registry, and the store goes last.
  BlockStore store;
  DescriptionRegistry descriptions;
  GraphicsRegistry graphics;
  LookRegistry looks;
};

TEST_F(LookTest, DefaultsComeFromTheTableAndTheSetsWindowEntry) {
  // The entry has no properties and the set has no Window entry, so the values below are the
  // built-in defaults.
  const Look& plain = Only("Button;");
  EXPECT_EQ(plain.ForeColor(), Color(255, 255, 255));
  EXPECT_EQ(plain.BackColor(), Color(0, 0, 0));
  EXPECT_EQ(plain.TextColor(), Color(255, 255, 255));
  EXPECT_EQ(plain.GetFilter(), nullptr);
  EXPECT_EQ(plain.Opacity(), 255);
  EXPECT_EQ(plain.GetTextAlign(), taLeft);
  EXPECT_FALSE(plain.IsTransparent());
  EXPECT_EQ(plain.Bitmap(), nullptr);
  EXPECT_EQ(plain.GetFont(), nullptr);
  EXPECT_EQ(plain.Border(), Margins());
  EXPECT_EQ(plain.DisabledState(), nullptr);
  EXPECT_STREQ(plain.Name(), "Button");
  EXPECT_STREQ(plain.ClassWord(), "Button");

  // Label, Frame and Dialog are empty, so what they show comes from the Window entry or from their
  // own look class.
  LookSet* set = Load(
      "Test: Style {"
      "  Window { BackColor (1, 2, 3); TextAlign (taCenter); Transparent; Opacity (300); }"
      "  Label;"
      "  Frame;"
      "  Dialog;"
      "  OwnBlue: Dialog { BackColor (9, 9, 9); }"
      "}");
  ASSERT_NE(set, nullptr);
  EXPECT_STREQ(set->Name(), "Test");
  EXPECT_EQ(set->Find("Window"), nullptr);  // the defaults are not a look
  const Look* label = set->Find("Label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->BackColor(), Color(1, 2, 3));
  EXPECT_EQ(label->GetTextAlign(), taCenter);
  EXPECT_TRUE(label->IsTransparent());
  // The opacity keeps the low byte alone: 300 - 256 = 44.
  EXPECT_EQ(label->Opacity(), 300 & 0xFF);
  // A frame starts opaque and a dialog blue whatever the defaults say; the
  // entry's own properties still win.
  EXPECT_FALSE(set->Find("Frame")->IsTransparent());
  // The frame class overrides just the transparency; the colour still comes from the Window entry.
  EXPECT_EQ(set->Find("Frame")->BackColor(), Color(1, 2, 3));
  EXPECT_EQ(set->Find("Dialog")->BackColor(), Color(79, 136, 214));
  // Properties are applied after the class's own start values, so the written colour replaces the
  // dialog blue.
  EXPECT_EQ(set->Find("OwnBlue")->BackColor(), Color(9, 9, 9));
}

TEST_F(LookTest, ColoursMarginsAndAlignment) {
  const Look& look = Only(
      "Button {"
      "  ForeColor (clBlack); BackColor (10, 20, 30); TextColor (clGray);"
      "  TextAlign (taRight); Bevel (3); Border (1, 2, 3, 4);"
      "}");
  EXPECT_EQ(look.ForeColor(), Color(0, 0, 0));
  EXPECT_EQ(look.BackColor(), Color(10, 20, 30));
  // The expected gray is asked from the colour table, so the test checks the lookup by name and
  // not a particular shade.
  Color gray;
  ASSERT_TRUE(Color::FromName("clGray", gray));
  EXPECT_EQ(look.TextColor(), gray);
  EXPECT_EQ(look.GetTextAlign(), taRight);
  // A single number applies to all four sides, while four numbers set them one by one.
  EXPECT_EQ(look.Bevel(), Margins(3));
  EXPECT_EQ(look.Border(), Margins(1, 2, 3, 4));
}

TEST_F(LookTest, TransparentAndOpaqueValues) {
  struct Case {
    const char* property;
    bool transparent;
  };
  // With no argument the keyword counts as true. An argument counts as true when it is the word
  // true, so yes means false here. Opaque sets the opposite, and of two keywords the later one
  // wins.
  const Case cases[] = {
      {"Transparent;", true},
      {"Transparent (true);", true},
      {"Transparent (yes);", false},
      {"Transparent (false);", false},
      {"Opaque;", false},
      {"Opaque (false);", true},
      {"Transparent; Opaque;", false},
  };
  for (const Case& c : cases) {
    LookSet* set = Load(std::string("Test: Style { Button {") + c.property + "} }");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->Find("Button")->IsTransparent(), c.transparent) << c.property;
  }
}

// A state is a copy of the look as it stands where the sub-entry is written.
TEST_F(LookTest, StatesCopyTheLookAtTheirPlaceInTheEntry) {
  LookSet* set = Load(
      "Test: Style {"
      "  Before: Button { Disabled { TextColor (1, 1, 1); } BackColor (50, 60, 70); }"
      "  After: Button { BackColor (50, 60, 70); Disabled { TextColor (1, 1, 1); } }"
      "  Twice: Button { Selected { BackColor (1, 1, 1); } Selected { ForeColor (2, 2, 2); } }"
      "}");
  ASSERT_NE(set, nullptr);
  const Look* before = set->Find("Before");
  ASSERT_NE(before->DisabledState(), nullptr);
  // Disabled was copied before the entry reached BackColor, so it keeps the default black although
  // the look itself ends up with (50, 60, 70).
  EXPECT_EQ(before->DisabledState()->BackColor(), Color(0, 0, 0));
  EXPECT_EQ(before->DisabledState()->TextColor(), Color(1, 1, 1));
  EXPECT_EQ(before->BackColor(), Color(50, 60, 70));
  // The state is a separate object: its text colour does not flow back into the look.
  EXPECT_EQ(before->TextColor(), Color(255, 255, 255));
  const Look* after = set->Find("After");
  EXPECT_EQ(after->DisabledState()->BackColor(), Color(50, 60, 70));
  // A state that is not written stays null and is not filled with a copy of the look.
  EXPECT_EQ(after->SelectedState(), nullptr);
  // A second sub-entry replaces the first instead of adding to it.
  const Look* twice = set->Find("Twice");
  ASSERT_NE(twice->SelectedState(), nullptr);
  // The second Selected is copied from the look again, whose background is still black; the (1, 1,
  // 1) of the first one is gone.
  EXPECT_EQ(twice->SelectedState()->BackColor(), Color(0, 0, 0));
  EXPECT_EQ(twice->SelectedState()->ForeColor(), Color(2, 2, 2));
}

TEST_F(LookTest, WindowsOfDifferentClassesFindTheirOwnLookOfOneLookClass) {
  // The word before the colon is the name that windows search for, the one after it the look
  // class. An entry without a colon uses its one word for both.
  LookSet* set = Load(
      "Test: Style {"
      "  Button { BackColor (1, 1, 1); }"
      "  OkButton: Button { BackColor (2, 2, 2); }"
      "  Button { BackColor (3, 3, 3); }"
      "}");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->Find("Button")->BackColor(), Color(1, 1, 1));  // the first of a name
  EXPECT_EQ(set->Find("OkButton")->BackColor(), Color(2, 2, 2));
  EXPECT_STREQ(set->Find("OkButton")->ClassWord(), "Button");
  // An unknown name gives null; there is no fallback to another look of the set.
  EXPECT_EQ(set->Find("Cancel"), nullptr);
  EXPECT_EQ(set->Find(nullptr), nullptr);
}

TEST_F(LookTest, LookClassesComeFromTheFactoryOfTheTypeWord) {
  LookSet* set = Load(
      "Test: Style {"
      "  Dialog { TitleClass (Caption); }"
      "  Caption: TitleBar { Height (16); Shadow; }"
      "  Strange: NoSuchLookClass { BackColor (4, 4, 4); }"
      "}");
  ASSERT_NE(set, nullptr);
  // The cast succeeds only if the factory for the word built the derived class, which the name of
  // the look alone would not show.
  auto* dialog = dynamic_cast<const DialogLook*>(set->Find("Dialog"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(dialog->TitleClass(), "Caption");
  // The entry is named Caption, yet its class comes from the word TitleBar after the colon.
  auto* title = dynamic_cast<const TitleBarLook*>(set->Find("Caption"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->Height(), 16);
  EXPECT_TRUE(title->Shadow());
  // Without a factory the entry still gives a plain look.
  const Look* strange = set->Find("Strange");
  ASSERT_NE(strange, nullptr);
  // Compares the exact type, since a dynamic_cast to Look would also accept any derived look.
  EXPECT_EQ(typeid(*strange), typeid(Look));
  EXPECT_EQ(strange->BackColor(), Color(4, 4, 4));
}

TEST_F(LookTest, TitleBarDefaultsAndStates) {
  LookSet* set = Load(
      "Test: Style {"
      "  Window { TextColor (5, 5, 5); }"
      "  TitleBar;"
      "  Other: TitleBar {"
      "    Align (taLeft); Offset (2, -1); ShadowColor (clWhite);"
      "    Active { TextColor (1, 1, 1); } Inactive { TextColor (2, 2, 2); }"
      "  }"
      "}");
  ASSERT_NE(set, nullptr);
  auto* plain = dynamic_cast<const TitleBarLook*>(set->Find("TitleBar"));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->Align(), taCenter);
  EXPECT_EQ(plain->Height(), 20);
  EXPECT_EQ(plain->Offset(), Point(0, 0));
  EXPECT_FALSE(plain->Shadow());
  EXPECT_EQ(plain->ShadowColor(), Color(0, 0, 0));
  EXPECT_EQ(plain->ActiveState(), nullptr);
  auto* other = dynamic_cast<const TitleBarLook*>(set->Find("Other"));
  EXPECT_EQ(other->Align(), taLeft);
  // The negative second number has to survive the parser and the conversion to a point.
  EXPECT_EQ(other->Offset(), Point(2, -1));
  EXPECT_EQ(other->ShadowColor(), Color(255, 255, 255));
  // Active and Inactive are states of the title bar class, written like Disabled and Selected of a
  // plain look and kept apart from each other.
  EXPECT_EQ(other->ActiveState()->TextColor(), Color(1, 1, 1));
  EXPECT_EQ(other->InactiveState()->TextColor(), Color(2, 2, 2));
}

TEST_F(LookTest, DeriveCopiesByTheLooksClassAndAppliesTheEntry) {
  LookSet* set = Load(
      "Test: Style {"
      "  Frame { Filter: AlphaFilter (64); Border (2); Disabled { BackColor (7, 7, 7); } }"
      "  Caption: TitleBar { Height (16); }"
      "  Strange: NoSuchLookClass;"
      "}"
      "Changes { BackColor (8, 8, 8); Disabled { ForeColor (9, 9, 9); } }");
  ASSERT_NE(set, nullptr);
  // Changes stands outside the style, so it is fetched through the registry. It is no look of its
  // own, merely a list of properties to put on a copy.
  const DescriptionNode& changes = *descriptions.FindNode("Changes");
  const Look* frame = set->Find("Frame");
  // The caller owns the derived look; it is not entered in any set.
  std::unique_ptr<Look> derived(looks.DeriveLook(*frame, changes));
  ASSERT_NE(derived, nullptr);
  EXPECT_STREQ(derived->Name(), "Frame");
  EXPECT_EQ(derived->Border(), Margins(2));
  EXPECT_EQ(derived->BackColor(), Color(8, 8, 8));
  // The filter and the states are the copy's own.
  ASSERT_NE(derived->GetFilter(), nullptr);
  // Two looks sharing one filter would both claim it, so the copy must have another object with
  // the same amount.
  EXPECT_NE(derived->GetFilter(), frame->GetFilter());
  EXPECT_EQ(static_cast<AlphaFilter*>(derived->GetFilter())->Amount(), 64);
  // The new Disabled replaces the copied one and starts from the derived look, whose background is
  // (8, 8, 8) by then. The source's (7, 7, 7) is therefore gone from the copy.
  EXPECT_EQ(derived->DisabledState()->BackColor(), Color(8, 8, 8));
  EXPECT_EQ(derived->DisabledState()->ForeColor(), Color(9, 9, 9));
  // The source look must stay as it was, since windows may still be drawn with it.
  EXPECT_EQ(frame->BackColor(), Color(0, 0, 0));
  EXPECT_EQ(frame->DisabledState()->BackColor(), Color(7, 7, 7));

  std::unique_ptr<Look> title(looks.DeriveLook(*set->Find("Caption"), changes));
  // The copy is made by the factory of the source's class word, so it remains a title bar and
  // keeps its height of 16.
  ASSERT_NE(dynamic_cast<TitleBarLook*>(title.get()), nullptr);
  EXPECT_EQ(static_cast<TitleBarLook*>(title.get())->Height(), 16);
  // A look whose class word has no factory cannot be derived.
  EXPECT_EQ(looks.DeriveLook(*set->Find("Strange"), changes), nullptr);
  EXPECT_EQ(looks.CreateLook(nullptr, changes), nullptr);
}

// Widgets put their own look classes in place of the plain stand-ins.
TEST_F(LookTest, AFactorySetLaterTakesTheWordsPlace) {
  // Adds nothing but a type of its own, which lets the test tell which factory built the look. The
  // inherited constructors are what the typed factory needs to create it.
  struct WideLook : Look {
    using Look::Look;
  };
  LookFactory* before = looks.FindFactory("Button");
  ASSERT_NE(before, nullptr);
  uint16_t count = looks.FactoryCount();
  // Remembers the slot of the old factory, to show that the new one goes into the same place and
  // is not appended.
  int index = -1;
  for (uint16_t i = 0; i < count; ++i)
    if (looks.FactoryAt(i) == before) index = i;
  ASSERT_TRUE(looks.SetFactory(new TypedLookFactory<WideLook>("Button")));
  // An unchanged count means the old entry was replaced, so the word has a single factory.
  EXPECT_EQ(looks.FactoryCount(), count);
  EXPECT_STREQ(looks.FactoryAt(static_cast<uint16_t>(index))->Word(), "Button");
  LookSet* set = Load("Test: Style { Button; }");
  EXPECT_NE(dynamic_cast<const WideLook*>(set->Find("Button")), nullptr);
}

TEST_F(LookTest, ResourcesComeFromTheGraphicsSets) {
  testing::SkinFolder skin;
  // Four rows of four pixels with four bytes each.
  std::vector<testing::Bytes> rows(4, testing::Bytes(4 * 4, 0x40));
  skin.Add("frame.tga", testing::MakeTga32(4, 4, rows));
  DescriptionFile* sets = DescriptionFile::FromText(
      "Skin: GraphicsSet { frame: Targa; Icons: IconFamily (ipHorizontal, 2) { .Bitmap: Targa "
      "(frame.tga); a; } Small: CrownFont { Bitmap: Targa (frame.tga); } }");
  descriptions.AddFile(sets);
  // The kinds must be registered before the sets are loaded, and the sets before the style: a look
  // finds its resources by name while it is being read.
  ASSERT_TRUE(BitmapKind::RegisterAll(graphics));
  graphics.LoadSets(descriptions, *skin.Folder());

  const Look& look = Only("Button { Bitmap (frame); Icon (Icons); Font (Small); }");
  // The look points to the registry's own bitmap and does not hold a copy.
  EXPECT_EQ(look.Bitmap(), graphics.FindBitmap("frame"));
  // Guards the comparison above, which would also hold if both sides were null.
  EXPECT_NE(look.Bitmap(), nullptr);
  EXPECT_EQ(look.Icon(), graphics.FindIconFamily("Icons"));
  EXPECT_EQ(look.GetFont(), graphics.FindFont("Small"));
  EXPECT_NE(look.GetFont(), nullptr);
}

// Faults of a skin are told once each, with file and line, and the look
// keeps its defaults for the faulty properties.
TEST_F(LookTest, SkinFaultsAreReportedOnceWithTheirPlace) {
  ::testing::internal::CaptureStderr();
  LookSet* set = Load(
      "Test: Style {\n"
      "  Button {\n"
      "    BackColor (clPurple);\n"
      "    TextAlign (taMiddle);\n"
      "    Bitmap (nowhere);\n"
      "    Border (1, 2, 3);\n"
      "    Filter: Blur (3);\n"
      "  }\n"
      "  Again: Button { Font (nowhere); Bitmap (nowhere); }\n"
      "}\n",
      "skin.wad/looks.dat");
  std::string told = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(told,
            "skin.wad/looks.dat:3: unknown colour \"clPurple\" for BackColor\n"
            "skin.wad/looks.dat:4: unknown text alignment \"taMiddle\"\n"
            "skin.wad/looks.dat:5: bitmap \"nowhere\" not found\n"
            "skin.wad/looks.dat:6: Border needs one, two or four numbers\n"
            "skin.wad/looks.dat:7: unknown filter class \"Blur\"\n"
            "skin.wad/looks.dat:9: font \"nowhere\" not found\n"
            "skin.wad/looks.dat:9: bitmap \"nowhere\" not found\n");
  const Look* button = set->Find("Button");
  EXPECT_EQ(button->BackColor(), Color(0, 0, 0));
  EXPECT_EQ(button->GetTextAlign(), taLeft);
  // Three numbers fit none of the accepted forms, so the border is left alone and not partly
  // filled.
  EXPECT_EQ(button->Border(), Margins());
  EXPECT_EQ(button->GetFilter(), nullptr);

  // Loading the same faults again tells nothing new; a missing style is told.
  ::testing::internal::CaptureStderr();
  // Reads the same entry from the same lines, so the faults are all known by now, and the style is
  // still usable in spite of them.
  EXPECT_NE(looks.LoadStyle(descriptions, "Test"), nullptr);
  EXPECT_EQ(looks.LoadStyle(descriptions, "Absent"), nullptr);
  // Comparing the whole output proves both points at once: the absent style is told and none of
  // the old faults is repeated.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "description: no style \"Absent\" in the descriptions\n");
}

}  // namespace
}  // namespace quillet

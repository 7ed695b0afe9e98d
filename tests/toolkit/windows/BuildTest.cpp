// Windows, frames and forms built from descriptions in a skin archive:
// placement values, property keywords, includes and templates, spaces,
// connections, window-specific looks and the faults told to skin authors.
#include <gtest/gtest.h>

#include <string>

#include "tests/toolkit/windows/SkinFixture.h"
#include "toolkit/graphics/BitmapKind.h"
#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/graphics/OffscreenSurface.h"
#include "toolkit/runtime/BlockStore.h"
#include "toolkit/runtime/DescriptionFile.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/DescriptionRegistry.h"
#include "toolkit/windows/ClassFactory.h"
#include "toolkit/windows/Desktop.h"
#include "toolkit/windows/Event.h"
#include "toolkit/windows/Form.h"
#include "toolkit/windows/Frame.h"
#include "toolkit/windows/Look.h"
#include "toolkit/windows/LookRegistry.h"
#include "toolkit/windows/Service.h"
#include "toolkit/windows/SkinReport.h"

namespace quillet {
namespace {

class MainForm : public Form {
 public:
  explicit MainForm(const DescriptionNode& node) : Form(FormKind::kMain, node) {}
};

// The registries of a running program, a skin archive with a "System" style
// and the forms file of each test. The desktop is 240 x 320.
class BuildTest : public ::testing::Test {
 protected:
  BuildTest() {
    ForgetSkinReports();
    BitmapKind::RegisterAll(graphics);
    desktop.RegisterFormClass(new FormFactory<MainForm>("Form"));
    skin.Add("looks.dat",
             "System: Style {\n"
             "  Window { BackColor (1, 1, 1); }\n"
             "  Frame { BackColor (2, 2, 2); Border (1); }\n"
             "  Form { BackColor (3, 3, 3); }\n"
             "  Red: Frame { BackColor (200, 0, 0); }\n"
             "}\n");
  }
  ~BuildTest() override {
    for (Form* form : forms) form->Release();
  }

  // Loads the skin with forms.dat holding text, then builds the top-level
  // entry called name.
  Form* Build(const std::string& text, const char* name = "Main") {
    skin.Add("forms/forms.dat", text);
    ::testing::internal::CaptureStderr();
    skin.Load();
    Form* form = nullptr;
    if (const DescriptionNode* node = desktop.Descriptions()->FindNode(name))
      form = desktop.CreateForm(*node);
    told = ::testing::internal::GetCapturedStderr();
    if (form) forms.push_back(form);
    return form;
  }
  Window* Child(Form* form, const char* path) { return form ? form->FindObject(path) : nullptr; }

  testing::SkinFixture skin;  // outlives the pictures that read from it
  BlockStore store;
  GraphicsRegistry graphics;
  Desktop desktop;
  LookRegistry& looks = *desktop.Looks();
  std::vector<Form*> forms;
  std::string told;
};

// The node's own values place a window in its parent's client area
// (240 x 320 form, frames with a 1-pixel border from the style).
TEST_F(BuildTest, PlacementValues) {
  Form* form = Build(
      "Main: Form (0, 0, 240, 320) {\n"
      "  .Style (System);\n"
      "  Right: Frame (80, 20, alRight);\n"
      "  Top: Frame (alTop) { .Height (30); }\n"
      "  Fill: Frame;\n"
      "  Sized: Frame (50, 60);\n"
      "  Placed: Frame (10, 20, 30, 40);\n"
      "  Odd: Frame (5, 5, alSideways);\n"
      "}\n");
  ASSERT_NE(form, nullptr);
  struct Expected {
    const char* path;
    Align align;
    Rect rect;  // position and size
  };
  const Expected cases[] = {
      {"Right", alRight, Rect(240 - 80, 0, 80, 320)}, {"Top", alTop, Rect(0, 0, 160, 30)},
      {"Fill", alClient, Rect(0, 0, 160, 290)},       {"Sized", alNone, Rect(0, 0, 50, 60)},
      {"Placed", alNone, Rect(10, 20, 30, 40)},       {"Odd", alNone, Rect(0, 0, 5, 5)},
  };
  for (const Expected& c : cases) {
    Window* w = Child(form, c.path);
    ASSERT_NE(w, nullptr) << c.path;
    EXPECT_EQ(w->Alignment(), c.align) << c.path;
    EXPECT_EQ(Rect(w->Position(), w->WindowSize()), c.rect) << c.path;
  }
  // Docked windows start after the earlier ones.
  EXPECT_EQ(Child(form, "Fill")->Available().origin, Point(0, 30));
  EXPECT_EQ(told, "skin.wad/forms/forms.dat:8: unknown alignment \"alSideways\"\n");
}

// A form holds a back buffer of its whole size, so a description cannot make
// one larger than a limit; sizes up to it are kept as written.
TEST_F(BuildTest, HugeFormsAreCutToTheLimit) {
  const int max = Form::kMaxDescribedSide;
  const std::string at = "skin.wad/forms/forms.dat:1: ";
  struct Case {
    const char* entry;  // after the form's name
    Size size;          // once open
    std::string told;
  };
  const Case cases[] = {
      {"Form (0, 0, 30000, 30000);", Size(max, max),
       at + "form of 30000 x 30000 pixels cut to at most 2048 x 2048\n"},
      {"Form (10, 20, 32767, 100);", Size(max, 100),
       at + "form of 32767 x 100 pixels cut to at most 2048 x 2048\n"},
      {"Form (alTop) { .Height (9000); }", Size(240, max),
       at + "form of 0 x 9000 pixels cut to at most 2048 x 2048\n"},
      {"Dialog (5000, 60, \"Big\");", Size(max, 60),
       at + "form of 5000 x 60 pixels cut to at most 2048 x 2048\n"},
      {"Form (0, 0, 2048, 2048);", Size(max, max), ""},
      {"Form (1000, 320);", Size(1000, 320), ""},
      {"Form (alClient);", Size(240, 320), ""},
  };
  int serial = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // A name of its own: the skin is loaded again for every case.
    const std::string name = "Huge" + std::to_string(serial++);
    Form* form = Build(name + ": " + c.entry + "\n", name.c_str());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(told, c.told);
    // Docking forms take their width or height from the desktop on opening.
    form->Open();
    EXPECT_EQ(form->WindowSize(), c.size);
    ASSERT_NE(form->BackBuffer(), nullptr);
    EXPECT_EQ(form->BackBuffer()->GetSize(), c.size);
    form->Close();
  }
}

TEST_F(BuildTest, WindowFrameAndFormKeywords) {
  Form* form = Build(
      "Main: Form (alClient) {\n"
      "  .Style (System);\n"
      "  .Modal;\n"
      "  .Caption (Hello);\n"
      "  Off: Frame (10, 10) { .Enabled (false); .Visible (no); }\n"
      "  Gone: Frame (10, 10) { .Disabled; .Invisible; }\n"
      "  Back: Frame (10, 10) { .Invisible (true); .Visible; .Enabled; }\n"
      "  Wide: Frame (10, 10) { .Width (70); .Align (alTop); .Border (1, 2, 3, 4); .NoClient "
      "(false); }\n"
      "  Tight: Frame (alTop) { .NoClient; .Border (2); Inner: Frame (20, 20, alTop); }\n"
      "  Sized: Frame (10, 10) { .Width (70); .Height (15); }\n"
      "}\n");
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->IsModal());
  EXPECT_STREQ(form->Caption(), "Hello");
  EXPECT_EQ(form->GetLookSet(), looks.FindSet("System"));
  EXPECT_FALSE(Child(form, "Off")->IsEnabledFlag());
  EXPECT_FALSE(Child(form, "Off")->IsVisible());
  EXPECT_FALSE(Child(form, "Gone")->IsEnabledFlag());
  EXPECT_FALSE(Child(form, "Gone")->IsVisible());
  EXPECT_TRUE(Child(form, "Back")->IsEnabledFlag());
  EXPECT_TRUE(Child(form, "Back")->IsVisible());
  // Sizes written after the placement values replace theirs.
  EXPECT_EQ(Child(form, "Sized")->WindowSize(), Size(70, 15));
  auto* wide = static_cast<Frame*>(Child(form, "Wide"));
  EXPECT_EQ(wide->Alignment(), alTop);
  EXPECT_EQ(wide->Border(), Margins(1, 2, 3, 4));
  EXPECT_FALSE(wide->NoClient());
  // A frame without client area shrinks to its docked child plus its border.
  auto* tight = static_cast<Frame*>(Child(form, "Tight"));
  EXPECT_TRUE(tight->NoClient());
  EXPECT_EQ(tight->Height(), 20 + 2 + 2);
}

// Templates: every text equal to a parameter is replaced, texts that only
// contain one stay as they are.
TEST_F(BuildTest, IncludesOfEntriesAndTemplates) {
  Form* form = Build(
      "Buttons (W, T) {\n"
      "  .Caption (T);\n"
      "  Ok: Frame (W, 20, alLeft) { .Caption (T); }\n"
      "  Keep: Frame (W, 20, alLeft) { .Caption (WT); }\n"
      "}\n"
      "Common: Frame {\n"
      "  .Disabled;\n"
      "  Shared: Frame (7, 7);\n"
      "}\n"
      "Common: Other { Wrong: Frame; }\n"
      "Main: Form (alClient) {\n"
      "  .Style (System);\n"
      "  Row: Frame (alTop) { .Height (20); Include: Buttons (40, OK); }\n"
      "  Plain: Frame (alTop) { .Height (20); Include (Common); }\n"
      "  Typed: Frame (alTop) { .Height (20); Include (Common, Other); }\n"
      "  Missing: Frame (alTop) { .Height (20); Include (Nothing); Include: NoTemplate (1); }\n"
      "}\n");
  ASSERT_NE(form, nullptr);
  Window* row = Child(form, "Row");
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row->Caption(), "OK");
  Window* ok = Child(form, "Row.Ok");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->Width(), 40);
  EXPECT_STREQ(ok->Caption(), "OK");
  Window* keep = Child(form, "Row.Keep");
  ASSERT_NE(keep, nullptr);
  EXPECT_STREQ(keep->Caption(), "WT");
  EXPECT_EQ(keep->FormPosition() - ok->FormPosition(), Point(40, 0));

  Window* plain = Child(form, "Plain");
  EXPECT_FALSE(plain->IsEnabledFlag());  // properties of the included entry apply too
  EXPECT_NE(Child(form, "Plain.Shared"), nullptr);
  EXPECT_NE(Child(form, "Typed.Wrong"), nullptr);
  EXPECT_EQ(Child(form, "Typed.Shared"), nullptr);
  EXPECT_EQ(static_cast<Frame*>(Child(form, "Missing"))->Children().Count(), 0);
  EXPECT_EQ(told,
            "skin.wad/forms/forms.dat:16: no entry \"Nothing\" to include\n"
            "skin.wad/forms/forms.dat:16: no template \"NoTemplate\" to include\n");
}

TEST_F(BuildTest, IncludesThatNeverEndAreCutOff) {
  Form* form = Build(
      "Loop (X) { Include: Loop (X); Again: Frame (X, X); }\n"
      "Main: Form (alClient) { .Style (System); Include: Loop (3); }\n");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Children().Count(), 8u);
  EXPECT_NE(told.find("forms.dat:1: includes nested deeper than 8"), std::string::npos) << told;
}

// A form that includes itself states its styles again with every include;
// restating the style it has costs nothing and changes stop at a few.
TEST_F(BuildTest, AFormIncludingItselfChangesItsStyleAFewTimesAtMost) {
  skin.Add("night.dat", "Night: Style { Frame { BackColor (9, 9, 9); } }\n");
  Form* form = Build(
      "Main: Form (alClient) {\n"
      "  .Style (System);\n"
      "  .Style (Night);\n"
      "  A: Frame (10, 10);\n"
      "  Include (Main);\n"
      "}\n");
  ASSERT_NE(form, nullptr);
  EXPECT_NE(told.find("forms.dat:2: more than 8 changes of style in one form"), std::string::npos)
      << told;
  // Eight changes were made, the last to the second style, which the
  // refused changes back to the first leave in place.
  EXPECT_EQ(form->GetLookSet(), looks.FindSet("Night"));

  // The same style over and over is no change at all.
  Form* same =
      Build("Same: Form (alClient) { .Style (System); A: Frame; Include (Same); }\n", "Same");
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(told.find("changes of style"), std::string::npos) << told;
  EXPECT_EQ(same->GetLookSet(), looks.FindSet("System"));
}

// Includes that multiply stop at a budget per form, and the next form has
// its own.
TEST_F(BuildTest, IncludesThatMultiplyStopAtTheFormsBudget) {
  const std::string text =
      "Three (X) { Include: Three (X); Include: Three (X); Include: Three (X); Leaf: Frame (X); }\n"
      "Main: Form (alClient) { Include: Three (1); }\n"
      "Next: Form (alClient) { Include: Three (1); }\n";
  Form* form = Build(text);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Children().Count(), 256u) << told;
  EXPECT_NE(told.find("forms.dat:1: more than 256 includes in one form"), std::string::npos)
      << told;
  Form* next = desktop.CreateForm(*desktop.Descriptions()->FindNode("Next"));
  ASSERT_NE(next, nullptr);
  forms.push_back(next);
  EXPECT_EQ(next->Children().Count(), 256u);

  // Includes that each bring many windows stop at the windows budget.
  std::string big =
      "Eight { A: Frame; B: Frame; C: Frame; D: Frame; E: Frame; F: Frame; G: Frame; "
      "H: Frame; }\nBig: Form (alClient) {";
  for (int i = 0; i < 150; ++i) big += " Include (Eight);";
  big += " }\n";
  ASSERT_TRUE(desktop.Descriptions()->AddFile(DescriptionFile::FromText(big.c_str())));
  ::testing::internal::CaptureStderr();
  Form* many = desktop.CreateForm(*desktop.Descriptions()->FindNode("Big"));
  told = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(many, nullptr);
  forms.push_back(many);
  EXPECT_EQ(many->Children().Count(), 1024u);
  EXPECT_NE(told.find("more than 1024 windows in one form"), std::string::npos) << told;
}

TEST_F(BuildTest, SpacesTakeTheirThicknessFromTheirSide) {
  Form* form = Build(
      "Main: Form (alClient) {\n"
      "  .Style (System);\n"
      "  Space (12, alTop);\n"
      "  Top: Frame (alTop) { .Height (10); }\n"
      "  Space (5, alLeft);\n"
      "  Fill: Frame;\n"
      "}\n");
  ASSERT_NE(form, nullptr);
  form->Open();  // an alClient form takes its size from the desktop when shown
  EXPECT_EQ(form->Spaces().Count(), 2u);
  EXPECT_EQ(Child(form, "Top")->FormPosition(), Point(0, 12));
  EXPECT_EQ(Child(form, "Fill")->FormPosition(), Point(5, 22));
  EXPECT_EQ(Child(form, "Fill")->WindowSize(), Size(235, 298));
}

// Frames hold their layout while their description loads and lay out once
// at the end; every frame of a nested tree must still end up placed, also
// those whose size comes from a parent that was itself still loading.
TEST_F(BuildTest, NestedDescribedFramesAreAllLaidOut) {
  Form* form = Build(
      "Main: Form (0, 0, 240, 320) {\n"
      "  Left: Frame (alLeft) {\n"
      "    .Width (100);\n"
      "    Head: Frame (alTop) {\n"
      "      .NoClient; .Border (3);\n"
      "      Icon: Frame (30, 40, alTop);\n"
      "      Label: Frame (20, 10, alTop);\n"
      "    }\n"
      "    Body: Frame { Row: Frame (alBottom) { .Height (25); } Pad: Frame (10, 10, 50, 60); }\n"
      "  }\n"
      "  Space (7, alLeft);\n"
      "  Right: Frame { Foot: Frame (alBottom) { .Height (50); } }\n"
      "}\n");
  ASSERT_NE(form, nullptr);
  struct Expected {
    const char* path;
    Rect rect;  // in the form, position and size
  };
  const Expected cases[] = {
      {"Left", Rect(0, 0, 100, 320)},          {"Left.Head", Rect(0, 0, 100, 56)},
      {"Left.Head.Icon", Rect(3, 3, 94, 40)},  {"Left.Head.Label", Rect(3, 43, 94, 10)},
      {"Left.Body", Rect(0, 56, 100, 264)},    {"Left.Body.Row", Rect(0, 295, 100, 25)},
      {"Left.Body.Pad", Rect(10, 66, 50, 60)}, {"Right", Rect(107, 0, 133, 320)},
      {"Right.Foot", Rect(107, 270, 133, 50)},
  };
  for (const Expected& c : cases) {
    Window* w = Child(form, c.path);
    ASSERT_NE(w, nullptr) << c.path;
    EXPECT_EQ(w->FormPosition(), c.rect.origin) << c.path;
    EXPECT_EQ(w->WindowSize(), c.rect.size) << c.path;
  }
}

// A form without client area shrinks to what it holds. A docked child wider than any
// screen (its width read from a number past the 16-bit range) must leave it settled at
// some size, not hand the shrink back and forth with the desktop until the stack runs out.
TEST_F(BuildTest, AFormWithoutClientAreaAroundAnOverWideChildSettles) {
  Form* form = Build("Main: Form () { .NoClient; Wide: Frame (302222, , alLeft); }\n");
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->NoClient());
  ASSERT_NE(Child(form, "Wide"), nullptr);
  EXPECT_GE(form->WindowSize().width, 0);
  EXPECT_GE(form->WindowSize().height, 0);
}

// Properties are read before children, so a connection can only reach
// windows that exist at that point.
TEST_F(BuildTest, ConnectWithOneOrTwoValues) {
  Form* form = Build(
      "Main: Form (alClient) {\n"
      "  .Style (System);\n"
      "  Early: Frame (10, 10) { .Connect (Frame.Later.Show); }\n"
      "  Later: Frame (10, 10);\n"
      "  Source: Frame (10, 10) { .Connect (Hide, Frame.Later.Hide); .Connect (Form.Early.Show); "
      "}\n"
      "  Bad: Frame (10, 10) { .Connect (NoSuchEvent, Frame.Later.Hide); }\n"
      "}\n");
  ASSERT_NE(form, nullptr);
  Window* early = Child(form, "Early");
  Window* later = Child(form, "Later");
  Window* source = Child(form, "Source");
  Event* early_default = early->FindEvent(nullptr);
  EXPECT_EQ(early_default->Connections().Count(), 0u);

  Event* hide = source->FindEvent("Hide");
  ASSERT_EQ(hide->Connections().Count(), 1u);
  EXPECT_EQ(hide->Connections().Item(0), later->FindService("Hide"));
  Event* source_default = source->FindEvent(nullptr);
  ASSERT_EQ(source_default->Connections().Count(), 1u);
  EXPECT_EQ(source_default->Connections().Item(0), early->FindService("Show"));
  EXPECT_EQ(told,
            "skin.wad/forms/forms.dat:3: no service \"Frame.Later.Show\" to connect to\n"
            "skin.wad/forms/forms.dat:6: no event \"NoSuchEvent\" to connect\n");
}

TEST_F(BuildTest, WindowSpecificLooks) {
  Form* form = Build(
      "Main: Form (alClient) {\n"
      "  .Style (System);\n"
      "  Derived: Frame (10, 10) { .Look { BackColor (9, 9, 9); } }\n"
      "  Loose: Frame (10, 10) { .Class (Nobody); .Look { ForeColor (8, 8, 8); } }\n"
      "  Plain: Frame (10, 10) { .Class (Red); }\n"
      "}\n");
  ASSERT_NE(form, nullptr);
  Look* frame_look = looks.FindSet("System")->Find("Frame");
  Window* derived = Child(form, "Derived");
  ASSERT_NE(derived->GetLook(), nullptr);
  EXPECT_EQ(derived->GetLook(), derived->OwnLook());
  EXPECT_EQ(derived->GetLook()->BackColor(), Color(9, 9, 9));
  EXPECT_EQ(derived->GetLook()->Border(), Margins(1));  // the rest from the Frame look
  EXPECT_EQ(frame_look->BackColor(), Color(2, 2, 2));
  // Without a look of its own class the window gets one made from the set's defaults.
  Window* loose = Child(form, "Loose");
  ASSERT_NE(loose->GetLook(), nullptr);
  EXPECT_EQ(loose->GetLook()->BackColor(), Color(1, 1, 1));
  EXPECT_EQ(loose->GetLook()->ForeColor(), Color(8, 8, 8));
  EXPECT_EQ(Child(form, "Plain")->GetLook()->BackColor(), Color(200, 0, 0));
}

// Two broken skins: what the author is told, and that the program goes on
// with what could be built.
TEST_F(BuildTest, BrokenSkinsAreToldOnceWithTheirPlaces) {
  skin.Add("extra.dat",
           "Broken: Style {\n"
           "  Frame { BackColor (1, 2); Bitmap (nothing); }\n"
           "  Label BackColor;\n"
           "  Ok: Buton;\n"
           "}\n");
  Form* form = Build(
      "Main: Form (alClient) {\n"
      "  .Style (Nope);\n"
      "  Thing: Gadget (10, 10);\n"
      "  Thing2: Gadget (10, 10);\n"
      "  Ok: Frame (10, 10);\n"
      "}\n"
      "Second: Form (alClient) {\n"
      "  .Style (Broken);\n"
      "  Ghost: Frame (10, 10) { .Class (Missing); }\n"
      "}\n");
  ASSERT_NE(form, nullptr);
  EXPECT_NE(Child(form, "Ok"), nullptr);
  EXPECT_EQ(Child(form, "Thing"), nullptr);
  EXPECT_EQ(form->GetLookSet(), nullptr);
  EXPECT_EQ(told,
            "skin.wad/extra.dat:3: syntax error at 'B' (1 in the file)\n"
            "skin.wad/extra.dat:2: BackColor needs a colour name or three numbers\n"
            "skin.wad/extra.dat:2: bitmap \"nothing\" not found\n"
            "skin.wad/extra.dat:4: unknown look class \"Buton\"\n"
            "skin.wad/forms/forms.dat:2: no style \"Nope\"\n"
            "skin.wad/forms/forms.dat:3: unknown window class \"Gadget\"\n"
            "skin.wad/forms/forms.dat:4: unknown window class \"Gadget\"\n");

  ::testing::internal::CaptureStderr();
  Form* second = desktop.CreateForm(*desktop.Descriptions()->FindNode("Second"));
  ASSERT_NE(second, nullptr);
  forms.push_back(second);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "skin.wad/forms/forms.dat:9: no look \"Missing\" in style \"Broken\"\n");
}

// A second skin, packed as night.wad: a picture file that is missing, a
// filter and a font that do not exist, a block that is never closed.
TEST_F(BuildTest, ASkinWithMissingResourcesAndAnOpenBlock) {
  skin.Add("night.dat",
           "Pictures: GraphicsSet { Sky: PortableNG (sky.png); }\n"
           "Night: Style {\n"
           "  Frame { Bitmap (Sky); Filter: Smudge; Font (Tiny); }\n"
           "}\n");
  skin.Add("forms/forms.dat",
           "Main: Form (alClient) {\n"
           "  .Style (Night);\n"
           "  Panel: Frame (alTop) {\n"
           "    .Connect (Press, Form.Panel.Show);\n"
           "    Inner: Frame (10, 10, alTop\n");
  ::testing::internal::CaptureStderr();
  skin.Load("night.wad");
  Form* form = desktop.CreateForm(*desktop.Descriptions()->FindNode("Main"));
  told = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(form, nullptr);
  forms.push_back(form);
  // What could be built is there, with the look the style gives.
  ASSERT_NE(Child(form, "Panel"), nullptr);
  EXPECT_NE(Child(form, "Panel")->GetLook(), nullptr);
  EXPECT_EQ(told,
            "night.wad/forms/forms.dat:5: syntax error at byte 0x0A (2 in the file)\n"
            "night.wad/night.dat:3: bitmap \"Sky\" has no pixels (file missing or unreadable)\n"
            "night.wad/night.dat:3: unknown filter class \"Smudge\"\n"
            "night.wad/night.dat:3: font \"Tiny\" not found\n"
            "night.wad/forms/forms.dat:4: no event \"Press\" to connect\n");
}

}  // namespace
}  // namespace quillet

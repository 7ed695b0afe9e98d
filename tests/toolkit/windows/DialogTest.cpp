// Dialogs and forms on the desktop: placement from descriptions, the title
// bar, dragging, modality, activation after closing, outside taps, and the
// looks painted into the back buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/toolkit/graphics/PictureFixtures.h"
#include "tests/toolkit/windows/SkinFixture.h"
#include "toolkit/graphics/BitmapKind.h"
#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/graphics/OffscreenSurface.h"
#include "toolkit/runtime/BlockStore.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/DescriptionRegistry.h"
#include "toolkit/windows/ClassFactory.h"
#include "toolkit/windows/Desktop.h"
#include "toolkit/windows/Dialog.h"
#include "toolkit/windows/DialogLooks.h"
#include "toolkit/windows/EventSource.h"
#include "toolkit/windows/Form.h"
#include "toolkit/windows/Frame.h"
#include "toolkit/windows/LookRegistry.h"
#include "toolkit/windows/SelectionGroup.h"
#include "toolkit/windows/Service.h"
#include "toolkit/windows/SkinReport.h"

namespace quillet {
namespace {

class MainForm : public Form {
 public:
  explicit MainForm(const DescriptionNode& node) : Form(FormKind::kMain, node) {}
};

// A control that handles every stylus down.
class Grabber : public Frame {
 public:
  Grabber(Frame* parent, const DescriptionNode& node) : Frame(parent, node) {}
  bool StylusDown(const InputEvent&) override { return true; }
};

// Input for nested loops: each WaitEvent runs the next step (which may close
// a form) and delivers a 10 ms tick; without steps it asks to quit.
class ScriptedInput : public EventSource {
 public:
  std::deque<std::function<void()>> steps;
  InputEvent WaitEvent() override {
    if (steps.empty()) return InputEvent::Quit();
    auto step = std::move(steps.front());
    steps.pop_front();
    step();
    return InputEvent::Tick(10);
  }
};

const char kLooks[] =
    "System: Style {\n"
    "  Window { ForeColor (clWhite); BackColor (0, 0, 0); }\n"
    "  Form { BackColor (40, 40, 40); }\n"
    "  Frame { BackColor (200, 200, 200); }\n"
    "  Dialog { Border (2, 2, 2, 2); }\n"
    "  TitleBar { Height (16); }\n"
    "}\n";

class DialogTest : public ::testing::Test {
 protected:
  DialogTest() : desktop(&input) {
    ForgetSkinReports();
    BitmapKind::RegisterAll(graphics);
    desktop.RegisterFormClass(new FormFactory<MainForm>("Form"));
    desktop.RegisterWindowClass(new WindowFactory<Grabber>("Grabber"));
    skin.Add("looks.dat", kLooks);
  }
  ~DialogTest() override {
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) (*it)->Release();
  }
  void LoadSkin(const std::string& forms_text) {
    skin.Add("forms.dat", forms_text);
    skin.Load();
  }
  template <typename T = Form>
  T* Make(const char* name) {
    const DescriptionNode* node = desktop.Descriptions()->FindNode(name);
    Form* form = node ? desktop.CreateForm(*node) : nullptr;
    if (form) forms.push_back(form);
    return dynamic_cast<T*>(form);
  }
  void Tap(int x, int y) {
    desktop.StylusDown(InputEvent::StylusDown(x, y));
    desktop.StylusUp(InputEvent::StylusUp(x, y));
  }

  testing::SkinFixture skin;
  BlockStore store;
  GraphicsRegistry graphics;
  ScriptedInput input;
  Desktop desktop;
  std::vector<Form*> forms;
};

TEST_F(DialogTest, PlacementFromDescriptionValues) {
  LoadSkin(
      "Centred: Dialog (200, 100) { .Style (System); }\n"
      "Titled: Dialog (60, 40, \"Hello\") { .Style (System); }\n"
      "Placed: Dialog (5, 6, 70, 80, Placed) { .Style (System); }\n"
      "Bare: Dialog (99) { .Style (System); }\n");
  auto* centred = Make<Dialog>("Centred");
  ASSERT_NE(centred, nullptr);
  EXPECT_EQ(centred->Kind(), FormKind::kDialog);
  EXPECT_STREQ(centred->ClassName(), "Dialog");
  EXPECT_TRUE(centred->Centred());
  EXPECT_EQ(centred->Caption(), nullptr);
  centred->Open();
  EXPECT_EQ(centred->ScreenRect(), Rect((240 - 200) / 2, (320 - 100) / 2, 200, 100));

  auto* titled = Make<Dialog>("Titled");
  EXPECT_STREQ(titled->Caption(), "Hello");
  EXPECT_STREQ(titled->GetTitleBar()->Caption(), "Hello");
  auto* placed = Make<Dialog>("Placed");
  EXPECT_FALSE(placed->Centred());
  EXPECT_STREQ(placed->Caption(), "Placed");
  placed->Open();
  EXPECT_EQ(placed->ScreenRect(), Rect(5, 6, 70, 80));
  auto* bare = Make<Dialog>("Bare");
  EXPECT_FALSE(bare->Centred());
  EXPECT_EQ(bare->WindowSize(), Size(0, 0));
}

// The title bar takes its height from its look and the dialog's border from
// the dialog look; the client area is what remains.
TEST_F(DialogTest, TitleBarHeightAndClientArea) {
  LoadSkin(
      "D: Dialog (100, 80) {\n"
      "  .Style (System);\n"
      "  Body: Frame;\n"
      "  TitleBar { .Caption (Own); }\n"
      "}\n");
  auto* dialog = Make<Dialog>("D");
  ASSERT_NE(dialog, nullptr);
  dialog->Open();
  TitleBar* title = dialog->GetTitleBar();
  EXPECT_EQ(title->Height(), 16);
  EXPECT_EQ(title->Width(), 100 - 4);
  EXPECT_EQ(title->Border(), Margins());  // no border from the look
  EXPECT_STREQ(title->Caption(), "Own");
  EXPECT_EQ(dialog->Border(), Margins(2));
  EXPECT_EQ(dialog->ClientRect(), Rect(2, 2 + 16, 100 - 4, 80 - 4 - 16));
  Window* body = dialog->FindObject("Body");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->WindowSize(), Size(96, 80 - 4 - 16));
}

TEST_F(DialogTest, DraggingMovesByExactlyTheStylusDistance) {
  LoadSkin(
      "Main: Form (alClient) { .Style (System); }\n"
      "D: Dialog (10, 10, 100, 80) { .Style (System); Knob: Grabber (50, 50, 20, 20); }\n"
      "Docked: Dialog (10, 10, 100, 80) { .Style (System); .Align (alTop); }\n");
  Make("Main")->Open();
  auto* dialog = Make<Dialog>("D");
  dialog->Open();
  // On the dialog's own area (the title bar is its child, so below it).
  desktop.StylusDown(InputEvent::StylusDown(20, 60));
  EXPECT_TRUE(dialog->Dragging());
  desktop.StylusMove(InputEvent::StylusMove(35, 60));
  desktop.StylusMove(InputEvent::StylusMove(50, 60));
  desktop.StylusUp(InputEvent::StylusUp(50, 60));
  EXPECT_FALSE(dialog->Dragging());
  EXPECT_EQ(dialog->ScreenRect(), Rect(40, 10, 100, 80));
  // A stylus down that a child handles is the child's, not a drag.
  // (The knob lies in the client area, below the border and the title bar.)
  const Point knob(40 + 2 + 55, 10 + 2 + 16 + 55);
  desktop.StylusDown(InputEvent::StylusDown(knob.x, knob.y));
  EXPECT_FALSE(dialog->Dragging());
  desktop.StylusMove(InputEvent::StylusMove(knob.x + 30, knob.y));
  desktop.StylusUp(InputEvent::StylusUp(knob.x + 30, knob.y));
  EXPECT_EQ(dialog->ScreenRect(), Rect(40, 10, 100, 80));
  dialog->Close();

  auto* docked = Make<Dialog>("Docked");
  docked->Open();
  const Rect before = docked->ScreenRect();
  desktop.StylusDown(InputEvent::StylusDown(before.Left() + 5, before.Bottom() - 5));
  desktop.StylusMove(InputEvent::StylusMove(before.Left() + 35, before.Bottom() - 5));
  desktop.StylusUp(InputEvent::StylusUp(before.Left() + 35, before.Bottom() - 5));
  EXPECT_FALSE(docked->Dragging());
  EXPECT_EQ(docked->ScreenRect(), before);
}

// Code after Open of a modal dialog runs only once the dialog closed.
TEST_F(DialogTest, ModalDialogReturnsToItsOpenerOnlyAfterClosing) {
  LoadSkin(
      "Main: Form (alClient) { .Style (System); }\n"
      "Ask: Dialog (100, 50) { .Style (System); .Modal; }\n");
  Form* main = Make("Main");
  main->Open();
  auto* ask = Make<Dialog>("Ask");
  ASSERT_NE(ask, nullptr);
  std::vector<std::string> log;
  input.steps.push_back([&] { log.push_back(ask->IsOpen() ? "running" : "not open"); });
  input.steps.push_back([&] {
    log.push_back("close");
    ask->FindService("Close")->Invoke();
  });
  input.steps.push_back([&] { log.push_back("too late"); });
  log.push_back("open");
  ask->Open();
  log.push_back("returned");
  EXPECT_EQ(log, (std::vector<std::string>{"open", "running", "close", "returned"}));
  EXPECT_FALSE(ask->IsOpen());
  EXPECT_EQ(desktop.ModalStack().Count(), 0u);
  EXPECT_EQ(desktop.LoopDepth(), 0);
  EXPECT_EQ(desktop.ActiveForm(), main);
}

// A new style makes the form and every window in it take their looks from
// the new set, the title bar's height included.
TEST_F(DialogTest, ChangingTheStyleFetchesEveryLookAgain) {
  skin.Add("night.dat",
           "Night: Style {\n"
           "  Dialog { Border (5); BackColor (1, 1, 1); }\n"
           "  TitleBar { Height (24); }\n"
           "  Frame { BackColor (2, 2, 2); }\n"
           "}\n");
  LoadSkin("D: Dialog (100, 80) { .Style (System); Body: Frame; }\n");
  auto* dialog = Make<Dialog>("D");
  dialog->Open();
  Window* body = dialog->FindObject("Body");
  EXPECT_EQ(body->GetLook(), desktop.Looks()->FindSet("System")->Find("Frame"));
  EXPECT_EQ(dialog->GetTitleBar()->Height(), 16);

  dialog->SetStyle(desktop.Looks()->FindSet("Night"));
  EXPECT_EQ(body->GetLook(), desktop.Looks()->FindSet("Night")->Find("Frame"));
  EXPECT_EQ(dialog->GetLook()->BackColor(), Color(1, 1, 1));
  EXPECT_EQ(dialog->GetTitleBar()->Height(), 24);
  EXPECT_EQ(dialog->ClientRect(), Rect(5, 5 + 24, 100 - 10, 80 - 10 - 24));
  EXPECT_EQ(body->WindowSize(), Size(90, 80 - 10 - 24));
}

// The owner may release a modal dialog while its loop runs: the dialog lives
// until the loop has ended.
TEST_F(DialogTest, AModalDialogReleasedByItsOwnerDiesWhenItsLoopEnds) {
  struct Tracked : Dialog {
    Tracked(bool& gone) : Dialog(100, 50, "Tracked"), gone_(gone) {
      Loaded();
      SetModal(true);
    }
    ~Tracked() override { gone_ = true; }
    bool& gone_;
  };
  bool gone = false;
  auto* dialog = new Tracked(gone);
  std::vector<std::string> log;
  input.steps.push_back([&] {
    dialog->Release();
    log.push_back(gone ? "gone while open" : "alive while open");
  });
  input.steps.push_back([&] { dialog->Close(); });
  dialog->Open();
  log.push_back(gone ? "gone after the loop" : "alive after the loop");
  EXPECT_EQ(log, (std::vector<std::string>{"alive while open", "gone after the loop"}));
  EXPECT_EQ(desktop.Forms().Count(), 0u);
}

TEST_F(DialogTest, ClosingTheActiveDialogActivatesTheTopmostMainOrDialogForm) {
  LoadSkin(
      "Main: Form (alClient) { .Style (System); }\n"
      "First: Dialog (10, 10, 50, 50) { .Style (System); }\n"
      "Second: Dialog (30, 30, 50, 50) { .Style (System); }\n");
  Form* main = Make("Main");
  Form* first = Make("First");
  Form* second = Make("Second");
  auto* tool = new Form(FormKind::kTool, 0, 0, 20, 20);
  auto* popup = new Form(FormKind::kPopup, 0, 100, 20, 20);
  forms.push_back(tool);
  forms.push_back(popup);
  main->Open();
  first->Open();
  tool->Open();
  popup->Open();
  second->Open();
  ASSERT_EQ(desktop.ActiveForm(), second);
  second->Close();
  EXPECT_EQ(desktop.ActiveForm(), first);
  EXPECT_TRUE(first->IsActive());
  first->Close();
  EXPECT_EQ(desktop.ActiveForm(), main);
}

TEST_F(DialogTest, OutsideTapsOnModalAndNonModalDialogs) {
  LoadSkin(
      "Main: Form (alClient) { .Style (System); }\n"
      "Modal: Dialog (10, 10, 50, 50) { .Style (System); .Modal; }\n"
      "Loose: Dialog (10, 10, 50, 50) { .Style (System); }\n");
  Form* main = Make("Main");
  main->Open();
  Form* loose = Make("Loose");
  loose->Open();
  ASSERT_EQ(desktop.ActiveForm(), loose);
  Tap(200, 300);
  EXPECT_EQ(desktop.ActiveForm(), main);
  loose->Close();

  // A modal dialog runs its own loop: the taps happen inside it.
  Form* modal = Make("Modal");
  bool swallowed = false;
  input.steps.push_back([&] {
    swallowed = desktop.StylusDown(InputEvent::StylusDown(200, 300));
    desktop.StylusUp(InputEvent::StylusUp(200, 300));
  });
  input.steps.push_back([&] {
    EXPECT_EQ(desktop.ActiveForm(), modal);
    modal->Close();
  });
  modal->Open();
  EXPECT_TRUE(swallowed);
  EXPECT_EQ(desktop.ActiveForm(), main);
}

// A window that takes the keys in its list and logs every key it is offered.
class KeyTaker : public Frame {
 public:
  KeyTaker(Frame* parent, const char* name, std::vector<int32_t> takes,
           std::vector<std::string>& log)
      : Frame(parent, 0, 0, 5, 5), takes_(std::move(takes)), log_(log) {
    SetName(name);
    Loaded();
  }
  bool KeyDown(int32_t key) override {
    log_.push_back(std::string(Name()) + " " + std::to_string(key));
    return std::find(takes_.begin(), takes_.end(), key) != takes_.end();
  }

 private:
  std::vector<int32_t> takes_;
  std::vector<std::string>& log_;
};

// Keys go to the active dialog: its focus member first, then its showing key
// handlers in the order they were added, until one takes the key.
TEST_F(DialogTest, KeysReachTheFocusThenTheKeyHandlersOfTheActiveDialog) {
  LoadSkin(
      "Main: Form (alClient) { .Style (System); }\n"
      "D: Dialog (10, 10, 100, 80) { .Style (System); }\n");
  Form* main = Make("Main");
  main->Open();
  auto* dialog = Make<Dialog>("D");
  std::vector<std::string> log;
  auto* focus = new KeyTaker(dialog, "focus", {1}, log);
  auto* first = new KeyTaker(dialog, "first", {2}, log);
  auto* hidden = new KeyTaker(dialog, "hidden", {3}, log);
  auto* second = new KeyTaker(dialog, "second", {3, 4}, log);
  dialog->FocusGroup().SelectMember(focus);
  hidden->Hide();
  dialog->AddKeyHandler(first);
  dialog->AddKeyHandler(hidden);
  dialog->AddKeyHandler(second);
  dialog->AddKeyHandler(first);  // once only
  dialog->Open();

  EXPECT_TRUE(desktop.KeyDown(1));
  EXPECT_TRUE(desktop.KeyDown(3));
  EXPECT_FALSE(desktop.KeyDown(5));
  EXPECT_EQ(log, (std::vector<std::string>{"focus 1", "focus 3", "first 3", "second 3", "focus 5",
                                           "first 5", "second 5"}));
  log.clear();
  dialog->RemoveKeyHandler(second);
  EXPECT_FALSE(desktop.KeyDown(4));
  EXPECT_EQ(log, (std::vector<std::string>{"focus 4", "first 4"}));
  // Closed, the dialog no longer gets keys; the main form has no takers.
  dialog->Close();
  log.clear();
  EXPECT_FALSE(desktop.KeyDown(2));
  EXPECT_TRUE(log.empty());
}

// Pixels of the form's back buffer at form coordinates.
Color BackPixel(Form& form, int x, int y) {
  return form.BackBuffer()->GetPixel(x, y);
}

TEST_F(DialogTest, LooksPaintStatesBordersAndTheDialogBackground) {
  skin.Add("states.dat",
           "States: Style {\n"
           "  Form { BackColor (0, 0, 0); }\n"
           "  Frame { BackColor (10, 10, 10); ForeColor (250, 0, 0); Border (2);\n"
           "    Selected { BackColor (0, 0, 200); } Disabled { BackColor (0, 200, 0); } }\n"
           "  Dialog { ForeColor (255, 255, 0); }\n"
           "}\n");
  LoadSkin(
      "Main: Form (0, 0, 100, 100) {\n"
      "  .Style (States);\n"
      "  Plain: Frame (0, 0, 10, 10);\n"
      "  Chosen: Frame (20, 0, 10, 10) { .Selected; }\n"
      "  Both: Frame (40, 0, 10, 10) { .Selected; .Disabled; }\n"
      "}\n"
      "D: Dialog (0, 0, 40, 40) { .Style (States); }\n");
  Form* main = Make("Main");
  main->Open();
  main->FlushAll();
  struct Probe {
    int x, y;
    Color color;
  };
  const Probe probes[] = {
      {0, 0, Color(250, 0, 0)},  {1, 1, Color(250, 0, 0)}, {2, 2, Color(10, 10, 10)},
      {7, 7, Color(10, 10, 10)}, {8, 8, Color(250, 0, 0)}, {22, 5, Color(0, 0, 200)},
      {45, 5, Color(0, 200, 0)}, {50, 50, Color(0, 0, 0)},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(BackPixel(*main, p.x, p.y), Color(p.color.Pixel())) << p.x << "," << p.y;

  // A dialog fills its whole area in its (blue) back colour, without a frame.
  auto* dialog = Make<Dialog>("D");
  dialog->Open();
  dialog->FlushAll();
  EXPECT_EQ(BackPixel(*dialog, 0, 0), Color(Color(79, 136, 214).Pixel()));
  EXPECT_EQ(BackPixel(*dialog, 20, 30), Color(Color(79, 136, 214).Pixel()));
}

// The caption is drawn twice with a shadow: first in the shadow colour one
// pixel right and down, then in the text colour of the active state. A
// black-and-white font keeps every pixel either ink or background.
TEST_F(DialogTest, TitleBarShadowIsTheCaptionMovedByOnePixelUnderneath) {
  std::ifstream strip(QUILLET_SKIN_FONT_DIR "/sans12-crown.png", std::ios::binary);
  if (!strip) GTEST_SKIP() << "the skin's font strips were not built";
  skin.Add("fonts/crown.png", std::vector<uint8_t>(std::istreambuf_iterator<char>(strip), {}));
  skin.Add("titles.dat",
           "Fonts: GraphicsSet (fonts) { Crown: CrownFont { Bitmap: PortableNG (crown.png); } }\n"
           "Plain: Style {\n"
           "  Dialog { BackColor (0, 0, 255); }\n"
           "  TitleBar { Font (Crown); TextColor (0, 255, 0); Active { TextColor (clWhite); } }\n"
           "}\n"
           "Shadowed: Style {\n"
           "  Dialog { BackColor (0, 0, 255); }\n"
           "  TitleBar { Font (Crown); Shadow; ShadowColor (255, 0, 0);\n"
           "    TextColor (0, 255, 0); Active { TextColor (clWhite); } }\n"
           "}\n");
  LoadSkin(
      "A: Dialog (0, 0, 120, 60, \"Page 12\") { .Style (Plain); }\n"
      "B: Dialog (0, 0, 120, 60, \"Page 12\") { .Style (Shadowed); }\n");
  auto paint = [&](const char* name) {
    Form* dialog = Make(name);
    dialog->Open();
    dialog->FlushAll();
    EXPECT_TRUE(dialog->IsActive());
    std::vector<Color> pixels;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 120; ++x) pixels.push_back(BackPixel(*dialog, x, y));
    dialog->Close();
    return pixels;
  };
  const std::vector<Color> plain = paint("A");
  const std::vector<Color> shadowed = paint("B");
  // As the 16-bit back buffer holds them.
  const Color white(Color(255, 255, 255).Pixel()), red(Color(255, 0, 0).Pixel()),
      blue(Color(0, 0, 255).Pixel());
  int ink = 0, shadow = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 120; ++x) {
      const Color& a = plain[y * 120 + x];
      const Color& b = shadowed[y * 120 + x];
      const bool ink_above_left = x > 0 && y > 0 && plain[(y - 1) * 120 + x - 1] == white;
      ASSERT_TRUE(a == white || a == blue) << x << "," << y;
      if (a == white) {
        ++ink;
        EXPECT_EQ(b, white) << x << "," << y;
      } else if (ink_above_left) {
        ++shadow;
        EXPECT_EQ(b, red) << x << "," << y;
      } else {
        EXPECT_EQ(b, blue) << x << "," << y;
      }
    }
  }
  EXPECT_GT(ink, 20);
  EXPECT_GT(shadow, 10);
}

// A look with a bitmap draws it in nine parts: corners at their own size,
// edges and centre tiled, over the whole window.
TEST_F(DialogTest, BitmapLooksDrawInNineParts) {
  // 3 x 3: red corners, green edges, blue centre (blue, green, red, alpha).
  const testing::Bytes red = {0, 0, 255, 255}, green = {0, 255, 0, 255}, blue = {255, 0, 0, 255};
  auto row = [](const testing::Bytes& a, const testing::Bytes& b, const testing::Bytes& c) {
    testing::Bytes r(a);
    r.insert(r.end(), b.begin(), b.end());
    r.insert(r.end(), c.begin(), c.end());
    return r;
  };
  skin.Add("pictures/tile.tga",
           testing::MakeTga32(
               3, 3, {row(red, green, red), row(green, blue, green), row(red, green, red)}));
  skin.Add("tiles.dat",
           "Tiles: GraphicsSet (pictures) { tile: Targa; }\n"
           "Tiled: Style { Form { BackColor (0, 0, 0); } Frame { Bitmap (tile); Bevel (1); } }\n");
  LoadSkin("Main: Form (0, 0, 40, 40) { .Style (Tiled); Box: Frame (2, 2, 8, 6); }\n");
  Form* main = Make("Main");
  main->Open();
  main->FlushAll();
  const Color r(Color(255, 0, 0).Pixel()), g(Color(0, 255, 0).Pixel()), b(Color(0, 0, 255).Pixel()),
      black;
  struct Probe {
    int x, y;
    Color color;
  };
  // Box covers (2,2)-(9,7).
  const Probe probes[] = {{2, 2, r}, {9, 2, r}, {2, 7, r},     {9, 7, r},
                          {5, 2, g}, {2, 4, g}, {9, 5, g},     {6, 7, g},
                          {3, 3, b}, {8, 6, b}, {1, 1, black}, {10, 8, black}};
  for (const Probe& p : probes) EXPECT_EQ(BackPixel(*main, p.x, p.y), p.color) << p.x << "," << p.y;
}

}  // namespace
}  // namespace quillet

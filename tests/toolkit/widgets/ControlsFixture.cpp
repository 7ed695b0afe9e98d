#include "tests/toolkit/widgets/ControlsFixture.h"

#include <fstream>
#include <iterator>

#include "host/DisplayDriver.h"
#include "tests/support/Golden.h"
#include "toolkit/graphics/BitmapKind.h"
#include "toolkit/graphics/Font.h"
#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/runtime/DescriptionRegistry.h"
#include "toolkit/widgets/Controls.h"
#include "toolkit/widgets/WidgetClasses.h"
#include "toolkit/windows/ClassFactory.h"
#include "toolkit/windows/SkinReport.h"

namespace quillet::test {

namespace {

class MainForm : public Form {
 public:
  explicit MainForm(const DescriptionNode& node) : Form(FormKind::kMain, node) {}
};

// Plain colours: white forms, black text, light gray controls.
const char kBaseSkin[] =
    "Fonts: GraphicsSet (fonts) { Sans: SmoothFont { Bitmap: PortableNG (sans12.png); } }\n"
    "System: Style {\n"
    "  Window { ForeColor (clBlack); BackColor (clWhite); TextColor (clBlack); Font (Sans); }\n"
    "  Form { BackColor (clWhite); }\n"
    "  Frame { BackColor (clWhite); Transparent; }\n"
    "  Panel { BackColor (220, 220, 220); }\n"
    "  EditBox { Bevel (1); Border (3, 2, 3, 2); }\n"
    "  Button { BackColor (200, 200, 200); }\n"
    "  KeyButton: Button { BackColor (200, 200, 200); }\n"
    "  Keyboard: Frame { BackColor (120, 120, 120); Border (1); }\n"
    "  ProgressBar { Height (14); BackColor (clWhite); ForeColor (0, 120, 215); }\n"
    "  PageTab { Height (16); ExtraSpace (12); BackColor (230, 230, 180); }\n"
    "  TabsFrame: Frame { BackColor (180, 180, 180); Opaque; }\n"
    "  ScrollBar { Size (10); BackColor (160, 160, 160); }\n"
    "  ListBox { BackColor (clWhite); }\n"
    "  ListItem { Height (16); TextOffset (3); IconSpace (0);\n"
    "             Selected { BackColor (0, 120, 215); TextColor (clWhite); } }\n"
    "  ComboBox { Border (1); TextOffset (3); BackColor (clWhite); }\n"
    "  DropDownList { BackColor (clWhite); ForeColor (clBlack); Border (1); }\n"
    "  DropDownItem { Height (16); TextOffset (3); ExtraSpace (8);\n"
    "                 Selected { BackColor (0, 120, 215); TextColor (clWhite); } }\n"
    "  MenuBar { Size (19); BackColor (220, 220, 220); Opaque; }\n"
    "  MenuBarItem { ExtraSpace (10); BackColor (0, 120, 215); TextColor (clBlack);\n"
    "                Selected { TextColor (clWhite); } }\n"
    "  PopupMenu { BackColor (clWhite); ForeColor (clBlack); Border (1); Opaque; }\n"
    "  PopupMenuItem { Height (16); IconSpace (14); TextOffset (4); ExtraSpace (12); Separator "
    "(3);\n"
    "                  IconColor (200, 200, 200); BackColor (clWhite);\n"
    "                  Selected { BackColor (0, 120, 215); TextColor (clWhite); } }\n"
    "  Console { BackColor (clBlack); TextColor (0, 220, 0); }\n"
    "}\n";

}  // namespace

ControlsTest::ControlsTest() {
  BitmapKind::RegisterAll(*DisplayDriver::Instance());
  desktop_ = std::make_unique<Desktop>();
  desktop_->RegisterFormClass(new FormFactory<MainForm>("Form"));
  RegisterWidgetClasses(*desktop_);
  RegisterControls(*desktop_);
  ForgetSkinReports();
}

ControlsTest::~ControlsTest() {
  SetDelayHook(nullptr, nullptr);
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) delete *it;
  forms_.clear();
  desktop_.reset();
}

void ControlsTest::LoadSkin(
    const std::string& forms,
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
  std::ifstream font(QUILLET_SKIN_FONT_DIR "/sans12.png", std::ios::binary);
  if (!font) GTEST_SKIP() << "the skin's font strips were not built";
  skin_.Add("fonts/sans12.png", std::vector<uint8_t>(std::istreambuf_iterator<char>(font), {}));
  for (const auto& [path, bytes] : files) skin_.Add(path, bytes);
  skin_.Add("skin.dat", std::string(kBaseSkin) + forms);
  skin_.Load();
}

Form* ControlsTest::OpenForm(const char* name) {
  const DescriptionNode* node = desktop_->Descriptions()->FindNode(name);
  EXPECT_NE(node, nullptr) << name;
  if (!node) return nullptr;
  Form* form = desktop_->CreateForm(*node);
  EXPECT_NE(form, nullptr) << name;
  if (!form) return nullptr;
  forms_.push_back(form);
  form->Open();
  desktop_->Update();
  return form;
}

void ControlsTest::Down(int x, int y) {
  desktop_->Dispatch(InputEvent::StylusDown(static_cast<int16_t>(x), static_cast<int16_t>(y)));
  desktop_->ProcessEvents();
}
void ControlsTest::Move(int x, int y) {
  desktop_->Dispatch(InputEvent::StylusMove(static_cast<int16_t>(x), static_cast<int16_t>(y)));
  desktop_->ProcessEvents();
}
void ControlsTest::Up(int x, int y) {
  desktop_->Dispatch(InputEvent::StylusUp(static_cast<int16_t>(x), static_cast<int16_t>(y)));
  desktop_->ProcessEvents();
}
void ControlsTest::Tap(int x, int y) {
  Down(x, y);
  Up(x, y);
  // Past the tap timer, so that the next tap is not a double tap.
  Run(300);
}
void ControlsTest::KeyDown(int code) {
  desktop_->Dispatch(InputEvent::KeyDown(code));
  desktop_->ProcessEvents();
}
void ControlsTest::KeyUp(int code) {
  desktop_->Dispatch(InputEvent::KeyUp(code));
  desktop_->ProcessEvents();
}
void ControlsTest::Char(int code) {
  desktop_->Dispatch(InputEvent::KeyChar(code));
  desktop_->ProcessEvents();
}

void ControlsTest::Run(uint32_t ms) {
  for (uint32_t t = 0; t < ms; t += 10) {
    host_.backend->Sleep(10);
    desktop_->Tick(10, 10);
    desktop_->ProcessEvents();
  }
}

::testing::AssertionResult ControlsTest::ScreenMatches(const std::string& name) {
  desktop_->Update();
  return MatchesGolden(*host_.backend, name);
}

Font* ControlsTest::SkinFont() {
  GraphicsRegistry* graphics = GraphicsRegistry::Current();
  return graphics ? dynamic_cast<Font*>(graphics->FindFont("Sans")) : nullptr;
}

uint32_t ControlsTest::Now() {
  return host_.host->TickCount();
}

}  // namespace quillet::test

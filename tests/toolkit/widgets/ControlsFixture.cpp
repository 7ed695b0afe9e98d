/*
 * Sets up a desktop with the controls registered, feeds it a skin made of generated pictures and
 * description text, and plays stylus, key and clock events into it. The constructor registers the
 * classes, LoadSkin then fills the registries, and OpenForm can build a form only after that,
 * since it looks the name up among the loaded descriptions. Each input helper dispatches one event
 * and then processes what the controls posted in reply, so a test can check results right after
 * the call. Time stands still between calls unless Run, or Tap through it, moves it on. Opened
 * forms belong to the fixture, which deletes them before the desktop.
 */
#include "tests/toolkit/widgets/ControlsFixture.h"

#include <fstream>
#include <iterator>

#include "host/DisplayDriver.h"
#include "tests/support/Golden.h"
#include "tests/toolkit/graphics/PictureFixtures.h"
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

// Gives Form a constructor that takes a node alone, with the kind fixed to kMain. The factory
// registered under "Form" in the ControlsTest constructor builds this class, so each "Form" entry
// of a test's text becomes one.
class MainForm : public Form {
 public:
  explicit MainForm(const DescriptionNode& node) : Form(FormKind::kMain, node) {}
};

// Plain colours: white forms, black text, light gray controls.
const char kBaseSkin[] =
    "Fonts: GraphicsSet (fonts) { Sans: SmoothFont { Bitmap: PortableNG (sans12.png); } }\n"
    "Pictures: GraphicsSet { Drop: PortableNG (drop.png); Box: PortableNG (box.png);\n"
    "  Track: PortableNG (track.png); }\n"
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
    "  ScrollFrame: Frame { BackColor (clWhite); Opaque; }\n"
    "  ListItem { Height (16); TextOffset (3); IconSpace (0);\n"
    "             Selected { BackColor (0, 120, 215); TextColor (clWhite); } }\n"
    "  ComboBox { Border (1); TextOffset (3); BackColor (clWhite); ButtonBitmap (Drop); }\n"
    "  DropDownList { Bitmap (Box); Bevel (1); Border (1); }\n"
    "  DropDownItem { Height (16); TextOffset (3); ExtraSpace (8);\n"
    "                 Selected { BackColor (0, 120, 215); TextColor (clWhite); } }\n"
    "  MenuBar { Size (19); BackColor (220, 220, 220); Opaque; }\n"
    "  MenuBarItem { ExtraSpace (10); BackColor (0, 120, 215); TextColor (clBlack);\n"
    "                Selected { TextColor (clWhite); } }\n"
    "  PopupMenu { Bitmap (Box); Bevel (1); Border (1); Opaque; }\n"
    // Items built by code take "PopupMenuItem"; items of descriptions the
    // class names of their entries, "MenuItem" and "Separator".
    "  PopupMenuItem { Height (16); IconSpace (14); TextOffset (4); ExtraSpace (12);\n"
    "    Separator (3); IconColor (200, 200, 200); BackColor (clWhite); ForeColor (128, 128, "
    "128);\n"
    "    Selected { BackColor (0, 120, 215); ForeColor (0, 60, 120); TextColor (clWhite); } }\n"
    "  MenuItem: PopupMenuItem { Height (16); IconSpace (14); TextOffset (4); ExtraSpace (12);\n"
    "    Separator (3); IconColor (200, 200, 200); BackColor (clWhite); ForeColor (128, 128, "
    "128);\n"
    "    Selected { BackColor (0, 120, 215); ForeColor (0, 60, 120); TextColor (clWhite); } }\n"
    "  Separator: PopupMenuItem { Separator (3); IconSpace (14); IconColor (200, 200, 200);\n"
    "    ForeColor (128, 128, 128); }\n"
    "  Console { BackColor (clBlack); TextColor (0, 220, 0); }\n"
    "}\n";

// The combo box's drop-down button: 14 x 14 slices (normal, pressed,
// disabled) of a gray face with a black, white or gray arrow.
std::vector<uint8_t> DropButtonPng() {
  constexpr int kSide = 14;
  quillet::testing::PngSpec spec;
  spec.width = kSide;
  // The three slices are stacked, so the picture is 14 x 42 and the pressed face starts at row 14,
  // the disabled one at row 28.
  spec.height = 3 * kSide;
  spec.colorType = 2;  // RGB
  const uint8_t faces[3] = {200, 120, 220};
  const uint8_t arrows[3] = {0, 255, 160};
  for (int slice = 0; slice < 3; ++slice) {
    for (int y = 0; y < kSide; ++y) {
      quillet::testing::Bytes row;
      for (int x = 0; x < kSide; ++x) {
        const bool edge = x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1;
        // A downward triangle in rows 5..8.
        const int half = 9 - y;
        // The span shrinks by one pixel on each side per row: row 5 has half 4 and covers x 3 to
        // 10, row 8 has half 1 and covers x 6 and 7. It stays centred on the 14 columns.
        const bool arrow = y >= 5 && y <= 8 && x >= 7 - half && x <= 6 + half;
        // The edge is tested first, so the border keeps its gray of 90 in all three slices. One
        // value serves for red, green and blue, which keeps the picture gray.
        const uint8_t v = edge ? 90 : arrow ? arrows[slice] : faces[slice];
        row.insert(row.end(), {v, v, v});
      }
      spec.rows.push_back(row);
    }
  }
  return quillet::testing::MakePng(spec);
}

// A 3 x 3 frame for nine-part drawing: black edges, white centre.
std::vector<uint8_t> BoxPng() {
  quillet::testing::PngSpec spec;
  spec.width = 3;
  spec.height = 3;
  spec.colorType = 2;
  for (int y = 0; y < 3; ++y) {
    quillet::testing::Bytes row;
    for (int x = 0; x < 3; ++x) {
      // Only the pixel at (1, 1) is white. The one-pixel rim around it goes with the Bevel (1)
      // that the skin gives the popup menu and the drop-down list.
      const uint8_t v = x == 1 && y == 1 ? 255 : 0;
      row.insert(row.end(), {v, v, v});
    }
    spec.rows.push_back(row);
  }
  return quillet::testing::MakePng(spec);
}

// A progress bitmap 9 pixels wide: 14 rows of gray track over 14 rows of
// green bar, each with a darker first and last column.
std::vector<uint8_t> TrackPng() {
  quillet::testing::PngSpec spec;
  spec.width = 9;
  // Two strips of 14 rows, the height the base skin gives a progress bar. Row 13 is the last of
  // the track and row 14 the first of the bar.
  spec.height = 28;
  spec.colorType = 2;
  for (int y = 0; y < 28; ++y) {
    quillet::testing::Bytes row;
    for (int x = 0; x < 9; ++x) {
      const bool edge = x == 0 || x == 8;
      if (y < 14)
        row.insert(row.end(), {static_cast<uint8_t>(edge ? 60 : 160), 160, 160});
      else
        row.insert(row.end(), {0, static_cast<uint8_t>(edge ? 100 : 200), 0});
    }
    spec.rows.push_back(row);
  }
  return quillet::testing::MakePng(spec);
}

}  // namespace

ControlsTest::ControlsTest() {
  // Members are constructed before this body runs, so host_ is already up when the display driver
  // is fetched and the desktop is created.
  BitmapKind::RegisterAll(*DisplayDriver::Instance());
  desktop_ = std::make_unique<Desktop>();
  desktop_->RegisterFormClass(new FormFactory<MainForm>("Form"));
  RegisterWidgetClasses(*desktop_);
  RegisterControls(*desktop_);
  // Reports are kept outside the fixture; dropping them here lets each test start with none left
  // from an earlier one.
  ForgetSkinReports();
}

ControlsTest::~ControlsTest() {
  // The hook is not part of the fixture either, so one set by a test is cleared before anything it
  // may use goes away.
  SetDelayHook(nullptr, nullptr);
  // The last form opened goes first. The list holds plain pointers that are deleted here, so a
  // test that deletes a form itself must also take it out of forms_.
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) delete *it;
  forms_.clear();
  // Left to the members' own order, skin_ would be destroyed before the desktop, as it is declared
  // after it. The reset takes the desktop down while skin_ and host_ still exist.
  desktop_.reset();
}

void ControlsTest::LoadSkin(
    const std::string& forms,
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
  std::ifstream font(QUILLET_SKIN_FONT_DIR "/sans12.png", std::ios::binary);
  // The skip returns from this function only. Callers have to check IsSkipped before they open a
  // form.
  if (!font) GTEST_SKIP() << "the skin's font strips were not built";
  skin_.Add("fonts/sans12.png", std::vector<uint8_t>(std::istreambuf_iterator<char>(font), {}));
  skin_.Add("drop.png", DropButtonPng());
  skin_.Add("box.png", BoxPng());
  skin_.Add("track.png", TrackPng());
  for (const auto& [path, bytes] : files) skin_.Add(path, bytes);
  // The test's text follows the base skin in one description file, so it can use names such as
  // System and Sans. Everything has to be added before Load reads it.
  skin_.Add("skin.dat", std::string(kBaseSkin) + forms);
  skin_.Load();
}

Form* ControlsTest::OpenForm(const char* name) {
  const DescriptionNode* node = desktop_->Descriptions()->FindNode(name);
  // ASSERT cannot be used in a function that returns a value, so a failure is recorded here and
  // the null return lets the caller stop.
  EXPECT_NE(node, nullptr) << name;
  if (!node) return nullptr;
  Form* form = desktop_->CreateForm(*node);
  EXPECT_NE(form, nullptr) << name;
  if (!form) return nullptr;
  // Listed before it opens, so that the destructor deletes the form however the test goes on.
  forms_.push_back(form);
  form->Open();
  desktop_->Update();
  return form;
}

void ControlsTest::Down(int x, int y) {
  // Stylus events take 16-bit coordinates; the casts would change values outside -32768 to 32767.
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
  // A tap costs 300 ms of virtual time. A test that times something from the press calls Down and
  // Up itself.
  Down(x, y);
  Up(x, y);
  // Past the tap timer, so that the next tap is not a double tap.
  Run(300);
}
void ControlsTest::KeyDown(int code) {
  // Sends the key alone: no character and no release follow. Tests that type text use Char.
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
  // Whole steps only, so other values round up: Run(25) passes 30 ms, and Run(0) does nothing.
  for (uint32_t t = 0; t < ms; t += 10) {
    // The clock moves first, so that the tick finds the new time; events posted by that tick are
    // processed before the next step.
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
  // Null when there is no current registry or "Sans" is not a Font, so callers check the result.
  return graphics ? dynamic_cast<Font*>(graphics->FindFont("Sans")) : nullptr;
}

uint32_t ControlsTest::Now() {
  return host_.host->TickCount();
}

}  // namespace quillet::test

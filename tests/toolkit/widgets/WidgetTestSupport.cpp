/*
 * Draws a complete test skin in memory and runs the widgets on a scripted headless host. Small
 * pixel functions are turned into TGA bytes, which Start adds to one archive together with the
 * looks text and the test's own forms text. Start has to run first, since Open, LogClicks,
 * RunUntil and ScreenAt all use the host or desktop it creates. A test then usually opens a form,
 * connects logs, lets the script run and compares pixels or recorded times. The destructor takes
 * everything down in the reverse order.
 */
#include "tests/toolkit/widgets/WidgetTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "host/headless/HeadlessBackend.h"
#include "tests/toolkit/graphics/PictureFixtures.h"
#include "toolkit/graphics/BitmapKind.h"
#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/DescriptionRegistry.h"
#include "toolkit/sound/SoundSet.h"
#include "toolkit/sound/SoundSystem.h"
#include "toolkit/widgets/WidgetClasses.h"
#include "toolkit/windows/ClassFactory.h"
#include "toolkit/windows/SkinReport.h"

namespace quillet::test {

namespace {

// Start registers this under the class name "Form", so a description such as "Main: Form
// (alClient)" is built as a form of kind kMain.
class MainForm : public Form {
 public:
  explicit MainForm(const DescriptionNode& node) : Form(FormKind::kMain, node) {}
};

struct Rgba {
  // Alpha defaults to opaque, so three values are enough for a solid colour; the glyph picture
  // passes a fourth value of 0 for its holes.
  uint8_t r, g, b, a = 255;
};

// A 32-bit TGA of width x height from pixel(x, y).
testing::Bytes Tga(int width, int height, const std::function<Rgba(int, int)>& pixel) {
  std::vector<testing::Bytes> rows(height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba p = pixel(x, y);
      // TGA stores a 32-bit pixel as blue, green, red, alpha, hence the swapped order. A picture
      // 30 wide gives rows of 120 bytes.
      rows[y].insert(rows[y].end(), {p.b, p.g, p.r, p.a});
    }
  }
  return testing::MakeTga32(width, height, rows);
}

// Slices of a face `height` rows each: a frame in `edge` around `fill`
// (a distinct fill per slice), and, when `mask` is set, a last slice whose
// outer two columns are black (not pressable).
testing::Bytes Face(int width, int height, const std::vector<Rgba>& fills, bool mask) {
  const int slices = static_cast<int>(fills.size()) + (mask ? 1 : 0);
  return Tga(width, height * slices, [=](int x, int y) {
    // Slices are stacked downwards. In a face with height 20 and three fills plus a mask, y = 65
    // falls in slice 3, the mask, at row 5.
    const int slice = y / height, row = y % height;
    // The mask slice has to be handled before the lines below: it has no frame, and its number is
    // one past the last entry of fills.
    if (slice == static_cast<int>(fills.size()))
      return x < 2 || x >= width - 2 ? Rgba{0, 0, 0} : Rgba{255, 255, 255};
    if (x == 0 || row == 0 || x == width - 1 || row == height - 1) return Rgba{40, 40, 40};
    return fills[slice];
  });
}

// A slider: dark end caps and a lighter striped middle, so that the three
// parts show in the pictures.
testing::Bytes Slider(int width, int height, bool vertical) {
  return Tga(width, height, [=](int x, int y) {
    const int along = vertical ? y : x, across = vertical ? x : y;
    const int length = vertical ? height : width;
    // The two long edges are tested first, so their dark line also runs along the end caps.
    if (across == 0 || across == (vertical ? width : height) - 1) return Rgba{30, 30, 90};
    // Caps are 4 pixels long, matching Side (4) of the ScrollBar look. In a slider of length 20
    // they cover 0 to 3 and 16 to 19, leaving 12 striped pixels between.
    if (along < 4 || along >= length - 4) return Rgba{60, 60, 160};
    return along % 2 ? Rgba{120, 140, 230} : Rgba{150, 170, 250};
  });
}

// An arrow face 15 x 15 per slice (normal, pressed, disabled): a triangle
// pointing by `direction` (0 left, 1 right, 2 up, 3 down).
testing::Bytes Arrow(int direction) {
  const Rgba face[] = {{220, 220, 220}, {170, 170, 170}, {235, 235, 235}};
  const Rgba ink[] = {{20, 20, 20}, {0, 0, 0}, {160, 160, 160}};
  return Tga(15, 45, [=](int x, int y) {
    const int slice = y / 15, r = y % 15;
    if (x == 0 || r == 0 || x == 14 || r == 14) return Rgba{90, 90, 90};
    // Distance from the tip along the arrow and across it.
    int along, across;
    // Each case measures from the tip, so one test below draws all four arrows. For direction 0
    // the tip is at x = 4, row 7, and along grows to the right.
    switch (direction) {
      case 0:
        along = x - 4, across = r - 7;
        break;
      case 1:
        along = 10 - x, across = r - 7;
        break;
      case 2:
        along = r - 4, across = x - 7;
        break;
      default:
        along = 10 - r, across = x - 7;
        break;
    }
    // The triangle widens by one pixel to each side per step. Pointing left, it goes from a single
    // pixel at x = 4 to rows 2 to 12 at x = 9.
    if (along >= 0 && along <= 5 && std::abs(across) <= along) return ink[slice];
    return face[slice];
  });
}

// A GraphicsSet's value is the folder of its files, so Targa (button.tga) is the entry
// pictures/button.tga added in Start. The Height of a class with a bitmap equals one slice of that
// picture: 20 for button.tga, 12 for check.tga, 1 for dot.tga. Several colours are repeated as
// constants in the header, such as the Form's BackColor in kFormGray, so change both together.
const char kSkin[] =
    "Fonts: GraphicsSet (fonts) { Sans: CrownFont { Bitmap: PortableNG (sans.png); } }\n"
    "Pictures: GraphicsSet (pictures) {\n"
    "  ButtonFace: Targa (button.tga);\n"
    "  MaskFace: Targa (mask.tga);\n"
    "  BitFace: Targa (bitface.tga);\n"
    "  CheckFace: Targa (check.tga);\n"
    "  HDec: Targa (hdec.tga); HInc: Targa (hinc.tga);\n"
    "  VDec: Targa (vdec.tga); VInc: Targa (vinc.tga);\n"
    "  HPane: Targa (hpane.tga); VPane: Targa (vpane.tga);\n"
    "  HSlider: Targa (hslider.tga); VSlider: Targa (vslider.tga);\n"
    "  Glyph: Targa (glyph.tga);\n"
    "  Photo: Targa (photo.tga);\n"
    "  Dot: Targa (dot.tga);\n"
    "  Tool: IconFamily (16) { .Bitmap: Targa (tool.tga); Normal; Pressed; Disabled; Mask; }\n"
    "}\n"
    "Test: Style {\n"
    "  Window { ForeColor (clBlack); BackColor (clWhite); TextColor (clBlack); Font (Sans); }\n"
    "  Form { BackColor (200, 200, 200); }\n"
    "  Frame { BackColor (200, 200, 200); }\n"
    "  ScrollFrame: Frame { BackColor (250, 250, 250); }\n"
    "  Label { TextColor (0, 0, 100); }\n"
    "  Boxed: Label { Opaque; BackColor (255, 255, 255); }\n"
    "  Shadowed: Label { Shadow; BackColor (0, 0, 0); ShadowOpacity (128); TextColor (255, 255, "
    "0); }\n"
    "  Panel { BackColor (180, 200, 230); }\n"
    "  Button { BackColor (230, 230, 230); Height (20);\n"
    "    Default { BackColor (200, 220, 255); } Disabled { TextColor (140, 140, 140); } }\n"
    "  Skinned: Button { Bitmap (ButtonFace); Height (20); Side (4); }\n"
    "  Masked: Button { Bitmap (MaskFace); Height (20); Side (4); Mask; }\n"
    "  Dotted: Label { Bitmap (Dot); }\n"
    "  Stated: Button { BackColor (100, 100, 100); Normal { BackColor (0, 200, 0); }\n"
    "    Default { BackColor (0, 0, 200); } Disabled { BackColor (200, 0, 0); } }\n"
    "  Unstated: Button { BackColor (100, 100, 100); }\n"
    "  Tiled: Label { Bitmap (Photo); }\n"
    "  DotPanel: Panel { Bitmap (Dot); }\n"
    "  DotButton: Button { Bitmap (Dot); Height (1); Side (0); }\n"
    "  DotBar: ScrollBar { Size (15); Side (0); Horizontal { Pane (Dot); Slider (Dot); } }\n"
    "  Loud: Button { BackColor (230, 230, 230); Sound (Click); }\n"
    "  CheckBox { Height (12); Space (4); ForeColor (0, 0, 160);\n"
    "    Disabled { ForeColor (150, 150, 150); TextColor (140, 140, 140); } }\n"
    "  SkinCheck: CheckBox { Bitmap (CheckFace); Height (12); Space (4); }\n"
    "  ScrollBar { Size (15); Side (4);\n"
    "    Horizontal { DecButton (HDec); IncButton (HInc); Pane (HPane); Slider (HSlider); }\n"
    "    Vertical { DecButton (VDec); IncButton (VInc); Pane (VPane); Slider (VSlider); } }\n"
    "  Image { ForeColor (160, 0, 0); }\n"
    "  Hint { BackColor (255, 255, 200); ForeColor (clBlack); Border (3); }\n"
    "}\n"
    "Glass: Style {\n"
    "  Window { Font (Sans); }\n"
    "  Form { BackColor (200, 200, 200); }\n"
    "  Label { TextColor (0, 0, 100); }\n"
    "  Hint { Transparent; BackColor (255, 255, 200); TextColor (0, 0, 0); Border (3); }\n"
    "  Button { BackColor (230, 230, 230); }\n"
    "  ScrollBar { Size (11); }\n"
    "}\n";

}  // namespace

// ScreenAt returns raw 16-bit pixels, so an expected colour must go through the same reduction
// before the two can be compared.
Pixel565 Packed(const Color& c) {
  return c.Pixel();
}

WidgetTest::WidgetTest() {
  ForgetSkinReports();
}

WidgetTest::~WidgetTest() {
  // The vector holds bare pointers, so forms need an explicit release. They go before the logs
  // because their windows' events were connected to those logs by pointer.
  for (auto it = forms.rbegin(); it != forms.rend(); ++it) (*it)->Release();
  logs.clear();
  // The desktop was given a pointer to the source, and the source was built on the host, so each
  // goes before what it uses. After a test that never called Start, these are all null and the
  // resets do nothing.
  desktop.reset();
  source.reset();
  host.reset();
}

void WidgetTest::Start(const std::string& forms_text, const std::string& script) {
  // The added quit ends the loop in RunUntil once the script is used up. A script must end with a
  // line break, or quit would join its last line.
  host = std::make_unique<HeadlessHost>(script + "quit\n");
  source = std::make_unique<EventSourceOf<HostApplication>>(*host->host);
  desktop = std::make_unique<Desktop>(source.get());
  // Bitmap kinds, widget classes and the form class are registered before the skin is loaded, as
  // its text refers to them by name, for example Targa, Label and Form.
  BitmapKind::RegisterAll(*GraphicsRegistry::Current());
  RegisterWidgetClasses(*desktop);
  desktop->RegisterFormClass(new FormFactory<MainForm>("Form"));

  std::ifstream font(QUILLET_WIDGET_FONT, std::ios::binary);
  // A failed ASSERT_TRUE returns from Start only. The test body carries on with a desktop but no
  // loaded skin.
  ASSERT_TRUE(font) << "glyph strip " << QUILLET_WIDGET_FONT << " was not built";
  skin.Add("fonts/sans.png", std::vector<uint8_t>(std::istreambuf_iterator<char>(font), {}));
  skin.Add("pictures/button.tga",
           Face(30, 20, {{230, 230, 230}, {160, 160, 200}, {210, 210, 210}}, false));
  skin.Add("pictures/mask.tga",
           Face(30, 20, {{230, 230, 230}, {160, 160, 200}, {210, 210, 210}}, true));
  skin.Add("pictures/bitface.tga",
           Face(24, 16, {{250, 200, 120}, {200, 120, 40}, {220, 220, 220}}, true));
  skin.Add("pictures/check.tga", Tga(12, 72, [](int x, int y) {
             const int slice = y / 12, r = y % 12;
             // Six slices of 12 rows: odd ones are checked, and each pair is one state (normal,
             // tracking, disabled). Row 40 is slice 3, so checked and tracking.
             const bool checked = slice % 2 == 1, tracking = slice / 2 == 1,
                        disabled = slice / 2 == 2;
             const Rgba edge = disabled ? Rgba{150, 150, 150} : Rgba{0, 0, 0};
             if (x == 0 || r == 0 || x == 11 || r == 11) return edge;
             if (tracking && (x == 1 || r == 1 || x == 10 || r == 10)) return Rgba{0, 120, 0};
             if (checked && x >= 3 && x <= 8 && r >= 3 && r <= 8) return edge;
             return Rgba{255, 255, 255};
           }));
  skin.Add("pictures/hdec.tga", Arrow(0));
  skin.Add("pictures/hinc.tga", Arrow(1));
  skin.Add("pictures/vdec.tga", Arrow(2));
  skin.Add("pictures/vinc.tga", Arrow(3));
  // The stripe pattern repeats every 4 pixels, the width of the picture, so tiles join without a
  // seam.
  skin.Add("pictures/hpane.tga", Tga(4, 15, [](int x, int) {
             return x % 4 < 2 ? Rgba{200, 210, 200} : Rgba{185, 195, 185};
           }));
  skin.Add("pictures/vpane.tga", Tga(15, 4, [](int, int y) {
             return y % 4 < 2 ? Rgba{200, 210, 200} : Rgba{185, 195, 185};
           }));
  skin.Add("pictures/hslider.tga", Slider(20, 15, false));
  skin.Add("pictures/vslider.tga", Slider(15, 20, true));
  skin.Add("pictures/glyph.tga", Tga(8, 8, [](int x, int y) {
             return (x + y) % 7 < 4 ? Rgba{200, 0, 0} : Rgba{0, 0, 0, 0};
           }));
  skin.Add("pictures/dot.tga", Tga(1, 1, [](int, int) { return Rgba{90, 0, 90}; }));
  skin.Add("pictures/photo.tga", Tga(16, 16, [](int x, int y) {
             // The largest product is 15 * 16 = 240, which fits a byte. Steps of 16 stay distinct
             // in 16-bit colour, so a tile shifted by even one pixel shows up in a comparison.
             return Rgba{static_cast<uint8_t>(x * 16), static_cast<uint8_t>(y * 16), 200};
           }));
  // Normal, pressed, disabled and mask cells of 16 x 16: the mask leaves
  // out the top-left quarter.
  skin.Add("pictures/tool.tga", Tga(64, 16, [](int x, int y) {
             // Unlike the faces, these cells lie side by side. Their order must match the names
             // listed under Tool in kSkin: Normal, Pressed, Disabled, Mask.
             const int cell = x / 16, cx = x % 16;
             const bool ring = cx == 0 || y == 0 || cx == 15 || y == 15;
             switch (cell) {
               case 0:
                 return ring ? Rgba{0, 100, 0} : Rgba{120, 220, 120};
               case 1:
                 return ring ? Rgba{0, 60, 0} : Rgba{40, 140, 40};
               case 2:
                 return ring ? Rgba{120, 120, 120} : Rgba{200, 200, 200};
               default:
                 return cx < 8 && y < 8 ? Rgba{0, 0, 0} : Rgba{255, 255, 255};
             }
           }));
  // Sounds are found when the looks are read.
  auto* sounds = new SoundSet("Sounds");
  // The look Loud names this sound. The fixture keeps the pointer only so that tests can read
  // starts, and does not delete it.
  click_sound = new CountingSound("Click");
  sounds->Add(click_sound);
  SoundSystem::Instance()->AddSet(sounds);
  skin.Add("looks.dat", kSkin);
  skin.Add("forms.dat", forms_text);
  skin.Load();
}

Form* WidgetTest::Open(const char* name) {
  const DescriptionNode* node = desktop->Descriptions()->FindNode(name);
  Form* form = node ? desktop->CreateForm(*node) : nullptr;
  EXPECT_NE(form, nullptr) << name;
  // The expectation above does not stop the test, so an unknown name or a failed build is recorded
  // as a failure and the caller gets null.
  if (!form) return nullptr;
  forms.push_back(form);
  form->Open();
  return form;
}

TimeLog* WidgetTest::LogClicks(const char* path) {
  Window* window = desktop->FindNamed(path);
  EXPECT_NE(window, nullptr) << path;
  // The log is made even when the window is missing, so the result is never null. Each log has its
  // own allocation, so pointers returned earlier stay valid while the vector grows.
  logs.push_back(std::make_unique<TimeLog>(*host->host));
  if (window) window->ConnectDefault(logs.back().get());
  return logs.back().get();
}

void WidgetTest::RunUntil(uint32_t ms) {
  while (Now() < ms && !desktop->Quit()) desktop->ProcessEvents();
  // The time is absolute, not a duration: if the clock is already at ms, no events are dispatched
  // and only this update happens.
  desktop->Update();
}

Pixel565 WidgetTest::ScreenAt(int x, int y) const {
  int width = 0, height = 0;
  const std::vector<uint16_t> screen = host->backend->LogicalScreen(&width, &height);
  // Pixels are stored row by row: on a screen 240 wide, (100, 5) is index 5 * 240 + 100 = 1300.
  // The index is not checked, so the point must lie on the screen.
  return screen[static_cast<size_t>(y) * width + x];
}

}  // namespace quillet::test

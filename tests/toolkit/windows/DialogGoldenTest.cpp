// A dialog on the screen in its active and inactive looks, compared with
// golden pictures: the dialog's blue background and border, the title bar's
// caption with its shadow in the default skin's 12-pixel font, a framed body,
// over a main form.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/Golden.h"
#include "tests/toolkit/windows/SkinFixture.h"
#include "tests/toolkit/windows/WindowsTestSupport.h"
#include "toolkit/graphics/BitmapKind.h"
#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/runtime/BlockStore.h"
#include "toolkit/runtime/DescriptionRegistry.h"
#include "toolkit/windows/ClassFactory.h"
#include "toolkit/windows/Desktop.h"
#include "toolkit/windows/Dialog.h"
#include "toolkit/windows/SkinReport.h"

namespace quillet {
namespace {

// Loads a small skin held in memory, opens a main form with a dialog over it, and compares the
// whole screen with a stored picture twice. The first comparison comes after opening, while the
// dialog is active. The second follows once activation has passed to the main form, so the
// inactive caption colour is covered too. Forms come from the loaded descriptions, so the skin
// must be loaded before either is created, and the desktop must be updated before its pixels are
// read.
class MainForm : public Form {
 public:
  explicit MainForm(const DescriptionNode& node) : Form(FormKind::kMain, node) {}
};

// Body has no size of its own and fills the client area: 180 - 2 * 3 = 174 wide and 100 - 2 * 3 -
// 18 = 76 high, after the border and the title bar.
const char kSkin[] =
    "Fonts: GraphicsSet (fonts) { Sans: SmoothFont { Bitmap: PortableNG (sans12.png); } }\n"
    "System: Style {\n"
    "  Window { ForeColor (clBlack); BackColor (clWhite); TextColor (clBlack); }\n"
    "  Form { BackColor (96, 96, 96); }\n"
    "  Frame { ForeColor (0, 0, 0); BackColor (235, 235, 235); Border (1); }\n"
    "  Dialog { Border (3); TitleClass (Caption); }\n"
    "  Caption: TitleBar {\n"
    "    Height (18); Font (Sans); Shadow; ShadowColor (clBlack); Offset (0, 0);\n"
    "    Active { TextColor (clWhite); }\n"
    "    Inactive { TextColor (150, 170, 200); }\n"
    "  }\n"
    "}\n"
    "Main: Form (alClient) { .Style (System); }\n"
    "Question: Dialog (180, 100, \"Go to page\") {\n"
    "  .Style (System);\n"
    "  Body: Frame { .Border (1); Field: Frame (10, 10, 140, 24); }\n"
    "}\n";

// Row by row from the top, so pixel (x, y) lands at index y * width + x.
std::vector<std::uint16_t> ScreenPixels(test::MemoryScreen& screen) {
  std::vector<std::uint16_t> pixels;
  for (int y = 0; y < screen.Height(); ++y)
    for (int x = 0; x < screen.Width(); ++x) pixels.push_back(screen.At(x, y));
  return pixels;
}

TEST(DialogGoldenTest, ActiveAndInactiveLooks) {
  std::ifstream font(QUILLET_SKIN_FONT_DIR "/sans12.png", std::ios::binary);
  if (!font) GTEST_SKIP() << "the skin's font strips were not built";
  ForgetSkinReports();
  testing::SkinFixture skin;
  skin.Add("fonts/sans12.png", std::vector<uint8_t>(std::istreambuf_iterator<char>(font), {}));
  skin.Add("skin.dat", kSkin);
  BlockStore store;
  GraphicsRegistry graphics;
  BitmapKind::RegisterAll(graphics);
  test::MemoryScreen screen;
  Desktop desktop;
  // The name is the class word in "Main: Form", which is how that description becomes a MainForm.
  desktop.RegisterFormClass(new FormFactory<MainForm>("Form"));
  ::testing::internal::CaptureStderr();
  skin.Load();
  Form* main = desktop.CreateForm(*desktop.Descriptions()->FindNode("Main"));
  Form* dialog = desktop.CreateForm(*desktop.Descriptions()->FindNode("Question"));
  // The capture spans loading and both creations, so a message about the skin fails the test. It
  // ends before the assertions below can return early.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(main, nullptr);
  ASSERT_NE(dialog, nullptr);

  main->Open();
  dialog->Open();
  desktop.Update();
  EXPECT_TRUE(dialog->IsActive());
  EXPECT_TRUE(
      MatchesGolden(ScreenPixels(screen), screen.Width(), screen.Height(), "dialog-active"));

  // The main form becomes active; it stays below the dialog.
  desktop.Activate(main);
  desktop.Update();
  EXPECT_FALSE(dialog->IsActive());
  EXPECT_TRUE(
      MatchesGolden(ScreenPixels(screen), screen.Width(), screen.Height(), "dialog-inactive"));
  // Both forms are released while the local desktop still exists, the newer one first.
  dialog->Release();
  main->Release();
}

}  // namespace
}  // namespace quillet

// Labels, panels, bevels and images built from descriptions: sizing,
// captions, and what they paint.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/toolkit/widgets/WidgetTestSupport.h"
#include "toolkit/graphics/Filter.h"
#include "toolkit/graphics/Font.h"
#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/graphics/OffscreenSurface.h"
#include "toolkit/graphics/Picture.h"
#include "toolkit/widgets/Image.h"
#include "toolkit/widgets/Label.h"
#include "toolkit/widgets/Panel.h"
#include "toolkit/widgets/ScrollBar.h"

namespace quillet::test {
namespace {

const char kForms[] =
    "Main: Form (alClient) {\n"
    "  .Style (Test);\n"
    "  Auto: Label (10, 30, \"Hello\");\n"
    "  Iconic: Label (10, 50, \"Tool\") { .Icon (Tool.Normal); .Look { IconSpace (3); } }\n"
    "  Fixed: Label (10, 70, 100, 0, \"Fixed\", taRight);\n"
    "  Empty: Label (10, 90, \"\");\n"
    "  Counter: Label (10, 110, \"Page %d of %d\");\n"
    "  Shade: Label (10, 130, \"Shade\") { .Class (Shadowed); }\n"
    "  Wrapped: Label (10, 150, 60, 0, \"one two three four\") { .WordWrap; }\n"
    "  Box: Panel (120, 30, 50, 40);\n"
    "  Rule: Frame (120, 80, 60, 20) { Up: Bevel (alTop, bsRaised); Down: Bevel (alBottom); }\n"
    "  Side: Frame (190, 80, 20, 40) { Left: Bevel (alLeft); }\n"
    "  Pic: Image (120, 110, 0, 0, Photo) { .FrameWidth (2); }\n"
    "  Off: Image (150, 110, 0, 0, Photo) { .FrameWidth (2); .Disabled; }\n"
    "  Named: Image (Tool.Pressed);\n"
    "  Missing: Image (5, 5, NoSuchPicture);\n"
    "  Strip: Frame (0, 250, 200, 40) { Top: Label (\"Docked\") { .Align (alTop); } }\n"
    "}\n";

class StaticWidgetsTest : public WidgetTest {
 protected:
  Font* Sans() { return dynamic_cast<Font*>(GraphicsRegistry::Current()->FindFont("Sans")); }
};

// Dimensions given as 0 follow the text (and icon), except along the axis
// that the docking alignment fixes.
TEST_F(StaticWidgetsTest, LabelSizesToItsText) {
  Start(kForms);
  Open("Main");
  Font* font = Sans();
  ASSERT_NE(font, nullptr);
  const int line = font->LineHeight();
  struct Case {
    const char* path;
    Size size;
  } cases[] = {
      {"Main.Strip.Top", Size(200, line)},
      {"Main.Auto", Size(font->TextWidth("Hello"), line)},
      {"Main.Iconic", Size(font->TextWidth("Tool") + 16 + 3, line)},
      {"Main.Fixed", Size(100, line)},
      // The shadow adds one pixel each way.
      {"Main.Shade", Size(font->TextWidth("Shade") + 1, line + 1)},
      {"Main.Wrapped", Size(60, font->WrappedTextHeight("one two three four", 60))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto* label = Find<Label>(c.path);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->WindowSize(), c.size);
  }
  EXPECT_GT(Find<Label>("Main.Wrapped")->Height(), line);
  EXPECT_EQ(Find<Label>("Main.Fixed")->GetTextAlign(), taRight);
  EXPECT_EQ(Find<Label>("Main.Auto")->GetSize(), font->TextExtent("Hello"));
  // A longer caption widens an automatic label and leaves a fixed one.
  Find<Label>("Main.Auto")->SetCaption("Hello, world");
  EXPECT_EQ(Find<Label>("Main.Auto")->Width(), font->TextWidth("Hello, world"));
  Find<Label>("Main.Fixed")->SetCaption("Hello, world");
  EXPECT_EQ(Find<Label>("Main.Fixed")->Width(), 100);
}

TEST_F(StaticWidgetsTest, EmptyCaptionOwnsItsCaption) {
  Start(kForms);
  Open("Main");
  auto* empty = Find<Label>("Main.Empty");
  auto* plain = Find<Label>("Main.Auto");
  EXPECT_TRUE(empty->OwnsCaption());
  EXPECT_FALSE(plain->OwnsCaption());
  char text[] = "Copied";
  empty->SetCaption(text);
  std::strcpy(text, "Gone!!");
  EXPECT_STREQ(empty->DisplayText(), "Copied");
  EXPECT_STREQ(empty->Caption(), "Copied");
  EXPECT_EQ(empty->Width(), Sans()->TextWidth("Copied"));
  // Without owning, the caller's text is what shows.
  plain->SetCaption(text);
  EXPECT_EQ(plain->Caption(), text);
}

// A null format formats the caption template; the owned result shows from
// then on, even when a later SetCaption changes the caption pointer.
TEST_F(StaticWidgetsTest, FormatCaptionFromTheTemplate) {
  Start(kForms);
  Open("Main");
  auto* counter = Find<Label>("Main.Counter");
  counter->FormatCaption(nullptr, 3, 120);
  EXPECT_STREQ(counter->DisplayText(), "Page 3 of 120");
  EXPECT_STREQ(counter->Caption(), "Page %d of %d");
  EXPECT_EQ(counter->Width(), Sans()->TextWidth("Page 3 of 120"));
  counter->FormatCaption(nullptr, 4, 120);
  EXPECT_STREQ(counter->DisplayText(), "Page 4 of 120");
  counter->SetCaption("Other");
  EXPECT_STREQ(counter->Caption(), "Other");
  EXPECT_STREQ(counter->DisplayText(), "Page 4 of 120");
  counter->FormatCaption("%s-%d", "x", 7);
  EXPECT_STREQ(counter->DisplayText(), "x-7");
  // A label that owns its caption formats its own text.
  auto* empty = Find<Label>("Main.Empty");
  empty->SetCaption("%d%%");
  empty->FormatCaption(nullptr, 50);
  EXPECT_STREQ(empty->DisplayText(), "50%");
  EXPECT_STREQ(empty->Caption(), "50%");
  // A template from a skin that asks for more, or other, than the program
  // passes shows those directives as written.
  empty->SetCaption("%s at %d%n");
  empty->FormatCaption(nullptr, 7);
  EXPECT_STREQ(empty->DisplayText(), "%s at 7%n");
}

TEST_F(StaticWidgetsTest, BevelsImagesAndPanels) {
  Start(kForms);
  Form* main = Open("Main");
  Paint();
  auto* up = Find<Bevel>("Main.Rule.Up");
  auto* down = Find<Bevel>("Main.Rule.Down");
  auto* left = Find<Bevel>("Main.Side.Left");
  EXPECT_TRUE(up->Raised());
  EXPECT_FALSE(down->Raised());
  EXPECT_EQ(up->WindowSize(), Size(60, 2));
  EXPECT_EQ(down->WindowSize(), Size(60, 2));
  EXPECT_EQ(left->WindowSize(), Size(2, 40));
  // Raised: white on top, black below, both faint; lowered the other way.
  const Color gray(kFormGray.Pixel());
  auto brightness = [&](int x, int y) {
    Color c = main->BackBuffer()->GetPixel(x, y);
    return c.Red() + c.Green() + c.Blue();
  };
  const int base = gray.Red() + gray.Green() + gray.Blue();
  EXPECT_GT(brightness(130, 80), base);
  EXPECT_LT(brightness(130, 81), base);
  EXPECT_LT(brightness(130, 98), base);
  EXPECT_GT(brightness(130, 99), base);
  EXPECT_LT(brightness(190, 90), base);
  EXPECT_GT(brightness(191, 90), base);
  // Faint: at opacity 20 of 255 the black line stays far from black.
  EXPECT_GT(brightness(130, 81), base * 3 / 4);

  auto* pic = Find<Image>("Main.Pic");
  EXPECT_EQ(pic->WindowSize(), Size(20, 20));
  // The frame in the pen colour, the picture centred inside it.
  EXPECT_EQ(main->BackBuffer()->GetPixel(120, 110), Color(Color(160, 0, 0).Pixel()));
  EXPECT_EQ(main->BackBuffer()->GetPixel(121, 129), Color(Color(160, 0, 0).Pixel()));
  Picture* photo = pic->GetImage();
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(main->BackBuffer()->GetPixel(122 + 5, 112 + 9), Color(photo->ColorAt(5, 9).Pixel()));
  // Disabled: the same picture through the gray filter.
  const Color off = main->BackBuffer()->GetPixel(152 + 5, 112 + 9);
  EXPECT_NE(off, Color(photo->ColorAt(5, 9).Pixel()));
  EXPECT_LE(std::abs(off.Red() - off.Green()), 8);
  EXPECT_LE(std::abs(off.Green() - off.Blue()), 8);

  EXPECT_EQ(Find<Image>("Main.Named")->WindowSize(), Size(16, 16));
  EXPECT_EQ(Find<Image>("Main.Missing")->GetImage(), nullptr);
  EXPECT_EQ(Find<Image>("Main.Missing")->WindowSize(), Size(0, 0));

  // A panel fills itself with its back colour, without a frame.
  auto* box = Find<Panel>("Main.Box");
  EXPECT_EQ(box->Tag(), 0);
  EXPECT_FALSE(box->IsTransparent());
  for (const Point& p : {Point(120, 30), Point(169, 69), Point(140, 50)})
    EXPECT_EQ(main->BackBuffer()->GetPixel(p.x, p.y), Color(kPanelBlue.Pixel()));
}

TEST_F(StaticWidgetsTest, TapsFireTheDefaultEvent) {
  Start(kForms,
        "stylus down 12 32\nstylus up 12 32\nwait 300\n"
        "stylus down 125 115\nstylus up 125 115\nwait 300\n"
        "stylus down 155 115\nstylus up 155 115\nwait 300\n");
  Open("Main");
  TimeLog* label = LogClicks("Main.Auto");
  TimeLog* pic = LogClicks("Main.Pic");
  TimeLog* off = LogClicks("Main.Off");
  RunUntil(900);
  EXPECT_EQ(label->times, std::vector<uint32_t>{0});
  EXPECT_EQ(pic->times, std::vector<uint32_t>{300});
  // A disabled window gets no stylus.
  EXPECT_TRUE(off->times.empty());
}

// The image's own filter applies; disabled, the gray filter follows it.
TEST_F(StaticWidgetsTest, ImageFilterAndGrayWhenDisabled) {
  Start(kForms);
  Form* main = Open("Main");
  auto* pic = Find<Image>("Main.Pic");
  Filter* light = GraphicsRegistry::Current()->FilterNamed("LightFilter");
  Filter* gray = GraphicsRegistry::PredefinedGrayFilter();
  ASSERT_NE(light, nullptr);
  Picture* photo = pic->GetImage();
  auto through = [](Color c, std::initializer_list<Filter*> filters) {
    for (Filter* f : filters) f->FilterColor(c);
    return Color(c.Pixel());
  };
  struct Case {
    Filter* filter;
    bool enabled;
    std::initializer_list<Filter*> chain;
  } cases[] = {
      {nullptr, true, {}},
      {light, true, {light}},
      {nullptr, false, {gray}},
      {light, false, {light, gray}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.filter ? "light" : "none") << " " << c.enabled);
    pic->SetImageFilter(c.filter);
    pic->SetEnabled(c.enabled);
    Paint();
    for (const Point& p : {Point(3, 4), Point(12, 9), Point(15, 15)})
      EXPECT_EQ(main->BackBuffer()->GetPixel(122 + p.x, 112 + p.y),
                through(photo->ColorAt(p.x, p.y), c.chain))
          << p.x << "," << p.y;
  }
  // Nothing of the filters stays on the surface after the image.
  EXPECT_EQ(main->BackBuffer()->GetFilter(), nullptr);
}

// A repaint of part of a tiled face continues the pattern of the whole face.
TEST_F(StaticWidgetsTest, PartialRepaintKeepsTheTilesInPlace) {
  Start(
      "Main: Form (alClient) {\n"
      "  .Style (Test);\n"
      "  Wall: Label (10, 200, 50, 40, \"\") { .Class (Tiled); }\n"
      "}\n");
  Form* main = Open("Main");
  Paint();
  auto* wall = Find<Label>("Main.Wall");
  Picture* photo = dynamic_cast<Picture*>(GraphicsRegistry::Current()->FindBitmap("Photo"));
  ASSERT_NE(photo, nullptr);
  OffscreenSurface* back = main->BackBuffer();
  auto expect_pattern = [&](const Rect& area) {
    for (int y = area.Top(); y <= area.Bottom(); ++y)
      for (int x = area.Left(); x <= area.Right(); ++x)
        ASSERT_EQ(back->GetPixel(10 + x, 200 + y), Color(photo->ColorAt(x % 16, y % 16).Pixel()))
            << x << "," << y;
  };
  expect_pattern(Rect(0, 0, 50, 40));
  // Wipe a part that starts inside the second column and row of tiles,
  // then have the label repaint just that.
  const Rect part(21, 19, 23, 15);
  back->Lock();
  back->MakeCurrent();
  back->ResetOrigin();
  back->ResetClip();
  back->SetFillColor(Color(0, 0, 0));
  back->FillRect(part + Point(10, 200));
  back->Unlock();
  wall->RefreshRect(part);
  expect_pattern(Rect(0, 0, 50, 40));
}

// Skins are outside input: controls far larger than the screen, faced with
// one-pixel bitmaps, paint only what shows (quickly) and ignore taps off
// their faces; odd values in the descriptions are survived.
TEST_F(StaticWidgetsTest, HugeAndOddControlsFromASkin) {
  Start(
      "Main: Form (alClient) {\n"
      "  .Style (Test);\n"
      "  Big: Label (0, 0, 30000, 30000, \"x\") { .Class (Dotted); }\n"
      "  Wide: Panel (0, 0, 30000, 30000) { .Class (DotPanel); }\n"
      "  Long: Button (0, 0, 30000, 30000, \"y\") { .Class (DotButton); }\n"
      "  Holder: Frame (0, 0, 30000, 15) { Bar: ScrollBar (alTop) { .Class (DotBar); } }\n"
      "  Odd: Label (-5, -5, -10, -10, \"z\", taNowhere);\n"
      "  NoValues: Image;\n"
      "  Flat: Bevel (alNowhere, bsNothing);\n"
      "  Lost: BitmapButton (1, 1, NoSuchBitmap, true, true);\n"
      "  Nameless: IconButton (1, 1);\n"
      "  Box: CheckBox;\n"
      "}\n",
      "stylus down 100 100\nwait 10\nstylus move 120 130\nwait 10\nstylus up 120 130\n"
      "wait 300\n");
  Form* main = Open("Main");
  Find<ScrollBar>("Main.Holder.Bar")->SetRangePage(30000, 1);
  RunUntil(320);
  EXPECT_EQ(Find<Label>("Main.Big")->WindowSize(), Size(30000, 30000));
  EXPECT_EQ(Find<Label>("Main.Odd")->GetTextAlign(), taLeft);
  EXPECT_EQ(Find<Window>("Main.Lost")->WindowSize(), Size(0, 0));
  EXPECT_EQ(main->Children().Count(), 10);
  // The scroll bar's pane (a one-pixel picture) was tiled over what shows.
  EXPECT_EQ(ScreenAt(100, 5), Packed(Color(90, 0, 90)));
}

}  // namespace
}  // namespace quillet::test

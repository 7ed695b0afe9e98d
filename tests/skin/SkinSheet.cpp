// quillet-skin-sheet SKIN.wad OUTDIR
// Draws previews of the default skin with the toolkit's own pictures, icons
// and fonts: the main form with its task bar, the field menu, the file and
// settings dialogs, the about card, and a contact sheet of the task icons in
// their three states. The forms are laid out here by hand after their
// descriptions, for looking at the skin before the widgets draw it.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/ScreenshotPng.h"
#include "tests/skin/SkinArchive.h"
#include "toolkit/graphics/FileBitmap.h"
#include "toolkit/graphics/Font.h"
#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/graphics/Margins.h"
#include "toolkit/graphics/MemorySurface.h"
#include "toolkit/graphics/Picture.h"

namespace quillet {
namespace {

const Color kChrome(233, 237, 241);
const Color kBody(247, 248, 250);
const Color kInk(31, 42, 54);
const Color kQuiet(94, 107, 120);
const Color kAccent(61, 143, 214);
const Color kAccentTint(220, 235, 248);
const Color kHairline(228, 232, 237);
const Color kWhite(255, 255, 255);

enum class IconState { kReleased, kPressed, kDisabled };

class Sheet {
 public:
  Sheet(GraphicsRegistry& graphics, int width, int height)
      : graphics_(graphics), surface_(Size(width, height)) {
    // Pictures and fonts are drawn without being told a surface, so this one has to be current
    // before a page draws. Each new Sheet takes over from the one before it.
    surface_.MakeCurrent();
  }

  void Fill(const Rect& r, const Color& c) {
    surface_.SetFillColor(c);
    surface_.FillRect(r);
  }
  void Frame(const Rect& r, const Color& c) {
    surface_.SetPenColor(c);
    surface_.FrameRect(r);
  }
  void HLine(int x, int y, int length, const Color& c) {
    surface_.SetPenColor(c);
    surface_.HLine(x, y, length);
  }
  // Null when there is no such font, and the cast keeps it null. The cast itself is unchecked, so
  // the name must belong to a Font. Bitmap below works the same way for FileBitmap.
  Font* FontNamed(const char* name) { return static_cast<Font*>(graphics_.FindFont(name)); }
  // Text in a rectangle, centred vertically like the toolkit's labels.
  void Text(const char* font, const Rect& r, const char* text, const Color& c, int align = 0,
            bool wrap = false) {
    Font* f = FontNamed(font);
    if (!f) return;
    surface_.SetTextColor(c);
    f->DrawTextInRect(r, text, align, wrap);
  }
  int TextWidth(const char* font, const char* text) {
    Font* f = FontNamed(font);
    return f ? f->TextExtent(text).width : 0;
  }
  FileBitmap* Bitmap(const char* name) {
    return static_cast<FileBitmap*>(graphics_.FindPlainBitmap(name));
  }
  void NinePart(const char* name, const Rect& r, const Margins& m) {
    if (FileBitmap* b = Bitmap(name)) b->DrawNinePart(r, m);
  }
  // Slice index of a bitmap made of slices height rows tall, drawn width wide
  // with caps of side columns (the button face rule).
  void Face(const char* name, int slice, int height, const Rect& r, int side) {
    FileBitmap* b = Bitmap(name);
    if (!b) return;
    // Slices lie one below the other, so slice 1 of a 24-row button starts at row 24. The height
    // of r is not used: a caller passes a rectangle as tall as the slice.
    const int top = slice * height;
    b->DrawRect(Rect(0, top, side, height), r.origin);
    // Only the columns between the caps are repeated. With caps of 5, a button 64 wide gets 54
    // tiled columns; r must be at least as wide as both caps together, or this width turns
    // negative.
    b->Tile(Rect(side, top, b->Width() - 2 * side, height),
            Rect(r.origin.x + side, r.origin.y, r.size.width - 2 * side, height));
    b->DrawRect(Rect(b->Width() - side, top, side, height),
                Point(r.origin.x + r.size.width - side, r.origin.y));
  }
  void Slice(const char* name, int slice, int height, const Point& p) {
    FileBitmap* b = Bitmap(name);
    if (b) b->DrawRect(Rect(0, slice * height, b->Width(), height), p);
  }
  void Draw(const char* name, const Point& p) {
    // The lookup returns a general resource, so the type is tested here: a missing name and a
    // resource that is no picture are both passed over.
    if (auto* picture = dynamic_cast<Picture*>(graphics_.FindBitmap(name))) picture->Draw(p);
  }
  // A task icon as the task bar draws it in each state of its command.
  void Icon(const char* command, const Point& p, IconState state) {
    const std::string name = std::string("TaskIcons.") + command;
    auto* picture = dynamic_cast<Picture*>(graphics_.FindBitmap(name.c_str()));
    if (!picture) return;
    Filter* filter = nullptr;
    if (state == IconState::kReleased) filter = GraphicsRegistry::PredefinedGlassFilter();
    if (state == IconState::kDisabled) filter = GraphicsRegistry::PredefinedGrayFilter();
    surface_.SetFilter(filter);
    picture->Draw(p);
    // The filter is set on the surface, not on the picture: left in place, it would also apply to
    // what is drawn next.
    surface_.SetFilter(nullptr);
  }
  void Button(const Rect& r, const char* caption, bool primary, bool pressed = false) {
    Face(primary ? "button_default" : "button", pressed ? 1 : 0, 24, r, 5);
    Text("Sans12", Rect(r.origin.x, r.origin.y + (pressed ? 1 : 0), r.size.width, r.size.height),
         caption, primary ? kWhite : kInk, 2);
  }
  void Field(const Rect& r, const char* text, bool focused) {
    NinePart(focused ? "field_focus" : "field", r, Margins(4));
    Text("Sans12", Rect(r.origin.x + 5, r.origin.y + 1, r.size.width - 10, r.size.height - 2), text,
         kInk);
  }
  void Combo(const Rect& r, const char* text, const char* font, int vertical = 1) {
    NinePart("field", r, Margins(4));
    // The 22 pixels taken off are 5 before the text and 17 for the button. In a box 88 wide the
    // text runs from 5 to 71, which is where the button begins.
    Text(font, Rect(r.origin.x + 5, r.origin.y, r.size.width - 22, r.size.height), text, kInk);
    Slice("combo_button", 0, 18, Point(r.origin.x + r.size.width - 17, r.origin.y + vertical));
  }
  void Label(const char* font, const Rect& r, const char* text, const Color& c, int align = 0) {
    Text(font, r, text, c, align);
  }
  // The dialog frame with its title bar.
  void Dialog(const Rect& r, const char* caption) {
    // The top margin of 24 rows is the title bar, and the caption is placed in 22 of them.
    // SettingsDialog counts its contents from below these rows.
    NinePart("dialog", r, Margins(1, 24, 1, 1));
    Text("Bold12", Rect(r.origin.x + 9, r.origin.y + 1, r.size.width - 10, 22), caption, kInk);
  }
  // thumbTop is a row of the sheet, not an offset into the bar. The pane is drawn over the whole
  // length first, then the arrows over its ends and the thumb on top, so this order matters.
  void VScroll(int x, int top, int bottom, int thumbTop, int thumbLength) {
    FileBitmap* pane = Bitmap("sb_vpane");
    if (pane) pane->TileWhole(Rect(x, top, 15, bottom - top));
    Slice("sb_up", 0, 15, Point(x, top));
    Slice("sb_down", 0, 15, Point(x, bottom - 15));
    FileBitmap* thumb = Bitmap("sb_vthumb");
    if (!thumb) return;
    thumb->DrawRect(Rect(0, 0, 15, 5), Point(x, thumbTop));
    // Row 5 of the thumb bitmap is the one repeated between two caps of 5 rows: a thumb of 48 has
    // 38 such rows. thumbLength has to be at least 10.
    thumb->Tile(Rect(0, 5, 15, 1), Rect(x, thumbTop + 5, 15, thumbLength - 10));
    thumb->DrawRect(Rect(0, 6, 15, 5), Point(x, thumbTop + thumbLength - 5));
  }

  // The sheet enlarged zoom times, as an RGB PNG.
  bool WritePng(const std::string& path, int zoom) {
    const int w = surface_.Width(), h = surface_.Height();
    std::vector<std::uint16_t> pixels;
    // The cast comes first so that the whole product is worked out in size_t. A 240 by 320 sheet
    // at zoom 3 needs 691200 pixels.
    pixels.reserve(static_cast<size_t>(w) * h * zoom * zoom);
    // Integer division repeats each pixel zoom times both ways: at zoom 3, output columns 0 to 2
    // read column 0 and column 3 reads column 1. Rows go from top to bottom in one unbroken run.
    for (int y = 0; y < h * zoom; ++y)
      for (int x = 0; x < w * zoom; ++x)
        pixels.push_back(*surface_.PixelAddress(x / zoom, y / zoom));
    return WriteScreenshotPng(path, pixels, w * zoom, h * zoom);
  }

 private:
  // Borrowed: the registry has to outlive the sheet, as main's archive does.
  GraphicsRegistry& graphics_;
  MemorySurface surface_;
};

const char* const kBarIcons[] = {"Open", "",       "PageBack",   "PrevPage",  "NextPage",
                                 "",     "Reflow", "Fullscreen", "Landscape", "Settings"};

// The main form after its description on a w x h screen: chrome strip, page,
// scroll bar, task bar.
void MainForm(Sheet& s, bool reflowPressed, int w = 240, int h = 320) {
  s.Fill(Rect(0, 0, w, h), Color(0, 0, 0));
  // Upper panel: title, page field and page count.
  s.NinePart("chrome_top", Rect(0, 0, w, 25), Margins(0, 0, 0, 1));
  const char* count = "/ 212";
  // The panel is laid out from the right: the count ends 6 pixels from the edge, the field stands
  // 4 before it, and the title gets the rest. A count 40 wide on a 240 screen gives countX 194,
  // editX 146 and a title of 130.
  const int countWidth = s.TextWidth("Sans12", count);
  const int countX = w - 6 - countWidth;
  s.Label("Sans12", Rect(countX, 3, countWidth, 18), count, kQuiet);
  const int editX = countX - 4 - 44;
  s.Field(Rect(editX, 3, 44, 18), "17", false);
  s.Label("Sans12", Rect(8, 3, editX - 8 - 8, 18), "Flatland, a romance...", kInk);
  // Page area: a reflowed screen of text on white.
  const int bottom = h - 29;
  s.Fill(Rect(0, 25, w - 15, bottom - 25), kWhite);
  s.Text("Sans12", Rect(8, 33, w - 30, 0),
         "I call our world Flatland, not because we call it so, but to make its nature "
         "clearer to you, my happy readers, who are privileged to live in Space.\n\n"
         "Imagine a vast sheet of paper on which straight Lines, Triangles, Squares, "
         "Pentagons, Hexagons, and other figures, instead of remaining fixed in their "
         "places, move freely about, on or in the surface, but without the power of rising "
         "above or sinking below it.",
         kInk, 0, true);
  s.VScroll(w - 15, 25, bottom, 60, 48);
  // Bottom panel with the task bar; Settings is shown disabled.
  s.NinePart("chrome_bottom", Rect(0, bottom, w, 29), Margins(0, 1, 0, 0));
  // On a 240 screen eight icons of 22 and two gaps of 4 bring x from 2 to 186, and the scale box
  // starts at 192. A further icon would run into it.
  int x = 2;
  for (const char* icon : kBarIcons) {
    if (!*icon) {
      x += 4;
      continue;
    }
    IconState state = IconState::kReleased;
    if (reflowPressed && std::strcmp(icon, "Reflow") == 0) state = IconState::kPressed;
    if (std::strcmp(icon, "Settings") == 0) state = IconState::kDisabled;
    s.Icon(icon, Point(x, bottom + 3), state);
    x += 22;
  }
  const int scaleX = w - 2 - 46;
  s.NinePart("field", Rect(scaleX, bottom + 3, 46, 24), Margins(4));
  s.Label("Sans12", Rect(scaleX + 5, bottom + 6, 24, 18), "150", kInk);
  s.Slice("combo_button", 0, 18, Point(scaleX + 46 - 17, bottom + 6));
}

void FieldMenu(Sheet& s) {
  MainForm(s, true);
  const char* items[] = {"Show in gray",
                         "Show in colour",
                         nullptr,
                         "Portrait",
                         "Landscape",
                         "Full screen",
                         nullptr,
                         "Set left column edge",
                         "Clear left column edge",
                         "Set right column edge",
                         "Clear right column edge",
                         nullptr,
                         "About Quillet",
                         "Quit",
                         "Recent files..."};
  // The frame has to be drawn before the rows, so a first pass measures them. Twelve captions of
  // 20 rows, three lines of 1 and the 2 rows of the frame make a height of 245.
  int width = 0, height = 2;
  for (const char* item : items) {
    if (item) width = std::max(width, 10 + s.TextWidth("Sans12", item) + 24);
    height += item ? 20 : 1;
  }
  width += 2;
  const int x = 40, y = 50;
  s.NinePart("list", Rect(x, y, width, height), Margins(1));
  int row = y + 1;
  // Counts captions only, so the lines between groups don't shift it: 4 is Full screen, the row
  // shown as selected.
  int index = 0;
  for (const char* item : items) {
    if (!item) {
      s.HLine(x + 1, row, width - 2, kHairline);
      row += 1;
      continue;
    }
    const Rect r(x + 1, row, width - 2, 20);
    if (index++ == 4) {
      s.Fill(r, kAccentTint);
    } else {
      s.Fill(Rect(x + 1, row, 1, 20), kHairline);
    }
    s.Label("Sans12", Rect(r.origin.x + 10, row, r.size.width - 10, 20), item, kInk);
    row += 20;
  }
}

void FileDialog(Sheet& s) {
  s.Dialog(Rect(0, 0, 240, 320), "Open a book");
  s.NinePart("list", Rect(7, 30, 226, 248), Margins(1));
  const char* entries[] = {"..",
                           "Science",
                           "Travel",
                           nullptr,
                           "flatland.djvu",
                           "Origin of Species.djvu",
                           "Principia (1687).djv",
                           "tiny-sample.djvu"};
  int y = 31;
  for (int i = 0; i < 8; ++i) {
    if (!entries[i]) {
      s.HLine(8, y, 209, Color(200, 206, 213));
      s.HLine(8, y + 1, 209, kWhite);
      y += 2;
      continue;
    }
    // Here the null entry counts too, unlike in FieldMenu: 4 is flatland.djvu.
    const bool selected = i == 4;
    if (selected) s.Fill(Rect(8, y, 209, 22), kAccent);
    s.Label("Sans12", Rect(16, y, 200, 22), entries[i], selected ? kWhite : kInk);
    y += 22;
  }
  s.VScroll(217, 31, 277, 46, 150);
  s.Button(Rect(98, 290, 64, 24), "Cancel", false);
  s.Button(Rect(168, 290, 64, 24), "Open", true);
}

void SettingsDialog(Sheet& s, bool pad) {
  s.Dialog(Rect(0, 0, 240, 320), "Settings");
  // Origin of the area inside the dialog's frame and title bar. The labels, boxes and fields below
  // are offsets from it, while the buttons at the bottom are placed on the sheet itself.
  const int ox = 1, oy = 24;
  s.Label("Bold12", Rect(ox + 8, oy + 6, 224, 16), "Keys", kInk);
  s.Label("Sans10", Rect(ox + 54, oy + 24, 86, 14), "Page fits", kQuiet);
  s.Label("Sans10", Rect(ox + 146, oy + 24, 86, 14), "Page scrolls", kQuiet);
  const char* keys[] = {"Up", "Down", "Left", "Right", "Action"};
  const char* fits[] = {"PrevPage", "NextPage", "PrevPage", "NextPage", "Reflow"};
  const char* scrolls[] = {"ScrollUp", "ScrollDown", "JumpScrollL", "JumpScrollR", "Reflow"};
  for (int i = 0; i < 5; ++i) {
    const int y = oy + 38 + 24 * i;
    s.Label("Sans12", Rect(ox + 8, y, 44, 20), keys[i], kInk);
    s.Combo(Rect(ox + 52, y, 88, 20), fits[i], "Sans10");
    s.Combo(Rect(ox + 144, y, 88, 20), scrolls[i], "Sans10");
  }
  s.Label("Bold12", Rect(ox + 8, oy + 164, 224, 16), "Reading", kInk);
  s.Label("Sans12", Rect(ox + 8, oy + 184, 88, 20), "Resolution", kInk);
  s.Field(Rect(ox + 98, oy + 184, 44, 20), "100", pad);
  s.Label("Sans10", Rect(ox + 148, oy + 184, 84, 20), "dpi", kQuiet);
  s.Label("Sans12", Rect(ox + 8, oy + 208, 88, 20), "Page cache", kInk);
  s.Field(Rect(ox + 98, oy + 208, 44, 20), "10", false);
  s.Label("Sans10", Rect(ox + 148, oy + 208, 84, 20), "pages", kQuiet);
  s.Slice("check", 1, 16, Point(ox + 8, oy + 236));
  s.Label("Sans12", Rect(ox + 30, oy + 236, 200, 16), "Reopen the last book at start", kInk);
  // One row of frame and a strip of 36, with the buttons 6 rows into it, give 289. At 24 rows high
  // they leave 6 below as well.
  const int by = 320 - 1 - 36 + 6;
  s.Button(Rect(7, by, 62, 24), "Defaults", false);
  // Placed back from the right edge at 233, with 6 between buttons: 189 for OK, 137 for Save and
  // 77 for Cancel. A new width has to be entered in each sum that uses it.
  s.Button(Rect(233 - 44 - 6 - 46 - 6 - 54, by, 54, 24), "Cancel", false);
  s.Button(Rect(233 - 44 - 6 - 46, by, 46, 24), "Save", false);
  s.Button(Rect(233 - 44, by, 44, 24), "OK", true);
  // The pad covers part of the key lists, so it has to be drawn after them.
  if (!pad) return;
  // The number pad over the key lists.
  const int px = ox + 104, py = oy + 4;
  s.NinePart("pad", Rect(px, py, 128, 120), Margins(4));
  const char* captions[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "Del", "0", "OK"};
  for (int k = 0; k < 12; ++k) {
    // Three columns of 40 and four rows of 28, inside a border of 4, fill the 128 by 120 pad. Key
    // 7, captioned 8, is in column 1 and row 2, at 149, 88.
    const Rect r(px + 4 + 40 * (k % 3), py + 4 + 28 * (k / 3), 40, 28);
    const bool pressed = k == 4;
    s.Face("key", pressed ? 1 : 0, 28, r, 5);
    s.Text("Sans14", Rect(r.origin.x, r.origin.y + (pressed ? 1 : 0), 40, 28), captions[k], kInk,
           2);
  }
}

void AboutCard(Sheet& s) {
  MainForm(s, true);
  // Centres the card of 200 by 212 on the 240 by 320 form. The + 1 in the positions below steps
  // over its one-pixel frame, leaving 198 columns inside.
  const int x = 20, y = 54;
  s.Fill(Rect(x, y, 200, 212), kBody);
  s.Frame(Rect(x, y, 200, 212), Color(142, 154, 166));
  s.Draw("logo", Point(x + 1 + 75, y + 1 + 18));
  s.Text("Bold16", Rect(x + 1, y + 1 + 74, 198, 24), "Quillet", kInk, 2);
  s.Text("Sans10", Rect(x + 1, y + 1 + 98, 198, 16), "Version " QUILLET_VERSION, kQuiet, 2);
  s.Text("Sans12", Rect(x + 1 + 19, y + 1 + 122, 160, 36),
         "A reader for DjVu books on small screens.", kInk, 2, true);
  s.Button(Rect(x + 1 + 63, y + 1 + 172, 72, 24), "Close", true);
}

void IconSheet(Sheet& s) {
  const char* commands[] = {
      "Open",        "PageBack",    "PrevPage",    "NextPage",    "Settings",   "PageUp",
      "PageDown",    "Reflow",      "ScrollUp",    "ScrollDown",  "ScrollLeft", "ScrollRight",
      "JumpScrollU", "JumpScrollD", "JumpScrollL", "JumpScrollR", "Fullscreen", "Landscape"};
  s.Fill(Rect(0, 0, 240, 270), kChrome);
  for (int i = 0; i < 18; ++i) {
    // Three commands to a row, in cells of 80 by 44. Index 4, Settings, is at 87, 48, and its
    // other states follow at steps of 22. The labels of the sixth row end at 262, inside the 270
    // rows of the page.
    const int x = 80 * (i % 3) + 7, y = 44 * (i / 3) + 4;
    s.Icon(commands[i], Point(x, y), IconState::kReleased);
    s.Icon(commands[i], Point(x + 22, y), IconState::kPressed);
    s.Icon(commands[i], Point(x + 44, y), IconState::kDisabled);
    s.Label("Sans10", Rect(x, y + 25, 70, 13), commands[i], kQuiet);
  }
}

}  // namespace
}  // namespace quillet

// Returns 2 for a wrong call, 1 if a PNG couldn't be written and 0 otherwise. After a failed write
// the remaining ones are still tried.
int main(int argc, char** argv) {
  using namespace quillet;
  if (argc != 3) {
    std::fprintf(stderr, "usage: quillet-skin-sheet SKIN.wad OUTDIR\n");
    return 2;
  }
  testing::SkinArchive skin(argv[1]);
  const std::string dir = argv[2];
  struct Page {
    const char* name;
    int width, height;
    // A plain function pointer: functions that take just the sheet go in as they are, and lambdas
    // without captures supply the further arguments of the others.
    void (*draw)(Sheet&);
  } pages[] = {
      {"main", 240, 320, [](Sheet& s) { MainForm(s, true); }},
      {"main-turned", 320, 240, [](Sheet& s) { MainForm(s, true, 320, 240); }},
      {"menu", 240, 320, FieldMenu},
      {"open", 240, 320, FileDialog},
      {"settings", 240, 320, [](Sheet& s) { SettingsDialog(s, false); }},
      {"settings-pad", 240, 320, [](Sheet& s) { SettingsDialog(s, true); }},
      {"about", 240, 320, AboutCard},
      {"icons", 240, 270, IconSheet},
  };
  int status = 0;
  for (const Page& page : pages) {
    Sheet sheet(skin.Graphics(), page.width, page.height);
    page.draw(sheet);
    for (int zoom : {1, 3}) {
      const std::string path =
          dir + "/" + page.name + (zoom == 1 ? "" : "@" + std::to_string(zoom)) + ".png";
      if (!sheet.WritePng(path, zoom)) {
        std::fprintf(stderr, "quillet-skin-sheet: cannot write %s\n", path.c_str());
        status = 1;
      }
    }
  }
  return status;
}

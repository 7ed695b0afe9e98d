/*
 * Measures, draws and looks up what several controls share, working on the current surface and
 * graphics registry. PlainWidth and DrawPlain must advance by identical steps, since callers place
 * carets with one over text drawn by the other.
 */
#include "toolkit/widgets/ControlSupport.h"

#include <cstring>

#include "toolkit/graphics/FileBitmap.h"
#include "toolkit/graphics/Font.h"
#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/graphics/GraphicsResource.h"
#include "toolkit/graphics/Picture.h"
#include "toolkit/graphics/Surface.h"

namespace quillet::controls {

// The right and bottom edges are outside, so a point on the border between two adjoining windows
// belongs to one of them.
bool PointInside(const Window& window, const Point& screen) {
  const Point p = LocalPoint(window, screen);
  return p.x >= 0 && p.y >= 0 && p.x < window.Width() && p.y < window.Height();
}

Font* LookFont(const Window& window) {
  const Look* look = window.GetLook();
  return look ? AsFont(look->GetFont()) : nullptr;
}

Picture* FindIcon(const char* text) {
  GraphicsRegistry* graphics = GraphicsRegistry::Current();
  // Only qualified names (family.image) find icon images.
  if (!text || !graphics || !std::strchr(text, '.')) return nullptr;
  return AsPicture(graphics->FindBitmap(text));
}

// Stops at the terminator, so n may exceed the length. Two 6-pixel characters with tracking 1 give
// 13. The cast keeps codes above 127 from turning negative.
int PlainWidth(Font& font, const char* text, size_t n) {
  int w = 0;
  for (size_t i = 0; i < n && text[i]; ++i) {
    if (w > 0) w += font.Tracking();
    w += font.CharWidth(static_cast<uint8_t>(text[i]));
  }
  return w;
}

int DrawPlain(Font& font, int x, int y, const char* text, size_t n) {
  int w = 0;
  for (size_t i = 0; i < n && text[i]; ++i) {
    if (w > 0) w += font.Tracking();
    const auto code = static_cast<uint8_t>(text[i]);
    font.DrawChar(x + w, y, code);
    w += font.CharWidth(code);
  }
  return x + w;
}

// A picture larger than rect gets a negative offset and overhangs on both sides.
void DrawCentred(Picture& picture, const Rect& rect) {
  picture.Draw(rect.Left() + (rect.Width() - picture.Width()) / 2,
               rect.Top() + (rect.Height() - picture.Height()) / 2);
}

}  // namespace quillet::controls

namespace quillet {

// A transparent look without a bitmap paints nothing, leaving the pixels beneath as they are.
void PaintBitmapOrFill(const Look& look, Window& window) {
  Surface* surface = Surface::Current();
  if (!surface) return;
  const Rect whole(window.WindowSize());
  if (auto* bitmap = dynamic_cast<FileBitmap*>(look.CurrentState().Bitmap())) {
    bitmap->DrawNinePart(whole, look.Bevel());
  } else if (!look.CurrentState().IsTransparent()) {
    surface->FillRect(whole);
  }
}

void BitmapOnlyLook::Paint(Window& window) {
  PaintBitmapOrFill(*this, window);
}

}  // namespace quillet

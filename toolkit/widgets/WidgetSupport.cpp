#include "toolkit/widgets/WidgetSupport.h"

#include "toolkit/graphics/FileBitmap.h"
#include "toolkit/graphics/Font.h"
#include "toolkit/graphics/Margins.h"
#include "toolkit/graphics/Picture.h"
#include "toolkit/graphics/Rect.h"
#include "toolkit/graphics/Surface.h"

namespace quillet {

Font* AsFont(GraphicsResource* resource) {
  return dynamic_cast<Font*>(resource);
}

Picture* AsPicture(GraphicsResource* resource) {
  return dynamic_cast<Picture*>(resource);
}

void TileVisible(FileBitmap& bitmap, const Rect& source, const Rect& dest) {
  Surface* surface = Surface::Current();
  if (!surface || source.IsEmpty() || dest.IsEmpty()) return;
  Rect area = dest;
  if (!area.Intersect(surface->Clip() - surface->Origin())) return;
  // Back to the start of the tile that holds the area's first pixel.
  const int x = dest.Left() + (area.Left() - dest.Left()) / source.Width() * source.Width();
  const int y = dest.Top() + (area.Top() - dest.Top()) / source.Height() * source.Height();
  bitmap.Tile(source, Rect(x, y, area.Left() + area.Width() - x, area.Top() + area.Height() - y));
}

void DrawNinePartVisible(FileBitmap& bitmap, const Rect& d, const Margins& m) {
  const int L = m.Left(), T = m.Top(), R = m.Right(), B = m.Bottom();
  const int W = bitmap.Width(), H = bitmap.Height();
  const int x = d.Left(), y = d.Top(), dw = d.Width(), dh = d.Height();
  if (T > 0) {
    if (L > 0) bitmap.DrawRect(Rect(0, 0, L, T), Point(x, y));
    TileVisible(bitmap, Rect(L, 0, W - L - R, T), Rect(x + L, y, dw - L - R, T));
    if (R > 0) bitmap.DrawRect(Rect(W - R, 0, R, T), Point(x + dw - R, y));
  }
  if (L > 0) TileVisible(bitmap, Rect(0, T, L, H - T - B), Rect(x, y + T, L, dh - T - B));
  TileVisible(bitmap, Rect(L, T, W - L - R, H - T - B), Rect(x + L, y + T, dw - L - R, dh - T - B));
  if (R > 0)
    TileVisible(bitmap, Rect(W - R, T, R, H - T - B), Rect(x + dw - R, y + T, R, dh - T - B));
  if (B > 0) {
    if (L > 0) bitmap.DrawRect(Rect(0, H - B, L, B), Point(x, y + dh - B));
    TileVisible(bitmap, Rect(L, H - B, W - L - R, B), Rect(x + L, y + dh - B, dw - L - R, B));
    if (R > 0) bitmap.DrawRect(Rect(W - R, H - B, R, B), Point(x + dw - R, y + dh - B));
  }
}

}  // namespace quillet

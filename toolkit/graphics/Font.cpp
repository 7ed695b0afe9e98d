/*
 * Cuts a glyph strip into up to 256 glyphs of varying width and lays out text with them.
 * CreateFromEntry constructs the concrete font and then calls Build, which sets the height and
 * widths that the subclass hooks and later measuring rely on. Measuring and drawing both go
 * through Layout, so a text breaks into the same lines either way; DrawLine then places the
 * characters of one line. PlainLineWidth follows simpler rules of its own and never calls Layout.
 */
#include "toolkit/graphics/Font.h"

#include <algorithm>
#include <iterator>

#include "toolkit/graphics/CrownFont.h"
#include "toolkit/graphics/FileBitmap.h"
#include "toolkit/graphics/SmoothFont.h"
#include "toolkit/runtime/DescriptionNode.h"

namespace quillet {

namespace {

bool IsBlank(uint8_t c) {
  return c == ' ' || c == '\t';
}

// Unsigned bytes keep codes above 127 from becoming negative indexes into widths_ where char is
// signed.
const uint8_t* Bytes(const char* text) {
  return reinterpret_cast<const uint8_t*>(text ? text : "");
}

int MetricOf(const DescriptionNode& entry, const char* name) {
  const DescriptionNode* child = entry.FindChild(name, nullptr, false);
  return child ? child->IntValue(0, 0) : 0;
}

}  // namespace

Font::Font(const char* name) : GraphicsResource(name) {}

Font* Font::CreateFromEntry(const DescriptionNode& entry, VfsFolder* folder) {
  Font* font = nullptr;
  if (entry.TypeIs("CrownFont")) {
    font = new CrownFont(entry.Name());
  } else if (entry.TypeIs("SmoothFont")) {
    font = new SmoothFont(entry.Name());
  }
  // Build calls the virtual AllocateGlyphs and TakeGlyph, so it can run only after the subclass is
  // fully constructed.
  if (font && !font->Build(entry, folder)) {
    delete font;
    font = nullptr;
  }
  return font;
}

bool Font::Build(const DescriptionNode& entry, VfsFolder* folder) {
  height_ = static_cast<uint8_t>(MetricOf(entry, "Height"));
  tracking_ = static_cast<int8_t>(MetricOf(entry, "Tracking"));
  leading_ = static_cast<int8_t>(MetricOf(entry, "Leading"));
  spacing_ = static_cast<uint8_t>(MetricOf(entry, "Spacing"));
  // Codes the strip does not reach keep width 0 and take no room in a line.
  std::fill(std::begin(widths_), std::end(widths_), 0);

  const DescriptionNode* bitmapEntry = entry.FindChild("Bitmap", nullptr, false);
  FileBitmap* strip = bitmapEntry ? FileBitmap::CreateFromEntry(*bitmapEntry, folder) : nullptr;
  const DescriptionNode* dividerEntry = entry.FindChild("Divider", nullptr, false);
  // Bounded so that the column arithmetic below cannot overflow.
  const int divider = std::clamp(dividerEntry ? dividerEntry->IntValue(0, 1) : 1, -65536, 65536);

  // Glyph rows are counted in 8 bits; a taller strip keeps its top 255 rows.
  height_ = static_cast<uint8_t>(strip ? std::min(strip->Height(), 255) : 0);
  // Needs the final height_ from the line above; empty lines then advance by a full glyph height
  // unless the entry gave a spacing.
  if (spacing_ == 0) spacing_ = height_;
  bool ok = AllocateGlyphs();
  if (ok && strip && !strip->GetSize().IsEmpty()) {
    const int stripWidth = strip->Width();
    // The top-left pixel defines the divider colour, and only row 0 is scanned for it. With
    // divider 1 and a row 0 of D a a D b D, code 0 gets x = 1 and width 2, code 1 gets x = 4 and
    // width 1, and x = 6 ends the loop.
    const Color dividerColor = strip->ColorAt(0, 0);
    int x = divider;
    for (int code = 0; code < 256 && x < stripWidth; ++code) {
      int w = 0;
      while (x + w < stripWidth && strip->ColorAt(x + w, 0) != dividerColor) ++w;
      // Widths are 8-bit; a wider run keeps its first 255 columns.
      widths_[code] = static_cast<uint8_t>(std::min(w, 255));
      if (!TakeGlyph(*strip, x, static_cast<uint8_t>(code))) {
        ok = false;
        break;
      }
      // Advances by the full run w, not the clipped width, so that a run of 300 columns still
      // leaves x at the start of the next glyph.
      x += w + divider;
    }
  }
  // The strip goes away on success and failure alike, so TakeGlyph must copy the pixels it needs.
  delete strip;
  return ok;
}

Size Font::TextExtent(const char* text) {
  return Layout(Rect(), Bytes(text), taLeft, false, false);
}

Size Font::WrappedTextExtent(const char* text, int width) {
  return Layout(Rect(0, 0, width, 0), Bytes(text), taLeft, true, false);
}

int Font::PlainLineWidth(const char* text) {
  int widest = 0;
  int w = 0;
  for (const uint8_t* p = Bytes(text); *p; ++p) {
    if (*p == '\r' || *p == '\n') {
      widest = std::max(widest, w);
      w = 0;
      continue;
    }
    // Every code counts here, even control codes and repeated blanks, which Layout skips or
    // collapses.
    if (w > 0) w += tracking_;
    w += widths_[*p];
  }
  return std::max(widest, w);
}

void Font::DrawTextAt(int x, int y, const char* text, int alignment) {
  Layout(Rect(x, y, 0, 0), Bytes(text), alignment, false, true);
}

void Font::DrawTextInRect(const Rect& rect, const char* text, int alignment, bool wrap) {
  Rect r = rect;
  if (rect.size.height != 0) {
    const Size extent = Layout(rect, Bytes(text), alignment, wrap, false);
    // The first pass only measures. A rect at y 10 with height 40 and a text 20 high gives 10 +
    // (40 - 20) / 2 = 20; the width stays the same, so the second pass wraps identically.
    r.origin.y = static_cast<int16_t>(rect.origin.y + (rect.size.height - extent.height) / 2);
  }
  Layout(r, Bytes(text), alignment, wrap, true);
}

// Each turn of the outer loop finds one line as begin, end and width w, then places it. Leading
// blanks are dropped, a run of blanks inside the line counts as one space, and trailing blanks add
// nothing because a space is added only when a character follows.
Size Font::Layout(const Rect& r, const uint8_t* p, int alignment, bool wrap, bool draw) {
  const bool wrapping = wrap && r.size.width > 0;
  int y = 0, total = 0, widest = 0;
  while (*p) {
    while (IsBlank(*p)) ++p;
    const uint8_t* begin = p;
    const uint8_t* end = p;   // end of the line's characters (exclusive)
    const uint8_t* next = p;  // where the following line starts
    const uint8_t* breakAt = nullptr;
    int w = 0, breakWidth = 0;
    bool pending = false;
    for (;;) {
      const uint8_t c = *p;
      if (c == 0) {
        end = next = p;
        break;
      }
      if (c == '\n') {
        end = p;
        next = p + 1;
        break;
      }
      ++p;
      if (IsBlank(c)) {
        if (!pending) {
          // Remembers the width before the blank run and the position after its first blank; any
          // further blanks are dropped as leading blanks of the next line.
          breakWidth = w;
          breakAt = p;
          pending = true;
        }
        continue;
      }
      if (c < 32) continue;
      if (pending) {
        w += widths_[static_cast<uint8_t>(' ')];
        pending = false;
      }
      if (w > 0) w += tracking_;
      w += widths_[c];
      if (wrapping && w > r.size.width) {
        // With width 30, glyphs of 10, a space of 5 and no tracking, "ab cd" reaches 20 + 5 + 10 =
        // 35 at c, so the line falls back to "ab" with w = 20. Without an earlier break the
        // overflowing character stays on this line, which guarantees progress even when one glyph
        // is wider than the rect.
        if (breakWidth > 0) {
          w = breakWidth;
          end = next = breakAt;
        } else {
          end = next = p;
        }
        break;
      }
    }
    p = next;
    if (w <= 0) {
      y += spacing_;
      total += spacing_;
    } else {
      if (draw) DrawLine(r, r.origin.y + y, begin, end, w, alignment);
      // The total counts leading only before a line, so none is left after the last one: two lines
      // of height 10 with leading 2 give 10 + 2 + 10 = 22.
      if (y > 0) total += leading_;
      y += height_ + leading_;
      total += height_;
      widest = std::max(widest, w);
    }
  }
  return Size(widest, total);
}

void Font::DrawLine(const Rect& r, int y, const uint8_t* begin, const uint8_t* end, int width,
                    int alignment) {
  int x = r.origin.x;
  if (alignment == taRight) x += r.size.width - width;
  if (alignment == taCenter) x += (r.size.width - width) / 2;
  bool pending = false;
  bool first = true;
  // Repeats Layout's treatment of blanks, control codes and tracking; the two must change
  // together, or aligned text no longer fits its measured width.
  for (const uint8_t* p = begin; p < end; ++p) {
    const uint8_t c = *p;
    if (IsBlank(c)) {
      pending = true;
      continue;
    }
    if (c < 32) continue;
    if (pending) {
      x += widths_[static_cast<uint8_t>(' ')];
      pending = false;
    }
    if (!first) x += tracking_;
    first = false;
    DrawChar(x, y, c);
    x += widths_[c];
  }
}

}  // namespace quillet

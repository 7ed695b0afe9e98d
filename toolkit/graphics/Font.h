// Bitmap fonts built from glyph strips, and the text layout they share.
#pragma once

#include <cstdint>

#include "toolkit/graphics/GraphicsResource.h"
#include "toolkit/graphics/Rect.h"
#include "toolkit/graphics/Size.h"

namespace quillet {

class DescriptionNode;
class Picture;
class VfsFolder;

// Characters are single bytes (codes 0-255, taken unsigned). Text is drawn on
// the current surface in its text colour and opacity (its filter is not used).
// All measures are pixels; a null text measures and draws as "". Alignments
// are TextAlign values: 0 left, 1 right, 2 centre.
class Font : public GraphicsResource {
 public:
  // name: the entry's name text, not copied.
  explicit Font(const char* name);
  virtual ~Font() = default;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Builds the font a "GraphicsSet" child entry of type "CrownFont" or
  // "SmoothFont" describes, its strip found in folder. Null for other types or
  // when memory fails; a missing strip gives a font whose glyphs all have
  // width 0. The caller owns the result.
  static Font* CreateFromEntry(const DescriptionNode& entry, VfsFolder* folder);

  // Draws glyph code with its top-left at (x, y) (surface coordinates).
  virtual void DrawChar(int x, int y, uint8_t code) = 0;

  uint8_t CharWidth(uint8_t code) const { return widths_[code]; }
  int LineHeight() const { return height_; }
  // Widest line and total height, without wrapping.
  Size TextExtent(const char* text);
  // The same, wrapping lines at width pixels (no wrapping when width <= 0).
  Size WrappedTextExtent(const char* text, int width);
  int TextWidth(const char* text) { return TextExtent(text).width; }
  int TextHeight(const char* text) { return TextExtent(text).height; }
  int WrappedTextWidth(const char* text, int width) { return WrappedTextExtent(text, width).width; }
  int WrappedTextHeight(const char* text, int width) {
    return WrappedTextExtent(text, width).height;
  }
  // Widest line, lines ending at CR or LF, every other code counting its width
  // (blanks included) plus tracking once the line's width is positive.
  int PlainLineWidth(const char* text);
  // One unwrapped block at y: left-aligned text starts at x, right-aligned
  // text ends at x, centred text is centred on x.
  void DrawTextAt(int x, int y, const char* text, int alignment);
  // Text in rect, centred vertically when rect's height is not 0 (a taller
  // text starts above rect), else from rect's top; wrap at rect's width.
  void DrawTextInRect(const Rect& rect, const char* text, int alignment, bool wrap);

  int8_t Tracking() const { return tracking_; }
  int8_t Leading() const { return leading_; }
  uint8_t Spacing() const { return spacing_; }

 protected:
  // Reads the metrics children and the strip of entry and extracts the
  // glyphs. False when memory failed.
  bool Build(const DescriptionNode& entry, VfsFolder* folder);
  // Makes room for 256 glyphs of height_ rows; false when memory failed.
  virtual bool AllocateGlyphs() = 0;
  // Takes glyph code (width widths_[code], already set) from columns
  // x .. x + width - 1 of strip; false when memory failed.
  virtual bool TakeGlyph(Picture& strip, int x, uint8_t code) = 0;

  uint8_t height_ = 0;
  int8_t tracking_ = 0;
  int8_t leading_ = 0;
  uint8_t spacing_ = 0;
  uint8_t widths_[256] = {};

 private:
  // Lays out (and, with draw, draws) text in r; returns (widest, total height).
  Size Layout(const Rect& r, const uint8_t* text, int alignment, bool wrap, bool draw);
  void DrawLine(const Rect& r, int y, const uint8_t* begin, const uint8_t* end, int width,
                int alignment);
};

}  // namespace quillet

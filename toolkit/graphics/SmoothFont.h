// Anti-aliased glyph fonts ("SmoothFont").
#pragma once

#include "toolkit/graphics/Font.h"

namespace quillet {

// Keeps an 8-bit coverage per glyph pixel and blends the text colour in.
class SmoothFont : public Font {
 public:
  // name: the entry's name text, not copied. Build through Font::CreateFromEntry.
  explicit SmoothFont(const char* name);
  ~SmoothFont() override;

  void DrawChar(int x, int y, uint8_t code) override;

  // Coverage 0-255 of glyph code at (x, y) (0 = top-left); 0 outside.
  uint8_t Coverage(uint8_t code, int x, int y) const;

 protected:
  bool AllocateGlyphs() override;
  bool TakeGlyph(Picture& strip, int x, uint8_t code) override;

 private:
  uint8_t* glyphs_[256] = {};
};

}  // namespace quillet

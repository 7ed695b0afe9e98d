// One-bit glyph fonts ("CrownFont").
#pragma once

#include "toolkit/graphics/Font.h"

namespace quillet {

// Keeps each glyph row as a 32-bit word (bit k = column k; columns past 31
// are dropped) and paints set bits in the text colour.
class CrownFont : public Font {
 public:
  // name: the entry's name text, not copied. Build through Font::CreateFromEntry.
  explicit CrownFont(const char* name);
  ~CrownFont() override;

  void DrawChar(int x, int y, uint8_t code) override;

  // Row bits of glyph code at row y (0 = top); 0 outside.
  uint32_t GlyphRow(uint8_t code, int y) const;

 protected:
  bool AllocateGlyphs() override;
  bool TakeGlyph(Picture& strip, int x, uint8_t code) override;

 private:
  uint32_t* bits_ = nullptr;
};

}  // namespace quillet

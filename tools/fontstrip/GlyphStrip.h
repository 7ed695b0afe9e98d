#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillet {

// A glyph strip as the toolkit's fonts read it: one divider column, then the
// glyphs of codes 0-255 side by side, each followed by one divider column.
// Pixels are RGBA, 8 bits per channel, rows from the top.
class GlyphStrip {
 public:
  // Renders FONT at SIZE pixels (ISO-8859-1 codes map to the same Unicode
  // code points). crown = true thresholds coverage to black-and-white ink.
  // Only a regular file is read (a FIFO would keep the tool waiting). Returns
  // false (with error set) when the file cannot be read, FreeType cannot load
  // the font or size, or the font is damaged (see RenderBytes).
  bool Render(const std::string& fontPath, int pixelSize, bool crown);
  // The same for a font already read into memory; `fontPath` names it in messages. Fonts
  // whose tables reach past the end of the bytes, with glyphs that cannot be loaded or
  // without any ink are refused.
  bool RenderBytes(const std::vector<uint8_t>& fontBytes, const std::string& fontPath,
                   int pixelSize, bool crown);

  // Writes the strip as a PNG: RGBA with coverage as alpha, or, for crown
  // strips, an 8-bit palette picture. Deterministic (no time stamps).
  // Returns false (with error set) when the file cannot be written.
  bool WritePng(const std::string& outPath);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Advance width in pixels of each code; 0 for codes without glyph.
  const std::vector<uint8_t>& Widths() const { return widths_; }
  const std::string& Error() const { return error_; }

 private:
  int width_ = 0;
  int height_ = 0;
  bool crown_ = false;
  std::vector<uint8_t> widths_;
  std::vector<uint8_t> rgba_;
  std::string error_;
};

}  // namespace quillet

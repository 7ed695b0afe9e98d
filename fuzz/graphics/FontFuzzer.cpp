// Builds crown and smooth fonts from a description and a glyph strip taken
// from the input ("<description>\n--\n<strip bytes>"), then measures and draws
// the description text with every alignment, wrapped and not.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/graphics/PictureFuzz.h"
#include "toolkit/graphics/Font.h"

using namespace quillet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::EnsureBlockStore();
  fuzzing::FuzzSkin skin(data, size);
  // The text drawn is the input's beginning, control codes and all.
  std::string text(reinterpret_cast<const char*>(data), size < 200 ? size : 200);
  MemorySurface surface(Size(40, 30));
  surface.MakeCurrent();
  for (uint16_t i = 0; i < skin.Root().ChildCount() && i < 4; ++i) {
    std::unique_ptr<Font> font(Font::CreateFromEntry(*skin.Root().Child(i), skin.Folder()));
    if (!font) continue;
    font->TextExtent(text.c_str());
    font->WrappedTextExtent(text.c_str(), 1 + static_cast<int>(size % 50));
    font->PlainLineWidth(text.c_str());
    for (int align = 0; align < 3; ++align) {
      surface.SetOpacity(align == 1 ? 90 : 255);
      font->DrawTextAt(-3 + align * 10, -2, text.c_str(), align);
      font->DrawTextInRect(Rect(2, 3, 30, align * 9), text.c_str(), align, align != 2);
    }
    for (int code = 0; code < 256; code += 17)
      font->DrawChar(code % 40 - 5, 10, static_cast<uint8_t>(code));
  }
  return 0;
}

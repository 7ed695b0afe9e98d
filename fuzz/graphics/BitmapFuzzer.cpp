// Reads arbitrary bytes as a picture of the format chosen at build time
// (FUZZ_FORMAT 1 BMP, 2 PNG, 3 TGA), then reads and draws it.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/graphics/PictureFuzz.h"
#include "toolkit/graphics/DIBitmap.h"
#include "toolkit/graphics/PortableNG.h"
#include "toolkit/graphics/Targa.h"

using namespace quillet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::EnsureBlockStore();
  fuzzing::PictureStream stream(data, size);
  std::unique_ptr<FileBitmap> bitmap;
#if FUZZ_FORMAT == 1
  // The alpha count comes from the description, so it varies with the input.
  bitmap.reset(new DIBitmap("f", nullptr, static_cast<uint16_t>(size % 300)));
#elif FUZZ_FORMAT == 2
  bitmap.reset(new PortableNG("f", nullptr));
#else
  bitmap.reset(new Targa("f", nullptr));
#endif
  if (!bitmap) return 0;
  bitmap->LoadFromStream(stream);
  fuzzing::Workout(*bitmap, bitmap.get());
  bitmap->Unload();
  return 0;
}

// Builds an icon family from a description and a strip file taken from the
// input ("<description>\n--\n<strip bytes>"), then reads and draws its images.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/graphics/PictureFuzz.h"
#include "toolkit/graphics/IconFamily.h"

using namespace quillet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::EnsureBlockStore();
  fuzzing::FuzzSkin skin(data, size);
  for (uint16_t i = 0; i < skin.Root().ChildCount() && i < 4; ++i) {
    std::unique_ptr<IconFamily> family(
        IconFamily::CreateFromEntry(*skin.Root().Child(i), skin.Folder()));
    if (!family) continue;
    for (uint16_t k = 0; k < family->ImageCount() && k < 16; ++k) {
      IconImage* image = family->Image(k);
      fuzzing::Workout(*image, nullptr);
      family->FindImage(image->Name());
    }
    if (family->Strip()) fuzzing::Workout(*family->Strip(), family->Strip());
  }
  return 0;
}

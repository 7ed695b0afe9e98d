// Host file names as arbitrary bytes: the text shown for them holds only characters the
// skin's Latin-1 fonts draw, never more bytes than the name, and plain ASCII names show as
// they are; folder steps keep a folder ending with the separator and never leave it empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "viewer/FolderListing.h"

using namespace quillet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  const std::string shown = DisplayName(name);
  if (shown.size() > name.size()) std::abort();
  bool ascii = true;
  for (unsigned char c : name) ascii = ascii && c >= 0x20 && c < 0x7F;
  if (ascii && shown != name) std::abort();
  for (unsigned char c : shown)
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) std::abort();

  (void)IsBookName(name);
  const std::string folder = AsFolder("/" + std::string(name));
  const std::string parent = ParentFolder(folder);
  if (parent.empty() || parent.back() != kFolderSeparator) std::abort();
  if (folder.compare(0, parent.size(), parent) != 0) std::abort();
  const std::string child = ChildFolder(folder, "x");
  if (ParentFolder(child) != folder) std::abort();
  return 0;
}

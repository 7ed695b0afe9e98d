// Reads arbitrary bytes as an outline expression with the library's reader and walks it:
// every entry must keep to the bounds, hang under an earlier entry one level up and name a
// page of the document or none. The bytes are also resolved as one link.
#include <libdjvu/miniexp.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Outline.h"

using namespace quillet;

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

}  // namespace

// The library's reader loses its buffer on some unfinished input; that is not ours to find.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdjvulibre.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int32_t page_count = data[0] % 16;
  ++data, --size;
  // The library's reader recurses on nesting; the walk's own depth handling is tested with
  // built expressions, so deep nesting is left out here.
  int depth = 0;
  for (size_t i = 0; i < size; ++i) {
    depth += data[i] == '(' ? 1 : data[i] == ')' ? -1 : 0;
    if (depth > 200) return 0;
  }
  const std::vector<OutlinePageName> names = {
      {"a.djvu", "b.djvu", "Title", 1}, {"2", "two", "", 2}, {"far.djvu", "far.djvu", "far", 40}};
  const std::string link(reinterpret_cast<const char*>(data), size);
  const int32_t page = ResolveOutlineLink(link, page_count, names);
  if (page < 0 || page > page_count) __builtin_trap();

  Input input{data, size, 0};
  miniexp_io_t io;
  miniexp_io_init(&io);
  io.data[0] = &input;
  io.fgetc = [](miniexp_io_t* io) -> int {
    auto* in = static_cast<Input*>(io->data[0]);
    return in->pos < in->size ? in->data[in->pos++] : EOF;
  };
  io.ungetc = [](miniexp_io_t* io, int c) -> int {
    auto* in = static_cast<Input*>(io->data[0]);
    if (c != EOF && in->pos > 0) --in->pos;
    return c;
  };
  minivar_t expr = miniexp_read_r(&io);
  const Outline outline = OutlineFromExpression(expr, page_count, names);
  if (outline.entries.size() > static_cast<size_t>(kOutlineMaxEntries)) __builtin_trap();
  for (size_t i = 0; i < outline.entries.size(); ++i) {
    const OutlineEntry& e = outline.entries[i];
    if (e.depth < 0 || e.depth >= kOutlineMaxDepth) __builtin_trap();
    if (e.page_number < 0 || e.page_number > page_count) __builtin_trap();
    if (e.title.size() > kOutlineMaxTitleBytes || e.link.size() > kOutlineMaxLinkBytes) {
      __builtin_trap();
    }
    if (e.parent >= static_cast<int32_t>(i)) __builtin_trap();
    const int32_t parent_depth =
        e.parent < 0 ? -1 : outline.entries[static_cast<size_t>(e.parent)].depth;
    if (parent_depth != e.depth - 1) __builtin_trap();
  }
  outline.EntryForPage(page_count);
  return 0;
}

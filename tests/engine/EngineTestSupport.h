#pragma once

// Small helpers shared by the engine tests.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/Document.h"
#include "tests/support/DjvuFixture.h"

namespace quillet::test {

// "file://" + path, as the viewer builds it.
std::string FileUrl(const std::filesystem::path& path);
// A file of the corpus, or nullopt when QUILLET_CORPUS is unset.
std::optional<std::filesystem::path> CorpusFile(const std::string& name);

// Black-pixel counts per block of `mask` (unturned, row 0 = bottom) as the page is shown
// after `turns` quarter turns counter-clockwise, blocks of s x s aligned as the library
// aligns them; result rows from the bottom, (ceil(W/s) x ceil(H/s)), saturated at 255.
std::vector<int> BlockCounts(const fixture::Bitmap& mask, int turns, int s, int& bw, int& bh);

}  // namespace quillet::test

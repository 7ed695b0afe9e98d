/*
 * Builds file URLs, finds corpus files and computes reference ink counts for the engine tests. The
 * counts come pixel by pixel from the unturned mask, giving tests a result to compare with a
 * rendered page.
 */
#include "tests/engine/EngineTestSupport.h"

#include <algorithm>
#include <cstdlib>

namespace quillet::test {

std::string FileUrl(const std::filesystem::path& path) {
  return "file://" + path.string();
}

std::optional<std::filesystem::path> CorpusFile(const std::string& name) {
  const char* corpus = std::getenv("QUILLET_CORPUS");
  if (corpus == nullptr || *corpus == '\0') return std::nullopt;
  return std::filesystem::path(corpus) / name;
}

std::vector<int> BlockCounts(const fixture::Bitmap& mask, int turns, int s, int& bw, int& bh) {
  const int w0 = mask.width(), h0 = mask.height();
  const bool odd = turns % 2 != 0;
  const int w = odd ? h0 : w0, h = odd ? w0 : h0;
  bw = (w + s - 1) / s;
  bh = (h + s - 1) / s;
  // The library subsamples the unturned page from its bottom-left corner, then turns the
  // result: a turned axis keeps its partial block where the unturned origin went.
  const bool flipX = turns == 1 || turns == 2;
  const bool flipY = turns == 2 || turns == 3;
  // Padding moves the partial block to the low end of a flipped axis. With w = 10, s = 4 and one
  // turn, padX is 2: X 0 to 1 fall in block 0, 2 to 5 in block 1, 6 to 9 in block 2. The outer % s
  // gives 0 when s divides w; a pad of s would index past the last block.
  const int padX = flipX ? (s - w % s) % s : 0;
  const int padY = flipY ? (s - h % s) % s : 0;
  std::vector<int> counts(static_cast<size_t>(bw) * bh, 0);
  for (int y = 0; y < h0; ++y) {
    for (int x = 0; x < w0; ++x) {
      if (!mask.get(x, y)) continue;
      int X = x, Y = y;
      switch (turns) {
        case 1:
          X = h0 - 1 - y, Y = x;
          break;
        case 2:
          X = w0 - 1 - x, Y = h0 - 1 - y;
          break;
        case 3:
          X = y, Y = w0 - 1 - x;
          break;
        default:
          break;
      }
      ++counts[static_cast<size_t>((Y + padY) / s) * bw + (X + padX) / s];
    }
  }
  for (int& c : counts) c = std::min(c, 255);
  return counts;
}

}  // namespace quillet::test

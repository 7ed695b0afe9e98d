#include "engine/InkWords.h"

#include "engine/ReflowItem.h"

namespace quillet::book {

namespace {

Box BoxOf(const InkComponent& c) {
  return {c.xMin, c.yMin, c.xMax, c.yMax};
}

// Cuts one line's components into words where the gap between their columns is wider than
// a letter gap.
void CutWords(const InkComponents& ink, std::vector<int32_t> comps, Line& line) {
  std::sort(comps.begin(), comps.end(),
            [&](int32_t a, int32_t b) { return ink.components[a].xMin < ink.components[b].xMin; });
  // The line's own letters, however large.
  const int32_t xh = EstimateXHeight(ink, comps, 1 << 28);
  // Letters of a word stand at most about a fifth of the x-height apart; words are set at
  // least about half of it apart.
  const int32_t wordGap = std::max(2, (xh * 9 + 10) / 20);
  Word word;
  word.kind = kReflowInkWord;
  int32_t reach = ink.components[comps[0]].xMax;
  for (int32_t c : comps) {
    const InkComponent& k = ink.components[c];
    if (!word.comps.empty() && k.xMin - reach - 1 >= wordGap) {
      line.words.push_back(std::move(word));
      word = Word{};
      word.kind = kReflowInkWord;
    }
    word.comps.push_back(c);
    reach = word.comps.size() == 1 ? k.xMax : std::max(reach, k.xMax);
  }
  line.words.push_back(std::move(word));
  for (Word& w : line.words) {
    w.box = BoxOf(ink.components[w.comps[0]]);
    for (int32_t c : w.comps) w.box = w.box.Union(BoxOf(ink.components[c]));
  }
}

}  // namespace

void FindInkLines(const InkComponents& ink, int32_t xHeight, std::vector<Line>& lines,
                  std::vector<int32_t>& leftovers) {
  const int32_t xh = std::max(xHeight, 2);
  std::vector<int32_t> letters;
  std::vector<Box> units;
  for (size_t i = 0; i < ink.components.size(); ++i) {
    const InkComponent& c = ink.components[i];
    const bool large = c.Height() > 4 * xh || c.Width() > 15 * xh;
    const bool small = c.Height() * 10 < xh * 6;
    if (large || small) {
      leftovers.push_back(static_cast<int32_t>(i));
    } else {
      letters.push_back(static_cast<int32_t>(i));
      units.push_back(BoxOf(c));
    }
  }
  for (const std::vector<int32_t>& members : ChainIntoLines(units, 2 * xh + 2)) {
    std::vector<int32_t> comps;
    for (int32_t m : members) comps.push_back(letters[m]);
    Line line;
    CutWords(ink, std::move(comps), line);
    lines.push_back(std::move(line));
  }
}

}  // namespace quillet::book

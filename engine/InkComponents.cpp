#include "engine/InkComponents.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace quillet {

namespace {

// Root of a run in the union-find forest, halving the path on the way.
int32_t Root(std::vector<int32_t>& parent, int32_t i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

void Join(std::vector<int32_t>& parent, int32_t a, int32_t b) {
  a = Root(parent, a);
  b = Root(parent, b);
  if (a == b) return;
  // The older run stays the root, so a component is numbered by its first run.
  if (a < b)
    parent[b] = a;
  else
    parent[a] = b;
}

// Appends the runs of one row. Blank stretches are skipped eight bytes at a time: most of a
// page is paper.
void RowRuns(const uint8_t* row, int32_t width, int32_t y, std::vector<InkRun>& runs) {
  int32_t x = 0;
  while (x < width) {
    while (x + 8 <= width) {
      uint64_t v;
      std::memcpy(&v, row + x, 8);
      if (v != 0) break;
      x += 8;
    }
    while (x < width && row[x] == 0) ++x;
    if (x >= width) break;
    const int32_t start = x;
    while (x < width && row[x] != 0) ++x;
    runs.push_back({y, start, x - 1});
  }
}

}  // namespace

bool FindInkComponents(const uint8_t* ink, int32_t width, int32_t height, InkComponents& out) {
  out.components.clear();
  out.runs.clear();
  if (ink == nullptr || width <= 0 || height <= 0) return false;
  try {
    std::vector<InkRun> runs;
    std::vector<int32_t> parent;
    size_t previousStart = 0;
    size_t previousEnd = 0;
    for (int32_t y = 0; y < height; ++y) {
      const size_t start = runs.size();
      RowRuns(ink + static_cast<size_t>(y) * width, width, y, runs);
      const size_t end = runs.size();
      for (size_t i = start; i < end; ++i) parent.push_back(static_cast<int32_t>(i));
      // Runs of neighbouring rows touch when their columns overlap or meet at a corner.
      size_t p = previousStart;
      for (size_t i = start; i < end; ++i) {
        while (p < previousEnd && runs[p].x1 + 1 < runs[i].x0) ++p;
        for (size_t q = p; q < previousEnd && runs[q].x0 <= runs[i].x1 + 1; ++q)
          Join(parent, static_cast<int32_t>(i), static_cast<int32_t>(q));
      }
      previousStart = start;
      previousEnd = end;
    }

    // Number the components by their first run and gather their bounds.
    std::vector<int32_t> label(runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      const int32_t root = Root(parent, static_cast<int32_t>(i));
      if (root == static_cast<int32_t>(i)) {
        label[i] = static_cast<int32_t>(out.components.size());
        out.components.push_back({runs[i].x0, runs[i].y, runs[i].x1, runs[i].y, 0, 0, 0});
      } else {
        label[i] = label[root];
      }
      InkComponent& c = out.components[label[i]];
      c.xMin = std::min(c.xMin, runs[i].x0);
      c.xMax = std::max(c.xMax, runs[i].x1);
      c.yMax = std::max(c.yMax, runs[i].y);
      c.pixels += runs[i].x1 - runs[i].x0 + 1;
      ++c.runCount;
    }
    int32_t next = 0;
    for (InkComponent& c : out.components) {
      c.firstRun = next;
      next += c.runCount;
      c.runCount = 0;
    }
    out.runs.resize(runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      InkComponent& c = out.components[label[i]];
      out.runs[c.firstRun + c.runCount++] = runs[i];
    }
  } catch (const std::bad_alloc&) {
    out.components.clear();
    out.runs.clear();
    return false;
  }
  return true;
}

}  // namespace quillet

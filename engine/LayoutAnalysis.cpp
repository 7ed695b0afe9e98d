#include "engine/LayoutAnalysis.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace quillet {

namespace {

// Four bytes per pending pixel keep the list small; FindInMap refuses maps wider or taller
// than 32767 pixels (no DjVu page is larger), so the coordinates always fit.
struct PixelPos {
  uint16_t x;
  uint16_t y;
};

// The pending pixels of one flood fill. It grows by steps of 512, 4096, 32768, ... so a
// large picture costs few reallocations while a speck stays cheap.
class PendingList {
 public:
  bool Init() {
    capacity_ = 512;
    step_ = 512;
    size_ = 0;
    entries_.reset(new (std::nothrow) PixelPos[capacity_]);
    return entries_ != nullptr;
  }

  // Makes room for `extra` more entries, growing by the next step when they would not fit.
  bool Reserve(size_t extra) {
    if (size_ + extra <= capacity_) return true;
    step_ *= 8;
    const size_t grown = capacity_ + step_;
    std::unique_ptr<PixelPos[]> bigger(new (std::nothrow) PixelPos[grown]);
    if (!bigger) return false;
    std::memcpy(bigger.get(), entries_.get(), size_ * sizeof(PixelPos));
    entries_ = std::move(bigger);
    capacity_ = grown;
    return true;
  }

  bool Append(PixelPos p) {
    if (!Reserve(1)) return false;
    entries_[size_++] = p;
    return true;
  }

  // Writes p into the slot after the last entry and keeps it only when `keep`: the flood
  // fill's neighbour tests then cost no branch. Needs room made by Reserve.
  void AppendIf(PixelPos p, bool keep) {
    entries_[size_] = p;
    size_ += keep ? 1 : 0;
  }

  bool Empty() const { return size_ == 0; }

  // Takes the entry after the one taken last and moves the last entry into its place.
  PixelPos Take() {
    // The entry after the last one taken, wrapping round. The list shrank by at most one
    // since then, so the position is at most one past its end: no division needed.
    position_ += 1;
    while (position_ >= size_) position_ -= size_;
    PixelPos p = entries_[position_];
    entries_[position_] = entries_[size_ - 1];
    --size_;
    return p;
  }

  void Restart() {
    size_ = 0;
    position_ = 0;
  }

 private:
  std::unique_ptr<PixelPos[]> entries_;
  size_t capacity_ = 0;
  size_t step_ = 0;
  size_t size_ = 0;
  size_t position_ = 0;
};

bool Inside(const Component& inner, const Component& outer) {
  return outer.xMin <= inner.xMin && inner.xMax <= outer.xMax && outer.yMin <= inner.yMin &&
         inner.yMax <= outer.yMax;
}

}  // namespace

bool LayoutAnalysis::FindComponents() {
  components.clear();
  if (data == nullptr || width < 3 || height < 3) return true;
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::unique_ptr<uint8_t[]> map(new (std::nothrow) uint8_t[size]);
  if (!map) return false;
  for (size_t p = 0; p < size; ++p) map[p] = data[p] > threshold ? 255 : 0;
  return FindInMap(map.get());
}

bool LayoutAnalysis::FindComponentsInPlace(uint8_t* residual) {
  components.clear();
  if (residual == nullptr || residual != data || width < 3 || height < 3) return true;
  return FindInMap(residual);
}

bool LayoutAnalysis::FindInMap(uint8_t* map) {
  if (width > INT16_MAX || height > INT16_MAX) return false;
  const size_t w = static_cast<size_t>(width);
  const size_t size = w * static_cast<size_t>(height);
  PendingList pending;
  if (!pending.Init()) return false;

  // A cleared frame keeps every set pixel's four neighbours inside the map.
  std::memset(map, 0, w);
  std::memset(map + size - w, 0, w);
  for (int32_t y = 0; y < height; ++y) {
    map[y * w] = 0;
    map[y * w + w - 1] = 0;
  }

  std::vector<Component> found;
  for (int32_t y = 1; y < height - 1; ++y) {
    uint8_t* row = map + y * w;
    int32_t x = 1;
    while (x < width - 1) {
      // Most of a text page's residual is empty: step over it eight bytes at a time.
      if (x + 8 <= width - 1) {
        uint64_t chunk;
        std::memcpy(&chunk, row + x, sizeof chunk);
        if (chunk == 0) {
          x += 8;
          continue;
        }
      }
      if (row[x] == 0) {
        ++x;
        continue;
      }
      row[x] = 0;
      int32_t xMin = x, xMax = x, yMin = y, yMax = y;
      pending.Restart();
      pending.Append({static_cast<uint16_t>(x), static_cast<uint16_t>(y)});
      while (!pending.Empty()) {
        const PixelPos p = pending.Take();
        if (!pending.Reserve(4)) {
          components.clear();
          return false;
        }
        const int32_t px = p.x, py = p.y;
        xMin = std::min(xMin, px);
        xMax = std::max(xMax, px);
        yMin = std::min(yMin, py);
        yMax = std::max(yMax, py);
        // Left, up, right, down. Every neighbour is cleared and written to the list; only the
        // ones that were set are kept, so the fill runs without unpredictable branches.
        uint8_t* at = map + static_cast<size_t>(py) * w + px;
        const bool left = at[-1] != 0;
        const bool up = at[w] != 0;
        const bool right = at[1] != 0;
        const bool down = at[-static_cast<ptrdiff_t>(w)] != 0;
        at[-1] = 0;
        at[w] = 0;
        at[1] = 0;
        at[-static_cast<ptrdiff_t>(w)] = 0;
        pending.AppendIf({static_cast<uint16_t>(px - 1), p.y}, left);
        pending.AppendIf({p.x, static_cast<uint16_t>(py + 1)}, up);
        pending.AppendIf({static_cast<uint16_t>(px + 1), p.y}, right);
        pending.AppendIf({p.x, static_cast<uint16_t>(py - 1)}, down);
      }
      ++x;
      Component c;
      c.xMin = static_cast<int16_t>(xMin);
      c.yMin = static_cast<int16_t>(yMin);
      c.xMax = static_cast<int16_t>(xMax);
      c.yMax = static_cast<int16_t>(yMax);
      c.width = static_cast<int16_t>(xMax - xMin + 1);
      c.height = static_cast<int16_t>(yMax - yMin + 1);
      if (c.width <= 1 && c.height <= 1) continue;
      try {
        found.push_back(c);
      } catch (const std::bad_alloc&) {
        components.clear();
        return false;
      }
    }
  }

  try {
    RemoveNestedComponents(found);
  } catch (const std::bad_alloc&) {
    components.clear();
    return false;
  }
  OrderComponentBands(found);
  components = std::move(found);
  return true;
}

void RemoveNestedComponents(std::vector<Component>& components) {
  const ptrdiff_t n = static_cast<ptrdiff_t>(components.size());
  std::vector<char> deleted(components.size(), 0);
  for (ptrdiff_t p = 0; p < n; ++p) {
    if (deleted[p]) continue;
    const Component& outer = components[p];
    for (ptrdiff_t q = p - 1; q >= 0; --q) {
      const Component& c = components[q];
      if (c.yMax + 10 < outer.yMin) break;
      if (Inside(c, outer)) deleted[q] = 1;
    }
    for (ptrdiff_t q = p + 1; q < n; ++q) {
      const Component& c = components[q];
      if (outer.yMax + 10 < c.yMin) break;
      if (Inside(c, outer)) deleted[q] = 1;
    }
  }
  size_t kept = 0;
  for (size_t i = 0; i < components.size(); ++i) {
    if (!deleted[i]) components[kept++] = components[i];
  }
  components.resize(kept);
}

void OrderComponentBands(std::vector<Component>& components) {
  const size_t n = components.size();
  // Every swap removes one inversion of the right edges, so the passes end.
  for (size_t i = 0; i + 1 < n; ++i) {
    bool swapped = true;
    while (swapped) {
      swapped = false;
      for (size_t j = i + 1; j < n; ++j) {
        Component& left = components[j - 1];
        Component& right = components[j];
        if (left.yMax < right.yMin) break;
        if (left.xMax < right.xMax) {
          std::swap(left, right);
          swapped = true;
        }
      }
    }
  }
}

}  // namespace quillet
